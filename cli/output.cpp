/*
 * Implements Record and Table, which collect values as JSON and print them either as one indented
 * JSON document or as aligned plain text, plus a check that standard output was written. Every
 * value passes fromNetwork when added, so texts reach both outputs in UTF-8; plain output then
 * escapes control characters per cell. The json and noHeader settings are read at print time.
 */
#include "output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>

#include "common.h"
#include "text.h"

namespace cli {
namespace {

// Texts from the network in UTF-8, however deep in the value they sit.
Json fromNetwork(Json value) {
    // Only string values are converted; object keys, numbers, booleans and null pass unchanged,
    // and arrays and objects are walked to any depth.
    if (value.is_string()) return text::fromNetwork(value.get_ref<const std::string&>());
    if (value.is_structured())
        for (auto& item : value) item = fromNetwork(std::move(item));
    return value;
}

// A whole document; a text that is somehow still not UTF-8 is replaced, never a reason to fail after the
// network has acted.
void printJson(const Json& value) {
    // Indent of 2, non-ASCII kept as UTF-8 rather than escaped, and bad bytes replaced instead of
    // throwing.
    std::cout << value.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// Columns a UTF-8 text takes on a terminal: one per character.
std::size_t widthOf(std::string_view utf8) {
    std::size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "é" is two bytes and one
    // column.
    for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

bool outputWritten() {
    // The first failing write sets errno; a later flush of what is left may succeed and must not hide it.
    errno = 0;
    std::cout.flush();
    const int first = errno;
    const bool flushed = std::fflush(stdout) == 0;
    if (first != 0) errno = first;
    return flushed && std::cout.good() && !std::ferror(stdout);
}

std::string plainText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "yes" : "no";
    return value.dump();
}

Record& Record::add(std::string_view key, std::string_view label, Json value) {
    value = fromNetwork(std::move(value));
    lines_.emplace_back(std::string(label), text::escapeControls(plainText(value)));
    json_[std::string(key)] = std::move(value);
    return *this;
}

void Record::print() const {
    if (globals().json) {
        printJson(json_);
        return;
    }
    std::size_t width = 0;
    for (const auto& [label, value] : lines_) width = std::max(width, label.size());
    for (const auto& [label, value] : lines_) {
        // Values start two spaces after the longest label: labels ID and File give width 4, so ID
        // is followed by four spaces; trailing spaces are trimmed, leaving a bare label for an
        // empty value.
        std::string line = label + std::string(width - label.size() + 2, ' ') + value;
        line.erase(line.find_last_not_of(' ') + 1);
        std::cout << line << '\n';
    }
}

void Table::addRow(std::vector<Json> cells) {
    // Short rows are padded with nulls and long ones cut, so print can index every column of every
    // row.
    cells.resize(columns_.size());
    for (auto& cell : cells) cell = fromNetwork(std::move(cell));
    rows_.push_back(std::move(cells));
}

void Table::print() const {
    if (globals().json) {
        Json list = Json::array();
        for (const auto& row : rows_) {
            Json item = Json::object();
            for (std::size_t i = 0; i < columns_.size(); ++i) item[columns_[i].key] = row[i];
            list.push_back(std::move(item));
        }
        printJson(list);
        return;
    }
    std::vector<std::vector<std::string>> texts;
    texts.reserve(rows_.size());
    std::vector<std::size_t> widths;
    for (const auto& column : columns_) widths.push_back(column.header.size());
    for (const auto& row : rows_) {
        auto& line = texts.emplace_back();
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            line.push_back(row[i].is_null() ? columns_[i].none : text::escapeControls(plainText(row[i])));
            widths[i] = std::max(widths[i], widthOf(line.back()));
        }
    }
    auto printLine = [&](const std::vector<std::string>& cells) {
        std::string out;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (i > 0) out += "  ";
            // Padding uses display width, not bytes; right-aligned columns pad in front, so with
            // width 3 a cell "7" becomes "  7".
            const std::string pad(widths[i] - widthOf(cells[i]), ' ');
            out += columns_[i].right ? pad + cells[i] : cells[i] + pad;
        }
        out.erase(out.find_last_not_of(' ') + 1);
        std::cout << out << '\n';
    };
    std::vector<std::string> headers;
    for (const auto& column : columns_) headers.push_back(column.header);
    if (!globals().noHeader) printLine(headers);
    for (const auto& line : texts) printLine(line);
}

}  // namespace cli
