// Results as a person reads them (aligned columns, labelled lines) or, with --json, as one JSON document.
// Texts given to a Record or a Table are the network's (in its code page) or the tool's own (ASCII): they are
// printed in UTF-8, and in plain output with control characters escaped.
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

using Json = nlohmann::ordered_json;

// One object's facts: labelled lines in plain output, a JSON object with named fields.
class Record {
public:
    Record& add(std::string_view key, std::string_view label, Json value);
    void print() const;
    const Json& json() const { return json_; }

private:
    Json json_ = Json::object();
    std::vector<std::pair<std::string, std::string>> lines_;
};

struct Column {
    std::string key;     // field name in JSON
    std::string header;  // heading in plain output
    bool right = false;  // numbers line up on the right
    std::string none = {};  // shown in plain output for a null cell (JSON keeps null)
};

// A list: aligned columns under headings in plain output, a JSON array of objects.
class Table {
public:
    Table(std::initializer_list<Column> columns) : columns_(columns) {}
    // One value per column, in the columns' order; null shows as an empty cell.
    void addRow(std::vector<Json> cells);
    void print() const;

private:
    std::vector<Column> columns_;
    std::vector<std::vector<Json>> rows_;
};

// Flushes standard output; false when anything written to it so far did not get there (a full disk, a closed
// pipe), with errno telling why.
bool outputWritten();

// A value as plain text: strings as they are, true/false as yes/no, null as nothing.
std::string plainText(const Json& value);

}  // namespace cli
