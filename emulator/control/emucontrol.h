// Control of the emulated client, for tests only: the library never includes this header.
//
// Every client function records its call here before anything else, then answers with an injected
// completion code when one is set for it, and only then acts on the network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/network.h"

namespace emu {

// One client call. args lists the input arguments as name=value: connections and counts in decimal,
// object IDs (high-low, as passed) as 0x%08X, type codes as 0x%04X, texts quoted; outputs are left out,
// except where a function adds what it used (the scan iterator, the target connection numbers).
struct Call {
    std::string function;
    std::string args;
};

// Copies the network directory sourceDir to a fresh temporary directory, points the emulator at the copy and
// loads it, with no failures set and an empty trace: a fresh start for each test. Returns the copy's path;
// the copy is removed when the process ends (or when the next copy is opened). Throws on failure.
std::string openNetworkCopy(const std::string& sourceDir);
// Replaces the copy by a fresh copy of its source and reloads it; clears failures and the trace.
void reset();

// From now on the named client function answers code without touching the network.
void failCall(const std::string& function, std::uint32_t code);
void clearFailures();

// The calls made since the last clearTrace, in order.
const std::vector<Call>& trace();
void clearTrace();
std::size_t callCount(const std::string& function);
// Tracing on or off (on by default); benchmarks switch it off.
void setTracing(bool on);

// The directory client's memory: contexts and buffers handed out and not yet freed. Opening or resetting a
// network restarts the client: they, the directory login and the reply size start afresh.
std::size_t liveContexts();
std::size_t liveBuffers();
// The most a directory listing or read reply carries, in bytes; small values make every multi-reply path run.
void setReplySize(std::size_t bytes);

// The network model the client functions act on, loaded if need be (throws when it cannot be loaded).
// Changes made here are kept in memory; save() writes them to the network directory.
Network& network();
// Saves the model to its directory.
void save();

}  // namespace emu
