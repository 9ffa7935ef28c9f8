// The yes-or-no questions about two bindery objects (is a user equivalent to another object, a member of a
// group): both names checked before the client is asked, since its answer reads "no" for unknown names too.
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
    std::optional<std::uint16_t> mustExistAs;  // the bindery type it must exist as, when the answer needs it
};

struct Question {
    std::string command;
    std::string description;
    Operand first;
    Operand second;
    std::string key;    // the answer's field in JSON
    std::string label;  // the answer's label in plain output
    bool (*ask)(const std::string& first, const std::string& second);  // both names upper case
};

void addQuestion(CLI::App& app, const Question& question);

}  // namespace cli
