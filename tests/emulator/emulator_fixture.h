// What the emulator's own tests share: a fresh import of the small network per test with the trace on, SQL
// helpers for arranging and reading what no client call can, and a scratch directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <kavel/client/nwclient.h>
#include <kavel/client/nwerrors.h>
#include <kavelemu/control.h>

namespace emulator_test {

namespace fs = std::filesystem;

inline const fs::path SMALL = fs::path(KAVEL_TEST_NETWORKS) / "small";

constexpr NWCONN_HANDLE FS3 = 1;   // ALICE on connection 2, the primary connection
constexpr NWCONN_HANDLE FS4A = 2;  // ADMIN on connection 3
constexpr NWOBJ_TYPE USER = 0x0100, GROUP = 0x0200, ANY = 0xFFFF;

// The only value of a query's only row; "" when there is none.
inline std::string value(const std::string& sql) {
    const std::vector<emu::Row> rows = emu::query(sql);
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

// The ID of an object of FS3's bindery, in machine order, as SQL text.
inline std::string idOf(const std::string& name, int type = 1) {
    return "(SELECT id FROM objects WHERE server = 'FS3' AND name = '" + name + "' AND type = " +
           std::to_string(type) + ")";
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A directory of its own, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kavel-emulator-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A fresh import of the small network, the trace on.
class SmallNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        copy_ = emu::openNetworkCopy(SMALL.string());
        emu::setTracing(true);
    }
    void TearDown() override { emu::setTracing(false); }

    // Our connection at FS3 is logged in as name from now on (null: attached, not logged in).
    static void logInAs(const char* name) {
        emu::execute("UPDATE connections SET object = " + (name ? idOf(name) : std::string("0")) +
                     " WHERE server = 'FS3' AND number = 2");
    }

    fs::path copy_;
};

}  // namespace emulator_test
