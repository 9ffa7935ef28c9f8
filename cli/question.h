// The yes-or-no questions about two bindery objects (is a user equivalent to another object, a member of a
// group): both names are checked on the server before the client is asked, since its answer reads "no" for
// unknown names too, and a name that does not exist is an operation failure, never a "no".
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace cli {

struct Operand {
    std::string argument;  // the positional argument's name, as NAME
    std::string help;
    std::string key;       // field in JSON
    std::string label;     // label in plain output
    std::optional<std::uint16_t> mustExistAs;  // the bindery type it must be; any type when empty
};

struct Question {
    std::string command;
    std::string description;
    Operand first;
    Operand second;
    std::string label;  // the answer's label in plain output (its JSON key is "answer")
    // Both names upper case, conn the server's connection.
    bool (*ask)(std::uint32_t conn, const std::string& first, const std::string& second);
};

void addQuestion(CLI::App& app, const Question& question);

}  // namespace cli
