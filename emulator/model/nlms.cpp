/*
 * Keeps each server's loaded NLM records and SET parameters in the database, and reads what an NLM
 * file says of itself. Every query is scoped by server, and NLM rows are turned into records by
 * fromRow, whose column indexes follow KAVEL_EMU_NLM_COLUMNS. describe fills a record from header
 * lines before add stores it under a fresh id, and kindOf types a parameter by the value it holds.
 */
#include "model/nlms.h"

#include <cctype>

namespace emu::nlms {

namespace {

#define KAVEL_EMU_NLM_COLUMNS "id, file, name, major, minor, revision, released, notice"

// Indexes 0 to 7 follow the column macro; a released text that DateTime::parse rejects leaves
// released at its default instead of failing the row.
LoadedNlm fromRow(const Statement& q) {
    LoadedNlm n;
    n.id = q.as<std::uint32_t>(0);
    n.file = q.text(1);
    n.name = q.text(2);
    n.major = q.as<std::uint32_t>(3);
    n.minor = q.as<std::uint32_t>(4);
    n.revision = q.as<std::uint32_t>(5);
    if (const auto d = DateTime::parse(q.text(6))) n.released = *d;
    n.notice = q.text(7);
    return n;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Matches key ignoring case only when a colon follows it directly, then returns the trimmed rest.
// For "NAME:  Foo" and key "Name", rest is "Foo"; "Name : Foo" fails because a space sits where
// the colon must be.
bool startsWithWord(std::string_view line, std::string_view key, std::string_view& rest) {
    if (line.size() <= key.size() || line[key.size()] != ':') return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != std::toupper(static_cast<unsigned char>(key[i])))
            return false;
    rest = trim(line.substr(key.size() + 1));
    return true;
}

}  // namespace

std::vector<LoadedNlm> loaded(Db& db, std::string_view server) {
    std::vector<LoadedNlm> out;
    Statement q = db.query(Sql("SELECT " KAVEL_EMU_NLM_COLUMNS " FROM nlms WHERE server = ? ORDER BY seq"), server);
    while (q.next()) out.push_back(fromRow(q));
    return out;
}

std::optional<LoadedNlm> byId(Db& db, std::string_view server, std::uint32_t id) {
    Statement q = db.query(Sql("SELECT " KAVEL_EMU_NLM_COLUMNS " FROM nlms WHERE server = ? AND id = ?"), server, id);
    if (!q.next()) return std::nullopt;
    return fromRow(q);
}

// upper() on both sides makes "clib.nlm" find "CLIB.NLM"; only the first matching row is returned.
std::optional<LoadedNlm> byFile(Db& db, std::string_view server, std::string_view file) {
    Statement q = db.query(Sql("SELECT " KAVEL_EMU_NLM_COLUMNS " FROM nlms WHERE server = ? AND upper(file) = upper(?)"),
                           server, file);
    if (!q.next()) return std::nullopt;
    return fromRow(q);
}

// Any id in n is replaced by one past the server's highest, so ids 1, 2 and 5 give 6 and a server
// with none gives 1.
std::uint32_t add(Db& db, std::string_view server, LoadedNlm n) {
    n.id = static_cast<std::uint32_t>(db.scalar(Sql("SELECT COALESCE(MAX(id), 0) + 1 FROM nlms WHERE server = ?"), 1, server));
    db.run(Sql("INSERT INTO nlms(server, id, file, name, major, minor, revision, released, notice) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           server, n.id, n.file, n.name, n.major, n.minor, n.revision, n.released.text(), n.notice);
    return n.id;
}

bool remove(Db& db, std::string_view server, std::string_view file) {
    db.run(Sql("DELETE FROM nlms WHERE server = ? AND upper(file) = upper(?)"), server, file);
    // True only when the delete matched a row, as db.changes() reports.
    return db.changes() > 0;
}

// Only the first 4096 bytes are scanned; a field named on several lines keeps its last value.
void describe(std::string_view contents, LoadedNlm& nlm) {
    contents = contents.substr(0, 4096);
    while (!contents.empty()) {
        const std::size_t end = contents.find('\n');
        const std::string_view line = trim(contents.substr(0, end));
        contents = end == std::string_view::npos ? std::string_view{} : contents.substr(end + 1);
        std::string_view rest;
        if (startsWithWord(line, "Name", rest)) {
            nlm.name = rest;
        } else if (startsWithWord(line, "Notice", rest)) {
            nlm.notice = rest;
        } else if (startsWithWord(line, "Released", rest)) {
            // Midnight is appended to the bare date before parsing; text parse rejects leaves
            // released unchanged.
            if (const auto d = DateTime::parse(std::string(rest) + " 00:00:00")) nlm.released = *d;
        } else if (startsWithWord(line, "Version", rest)) {
            // Digits build up to three dot-separated parts; any other character, a third dot or a
            // part passing 99999 stops the scan. "4.11" gives 4, 11, 0, and unread parts are
            // written as zero.
            std::uint32_t parts[3] = {0, 0, 0};
            std::size_t i = 0;
            for (char c : rest) {
                if (c == '.') {
                    if (++i == 3) break;
                } else if (c >= '0' && c <= '9') {
                    parts[i] = parts[i] * 10 + static_cast<std::uint32_t>(c - '0');
                    if (parts[i] > 99999) break;
                } else {
                    break;
                }
            }
            nlm.major = parts[0];
            nlm.minor = parts[1];
            nlm.revision = parts[2];
        }
    }
}

// "0300" is Number, "off" is Switch; "12345678901" (eleven digits) and the empty string are Text.
ParameterKind kindOf(std::string_view value) {
    if (!value.empty() && value.size() <= 10 && value.find_first_not_of("0123456789") == std::string_view::npos)
        return ParameterKind::Number;
    std::string upper(value);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "ON" || upper == "OFF") return ParameterKind::Switch;
    return ParameterKind::Text;
}

std::optional<Parameter> parameter(Db& db, std::string_view server, std::string_view name) {
    Statement q = db.query(Sql("SELECT name, value FROM parameters WHERE server = ? AND upper(name) = upper(?)"),
                           server, name);
    if (!q.next()) return std::nullopt;
    return Parameter{q.text(0), q.text(1)};
}

void setParameter(Db& db, std::string_view server, std::string_view name, std::string_view value) {
    // The name is compared as given, not ignoring case; a name with no row changes nothing.
    db.run(Sql("UPDATE parameters SET value = ? WHERE server = ? AND name = ?"), value, server, name);
}

}  // namespace emu::nlms
