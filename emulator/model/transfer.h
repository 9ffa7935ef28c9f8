// Import and export: a network directory built from a description file, and a description written back from
// a network directory. Export followed by import gives the same network; import followed by export gives the
// same description, passwords in their one-way form.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "model/db.h"
#include "model/description.h"
#include "model/store.h"

namespace emu {

// Writes a description into a database that has the schema and nothing else.
void importDescription(Db& db, const desc::Network& net);
// Reads every row of the database back into a description.
desc::Network exportDescription(Db& db);

// Builds the network directory dir from a description file and the volumes/ and queues/ folders beside it.
// dir must not exist, or be an empty folder; it is built beside under another name and renamed into place,
// so that no half-built network is ever seen there. Throws desc::LoadError or OpenError naming the file.
void createNetwork(const std::filesystem::path& descriptionFile, const std::filesystem::path& dir);
// Imports dir/network.json into dir/network.db, which must not exist yet; the files are in place already.
void importInPlace(const std::filesystem::path& dir);
// Opens the network in dir; a directory holding only a network.json (a network kept by an earlier emulator,
// or a description copied there) has it imported in place first, the description left as it is.
std::unique_ptr<Network> openOrImport(const std::filesystem::path& dir);
// The description of the network in dir.
std::string exportNetwork(const std::filesystem::path& dir);

}  // namespace emu
