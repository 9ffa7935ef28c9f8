// Control of the emulated client, for tests and benchmarks: the library never includes this header.
//
// Every client function records its call here before anything else (while tracing is on), then answers with
// an injected completion code when one is set for it, and only then acts on the network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace emu {

// One client call. args lists the input arguments as name=value: connections and counts in decimal,
// object IDs (high-low, as passed) as 0x%08X, type codes as 0x%04X, texts quoted, passwords masked; outputs
// are left out, except where a function adds what it used (the scan iterator, the target connection numbers).
struct Call {
    std::string function;
    std::string args;
};

// Imports sourceDir/network.json, with the volumes/ and queues/ folders beside it, into a fresh temporary
// network directory and points the emulator at it, with no failures set and an empty trace: a fresh start for
// each test. Returns the directory; it is removed when the process ends (or when the next one is opened).
// Throws when the description cannot be imported.
std::string openNetworkCopy(const std::string& sourceDir);
// Replaces the copy by a fresh import of its source; clears failures and the trace.
void reset();

// From now on the named client function answers code without touching the network. Throws
// std::invalid_argument for a name that is no client function.
void failCall(const std::string& function, std::uint32_t code);
void clearFailures();

// The calls made since the last clearTrace while tracing was on, in order; the oldest are dropped once
// MAX_TRACE calls are kept.
inline constexpr std::size_t MAX_TRACE = 100000;
const std::vector<Call>& trace();
void clearTrace();
std::size_t callCount(const std::string& function);
// Tracing is off until switched on; test fixtures switch it on.
void setTracing(bool on);

// The directory client's memory in this process: contexts and buffers handed out and not yet freed. Opening
// or resetting a network restarts the client, and they start afresh.
std::size_t liveContexts();
std::size_t liveBuffers();
// The most a directory listing or read reply carries, in bytes, kept with the network; small values make
// every multi-reply path run.
void setReplySize(std::size_t bytes);

// SQL on the open network's database, for what no client call can arrange or show. Statements run as they
// are given, outside any client call; query answers every value as text (NULL as ""). Both throw
// std::runtime_error naming the fault.
using Row = std::vector<std::string>;
void execute(const std::string& sql);
std::vector<Row> query(const std::string& sql);

// The directory of the network the emulator uses now, opening it if need be.
std::string networkDirectory();

}  // namespace emu
