// The network description as the emulator imports it: any bytes read as network.json are either refused with
// a LoadError or give a network whose export reads back to the same description.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/db.h"
#include "model/description.h"
#include "model/schema.h"
#include "model/transfer.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch;

emu::desc::Network readText(const std::string& text) {
    const fs::path file = scratch / "network.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return emu::desc::Network::read(file);
}

// The description as a network database holds it, exported again.
std::string throughDatabase(const emu::desc::Network& net) {
    emu::Db db(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.exec("PRAGMA foreign_keys = ON");
    emu::Transaction t(db, emu::Transaction::Kind::Write);
    emu::createSchema(db);
    emu::importDescription(db, net);
    return emu::exportDescription(db).write();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/kavel-fuzz-import-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    scratch = pattern;
    std::atexit([] { std::error_code ignored; fs::remove_all(scratch, ignored); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    emu::desc::Network net;
    try {
        net = readText(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const emu::desc::LoadError&) {
        return 0;  // refused, with its reason: what a bad description must get
    }
    const std::string exported = throughDatabase(net);
    // What the import kept must read back, and read back to itself.
    const std::string again = throughDatabase(readText(exported));
    if (again != exported) std::abort();
    return 0;
}
