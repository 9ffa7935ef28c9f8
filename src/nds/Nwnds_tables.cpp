// Unit Nwnds: the attribute and class tables that tie the enumerations to the directory's schema.
#include <kavel/nds/Nwnds.h>

#include <cstring>
#include <iterator>
#include <string_view>

#include <kavel/client/nds_records.h>
#include <kavel/nds/Nwnds_private.h>

namespace Nwnds {

namespace {

struct AttrRow {
    std::string_view name;
    TNWDSSynTypes syntax;
};

// By TNWDSAttrType ordinal. Two pairs share a schema name with different syntaxes: the class as text and
// as a class name, the revision as an integer and as a counter.
constexpr AttrRow attrTable[] = {
    {"Account Balance", SYN_COUNTER},  // dsaAccountBalance
    {"ACL", SYN_OBJECT_ACL},  // dsaACL
    {"Aliased Object Name", SYN_DIST_NAME},  // dsaAliasedObjName
    {"Allow Unlimited Credit", SYN_BOOLEAN},  // dsaAllowUnlimitedCredit
    {"Authority Revocation", SYN_OCTET_STRING},  // dsaAuthorityRevocation
    {"Back Link", SYN_BACK_LINK},  // dsaBackLink
    {"Bindery Object Restriction", SYN_INTEGER},  // dsaBinderyObjRestriction
    {"Bindery Property", SYN_OCTET_STRING},  // dsaBinderyProperty
    {"Bindery Type", SYN_NU_STRING},  // dsaBinderyType
    {"C", SYN_CI_STRING},  // dsaCountry
    {"CA Private Key", SYN_OCTET_STRING},  // dsaCAPrivateKey
    {"CA Public Key", SYN_OCTET_STRING},  // dsaCAPublicKey
    {"Cartridge", SYN_CI_STRING},  // dsaCartridge
    {"Certificate Revocation", SYN_OCTET_STRING},  // dsaCertificateRevocation
    {"Certificate Validity Interval", SYN_INTERVAL},  // dsaCertificateValidityInterval
    {"Object Class", SYN_CI_STRING},  // dsaClassName
    {"CN", SYN_CI_STRING},  // dsaCommonName
    {"Convergence", SYN_INTEGER},  // dsaConvergence
    {"Cross Certificate Pair", SYN_OCTET_STRING},  // dsaCrossCertificatePair
    {"Default Queue", SYN_DIST_NAME},  // dsaDefaultQueue
    {"Description", SYN_CI_STRING},  // dsaDescription
    {"Detect Intruder", SYN_BOOLEAN},  // dsaDetectIntruder
    {"Device", SYN_DIST_NAME},  // dsaDevice
    {"Revision", SYN_INTEGER},  // dsaDSRevision
    {"EMail Address", SYN_EMAIL_ADDRESS},  // dsaEmailAddress
    {"External Name", SYN_OCTET_STRING},  // dsaExternalName
    {"Equivalent To Me", SYN_DIST_NAME},  // dsaEquivalentToMe
    {"External Synchronizer", SYN_OCTET_STRING},  // dsaExternalSynchronizer
    {"Facsimile Telephone Number", SYN_FAX_NUMBER},  // dsaFacsimileTelephoneNumber
    {"Full Name", SYN_CI_STRING},  // dsaFullName
    {"Generational Qualifier", SYN_CI_STRING},  // dsaGenerationalQualifier
    {"GID", SYN_INTEGER},  // dsaGroupID
    {"Given Name", SYN_CI_STRING},  // dsaGivenName
    {"Group Membership", SYN_DIST_NAME},  // dsaGroupMembership
    {"High Convergence Sync Interval", SYN_INTERVAL},  // dsaHighConvergenceSyncInterval
    {"Higher Privileges", SYN_DIST_NAME},  // dsaHigherPrivileges
    {"Home Directory", SYN_PATH},  // dsaHomeDirectory
    {"Host Device", SYN_DIST_NAME},  // dsaHostDevice
    {"Host Resource Name", SYN_CI_STRING},  // dsaHostResourceName
    {"Host Server", SYN_DIST_NAME},  // dsaHostServer
    {"Inherited ACL", SYN_OBJECT_ACL},  // dsaInheritedACL
    {"Initials", SYN_CI_STRING},  // dsaInitials
    {"Intruder Attempt Reset Interval", SYN_INTERVAL},  // dsaIntruderAttemptResetInterval
    {"Intruder Lockout Reset Interval", SYN_INTERVAL},  // dsaIntruderLockoutResetInterval
    {"L", SYN_CI_STRING},  // dsaLocality
    {"Language", SYN_CI_STRING},  // dsaLanguage
    {"Last Login Time", SYN_TIME},  // dsaLastLoginTime
    {"Last Referenced Time", SYN_TIMESTAMP},  // dsaLastReferencedTime
    {"Locked By Intruder", SYN_BOOLEAN},  // dsaLockedByIntruder
    {"Lockout After Detection", SYN_BOOLEAN},  // dsaLockoutAfterDetection
    {"Login Allowed Time Map", SYN_OCTET_STRING},  // dsaLoginAllowedTimeMap
    {"Login Disabled", SYN_BOOLEAN},  // dsaLoginDisabled
    {"Login Expiration Time", SYN_TIME},  // dsaLoginExpirationTime
    {"Login Grace Limit", SYN_INTEGER},  // dsaLoginGraceLimit
    {"Login Grace Remaining", SYN_COUNTER},  // dsaLoginGraceRemaining
    {"Login Intruder Address", SYN_NET_ADDRESS},  // dsaLoginIntruderAddress
    {"Login Intruder Attempts", SYN_COUNTER},  // dsaLoginIntruderAttempts
    {"Login Intruder Limit", SYN_INTEGER},  // dsaLoginIntruderLimit
    {"Login Intruder Reset Time", SYN_TIME},  // dsaLoginIntruderResetTime
    {"Login Maximum Simultaneous", SYN_INTEGER},  // dsaLoginMaximumSimultaneous
    {"Login Script", SYN_STREAM},  // dsaLoginScript
    {"Login Time", SYN_TIME},  // dsaLoginTime
    {"Low Convergence Reset Time", SYN_TIME},  // dsaLowConvergenceResetTime
    {"Low Convergence Sync Interval", SYN_INTERVAL},  // dsaLowConvergenceSyncInterval
    {"Mailbox ID", SYN_CI_STRING},  // dsaMailboxID
    {"Mailbox Location", SYN_DIST_NAME},  // dsaMailboxLocation
    {"Member", SYN_DIST_NAME},  // dsaMember
    {"Memory", SYN_INTEGER},  // dsaMemory
    {"Message Routing Group", SYN_DIST_NAME},  // dsaMessageRoutingGroup
    {"Message Server", SYN_DIST_NAME},  // dsaMessageServer
    {"Messaging Database Location", SYN_PATH},  // dsaMessagingDatabaseLocation
    {"Messaging Server", SYN_DIST_NAME},  // dsaMessagingServer
    {"Messaging Server Type", SYN_CI_STRING},  // dsaMessagingServerType
    {"Minimum Account Balance", SYN_INTEGER},  // dsaMinimumAccountBalance
    {"Network Address", SYN_NET_ADDRESS},  // dsaNetworkAddress
    {"Network Access Restriction", SYN_NET_ADDRESS},  // dsaNetworkAddressRestriction
    {"NNS Domain", SYN_CI_STRING},  // dsaNNSDomain
    {"Notify", SYN_TYPED_NAME},  // dsaNotify
    {"O", SYN_CI_STRING},  // dsaOrganization
    {"Obituary", SYN_OCTET_STRING},  // dsaObituary
    {"Object Class", SYN_CLASS_NAME},  // dsaObjectClass
    {"Operator", SYN_DIST_NAME},  // dsaOperator
    {"OU", SYN_CI_STRING},  // dsaOrganizationalUnit
    {"Owner", SYN_DIST_NAME},  // dsaOwner
    {"Page Description Language", SYN_PR_STRING},  // dsaPageDescriptionLanguage
    {"Partition Control", SYN_TYPED_NAME},  // dsaPartitionControl
    {"Partition Creation Time", SYN_TIMESTAMP},  // dsaPartitionCreationTime
    {"Password Allow Change", SYN_BOOLEAN},  // dsaPasswordAllowChange
    {"Password Expiration Interval", SYN_INTERVAL},  // dsaPasswordExpirationInterval
    {"Password Expiration Time", SYN_TIME},  // dsaPasswordExpirationTime
    {"Password Minimum Length", SYN_INTEGER},  // dsaPasswordMinimumLength
    {"Password Required", SYN_BOOLEAN},  // dsaPasswordRequired
    {"Password Unique Required", SYN_BOOLEAN},  // dsaPasswordUniqueRequired
    {"Passwords Used", SYN_OCTET_STRING},  // dsaPasswordsUsed
    {"Path", SYN_PATH},  // dsaPath
    {"Physical Delivery Office Name", SYN_CI_STRING},  // dsaPhysicalDeliveryOfficeName
    {"Postal Address", SYN_PO_ADDRESS},  // dsaPostalAddress
    {"Postal Code", SYN_CI_STRING},  // dsaPostalCode
    {"Postal Office Box", SYN_CI_STRING},  // dsaPostalOfficeBox
    {"Postmaster", SYN_DIST_NAME},  // daPostmaster
    {"Print Job Configuration", SYN_STREAM},  // dsaPrintJobConfiguration
    {"Print Server", SYN_TYPED_NAME},  // dsaPrintServer
    {"Printer", SYN_TYPED_NAME},  // dsaPrinter
    {"Printer Configuration", SYN_OCTET_STRING},  // dsaPrinterConfiguration
    {"Printer Control", SYN_STREAM},  // dsaPrinterControl
    {"Private Key", SYN_OCTET_STRING},  // dsaPrivateKey
    {"Profile", SYN_DIST_NAME},  // dsaProfile
    {"Profile Membership", SYN_DIST_NAME},  // dsaProfileMembership
    {"Public Key", SYN_OCTET_STRING},  // dsaPublicKey
    {"Queue", SYN_TYPED_NAME},  // dsaQueue
    {"Queue Directory", SYN_CI_STRING},  // dsaQueueDirectory
    {"Received Up To", SYN_TIMESTAMP},  // dsaReceivedUpTo
    {"Reference", SYN_DIST_NAME},  // dsaReference
    {"Replica", SYN_REPLICA_POINTER},  // dsaReplica
    {"Replica Up To", SYN_OCTET_STRING},  // dsaReplicaUpTo
    {"Resource", SYN_DIST_NAME},  // dsaResource
    {"Revision", SYN_COUNTER},  // dsaRevision
    {"Role Occupant", SYN_DIST_NAME},  // dsaRoleOccupant
    {"S", SYN_CI_STRING},  // dsaState
    {"SA", SYN_CI_STRING},  // dsaStreetAddress
    {"SAP Name", SYN_CI_STRING},  // dsaSAPName
    {"Security Equals", SYN_DIST_NAME},  // dsaSecurityEquals
    {"Security Flags", SYN_INTEGER},  // dsaSecurityFlags
    {"See Also", SYN_DIST_NAME},  // dsaSeeAlso
    {"Serial Number", SYN_PR_STRING},  // dsaSerialNumber
    {"Server", SYN_DIST_NAME},  // dsaServer
    {"Server Holds", SYN_HOLD},  // dsaServerHolds
    {"Status", SYN_INTEGER},  // dsaStatus
    {"Supported Connections", SYN_INTEGER},  // dsaSupportedConnections
    {"Supported Gateway", SYN_CI_STRING},  // dsaSupportedGateway
    {"Supported Services", SYN_CI_STRING},  // dsaSupportedServices
    {"Supported Typefaces", SYN_CI_STRING},  // dsaSupportedTypefaces
    {"Surname", SYN_CI_STRING},  // dsaSurname
    {"Synchronizes Up To", SYN_TIMESTAMP},  // dsaSynchronizesUpTo
    {"Telephone Number", SYN_TEL_NUMBER},  // dsaTelephoneNumber
    {"Title", SYN_CI_STRING},  // dsaTitle
    {"Type Creator Map", SYN_STREAM},  // dsaTypeCreatorMap
    {"UID", SYN_INTEGER},  // dsaUserID
    {"Unknown", SYN_UNKNOWN},  // dsaUnknown
    {"Unknown Base Class", SYN_CI_STRING},  // dsaUnknownBaseClass
    {"User", SYN_DIST_NAME},  // dsaUser
    {"Version", SYN_CI_STRING},  // dsaVersion
    {"Volume", SYN_DIST_NAME},  // dsaVolume
};
static_assert(std::size(attrTable) == dsaVolume + 1, "one row per attribute");

// Base class names as the directory gives them, upper-cased, by TNWDSObjType ordinal up to dsoVolume;
// dsoUnknown stands for every name not listed.
constexpr std::string_view classTable[] = {
    "AFP SERVER", "ALIAS", "BINDERY OBJECT", "BINDERY QUEUE", "COMPUTER",
    "COUNTRY", "DIRECTORY MAP", "EXTERNAL ENTITY", "GROUP", "LIST",
    "LOCALITY", "MESSAGE ROUTING GROUP", "MESSAGING SERVER", "NCP SERVER", "ORGANIZATION",
    "ORGANIZATIONAL ROLE", "ORGANIZATIONAL UNIT", "PRINTER", "PRINT SERVER", "PROFILE",
    "QUEUE", "SERVER", "TOP", "", "USER",
    "VOLUME",
};
static_assert(std::size(classTable) == dsoVolume + 1, "one row per directory class");

}  // namespace

TNWDSSynTypes _ndsGetSynType(TNWDSAttrType attr) {
    return attr < std::size(attrTable) ? attrTable[attr].syntax : SYN_INTEGER;
}

std::string _ndsGetAttrName(TNWDSAttrType attr) {
    return attr < std::size(attrTable) ? std::string(attrTable[attr].name) : std::string();
}

TNWDSObjType _ndsClassToObjType(void* objectInfo) {
    if (objectInfo == nullptr) return dsoUnknown;
    char* name = static_cast<char*>(objectInfo) + ndsrec::OBJECT_INFO_BASE_CLASS;
    // The client's text ends at its zero or at the end of the record, whichever comes first.
    const void* zero = std::memchr(name, 0, ndsrec::OBJECT_INFO_BASE_CLASS_SIZE);
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - name) : ndsrec::OBJECT_INFO_BASE_CLASS_SIZE;
    for (std::size_t i = 0; i < length; ++i)
        if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 'a' + 'A');
    const std::string_view base(name, length);
    for (std::size_t i = 0; i < std::size(classTable); ++i)
        if (!classTable[i].empty() && classTable[i] == base) return static_cast<TNWDSObjType>(i);
    return dsoUnknown;
}

}  // namespace Nwnds
