// Unit kavel: the client-calls service. Loads the NetWare client, keeps the primary connection, and wraps
// the calls for connections, identity, bindery lists, membership, privileges and broadcast messages.
//
// No operation raises: a failure returns false, 0, an empty text or an empty list and leaves the client's
// completion code in lasterror. A connection handle of 0 means the primary connection.
#pragma once

#include <cstdint>
#include <string>

#include <kavel/core/nwtypes.h>
#include <kavel/framework/classes.h>
#include <kavel/framework/sysutils.h>
#include <kavel/client/nwclient.h>
#include <kavel/platform/winapi.h>

namespace kavel {

using rtl::Exception;
using rtl::TDateTime;
using rtl::TObject;
using rtl::TStringList;

// ---- shared records

// One connection's details (getConnectInfo).
struct TNWConnectInfo {
    std::uint32_t connHandle = 0;
    TDateTime loginTime = 0;   // 0 when the client's bytes make no date
    std::string treeName;      // "_" shown as " "
    std::string netAddress;    // network (4 bytes) and node (6 bytes) as 20 upper-case hex digits
    std::uint16_t reserved = 0;  // kept for the field order; nothing writes it
    std::uint16_t connNumber = 0;
    std::string objectName;
    std::uint16_t objectType = 0;
    std::string serverName;    // the tree name when the client gives no server name
};

// A NetWare path taken apart (parseNetwarePath).
struct TNWPathInfo {
    std::uint32_t connHandle = 0;
    std::string serverName;
    std::uint8_t volumeNumber = 0;
    std::string volumeName;    // with ":"
    std::uint8_t dirHandle = 0;
    std::string path;          // after the volume's ":", upper case, ending in "\"
    std::string fullPath;      // VOLUME:DIR\...
};

// Usage counters of a connection (getConnUsageStats); a byte count beyond 32 bits reads 0xFFFFFFFF.
struct TNWConnUsage {
    std::uint32_t bytesRead = 0;
    std::uint32_t bytesWritten = 0;
    std::uint32_t requestPackets = 0;
};

// Raised by no operation; part of the unit's interface for applications.
class ExKavel : public Exception {
public:
    using Exception::Exception;
};

// ---- state
extern winapi::HMODULE& hNWCalls;  // CALWIN32.DLL, 0 while not loaded
extern winapi::HMODULE& hNWClx;    // CLXWIN32.DLL, 0 while not loaded
extern std::int32_t lasterror;     // last failure's completion code; 0xFFFF: a client library did not load
extern bool isNDS;                 // bindery lookups fall back to NDS when set

// Loads the client libraries and finds the primary connection. Freeing it unloads nothing.
class TKavel : public TObject {
public:
    TKavel();
    std::string getLastError() const;  // lasterror as hexadecimal, at least 4 digits
    void resetLastError();
};

// ---- binding and the primary connection
void setAutoNDS(bool value);
std::string getKavelVersion();      // "3.30 - 12 Aug 1997"
bool nwInit();                      // both libraries loaded and a primary connection found
std::uint32_t getPrimaryServerID();  // the cached primary connection, else the client's; 0 when none

// ---- connections and identity
std::string getServerName(std::uint32_t conn);                    // "LOCAL" on failure
std::uint16_t getConnectID(std::uint32_t conn);                   // connection number at the server
std::string whoAmI(std::uint32_t conn);                           // object logged in on the connection
std::string getObjName(std::uint32_t conn, std::uint32_t objID);
std::uint32_t longSwap(std::uint32_t value);
std::uint32_t getObjNumber(std::uint32_t conn, const std::string& name, std::uint16_t type);  // client order
std::string getObjID(std::uint32_t conn, const std::string& name, std::uint16_t type);        // hex, "0" if none
std::uint16_t getObjType(std::uint32_t conn, const std::string& name);                        // 0 if none
bool getConnectInfo(std::uint32_t conn, std::uint16_t connNumber, TNWConnectInfo& info);
bool getAllConnectInfo(std::uint32_t conn, void* info);           // info: a connection record of 256 bytes
bool getAllConnectRefInfo(std::uint32_t connRef, void* info);     // info: a connection record of 256 bytes
bool getConnUsageStats(std::uint32_t conn, std::uint16_t connNumber, TNWConnUsage& stats);
TStringList getConnectedServerList();                             // server names, connection number attached
TStringList sList();                                              // file servers in the primary bindery
TDateTime getServerDate(std::uint32_t conn);                      // the workstation's date on failure
TDateTime getServerTime(std::uint32_t conn);                      // the workstation's time on failure
std::uint16_t maxConns();
bool setPreferredServer(const std::string& name, std::uint32_t& conn);
bool isLoggedIn(std::uint32_t conn, const std::string& name);
std::uint8_t setShellErrorMode(std::uint8_t mode);                // the previous mode

// ---- bindery lists, membership and privileges
TStringList getUserList(std::uint32_t conn, bool all);            // names, connection number attached
TStringList getBinderyList(std::uint32_t conn, std::uint16_t type);  // names, object ID attached
std::string fullName(std::uint32_t conn, const std::string& name);
TStringList getMemberList(std::uint32_t conn, const std::string& group, bool withSelf);
bool secureEquiv(std::uint32_t conn, const std::string& name, const std::string& equivalent);
TStringList getMyGroups(std::uint32_t conn, const std::string& name);
bool isMember(std::uint32_t conn, const std::string& name, const std::string& group);
bool isInList(std::uint32_t conn, const std::string& list);       // comma list of users and groups
bool nwPassCheck(std::uint32_t conn, const std::string& name, const std::string& password);
bool isConsoleOperator(std::uint32_t conn);
bool isNWManager(std::uint32_t conn);

// ---- broadcast messages (a message is cut to 127 characters to fit the client's 128-byte buffer)
std::uint16_t getBroadcastMode(std::uint32_t conn);
bool setBroadcastMode(std::uint32_t conn, std::uint16_t mode);    // conn passed on as given
bool castOn(std::uint32_t conn);                                  // conn passed on as given
bool castOff(std::uint32_t conn);
std::string getBroadcastMessage(std::uint32_t conn);              // empty when none is waiting
bool broadcastToConsole(std::uint32_t conn, const std::string& message);
bool broadcastToConn(std::uint32_t conn, std::uint16_t connNumber, const std::string& message);
bool sendLineMessage(std::uint32_t conn, const std::string& user, const std::string& message);

}  // namespace kavel
