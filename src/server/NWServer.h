// Unit NWServer: server administration. Facts and statistics of a server, connections by name, the server
// clock, and the conversions of NetWare's packed date-times and clock ticks.
//
// No operation raises: a failure returns false, 0 or an empty value and leaves the client's completion code
// in lasterror. A connection handle of 0 means the primary connection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kavel/framework/classes.h>
#include <kavel/framework/sysutils.h>
#include <kavel/client/file_records.h>
#include <kavel/client/nwclient.h>

namespace NWServer {

using kavel::rtl::TDateTime;
using kavel::rtl::TObject;
using kavel::rtl::TStringList;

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

// ==== volumes, directories and files
//
// Paths are NetWare paths as the client parses them (SERVER/VOLUME:DIR\SUB, VOLUME:DIR, a mapped drive);
// they are upper-cased before they reach the client. The connection used is the one the path leads to.

// One directory entry as a scan returns it (getFileInfo, getDirectoryInfo).
struct TNWFileInfo {
    std::string Name;
    std::string ModifierName;
    TDateTime ModifyTime = 0;
    std::string OwnerName;
    std::string ArchiverName;
    TDateTime CreateTime = 0;
    TDateTime ArchiveTime = 0;
    TDateTime AccessTime = 0;  // a file's last access date, midnight
    TDateTime UpdateTime = 0;
    std::int32_t Size = 0;
    bool RightRead = false;
    bool RightWrite = false;
    bool RightOpen = false;
    bool RightCreate = false;
    bool RightDelete = false;
    bool RightErase = false;          // same bit as RightDelete
    bool RightAccessControl = false;
    bool RightSearch = false;
    bool RightFileScan = false;       // same bit as RightSearch
    bool RightModify = false;
    bool RightAny = false;
    bool RightSupervisor = false;
    bool RightAnyLow = false;
    std::int32_t ExtraInfo = 0;       // a directory's maximum space; a file's rights mask and access date
    std::int32_t Attributes = 0;
    std::uint8_t EntryFlags = 0;
    std::uint8_t NameSpace = 0;
    std::uint8_t NameLength = 0;
};

// The DOS attributes of a file; Normal is never set when read and ignored when written.
struct TNWFileFlags {
    bool Normal = false;
    bool ReadOnly = false;
    bool Hidden = false;
    bool System = false;
    bool ExecuteOnly = false;
    bool Subdirectory = false;
    bool Archive = false;
    bool Shareable = false;
};

// Attributes with NetWare's extended ones (setExtFileFlags reads only the eleven attribute flags).
struct TNWExtFileAttrs {
    bool Normal = false;
    bool ReadOnly = false;
    bool Hidden = false;
    bool System = false;
    bool ExecuteOnly = false;
    bool Subdirectory = false;
    bool Archive = false;
    bool Shareable = false;
    bool Transactional = false;
    bool Indexed = false;
    bool ReadAudit = false;
    bool WriteAudit = false;
    std::int32_t Size = 0;
    TDateTime CreateDate = 0;
    TDateTime AccessDate = 0;
    TDateTime UpdateTime = 0;
    std::string OwnerName;
    TDateTime ArchiveTime = 0;
    std::string FileName;
};

// What one user holds on a volume (getDiskUtilization).
struct TNWDiskUsage {
    std::uint32_t Directories = 0;
    std::uint32_t Files = 0;
    std::uint32_t Blocks = 0;
};

// The volume statistics record (volInfo); offsets in nwrec::VOL_STATS_*.
using TNWVolStats = std::uint8_t[nwrec::VOL_STATS_SIZE];

TStringList getVolumes(std::uint32_t conn);  // volume names, their numbers attached; stops at the first gap
bool volInfo(std::uint32_t conn, const std::string& volName, TNWVolStats& stats);  // falls back to the short form
bool getVolNum(std::uint32_t conn, const std::string& volName, std::uint16_t& volNumber);
bool getVolExtendedInfo(std::uint32_t conn, const std::string& volName, void* info);  // nwrec::VOL_EXT_INFO_SIZE
bool getVolBlockInfo(std::uint32_t conn, std::uint8_t volNumber, void* info);  // nwrec::DIR_SPACE_INFO_SIZE; conn as given
bool getDiskUtilization(std::uint32_t conn, const std::string& userName, std::uint8_t volNumber, TNWDiskUsage& usage);
TStringList getVolFileList(const std::string& path);  // files matching the path's name part, hidden and system too
TStringList getVolDirList(const std::string& path);   // as getVolFileList, subdirectories included
bool getFileInfo(const std::string& path, TNWFileInfo& info);       // first file whose name holds the name part
bool getDirectoryInfo(const std::string& path, TNWFileInfo& info);  // first subdirectory whose name holds it
bool getFileFlags(std::uint32_t conn, const std::string& path, TNWFileFlags& flags);
bool setFileFlags(std::uint32_t conn, const std::string& path, TNWFileFlags flags);
bool setExtFileFlags(std::uint32_t conn, const std::string& path, TNWExtFileAttrs attrs);  // keeps size, dates, owner
TStringList getDirTrustees(std::uint32_t conn, const std::string& path);  // "NAME  [-FR-----]" per trustee
std::string trusteeRightsText(std::uint16_t rights);  // the eight letters of getDirTrustees' lines
// In bytes; a restriction of -1 means none. inUse counts the object's files.
bool getObjDiskRestrictions(std::uint32_t conn, const std::string& volName, const std::string& objectName,
                            std::int32_t& restriction, std::int32_t& inUse);
bool setObjDiskRestrictions(std::uint32_t conn, const std::string& volName, const std::string& userName,
                            std::int32_t limitBytes);  // whole blocks of 4096 bytes, cut down
bool removeObjDiskRestrictions(std::uint32_t conn, const std::string& volName, const std::string& userName);

// ==== deleted files
//
// getDeletedFileInfo and salvage take a directory and a name: the first salvageable file of the directory
// whose name holds it is the one meant.

// A salvageable file (getDeletedFileInfo).
struct TNWDeletedFileInfo {
    std::int32_t Attributes = 0;
    std::uint8_t EntryFlags = 0;
    std::uint8_t NameSpace = 0;
    std::uint8_t NameLength = 0;
    std::string Name;
    TDateTime CreateTime = 0;
    std::string OwnerName;
    TDateTime ArchiveTime = 0;
    std::string ArchiverName;
    TDateTime UpdateTime = 0;
    std::string ModifierName;
    std::int32_t Size = 0;
    bool RightRead = false;
    bool RightWrite = false;
    bool RightOpen = false;
    bool RightCreate = false;
    bool RightDelete = false;
    bool RightErase = false;
    bool RightAccessControl = false;
    bool RightSearch = false;
    bool RightFileScan = false;
    bool RightModify = false;
    bool RightAny = false;
    bool RightSupervisor = false;
    bool RightAnyLow = false;
    TDateTime AccessTime = 0;
    TDateTime DeleteTime = 0;
    std::string DeletorName;
};

// Where a salvageable file is: what recovering or purging it needs. 148 bytes; the name is cut to 127
// bytes, so a longer name (of another name space) cannot be purged through its locator.
struct TNWDeletedLocator {
    std::uint32_t connHandle = 0;
    std::uint32_t dirHandle = 0;  // low byte used
    std::uint32_t iterHandle = 0;
    std::uint32_t volNumber = 0;
    std::uint32_t dirBase = 0;
    char name[nwrec::LOCATOR_NAME_SIZE] = {};
};
static_assert(sizeof(TNWDeletedLocator) == 148);

// The salvageable files of a directory: one line per file, each line's attached value the index of its
// locator. The list owns its locators and the directory handle they refer to, and gives the handle back
// when it goes. Move-only.
class TNWDeletedFileList {
public:
    TNWDeletedFileList() = default;
    TNWDeletedFileList(TNWDeletedFileList&& other) noexcept;
    TNWDeletedFileList& operator=(TNWDeletedFileList&& other) noexcept;
    TNWDeletedFileList(const TNWDeletedFileList&) = delete;
    TNWDeletedFileList& operator=(const TNWDeletedFileList&) = delete;
    ~TNWDeletedFileList();

    const TStringList& lines() const { return lines_; }
    int count() const { return lines_.count(); }
    const std::string& operator[](int index) const { return lines_[index]; }
    const TNWDeletedLocator& locator(int index) const;  // std::out_of_range for a bad index

    void add(const std::string& line, const TNWDeletedLocator& locator);
    // The temporary directory handle to give back (on conn) when the list goes.
    void holdHandle(std::uint32_t conn, std::uint8_t dirHandle);

private:
    void release() noexcept;

    TStringList lines_;
    std::vector<TNWDeletedLocator> locators_;
    std::uint32_t conn_ = 0;
    std::uint8_t dirHandle_ = 0;
};

TNWDeletedFileList getDeletedFileList(std::uint32_t conn, const std::string& dirPath);  // all of a directory
bool getDeletedFileInfo(const std::string& path, TNWDeletedFileInfo& info);
bool salvage(std::uint32_t conn, const std::string& path, const std::string& newName);  // under newName's name part
bool purgeAllFiles(std::uint32_t conn, const std::string& dirPath);  // in list order, up to the first failure

}  // namespace NWServer
