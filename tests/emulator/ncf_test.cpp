// The console's reading of NCF lines: what each kind of line asks for, and the lines it does not know.
#include <gtest/gtest.h>

#include <string>

#include "model/ncf.h"

namespace {

using emu::ncf::Kind;

// One NCF line with what parse must return. Argument, parameter (compared with the command's name)
// and value default to empty.
struct Line {
    const char* name;
    std::string text;
    Kind kind;
    std::string argument = {};
    std::string parameter = {};
    std::string value = {};
};
// Prints only the case name, so a failure names the case instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const Line& l) { return out << l.name; }

class NcfLine : public ::testing::TestWithParam<Line> {};

TEST_P(NcfLine, isReadAsTheConsoleReadsIt) {
    const Line& l = GetParam();
    const emu::ncf::Command c = emu::ncf::parse(l.text);
    EXPECT_EQ(c.kind, l.kind);
    EXPECT_EQ(c.argument, l.argument);
    EXPECT_EQ(c.name, l.parameter);
    EXPECT_EQ(c.value, l.value);
}

// Keywords match in any case but only as whole words, so LOADER is unknown. A load keeps all text
// after the keyword, inner spaces too, with the trailing space trimmed. SET needs a name before an
// equals sign, and its value may be empty. A keyword with nothing after it is unknown.
INSTANTIATE_TEST_SUITE_P(
    Ncf, NcfLine,
    ::testing::Values(
        Line{"blank", "   \t", Kind::Blank}, Line{"hash_comment", "# start-up", Kind::Comment},
        Line{"semicolon_comment", "  ; old", Kind::Comment}, Line{"rem_comment", "rem LOAD X", Kind::Comment},
        Line{"load_with_arguments", "load SYS:SYSTEM\\REMOTE.NLM secret ", Kind::Load,
             "SYS:SYSTEM\\REMOTE.NLM secret"},
        Line{"unload", "UNLOAD clib", Kind::Unload, "clib"}, Line{"mount", "Mount VOL1", Kind::Mount, "VOL1"},
        Line{"dismount", "DISMOUNT VOL1", Kind::Dismount, "VOL1"},
        Line{"set", "SET Maximum Packet Receive Buffers = 250", Kind::Set, "", "Maximum Packet Receive Buffers",
             "250"},
        Line{"set_empty_value", "set Name =", Kind::Set, "", "Name", ""},
        Line{"set_without_equals", "SET Maximum 250", Kind::Unknown},
        Line{"set_without_name", "SET = 4", Kind::Unknown}, Line{"load_alone", "LOAD", Kind::Unknown},
        Line{"unknown_word", "FROBNICATE NOW", Kind::Unknown}, Line{"keyword_inside_word", "LOADER X", Kind::Unknown}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
