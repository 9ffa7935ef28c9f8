// Network directories and their descriptions, for the tool: a network directory is built from a description
// (network.json and the volumes/ and queues/ folders beside it) and written back as one.
#pragma once

#include <string>

namespace emu {

// Builds the network directory dir from the description file; dir must not exist or be an empty folder.
// Throws std::runtime_error naming the file, the field and the reason.
void importNetwork(const std::string& descriptionFile, const std::string& dir);
// The description of the network in dir. Throws std::runtime_error naming the file and the reason.
std::string exportNetwork(const std::string& dir);
// The network directory used when none is named: $KAVEL_NETWORK, else the user's own under
// ${XDG_STATE_HOME:-~/.local/state}/kavel/network. Nothing is created.
std::string networkDirectoryName();
// The same directory, with the demo network set up in the user's own when it does not exist yet.
std::string defaultNetworkDirectory();

}  // namespace emu
