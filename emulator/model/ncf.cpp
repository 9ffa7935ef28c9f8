/*
 * Turns one console line into a Command. The line is trimmed, and a leading "#" or ";" makes it a
 * comment. Otherwise its first whitespace-delimited word is compared without case against REM, the
 * four one-argument keywords and SET, and anything else falls to Kind::Unknown. Empty input gives
 * the default Command, whose kind is Blank.
 */
#include "model/ncf.h"

#include <cctype>

namespace emu::ncf {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool sameWord(std::string_view a, std::string_view b) {
    // The lengths must match before the upper-case byte comparison, so "LOADX" never matches
    // "LOAD".
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

Command unknown() { return Command{Kind::Unknown, {}, {}, {}}; }

}  // namespace

Command parse(std::string_view line) {
    const std::string_view text = trim(line);
    if (text.empty()) return {};
    if (text.front() == '#' || text.front() == ';') return Command{Kind::Comment, {}, {}, {}};
    std::size_t end = 0;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    const std::string_view word = text.substr(0, end);
    const std::string_view rest = trim(text.substr(end));
    if (sameWord(word, "REM")) return Command{Kind::Comment, {}, {}, {}};

    struct Keyword {
        std::string_view word;
        Kind kind;
    };
    constexpr Keyword keywords[] = {
        {"LOAD", Kind::Load}, {"UNLOAD", Kind::Unload}, {"MOUNT", Kind::Mount}, {"DISMOUNT", Kind::Dismount}};
    for (const Keyword& k : keywords)
        if (sameWord(word, k.word)) return rest.empty() ? unknown() : Command{k.kind, std::string(rest), {}, {}};

    if (sameWord(word, "SET")) {
        // The split is at the first "=": "SET A = b=c" gives name "A" and value "b=c". An empty
        // value is kept, but an empty name is not.
        const std::size_t equals = rest.find('=');
        if (equals == std::string_view::npos) return unknown();
        const std::string_view name = trim(rest.substr(0, equals));
        if (name.empty()) return unknown();
        return Command{Kind::Set, {}, std::string(name), std::string(trim(rest.substr(equals + 1)))};
    }
    return unknown();
}

}  // namespace emu::ncf
