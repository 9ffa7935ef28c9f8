// Texts between the user's terminal (UTF-8) and the network, whose 8-bit texts are in the workstation's code
// page as a real client's are. Record and Table take network texts and convert them for output; whatever a
// user types that reaches the network is converted the other way first, so that a name typed as MÜLLER finds
// the bindery's MÜLLER.
#pragma once

#include <string>
#include <string_view>

namespace cli::text {

// The workstation's code page as iconv names it ("CP850"), as the client reports it on first need; "CP437"
// when the client cannot say. setCodePage replaces it (empty: ask the client again).
const std::string& codePage();
void setCodePage(std::string name);

// Network bytes as UTF-8; a byte the code page has no character for becomes U+FFFD, so the result is always
// valid UTF-8.
std::string fromNetwork(std::string_view bytes);
// What the user typed, in the network's code page; a usage error naming `what` when it is not UTF-8 or holds
// a character the code page cannot hold (never a silent '?').
std::string toNetwork(std::string_view utf8, std::string_view what);
// Upper case as NetWare keeps names, for any letter of the user's text (not only a to z).
std::string upper(std::string_view utf8, std::string_view what);

// Control characters shown as \xNN, so that a text from the network cannot move the cursor, retitle the
// window or clear the screen of the one who reads it.
std::string escapeControls(std::string_view utf8);
// Both: a network text as it may be printed on a terminal.
std::string printable(std::string_view bytes);

}  // namespace cli::text
