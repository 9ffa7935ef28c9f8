// Unit NWServer: server administration. Facts and statistics of a server, connections by name, the server
// clock, and the conversions of NetWare's packed date-times and clock ticks.
//
// No operation raises: a failure returns false, 0 or an empty value and leaves the client's completion code
// in lasterror. A connection handle of 0 means the primary connection.
#pragma once

#include <cstdint>
#include <string>

#include <kavel/framework/classes.h>
#include <kavel/framework/sysutils.h>
#include <kavel/client/nwclient.h>

namespace NWServer {

using kavel::rtl::TDateTime;
using kavel::rtl::TObject;

// ---- records

// Facts of a server (getServerStats); the Ext… fields come from a NetWare 4 server's extended record.
struct TNWServerInfo {
    std::string ServerName;
    std::uint32_t ExtServerTime = 0;
    std::uint8_t Reserved1 = 0;
    std::uint8_t ExtStatusByte = 0;
    std::uint32_t Reserved2 = 0;
    std::uint32_t Reserved3 = 0;
    std::uint32_t ExtValue140 = 0;
    std::uint32_t ExtValue144 = 0;
    std::string Version;  // major.minor, as 4.11
    std::uint16_t MaxConnections = 0;
    std::uint16_t ConnectionsInUse = 0;
    std::uint16_t PeakConnections = 0;
    std::uint16_t VolumeCount = 0;
    std::uint8_t SFTLevel = 0;
    std::uint8_t TTSLevel = 0;
};

// Twelve cache counters, passed on as the server gives them (getCacheInfo).
struct TNWCacheInfo {
    std::uint32_t values[12] = {};
};

// A logged-in user's statistics (getUserStats).
struct TNWUserStats {
    TDateTime LoginTime = 0;
    std::int32_t ByteSumA = 0;
    std::int32_t ByteSumB = 0;
    std::int32_t Value64 = 0;
    std::int32_t Word48 = 0;
    std::int32_t Word46 = 0;
    TDateTime ProjectedTime = 0;  // written only when the server gives a positive projection
};

// Connection numbers of an object (getUserConnList): 50 entries, the client fills at most 49.
using TNWUserConnList = std::uint16_t[nwrec::USER_CONN_LIST_SIZE];

// ---- state
extern std::int32_t lasterror;

class TNWServer : public TObject {
public:
    std::string getLastError() const;  // lasterror as hexadecimal, at least 4 digits
    void resetLastError();
};

// ---- server information and statistics
bool getServerInformation(std::uint32_t conn, void* buffer);  // buffer: nwrec::SERVER_INFO_EXT_SIZE bytes
bool getServerStats(std::uint32_t conn, TNWServerInfo& info);  // never sets lasterror
bool getCacheInfo(std::uint32_t conn, TNWCacheInfo& info);
bool getFileSysStats(std::uint32_t conn, void* buffer);       // buffer: nwrec::FILE_SYSTEM_STATS_SIZE bytes
bool getDiskCacheStats(std::uint32_t conn, void* buffer);     // buffer: nwrec::DISK_CACHE_STATS_SIZE bytes
std::uint32_t getServerSerial(const std::string& serverName);
std::uint32_t getServerHandle(const std::string& serverName);  // 0 when no connection can be had
std::uint32_t getServerHandleFromPath(const std::string& path);
std::uint32_t openConnByName(const std::string& serverName, bool treeName, bool stateOne);
bool setServerDateTime(std::uint32_t conn, TDateTime value);  // years 1900 to 2155, what the server can hold
bool serverLoginOK(std::uint32_t conn);
bool getUserStats(std::uint32_t conn, std::uint16_t connNumber, TNWUserStats& stats);
bool getUserConnList(std::uint32_t conn, const std::string& objectName, std::uint16_t& count,
                     TNWUserConnList& list);

// ---- conversions
TDateTime nwDateTimeToTDateTime(std::uint32_t packed);  // 1 January 1980 when it cannot be unpacked
std::string ticksToTimeString(std::int32_t ticks);      // days:hh:mm:ss; the count is taken as unsigned

}  // namespace NWServer
