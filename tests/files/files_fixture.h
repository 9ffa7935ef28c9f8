// The file-system tests start from their own copy of the small network. Its volumes hold, among others:
//   FS3/SYS:PUBLIC      README.TXT, NET$LOG.DAT (hidden, system); trustee EVERYONE [RF]
//   FS3/VOL1:DATA       BUDGET.TXT, REPORT.TXT (owner ALICE); trustee STAFF; salvageable XREPORT.TXT and
//                       REPORT.TXT, deleted in that order
//   FS3/VOL1:ARCDATA    a directory whose name holds DATA and comes before it, holding OLD.TXT
// ALICE is restricted to 100 blocks on FS3/VOL1, BOB to none.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <kavelemu/control.h>
#include <kavelemu/files.h>
#include <kavel/server/NWServer.h>
#include "support/small_network.h"

namespace files_test {

using namespace kavel::rtl;

using small_network::code;
using small_network::FS3;
using small_network::FS4A;
using small_network::NO_SUCH_HANDLE;

namespace fs = std::filesystem;

// A call's argument text holds part.
inline ::testing::AssertionResult holds(const std::string& args, const std::string& part) {
    if (args.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "'" << args << "' lacks '" << part << "'";
}

// The lines of a list, in order.
inline std::vector<std::string> linesOf(const TStringList& list) {
    std::vector<std::string> lines;
    for (const auto& item : list) lines.push_back(item.text);
    return lines;
}

class FilesTest : public small_network::SmallNetworkTest {
protected:
    // The host folder of a volume of the network copy.
    static fs::path volumeDir(const std::string& server, const std::string& volume) {
        return fs::path(emu::networkDirectory()) / "volumes" / server / volume;
    }

    static void writeFile(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good()) << path;
    }

    static std::string readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Every name in a host folder and below it, so a test sees that nothing was added beside the user's files.
    static std::vector<std::string> hostTree(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            names.push_back(fs::relative(entry.path(), dir).generic_string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace files_test
