// Unit Nwnds: the directory service. Loads the directory client, keeps the process's default context, names
// attributes and classes by enumeration, and wraps the calls for names, identity, login, passwords, servers
// and trees.
//
// No operation raises: a failure returns false, 0, an empty text or an empty list and leaves the client's
// completion code in lasterror (the directory's codes are negative: -601 shows as FFFFFDA7). A connection
// handle of 0 means the primary connection. Names and passwords longer than the client's buffers are cut
// to fit them (47 characters for object names and short passwords, 127 for context names and long
// passwords, 255 for long names); a cut name may then name another object or none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kavel/client/nwclient.h>
#include <kavel/core/nwtypes.h>
#include <kavel/framework/classes.h>
#include <kavel/framework/streams.h>
#include <kavel/framework/sysutils.h>

namespace Nwnds {

using kavel::rtl::Exception;
using kavel::rtl::TDateTime;
using kavel::rtl::TObject;
using kavel::rtl::TStringList;

// ---- enumerations

// Directory attributes by name; _ndsGetAttrName gives the schema name, _ndsGetSynType the syntax.
enum TNWDSAttrType : std::uint8_t {
    dsaAccountBalance, dsaACL, dsaAliasedObjName, dsaAllowUnlimitedCredit, dsaAuthorityRevocation,
    dsaBackLink, dsaBinderyObjRestriction, dsaBinderyProperty, dsaBinderyType, dsaCountry,
    dsaCAPrivateKey, dsaCAPublicKey, dsaCartridge, dsaCertificateRevocation, dsaCertificateValidityInterval,
    dsaClassName, dsaCommonName, dsaConvergence, dsaCrossCertificatePair, dsaDefaultQueue,
    dsaDescription, dsaDetectIntruder, dsaDevice, dsaDSRevision, dsaEmailAddress,
    dsaExternalName, dsaEquivalentToMe, dsaExternalSynchronizer, dsaFacsimileTelephoneNumber, dsaFullName,
    dsaGenerationalQualifier, dsaGroupID, dsaGivenName, dsaGroupMembership, dsaHighConvergenceSyncInterval,
    dsaHigherPrivileges, dsaHomeDirectory, dsaHostDevice, dsaHostResourceName, dsaHostServer,
    dsaInheritedACL, dsaInitials, dsaIntruderAttemptResetInterval, dsaIntruderLockoutResetInterval, dsaLocality,
    dsaLanguage, dsaLastLoginTime, dsaLastReferencedTime, dsaLockedByIntruder, dsaLockoutAfterDetection,
    dsaLoginAllowedTimeMap, dsaLoginDisabled, dsaLoginExpirationTime, dsaLoginGraceLimit, dsaLoginGraceRemaining,
    dsaLoginIntruderAddress, dsaLoginIntruderAttempts, dsaLoginIntruderLimit, dsaLoginIntruderResetTime,
    dsaLoginMaximumSimultaneous,
    dsaLoginScript, dsaLoginTime, dsaLowConvergenceResetTime, dsaLowConvergenceSyncInterval, dsaMailboxID,
    dsaMailboxLocation, dsaMember, dsaMemory, dsaMessageRoutingGroup, dsaMessageServer,
    dsaMessagingDatabaseLocation, dsaMessagingServer, dsaMessagingServerType, dsaMinimumAccountBalance,
    dsaNetworkAddress,
    dsaNetworkAddressRestriction, dsaNNSDomain, dsaNotify, dsaOrganization, dsaObituary,
    dsaObjectClass, dsaOperator, dsaOrganizationalUnit, dsaOwner, dsaPageDescriptionLanguage,
    dsaPartitionControl, dsaPartitionCreationTime, dsaPasswordAllowChange, dsaPasswordExpirationInterval,
    dsaPasswordExpirationTime,
    dsaPasswordMinimumLength, dsaPasswordRequired, dsaPasswordUniqueRequired, dsaPasswordsUsed, dsaPath,
    dsaPhysicalDeliveryOfficeName, dsaPostalAddress, dsaPostalCode, dsaPostalOfficeBox, daPostmaster,
    dsaPrintJobConfiguration, dsaPrintServer, dsaPrinter, dsaPrinterConfiguration, dsaPrinterControl,
    dsaPrivateKey, dsaProfile, dsaProfileMembership, dsaPublicKey, dsaQueue,
    dsaQueueDirectory, dsaReceivedUpTo, dsaReference, dsaReplica, dsaReplicaUpTo,
    dsaResource, dsaRevision, dsaRoleOccupant, dsaState, dsaStreetAddress,
    dsaSAPName, dsaSecurityEquals, dsaSecurityFlags, dsaSeeAlso, dsaSerialNumber,
    dsaServer, dsaServerHolds, dsaStatus, dsaSupportedConnections, dsaSupportedGateway,
    dsaSupportedServices, dsaSupportedTypefaces, dsaSurname, dsaSynchronizesUpTo, dsaTelephoneNumber,
    dsaTitle, dsaTypeCreatorMap, dsaUserID, dsaUnknown, dsaUnknownBaseClass,
    dsaUser, dsaVersion, dsaVolume,
};

// Kinds of directory object; the last four are no directory classes (tree names, files, directories and
// queue jobs, for the browsers).
enum TNWDSObjType : std::uint8_t {
    dsoAFPServer, dsoAlias, dsoBinderyObject, dsoBinderyQueue, dsoComputer,
    dsoCountry, dsoDirectoryMap, dsoExternalEntity, dsoGroup, dsoList,
    dsoLocality, dsoMessageRoutingGroup, dsoMessagingServer, dsoNcpServer, dsoOrganization,
    dsoOrganizationalRole, dsoOrganizationalUnit, dsoPrinter, dsoPrintServer, dsoProfile,
    dsoQueue, dsoServer, dsoTop, dsoUnknown, dsoUser,
    dsoVolume, dsoTree, dsoFile, dsoDirectory, dsoQueueJob,
};

// What a change does to one attribute value.
enum TNWDSAttrAction : std::uint8_t { dsaaAdd, dsaaEdit, dsaaRemove };

// The values of one attribute, each in the client's form for its syntax (a distinguished name is its
// zero-terminated text); the caller owns them.
using TNWDSValueList = std::vector<std::vector<std::uint8_t>>;

// Raised by no operation; part of the unit's interface for applications.
class ExNWNDS : public Exception {
public:
    using Exception::Exception;
};

// ---- state
extern std::int32_t lasterror;  // last failure's code; 0xFFFF: a client library did not load

// Loads the directory client and creates the default context at [Root]; destroying it frees that context
// and unloads nothing.
class TNWNDS : public TObject {
public:
    TNWNDS();
    ~TNWNDS() override;
    TNWNDS(const TNWNDS&) = delete;
    TNWNDS& operator=(const TNWNDS&) = delete;
    std::string getLastError() const;  // lasterror as hexadecimal, at least 4 digits
    void resetLastError();
};

// ---- start, contexts and flags
bool ndsInit();                                 // Unicode tables started and a default context: NDS usable
bool ndsClose();                                // frees the Unicode tables only
std::int32_t ndsGetCodePage();                  // the workstation's code page (437, 850, …); 0 when the client cannot say
NWDSContextHandle ndsGetContextHandle();        // a new context (a copy of the default one); the caller frees it
NWDSContextHandle ndsCopyContext(NWDSContextHandle context);  // 0 when it cannot be copied
bool ndsFreeContext(NWDSContextHandle context);
std::string ndsGetContextName();                // the default context's name context
bool ndsSetContext(const std::string& name);    // the default context's name context, trimmed
// Sets context's name context and makes a copy of it the new default context; context stays the caller's.
bool ndsSetContextName(NWDSContextHandle& context, const std::string& name);
bool ndsSetContextFlags(std::int32_t flags);    // adds flag bits to the default context, never removes any
std::int32_t ndsGetContextFlags();              // 0 when they cannot be read
bool ndsSetUserContextFlags(NWDSContextHandle& context, std::int32_t flags);  // adds bits to context
void resetKavelContext();                       // a new default context at [Root]

// ---- attribute and class tables
TNWDSSynTypes _ndsGetSynType(TNWDSAttrType attr);  // SYN_INTEGER beyond the table

// ---- names (in the default context)
std::string ndsExpandName(const std::string& name);      // full typed name; the flag word is left as it was
std::string ndsAbbreviateName(const std::string& name);  // shortened against the name context
std::string ndsGetTypelessName(const std::string& name);
std::string ndsGetRootName(const std::string& name);     // root of the partition holding the object

// ---- identity and object numbers
std::string ndsWhoAmI();
std::string ndsGetServerDN(std::uint32_t conn);
std::string ndsGetBinderyContextName(std::uint32_t conn);
std::string ndsGetObjID(std::uint32_t conn, const std::string& name);     // hexadecimal, no leading zeros
std::uint32_t ndsGetObjNumber(std::uint32_t conn, const std::string& name);  // client order, 0 if none
std::string ndsGetObjName(std::uint32_t conn, std::uint32_t id);

// ---- attribute values
// One value of one attribute of one object, in the client's form for the attribute's syntax: text
// zero-terminated, integers 32-bit, booleans one byte (only 1 reads true), date-times seconds since
// 1 January 1970 00:00 local time, paths a Path_T. A value longer than the buffer it is read into is cut to
// fit and never written past it: text to 127 characters, a path's volume and path to 47 each; a path
// written is cut to 127 characters each. The readers leave their out-argument alone when they fail.

// The value of a path attribute.
struct TNWDSPathInfo {
    std::int32_t NameSpace = 0;
    std::string VolumeName;  // the volume object's name
    std::string Path;        // the directory path on that volume
};

// The schema name of an attribute, and the attribute a schema name stands for (ignoring case); for tools
// and editors that name attributes as the directory does.
std::string ndsAttrName(TNWDSAttrType attr);
bool ndsAttrByName(const std::string& name, TNWDSAttrType& attr);

// The first value of the attribute into value (size bytes), read in the caller's context, which is neither
// copied nor freed. When the client answers in several replies, the value of the last one that held a
// value stands.
bool ndsGetObjAttr(NWDSContextHandle context, const std::string& object, TNWDSAttrType attr, void* value,
                   std::size_t size);
bool ndsGetStringAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                      std::string& value);
bool ndsGetIntegerAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                       std::int32_t& value);
bool ndsGetBooleanAttr(const std::string& context, const std::string& object, TNWDSAttrType attr, bool& value);
bool ndsGetDateTimeAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                        TDateTime& value);
bool ndsGetPathAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                    TNWDSPathInfo& value);

// One change of one value; value is in the client's form for the attribute's syntax. Add and AddToMulti add
// a value, Modify overwrites the attribute with it, RemoveFromMulti removes that value.
bool ndsAddObjAttr(const std::string& context, const std::string& object, TNWDSAttrType attr, const void* value);
bool ndsModifyObjAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                      const void* value);
bool ndsAddToMultiAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                       const void* value);
bool ndsRemoveFromMultiAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                            const void* value);

bool ndsCreateStringAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                         const std::string& value);
bool ndsModifyStringAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                         const std::string& value);
bool ndsCreateIntegerAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                          std::int32_t value);
bool ndsModifyIntegerAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                          std::int32_t value);
bool ndsCreateBooleanAttr(const std::string& context, const std::string& object, TNWDSAttrType attr, bool value);
bool ndsModifyBooleanAttr(const std::string& context, const std::string& object, TNWDSAttrType attr, bool value);
// The date-time as whole seconds since 1 January 1970, each part truncated (delphiDateToNWDate).
bool ndsCreateDateTimeAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                           TDateTime value);
bool ndsModifyDateTimeAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                           TDateTime value);
bool ndsModifyPathAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                       const TNWDSPathInfo& value);

// A stream attribute (a login script) opened for reading and writing: stream := a stream over the client's
// file handle. The stream does not close the handle; the caller closes it (_lclose) when done.
bool ndsOpenAttrStream(const std::string& context, const std::string& object, TNWDSAttrType attr,
                       std::unique_ptr<kavel::rtl::THandleStream>& stream);

// ---- login and passwords
// The password keeps its case here; ndsPassCheck and ndsChangePassword upper-case theirs.
bool ndsLogin(const std::string& context, const std::string& user, const std::string& password);
bool ndsLogout();
bool ndsPassCheck(const std::string& context, const std::string& objectName, const std::string& password);
// Note the order: the new password comes before the old one.
bool ndsChangePassword(const std::string& context, const std::string& objectName, const std::string& newPassword,
                       const std::string& oldPassword);

// ---- servers, connections and trees
std::uint32_t ndsConnectToServer(const std::string& serverName);  // 0 on failure
std::uint32_t ndsAttach(const std::string& serverName);           // attached, authenticated, licensed or locked
bool ndsDetach(std::uint32_t conn);                               // conn passed on as given, 0 included
bool ndsAuthenticateServerConn(std::uint32_t conn);
std::uint32_t ndsAuthenticateObject(const std::string& context, const std::string& objectName);
bool ndsCanAuthenticate(const std::string& context);
bool ndsisDSServer(std::uint32_t conn);                           // false leaves lasterror at FFFFFFFF
std::string ndsGetServerTreeName(std::uint32_t conn);             // without the "_" the client pads with
std::uint32_t ndsGetPreferredDSServer();
bool ndsSetPreferredTreeName(const std::string& treeName);
std::string ndsGetDSBuildLevel(std::uint32_t conn);
TStringList ndsGetTreeList();                                     // tree names, dsoTree attached, no duplicates

// ---- attribute values, listings and groups
// Every value of the attribute appended to values; true when values is not empty afterwards.
bool ndsGetMultiAttr(const std::string& context, const std::string& object, TNWDSAttrType attr,
                     TNWDSValueList& values);
TStringList ndsList(const std::string& context, const std::string& object);  // names, TNWDSObjType attached
TStringList ndsGetMyGroups(const std::string& context, const std::string& object);  // sorted, dsoGroup attached

}  // namespace Nwnds

namespace Nwnds {

// ---- objects, searching, groups, security equivalence and rights
// (ndsList and ndsGetMyGroups are declared with the attribute values above.)

// What ndsCreateObject makes: the kind selects the class and which of the texts it puts.
struct TNWDSObjectInfo {
    TNWDSObjType ObjType = dsoUnknown;
    std::string Context;             // context the name is relative to; empty: the default context
    std::string AliasedObject;       // Alias
    std::string Name;                // the new object's name
    std::string QueueDirectory;      // Queue
    std::string Reserved;            // read by nothing
    std::string FullName;            // User
    std::string Password;            // User, upper-cased before use
    std::string Surname;             // User
    std::string GivenName;           // User
    std::string CommonName;          // most kinds
    std::string Organization;        // Organization
    std::string OrganizationalUnit;  // Organizational Unit
};

// Entry and attribute rights: five flags each; SMS rights: six.
using TNWDSRights = std::array<bool, 5>;
using TNWDSSMSRights = std::array<bool, 6>;

// Common names of the objects in the subtree of the context whose name starts with value (all for an empty
// value; a value longer than 46 characters is cut), in the directory's order.
TStringList ndsSearch(const std::string& context, const std::string& value);
TNWDSObjType ndsGetObjType(const std::string& context, const std::string& object);  // dsoUnknown if unreadable
// False when the kind cannot be created or the directory refuses; a User whose password cannot be set
// stays created, without a password, and gives false.
bool ndsCreateObject(const TNWDSObjectInfo& info);
bool ndsRemoveObject(const std::string& context, const std::string& object);  // a container only when empty
// The group joins the object's Group Membership, then the object the group's Member; the first change stays
// when the second fails.
bool ndsAddObjToGroup(const std::string& object, const std::string& group);
bool ndsRemoveObjFromGroup(const std::string& object, const std::string& group);
TStringList ndsGetGroupMembers(const std::string& context, const std::string& group);  // sorted, dsoUser attached
// object gains (loses) the rights of equalTo.
bool ndsAddSecurityEquals(const std::string& context, const std::string& object, const std::string& equalTo);
bool ndsRemoveSecurityEquals(const std::string& context, const std::string& object, const std::string& equalTo);
// subject's effective rights over object, in the default context; on failure false, rights untouched and
// nothing recorded.
// compare, read, write, add or delete self, supervisor
bool ndsGetAttrRights(const std::string& subject, const std::string& object, TNWDSRights& rights);
// browse, add, delete, rename, supervisor
bool ndsGetEntryRights(const std::string& subject, const std::string& object, TNWDSRights& rights);
// scan, backup, restore, rename, delete, admin
bool ndsGetSMSRights(const std::string& subject, const std::string& object, TNWDSSMSRights& rights);

}  // namespace Nwnds
