// This workstation's drive letters and the files in use on the servers. Letters below the first network drive
// are the workstation's own (local, CD-ROM or free); a network drive is a row of the workstation's drive table
// naming its connection and directory. Open files are those the servers' tables hold for their connections.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/db.h"
#include "model/area.h"

namespace emu {

// A file a connection holds open, as its server keeps it.
struct OpenFile {
    std::string server;
    std::uint16_t connection = 0;
    std::string path;          // VOLUME:DIR\FILE
    std::uint8_t lockType = 0;
    std::uint8_t access = 0;   // 1 read, 2 write, 4 deny read, 8 deny write
    std::uint16_t task = 0;
};

namespace drives {

extern const Area AREA;

// The status bits of a letter that is not a network drive; 0 for a free one.
std::uint16_t localStatus(Db& db, char letter);
void setLocalStatus(Db& db, char letter, std::uint16_t status);
// The first letter the network may use; F unless the network says otherwise.
char firstNetwork(Db& db);
void setFirstNetwork(Db& db, char letter);

// The drive table of network drives (the workstation area keeps its rows).
void map(Db& db, char letter, std::uint32_t handle, std::string_view path);
bool unmap(Db& db, char letter);
void unmapAllOf(Db& db, std::uint32_t handle);

// Files held open on a server's connections, in the order they were opened.
std::vector<OpenFile> openFiles(Db& db, std::string_view server, std::uint16_t connection);
std::vector<OpenFile> usersOf(Db& db, std::string_view server, std::string_view path);
std::vector<OpenFile> allOpenFiles(Db& db, std::string_view server);  // by connection, then as opened
void addOpenFile(Db& db, const OpenFile& file);
void closeAllOf(Db& db, std::string_view server, std::uint16_t connection);

}  // namespace drives
}  // namespace emu
