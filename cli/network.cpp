#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <kavelemu/networkdir.h>

#include "commands.h"
#include "common.h"
#include "output.h"

namespace {

// The directory a network command works on when none is given: --network, else KAVEL_NETWORK or the user's own.
std::string givenOr(const std::string& dir, std::string (*fallback)()) {
    if (!dir.empty()) return dir;
    if (!cli::globals().network.empty()) return cli::globals().network;
    return fallback();
}

// Writes text to a new file; an existing file is never replaced.
void writeNewFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) cli::failWithText("export", path + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = errno;
            ::close(fd);
            cli::failWithText("export", path + ": " + std::strerror(err));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) cli::failWithText("export", path + ": " + std::strerror(errno));
}

// The emulator's words are UTF-8 already (names from a description, folders of this machine), not texts of
// the network to convert from its code page; they end the run as a failure all the same.
[[noreturn]] void failed(const char* operation, const std::exception& e) {
    throw std::runtime_error(std::string(operation) + ": " + e.what());
}

}  // namespace

void set_network_command(CLI::App& app) {
    auto* cmd = cli::addCommand(app, "network", "Build a network directory from a description, or describe one");
    cmd->require_subcommand(1);

    struct ImportOptions {
        std::string file;
        std::string dir;
    };
    auto in = std::make_shared<ImportOptions>();
    auto* import = cli::addCommand(*cmd, "import",
                                   "Build the network directory DIR (new or empty) from the description FILE and the "
                                   "volumes/ and queues/ folders beside it");
    import->add_option("FILE", in->file, "The description, a network.json")->required();
    import->add_option("DIR", in->dir, "The new network directory (default: --network, $KAVEL_NETWORK or your own)");
    import->callback([in] {
        const std::string dir = givenOr(in->dir, emu::networkDirectoryName);
        try {
            emu::importNetwork(in->file, dir);
        } catch (const std::exception& e) {
            failed("import", e);
        }
        cli::Record().add("network", "Network", dir).add("description", "Imported from", in->file).print();
    });

    struct ExportOptions {
        std::string dir;
        std::string output;
    };
    auto out = std::make_shared<ExportOptions>();
    auto* exportCmd = cli::addCommand(*cmd, "export", "Write the description of the network directory DIR");
    exportCmd->add_option("DIR", out->dir, "The network directory (default: --network, $KAVEL_NETWORK or your own)");
    exportCmd->add_option("--output,-o", out->output, "Write to this new file instead of standard output");
    exportCmd->callback([out] {
        std::string text;
        try {
            text = emu::exportNetwork(givenOr(out->dir, emu::defaultNetworkDirectory));
        } catch (const std::exception& e) {
            failed("export", e);
        }
        if (out->output.empty())
            std::cout << text;
        else
            writeNewFile(out->output, text);
    });
}
