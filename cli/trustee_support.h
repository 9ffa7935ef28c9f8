// What the trustee commands share: the trustee assignments of an object as rows, found by the object's own
// trustee-path scan, and the levels of a path from its volume down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bindery_support.h"

namespace cli::trustees {

struct Assignment {
    std::string path;     // VOL:DIR\SUB, upper case
    std::string rights;   // "SRWCEMFA" with "-" for each right missing
    std::uint8_t bits = 0;
};

// Every assignment of a user or group on the target's server, over all volumes.
std::vector<Assignment> assignmentsOf(const bindery::Target& target, const std::string& name);
// The assignment of name at exactly path, when there is one.
const Assignment* at(const std::vector<Assignment>& list, const std::string& path);
// "SYS:", "SYS:USERS", "SYS:USERS\ALICE" for SYS:USERS\ALICE.
std::vector<std::string> levels(const bindery::VolumePath& path);

}  // namespace cli::trustees
