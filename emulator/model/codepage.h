// The workstation's code page: the 8-bit character set the network's texts are in, as on a real
// workstation, and the conversions between it and the UTF-8 of a network description.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace emu::codepage {

// A workstation that says nothing else is a US one.
inline constexpr std::uint16_t DEFAULT = 437;

// The code pages a workstation may use: in each every byte stands for one character, so a text written out
// of the network and read back in is the same bytes.
bool known(std::uint16_t page);
// "437, 850, 852, 865", for messages and the documentation's checks.
std::string knownList();

// UTF-8 text as bytes of the code page; none when the text is not UTF-8 or holds a character the page has
// no byte for, with that character (or the offending byte as \xNN) in *unheld.
std::optional<std::string> fromUtf8(std::string_view utf8, std::uint16_t page, std::string* unheld = nullptr);
// Bytes of the code page as UTF-8; never fails, as every byte of a known page has its character.
std::string toUtf8(std::string_view bytes, std::uint16_t page);

}  // namespace emu::codepage
