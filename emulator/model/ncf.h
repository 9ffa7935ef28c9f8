// The lines of an NCF file as the server's console reads them: LOAD, UNLOAD, MOUNT, DISMOUNT, SET and
// comments; anything else is a command the console does not know.
#pragma once

#include <string>
#include <string_view>

namespace emu::ncf {

enum class Kind { Blank, Comment, Load, Unload, Mount, Dismount, Set, Unknown };

struct Command {
    Kind kind = Kind::Blank;
    std::string argument;  // LOAD: the module and what follows; UNLOAD, MOUNT, DISMOUNT: the name; else ""
    std::string name;      // SET: the parameter's name as written
    std::string value;     // SET: the value as written
};

// One line, without its end of line. Keywords are matched ignoring case; "#", ";" and REM start comments.
// SET without "=", or a keyword without its argument, is a command the console does not know.
Command parse(std::string_view line);

}  // namespace emu::ncf
