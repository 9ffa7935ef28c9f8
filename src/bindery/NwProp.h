// Unit NwProp: NetWare 3 bindery objects and their properties, trustee assignments and rights, login control
// and accounts. Creates users, groups, print queues and print servers with the standard properties each kind
// needs; deletes, renames and secures objects; reads and writes item and set properties; keeps group
// membership in its three places; reads and writes LOGIN_CONTROL; grants, lists and removes trustee rights.
//
// No operation raises: a failure returns false, an empty text or an empty list and leaves the client's
// completion code in lasterror (each operation says when it does not). A connection handle of 0 means the
// primary connection. Texts handed to the client are cut to its buffers, never overrun: object names to 47
// characters, property names to 15, passwords to 127, paths to 255, an item value to 127.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <kavel/client/bindery_records.h>
#include <kavel/client/nwclient.h>
#include <kavel/framework/classes.h>
#include <kavel/framework/sysutils.h>

namespace NwProp {

using kavel::rtl::TDateTime;
using kavel::rtl::TObject;
using kavel::rtl::TStringList;

// ---- records

// Trustee rights. In the client's rights byte Supervisor is written as 0xA0 and read back from 0x20
// (AccessControl's bit); Open has no letter in the rights texts.
struct TNWTrusteeRights {
    bool Supervisor = false;
    bool Read = false;
    bool Open = false;
    bool Write = false;
    bool Create = false;
    bool Erase = false;
    bool Modify = false;
    bool FileScan = false;
    bool AccessControl = false;
};

// An object's LOGIN_CONTROL property. A date of 0 means none.
struct TNWLoginControl {
    TDateTime AccountExpires = 0;
    bool AccountDisabled = false;
    TDateTime PasswordExpires = 0;
    std::uint8_t GraceLogins = 0;
    std::uint16_t PasswordInterval = 0;  // days
    std::uint8_t GraceReset = 0;
    std::uint8_t MinPasswordLength = 0;
    std::uint16_t MaxConnections = 0;    // 0: no limit
    std::uint8_t reserved[nwrec::LC_TIME_MAP_SIZE] = {};  // keeps the field order; the time map is not read
    TDateTime LastLogin = 0;
    std::uint8_t RestrictionFlags = 0;
    std::int32_t MaxDiskBlocks = 0;
    std::uint16_t BadLoginCount = 0;
    std::int32_t NextResetValue = 0;
    std::string ExtraText;               // not transferred
};

// One object as the bindery scan gives it (Kavel's addition, scanObject).
struct TNWObjectEntry {
    std::uint32_t id = 0;  // client order
    std::string name;
    std::uint16_t type = 0;
    std::uint8_t flags = 0;     // 0 static, 1 dynamic
    std::uint8_t security = 0;  // read level in the low nibble, write level in the high one
    bool hasProperties = false;
};

// An account's balance and credit limit (getAccountStatus).
using TNWAccountStatus = std::array<std::int32_t, 2>;

// ---- state
extern std::int32_t lasterror;

class TNWProp : public TObject {
public:
    std::string getLastError() const;  // lasterror as hexadecimal, at least 4 digits
    void resetLastError();
};

// ---- objects
// Creates the object and the standard properties of its kind (user, group, print queue, print server); false
// when the object exists, when the first standard property cannot be made, or for any other kind. The name
// goes to the client as given.
bool createObject(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                  const std::string& fullName, const std::string& password, bool isStatic, std::uint8_t security1,
                  std::uint8_t security2);
bool deleteObject(std::uint32_t conn, const std::string& objectName);
bool renameObject(std::uint32_t conn, const std::string& oldName, const std::string& newName,
                  std::uint16_t objectType);
bool changeNWPassword(std::uint32_t conn, const std::string& objectName, const std::string& newPassword,
                      const std::string& oldPassword);
bool changeObjectSecurity(std::uint32_t conn, const std::string& objectName, std::uint8_t security1,
                          std::uint8_t security2);  // false without a call for an unknown object
bool getObjectInfo(std::uint32_t conn, const std::string& objectName, bool& hasProperties, std::uint8_t& readLevel,
                   std::uint8_t& writeLevel);  // levels as 0…4 (read) and 0, 16, 32, 48, 64 (write)
// Kavel's addition: the object's entry as the bindery scan gives it; type 0 looks the type up.
bool scanObject(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType, TNWObjectEntry& entry);

// ---- properties
bool createProperty(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                    const std::string& propertyName, std::uint8_t setFlag, bool isStatic, std::uint8_t security1,
                    std::uint8_t security2);
bool deleteProperty(std::uint32_t conn, const std::string& objectName, const std::string& propertyName);
bool changePropertySecurity(std::uint32_t conn, const std::string& objectName, const std::string& propertyName,
                            std::uint8_t security1, std::uint8_t security2);  // no call for an unknown object
TStringList getPropertyList(std::uint32_t conn, const std::string& objectName, const std::string& pattern);  // sorted
// Kavel's addition: getPropertyList with each line's flags and security attached as flags << 8 | security, and
// 0x10000 when the property holds a value.
TStringList getPropertyDetails(std::uint32_t conn, const std::string& objectName, const std::string& pattern);
bool writeItemProperty(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                       const std::string& propertyName, const std::string& value);  // value trimmed, case kept
void readItemProperty(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                      const std::string& propertyName, std::string& value);  // segment 1; empty on failure
TStringList readSetProperty(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                            const std::string& propertyName);  // a line of raw text per segment
TStringList readObjNamesFromSet(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                                const std::string& propertyName);  // a line per member name
// Both names must exist; otherwise false without a client call.
bool addObjectToSet(std::uint32_t conn, const std::string& objectName, const std::string& propertyName,
                    const std::string& memberName);
bool deleteObjectFromSet(std::uint32_t conn, const std::string& objectName, const std::string& propertyName,
                         const std::string& memberName);
// GROUPS_I'M_IN and SECURITY_EQUALS of the user, then GROUP_MEMBERS of the group; stops at the first failure,
// leaving the earlier steps in place.
bool addUserToGroup(std::uint32_t conn, const std::string& groupName, const std::string& userName);
bool deleteUserFromGroup(std::uint32_t conn, const std::string& groupName, const std::string& userName);

// ---- login control and accounts
// Writes the whole property: the time map always allows every half hour.
bool setLoginControl(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                     const TNWLoginControl& control);
// Fields whose bytes are empty (a date with year byte 0) keep the caller's values.
bool getLoginControl(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                     TNWLoginControl& control);
// conn passed on as given (0 is not replaced).
bool getAccountStatus(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                      TNWAccountStatus& status);
// Compares the caller's bindery access level with the object's security; both untouched when the caller's
// level cannot be read.
void compareObjectAccessRights(std::uint32_t conn, const std::string& objectName, bool& canRead, bool& canWrite);

// ---- trustees and rights
// "SERVER/VOL:PATH    [SRWCEMFA]" per assignment of a user or group, over every volume; empty for other kinds.
TStringList getTrusteeList(std::uint32_t conn, const std::string& objectName);
// The object's own assignment that covers path (path upper case, as the trustee paths are); false when none.
bool getObjectDirRights(std::uint32_t conn, const std::string& objectName, const std::string& path,
                        TNWTrusteeRights& rights);
// The caller's effective rights in path; Supervisor is left as it was. Codes are not kept.
bool getEffectiveRights(std::uint32_t conn, const std::string& path, TNWTrusteeRights& rights);
// Grants rights to the object in volume + path (a directory), replacing an earlier assignment.
bool modifyTrusteeRights(std::uint32_t conn, const std::string& objectName, const std::string& volume,
                         const std::string& path, const TNWTrusteeRights& rights);
// pathLine may be a whole line of getTrusteeList: only its first word is the path.
bool deleteTrusteeRight(std::uint32_t conn, const std::string& objectName, const std::string& volume,
                        const std::string& pathLine);
// Grants rights to a user in a directory or file.
bool addTrusteeToFile(std::uint32_t conn, const std::string& path, const std::string& objectName,
                      const TNWTrusteeRights& rights);
// Kavel's addition: any object's effective rights in path as the server's 16-bit mask (Supervisor 0x100).
bool getObjectEffectiveRights(std::uint32_t conn, const std::string& objectName, std::uint16_t objectType,
                              const std::string& path, std::uint16_t& rights);

// ---- conversions the operations share
std::uint8_t rightsByte(const TNWTrusteeRights& rights);      // Supervisor as 0xA0
TNWTrusteeRights rightsFromByte(std::uint8_t rights);         // Supervisor from 0x20
std::string rightsText(std::uint8_t rights);                  // "SRWCEMFA" with "-" for each right missing
void encodeLoginControl(const TNWLoginControl& control, std::uint8_t (&segment)[nwrec::LOGIN_CONTROL_SIZE]);
void decodeLoginControl(const std::uint8_t (&segment)[nwrec::LOGIN_CONTROL_SIZE], TNWLoginControl& control);
// A security byte's (or an access level's) read level 0…4 and write level 0, 16, 32, 48 or 64.
std::uint8_t securityReadLevel(std::uint8_t security);
std::uint8_t securityWriteLevel(std::uint8_t security);

}  // namespace NwProp
