// What the tests of kavel share: running the built tool against a throw-away copy of the small network, and
// the table test that runs one command per case and checks what it prints, its exit status, and that bad
// input leaves the network as it was. Each area's file instantiates the table with its own cases.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kavel_cli_test {

namespace fs = std::filesystem;
using nlohmann::json;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs kavel with args and input on standard input. The child gets this process's environment without
// KAVEL_NETWORK, so no case reaches a network other than its copy, and with the settings in env added.
Outcome runKavel(const std::vector<std::string>& args, const std::string& input,
                 const std::vector<std::string>& env = {});

std::string readFile(const fs::path& path);
// Output lines with runs of blanks made one, so a case names a row's cells without the column widths.
std::vector<std::string> normalisedLines(const std::string& text);
bool hasLine(const std::vector<std::string>& lines, const std::string& wanted);

// A fresh copy of the small network per test, removed afterwards.
class KavelCli : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Outcome kavel(std::vector<std::string> args, const std::string& input = {});
    std::string networkFile() const { return readFile(network_ / "network.json"); }

    fs::path network_;
};

// ---- one command per case

struct Case {
    const char* name;
    std::vector<std::string> args;
    int status = 0;
    std::vector<std::string> lines = {};                    // rows that must be printed (blanks squeezed)
    std::vector<std::string> absent = {};                   // rows that must not be printed
    std::string error = {};  // the one line on standard error contains this; none at all when empty
    std::string input = {};                                 // standard input
    std::vector<std::pair<std::string, json>> fields = {};  // with --json: pointer and value
};

inline std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

class KavelCommand : public KavelCli, public ::testing::WithParamInterface<Case> {};

// Names each instantiated case by its row.
inline std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

}  // namespace kavel_cli_test
