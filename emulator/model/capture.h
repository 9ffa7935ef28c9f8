// This workstation's printer ports and their capture to print queues: for each port the options the
// capture records carry, the queue it goes to, and the data printed to it and not yet handed to the queue;
// beside them the number of ports and the banner user name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/area.h"
#include "model/db.h"
#include "model/store.h"
#include "model/types.h"

namespace emu {

struct PrinterPort {
    std::uint8_t device = 1;         // 1 is LPT1
    bool captured = false;
    std::uint32_t handle = 0;        // connection of the capture
    std::string server;
    ObjectId queue = 0;
    std::string jobDescription;
    std::uint8_t jobControl = 0;
    std::uint8_t tabSize = 0;
    std::uint16_t copies = 1;
    std::uint16_t printFlags = 0;
    std::uint16_t maxLines = 0;
    std::uint16_t maxChars = 0;
    std::string formName;
    std::uint16_t formType = 0;
    std::string banner;
    std::uint16_t flushTimeout = 0;  // seconds
    bool flushOnClose = true;
    std::vector<std::uint8_t> data;  // printed and not yet submitted
};

namespace capture {

extern const Area AREA;

inline constexpr std::uint8_t DEFAULT_PRINTERS = 3;

std::uint8_t printers(Db& db);
std::string bannerUserName(Db& db);
void setBannerUserName(Db& db, std::string_view name);
// A port's state; a port never set up reads with the defaults, not captured.
PrinterPort port(Db& db, std::uint8_t device);
void save(Db& db, const PrinterPort& port);

}  // namespace capture
}  // namespace emu
