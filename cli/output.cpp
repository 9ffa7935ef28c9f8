#include "output.h"

#include <algorithm>
#include <iostream>

#include "common.h"

namespace cli {

std::string plainText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "yes" : "no";
    return value.dump();
}

Record& Record::add(std::string_view key, std::string_view label, Json value) {
    lines_.emplace_back(std::string(label), plainText(value));
    json_[std::string(key)] = std::move(value);
    return *this;
}

void Record::print() const {
    if (globals().json) {
        std::cout << json_.dump(2) << '\n';
        return;
    }
    std::size_t width = 0;
    for (const auto& [label, text] : lines_) width = std::max(width, label.size());
    for (const auto& [label, text] : lines_) {
        std::string line = label + std::string(width - label.size() + 2, ' ') + text;
        line.erase(line.find_last_not_of(' ') + 1);
        std::cout << line << '\n';
    }
}

void Table::addRow(std::vector<Json> cells) {
    cells.resize(columns_.size());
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
        std::cout << list.dump(2) << '\n';
        return;
    }
    std::vector<std::vector<std::string>> texts;
    texts.reserve(rows_.size());
    std::vector<std::size_t> widths;
    for (const auto& column : columns_) widths.push_back(column.header.size());
    for (const auto& row : rows_) {
        auto& line = texts.emplace_back();
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            line.push_back(plainText(row[i]));
            widths[i] = std::max(widths[i], line.back().size());
        }
    }
    auto printLine = [&](const std::vector<std::string>& cells) {
        std::string out;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (i > 0) out += "  ";
            const std::string pad(widths[i] - cells[i].size(), ' ');
            out += columns_[i].right ? pad + cells[i] : cells[i] + pad;
        }
        out.erase(out.find_last_not_of(' ') + 1);
        std::cout << out << '\n';
    };
    std::vector<std::string> headers;
    for (const auto& column : columns_) headers.push_back(column.header);
    printLine(headers);
    for (const auto& line : texts) printLine(line);
}

}  // namespace cli
