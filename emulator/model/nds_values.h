// What the directory checks and keeps beside an object's values: which attributes a class lets its objects
// hold, and the files that hold stream attributes (login scripts).
//
// A stream attribute's content lives in a file of its own under nds_streams/ in the network directory, named
// by the emulator (S00000001.STR, …) and never after anything a program passes, so no name given to the
// client can reach outside that folder. The file is made on the first open, filled with the value the
// attribute held; from then on it is the content: reads of the attribute answer what it holds, and the kept
// value follows it each time the stream is opened again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/area.h"
#include "model/nds.h"
#include "model/store.h"
#include "model/volumes.h"

namespace emu::nds {

extern const Area STREAM_AREA;

// Whether objects of the class may hold the attribute. Attributes tied to the classes that use them (a
// group's members, a user's login and password settings, a volume's host) are refused elsewhere; the rest
// (descriptions, telephone numbers, …) any object may hold.
bool allowedFor(std::string_view objectClass, std::string_view attribute);

// The stream of an object's attribute opened for reading and writing, made (and filled with the kept value)
// when it does not exist yet; an empty handle when the folder or file cannot be had.
FileHandle openStream(Network& net, const Entry& entry, std::string_view attribute);
// What the stream file of the attribute holds; none when the attribute has no stream file yet.
std::optional<std::string> streamText(Network& net, const Entry& entry, std::string_view attribute);
// A value changed by a modification reaches the attribute's stream file, when it has one; false when the
// file cannot be written.
// Every stream file with what it holds, for a description of the network.
struct Stream {
    std::string tree, dnKey, attribute, content;
};
std::vector<Stream> streams(Network& net);
// The object's stream files are deleted with their rows: a removed user's login script leaves nothing behind.
void dropStreams(Network& net, const Entry& entry);
bool keepStream(Network& net, const Entry& entry, std::string_view attribute, const std::vector<std::string>& texts);

}  // namespace emu::nds
