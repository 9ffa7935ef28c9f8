// kavel's command line: any arguments are parsed and run as the tool runs them, over a copy of the small test
// network in a temporary folder. The input is the arguments, each ended by a zero byte. Arguments that could
// name a place outside the folder (a "/" or "..") are not run, so nothing is ever written elsewhere.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch;
constexpr std::size_t kMaxArguments = 24;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/kavel-fuzz-args-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    scratch = pattern;
    std::atexit([] { std::error_code ignored; fs::remove_all(scratch, ignored); });
    fs::copy(KAVEL_FUZZ_NETWORK, scratch / "net", fs::copy_options::recursive);
    // Everything the tool could fall back on points into the folder: the network, the user's own network
    // under HOME, and relative paths.
    ::setenv("KAVEL_NETWORK", (scratch / "net").c_str(), 1);
    ::setenv("HOME", scratch.c_str(), 1);
    ::unsetenv("XDG_STATE_HOME");
    ::setenv("KAVEL_CLIENT_DIR", KAVEL_FUZZ_CLIENT_DIR, 1);
    if (::chdir(scratch.c_str()) != 0) std::abort();
    // No terminal and no input: every question answers No and no password can be read.
    if (!std::freopen("/dev/null", "r", stdin)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args{"kavel"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != 0) {
            current += static_cast<char>(data[i]);
            continue;
        }
        args.push_back(current);
        current.clear();
    }
    if (!current.empty()) args.push_back(current);
    if (args.size() > kMaxArguments) return -1;
    for (const std::string& arg : args)
        if (arg.find('/') != std::string::npos || arg.find("..") != std::string::npos) return -1;
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    const int status = cli::run(static_cast<int>(argv.size()), argv.data());
    if (status < 0 || status > 2) std::abort();  // the tool answers 0, 1 or 2 and nothing else
    return 0;
}
