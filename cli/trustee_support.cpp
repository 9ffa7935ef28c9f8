/*
 * Parses an object's trustee-path lines into Assignment rows, finds the row for one path, and
 * splits a path into its levels from the volume down. tlist uses assignmentsOf and at together;
 * levels lists each prefix of a path.
 */
#include "trustee_support.h"

#include <kavel/bindery/NwProp.h>

using namespace kavel::rtl;

namespace cli::trustees {

std::vector<Assignment> assignmentsOf(const bindery::Target& target, const std::string& name) {
    std::vector<Assignment> list;
    // Each line reads "SERVER/VOL:PATH    [RIGHTS]". A line lacking a '/' or a '[', or with its
    // last '[' before the '/', is skipped.
    for (const auto& line : NwProp::getTrusteeList(target.conn, name)) {
        // SERVER/VOL:PATH, four spaces, [RIGHTS]
        const std::string& text = line.text;
        const std::size_t slash = text.find('/');
        const std::size_t open = text.rfind('[');
        if (slash == std::string::npos || open == std::string::npos || open < slash) continue;
        Assignment a;
        // "FS1/SYS:USERS    [SRWCEMFA]" gives the path "SYS:USERS", upper-cased so that at can
        // compare it exactly.
        a.path = UpperCase(Trim(text.substr(slash + 1, open - slash - 1)));
        // Up to 8 characters after '[' are kept; if fewer remain, the text is shorter and may
        // include the ']'.
        a.rights = text.substr(open + 1, 8);
        const char letters[] = "SRWCEMFA";
        const std::uint8_t bits[] = {0x20, 0x01, 0x02, 0x08, 0x10, 0x80, 0x40, 0x20};
        // A letter counts only in its own position, so "-R------" sets just the R bit and '-' adds
        // nothing.
        for (std::size_t i = 0; i < a.rights.size() && i < 8; ++i)
            if (a.rights[i] == letters[i]) a.bits |= bits[i];
        list.push_back(std::move(a));
    }
    return list;
}

// Returns the first match, as a pointer into list that is valid only while list lives unchanged.
const Assignment* at(const std::vector<Assignment>& list, const std::string& path) {
    for (const auto& a : list)
        if (a.path == path) return &a;
    return nullptr;
}

std::vector<std::string> levels(const bindery::VolumePath& path) {
    std::vector<std::string> out{path.volume};
    std::string current = path.volume;
    std::size_t start = 0;
    while (start < path.path.size()) {
        const std::size_t end = path.path.find('\\', start);
        const std::string part = path.path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) {
            // No backslash is added right after the volume's ':'. Empty parts from doubled or
            // leading backslashes are skipped. "SYS:" with "USERS\ALICE" gives "SYS:",
            // "SYS:USERS", "SYS:USERS\ALICE".
            current += (current.back() == ':' ? "" : "\\") + part;
            out.push_back(current);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace cli::trustees
