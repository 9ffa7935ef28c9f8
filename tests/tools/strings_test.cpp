/*
 * Tests the Nwtools text helpers. Most cases sit in one table of lambdas run as a parameterised
 * suite, each giving a string compared with the expected one. Numbers and flags pass through the
 * str overloads first, and std::string literals carry embedded code 0. Separate tests cover
 * delim2StrList, which must split as strExtract does, and stringListPos, whose 16-bit index limits
 * which lines it may report.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include <kavel/tools/Nwtools.h>

using namespace kavel::rtl;

using namespace Nwtools;
using namespace std::string_literals;

namespace {

// One call and the text it must give; numbers and flags are compared as their text.
struct TextCase {
    // Used as the gtest test name: only letters, digits and underscores, and unique in the table.
    std::string name;
    // Deferred so the call runs inside its own test, where a throw is reported against that case.
    std::function<std::string()> call;
    std::string expected;
};

// Only the name is printed, since the std::function has no printable value.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Turns flags and numbers into text so every row compares strings.
std::string str(bool b) { return b ? "true" : "false"; }
std::string str(std::int32_t n) { return std::to_string(n); }

// Rules traced from the rows: strExtract numbers fields from 1, takes n of 0 or below as the first
// and n past the end as the last, and trims each field. leftString and rightString clip n to the
// text. setPath trims, uppercases and adds one backslash unless one ends it. padL trims, then pads
// or keeps the last width characters; padR keeps the first, and padC puts an odd extra pad in
// front. proper capitalises only at the start or after a space and lowers the rest. strTran
// matches case-blind and goes on after each inserted replacement.
const TextCase kTextCases[] = {
    // Only spaces are leading blanks; codes 0, 1 and 2 are trailing blanks as well.
    {"lTrim_leading_spaces", [] { return lTrim("  ab  "); }, "ab  "},
    {"lTrim_keeps_leading_code_0", [] { return lTrim("\0ab"s); }, "\0ab"s},
    {"lTrim_keeps_leading_tab", [] { return lTrim("\tab"); }, "\tab"},
    {"lTrim_only_spaces", [] { return lTrim("   "); }, ""},
    {"lTrim_empty", [] { return lTrim(""); }, ""},
    {"rTrim_codes_0_1_2_and_spaces", [] { return rTrim("ab\0\1\2 \0"s); }, "ab"},
    {"rTrim_keeps_code_3", [] { return rTrim("ab\3"); }, "ab\3"},
    {"rTrim_keeps_leading_spaces", [] { return rTrim("  ab  "); }, "  ab"},
    {"rTrim_only_spaces", [] { return rTrim("   "); }, ""},
    {"allTrim_both_ends", [] { return allTrim("  ab  "); }, "ab"},
    {"allTrim_keeps_leading_code_0", [] { return allTrim("\0 ab\0\0"s); }, "\0 ab"s},
    {"allTrim_buffer_padding", [] { return allTrim("ALICE\0\0\0\0\0\0"s); }, "ALICE"},

    {"strExtract_second_field_trimmed", [] { return strExtract("a, b ,c", ',', 2); }, "b"},
    {"strExtract_n_beyond_fields_gives_last", [] { return strExtract("a, b ,c", ',', 9); }, "c"},
    {"strExtract_n_1", [] { return strExtract(" a ,b", ',', 1); }, "a"},
    {"strExtract_n_0_is_first", [] { return strExtract("a,b", ',', 0); }, "a"},
    {"strExtract_n_negative_is_first", [] { return strExtract("a,b", ',', -7); }, "a"},
    {"strExtract_n_max_int", [] { return strExtract("a,b,c", ',', INT_MAX); }, "c"},
    {"strExtract_no_delim_whole_text", [] { return strExtract(" abc ", ',', 3); }, "abc"},
    {"strExtract_empty_middle_field", [] { return strExtract("a,,b", ',', 2); }, ""},
    {"strExtract_empty_last_field", [] { return strExtract("a,", ',', 2); }, ""},
    {"strExtract_empty_first_field", [] { return strExtract(",a", ',', 1); }, ""},
    {"strExtract_empty_text", [] { return strExtract("", ',', 2); }, ""},
    // Trimming between fields swallows runs of a space delimiter.
    {"strExtract_space_delim_runs", [] { return strExtract("a   b c", ' ', 2); }, "b"},
    {"strExtract_space_delim_last", [] { return strExtract("a   b c", ' ', 3); }, "c"},

    {"charCount_ignores_case", [] { return str(charCount("Banana", 'A')); }, "3"},
    {"charCount_lower_search", [] { return str(charCount("BANANA", 'n')); }, "2"},
    {"charCount_none", [] { return str(charCount("abc", 'x')); }, "0"},
    {"charCount_empty", [] { return str(charCount("", 'a')); }, "0"},
    {"charCount_code_0", [] { return str(charCount("a\0b\0"s, '\0')); }, "2"},

    {"leftString_part", [] { return leftString("abc", 2); }, "ab"},
    {"leftString_n_0", [] { return leftString("abc", 0); }, ""},
    {"leftString_n_negative", [] { return leftString("abc", -1); }, ""},
    {"leftString_n_beyond", [] { return leftString("abc", 5); }, "abc"},
    {"rightString_part", [] { return rightString("abc", 2); }, "bc"},
    {"rightString_n_beyond", [] { return rightString("abc", 5); }, "abc"},
    {"rightString_n_0", [] { return rightString("abc", 0); }, ""},
    {"rightString_n_negative", [] { return rightString("abc", INT_MIN); }, ""},
    {"rightString_empty", [] { return rightString("", 3); }, ""},

    {"setPath_trims_uppercases_appends", [] { return setPath(" sys:public "); }, "SYS:PUBLIC\\"},
    {"setPath_empty", [] { return setPath(""); }, "\\"},
    {"setPath_blank", [] { return setPath("   "); }, "\\"},
    {"setPath_keeps_single_backslash", [] { return setPath("sys:\\"); }, "SYS:\\"},
    {"setPath_trailing_code_0", [] { return setPath("vol1:data\0"s); }, "VOL1:DATA\\"},

    {"padL_pads_front", [] { return padL("7", 2, '0'); }, "07"},
    {"padL_keeps_last_chars", [] { return padL("12345", 3, '0'); }, "345"},
    {"padL_trims_first", [] { return padL(" 7 ", 3, '0'); }, "007"},
    {"padL_exact_width", [] { return padL("abc", 3, '0'); }, "abc"},
    {"padL_width_0", [] { return padL("abc", 0, '0'); }, ""},
    {"padL_width_negative", [] { return padL("abc", -3, '0'); }, ""},
    {"padL_empty_text", [] { return padL("", 3, '*'); }, "***"},
    {"padR_pads_back", [] { return padR("ab", 4, '.'); }, "ab.."},
    {"padR_keeps_first_chars", [] { return padR("abcdef", 3, '.'); }, "abc"},
    {"padR_width_0", [] { return padR("ab", 0, '.'); }, ""},
    {"padC_time", [] { return padC("9:15", 5, '0'); }, "09:15"},
    {"padC_odd_pad_in_front", [] { return padC("a", 4, '*'); }, "**a*"},
    {"padC_even_pad", [] { return padC("ab", 4, '-'); }, "-ab-"},
    {"padC_longer_keeps_first", [] { return padC("abcdef", 3, ' '); }, "abc"},
    {"padC_width_0", [] { return padC("abc", 0, ' '); }, ""},
    {"padC_empty_text", [] { return padC("", 3, 'x'); }, "xxx"},

    {"proper_words", [] { return proper("hELLO wORLD"); }, "Hello World"},
    {"proper_hyphen_does_not_start_word", [] { return proper("ann-marie smith"); }, "Ann-marie Smith"},
    {"proper_apostrophe_tab_full_stop", [] { return proper("o'neil\tx.y"); }, "O'neil\tx.y"},
    {"proper_leading_spaces", [] { return proper("  x"); }, "  X"},
    {"proper_empty", [] { return proper(""); }, ""},
    {"proper_non_ascii_unchanged", [] { return proper("\xE9t\xC9"); }, "\xE9t\xC9"},

    {"iif_true", [] { return iif(true, "a", "b"); }, "a"},
    {"iif_false", [] { return iif(false, "a", "b"); }, "b"},
    {"strEmpty_blank_is_false", [] { return str(strEmpty("  ")); }, "false"},
    {"strEmpty_empty_is_false", [] { return str(strEmpty("")); }, "false"},
    {"strEmpty_padding_is_false", [] { return str(strEmpty("\0\0"s)); }, "false"},
    {"strEmpty_text_is_true", [] { return str(strEmpty(" x ")); }, "true"},

    {"strTran_semicolon", [] { return strTran("Yes;No", ";", "|"); }, "Yes|No"},
    {"strTran_ignores_case", [] { return strTran("aXa", "x", "-"); }, "a-a"},
    {"strTran_replacement_keeps_its_case", [] { return strTran("abc", "B", "xY"); }, "axYc"},
    {"strTran_backslashes", [] { return strTran("SYS:\\PUBLIC\\X", "\\", "/"); }, "SYS:/PUBLIC/X"},
    // A longer replacement must neither be searched again nor leave the tail of the text unsearched.
    {"strTran_longer_replacement_to_the_end", [] { return strTran("a;b;c;d;e", ";", "; "); }, "a; b; c; d; e"},
    {"strTran_replacement_holding_find", [] { return strTran("a.b", ".", ".."); }, "a..b"},
    {"strTran_tab_to_spaces", [] { return strTran("x\ty", "\t", "    "); }, "x    y"},
    {"strTran_shorter_replacement", [] { return strTran("a--b--c", "--", "-"); }, "a-b-c"},
    {"strTran_find_longer_than_text", [] { return strTran("ab", "abc", "x"); }, "ab"},
    {"strTran_empty_text", [] { return strTran("", "a", "b"); }, ""},
    {"strTran_empty_find_leaves_text", [] { return strTran("abc", "", "x"); }, "abc"},
    {"strTran_at_both_ends", [] { return strTran("_a_", "_", " "); }, " a "},

    {"between_single_point", [] { return str(between(5, 5, 5)); }, "true"},
    {"between_low_above_high", [] { return str(between(5, 6, 4)); }, "false"},
    {"between_below", [] { return str(between(-1, 0, 10)); }, "false"},
    {"between_int_extremes", [] { return str(between(INT_MIN, INT_MIN, INT_MAX)); }, "true"},
    {"maxLong_signed", [] { return str(maxLong(-1, 1)); }, "1"},
    {"maxLong_extremes", [] { return str(maxLong(INT_MIN, INT_MAX)); }, std::to_string(INT_MAX)},
    {"minLong_signed", [] { return str(minLong(-1, 1)); }, "-1"},

    {"rat_last_backslash", [] { return str(rat('\\', "SYS:\\PUBLIC\\X")); }, "12"},
    {"rat_missing", [] { return str(rat('q', "abc")); }, "0"},
    {"rat_empty", [] { return str(rat('a', "")); }, "0"},
    {"rat_case_sensitive", [] { return str(rat('A', "abca")); }, "0"},
    {"rat_first_char", [] { return str(rat('x', "xab")); }, "1"},

    {"aSub_middle", [] { return aSub("hello", 1, 3); }, "ell"},
    {"aSub_count_0", [] { return aSub("hello", 4, 0); }, ""},
    {"aSub_keeps_code_0", [] {
         // aSub counts start from 0, as hello from 1 for 3 gives ell, and copies code 0 like any
         // byte; the expected value uses the s suffix so its code 0 is kept.
         const char chars[3] = {'a', '\0', 'b'};  // no terminator: exactly start + count bytes are read
         return aSub(chars, 0, 3);
     }, "a\0b"s},
    {"space_0", [] { return space(0); }, ""},
    {"space_3", [] { return space(3); }, "   "},
};

// In SYS:\PUBLIC\X the backslashes are the 5th and 12th characters, so rat gives 12 and gives 0
// when the character is absent. charCount ignores case but rat does not, and strEmpty is true only
// for text keeping something besides blanks and code 0.
class TextHelpers : public testing::TestWithParam<TextCase> {};

TEST_P(TextHelpers, giveTheExpectedText) { EXPECT_EQ(GetParam().call(), GetParam().expected); }

// Each row's name becomes its test name, so a repeated name fails at registration.
INSTANTIATE_TEST_SUITE_P(Nwtools, TextHelpers, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// Reads each item's text so lists compare as plain vectors in failure output.
std::vector<std::string> lines(const TStringList& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item.text);
    return out;
}

// With no comma the text comes back untrimmed, while split fields are trimmed. A trailing comma
// adds an empty last field, and order and duplicates stay as given.
TEST(Delim2StrList, splitsTrimsAndKeepsEmptyFields) {
    using V = std::vector<std::string>;
    EXPECT_EQ(lines(delim2StrList("")), V{""});
    EXPECT_EQ(lines(delim2StrList(" a ")), V{" a "});  // no comma: the text as it is
    EXPECT_EQ(lines(delim2StrList(" a , b ")), (V{"a", "b"}));
    EXPECT_EQ(lines(delim2StrList("a,,b")), (V{"a", "", "b"}));
    EXPECT_EQ(lines(delim2StrList("a,")), (V{"a", ""}));
    EXPECT_EQ(lines(delim2StrList(",")), (V{"", ""}));
    EXPECT_EQ(lines(delim2StrList("b,a,b")), (V{"b", "a", "b"}));  // unsorted, duplicates kept
}

// The text mixes code 0, code 1 and runs of spaces and has five commas, so six lines. Line i must
// equal field i + 1 of strExtract after allTrim, since lines count from 0 and fields from 1.
TEST(Delim2StrList, givesTheFieldsStrExtractGives) {
    const std::string text = " x ,, y\0 ,z  ,\1,  w"s;
    const TStringList list = delim2StrList(text);
    ASSERT_EQ(list.count(), charCount(text, ',') + 1);
    for (int i = 0; i < list.count(); ++i) EXPECT_EQ(list[i], allTrim(strExtract(text, ',', i + 1))) << i;
}

// The match is a case-blind substring: ET is found first in beta at index 1, ahead of Betamax;
// index starts at 99 so the write is visible.
TEST(StringListPos, findsFirstLineHoldingTextIgnoringCase) {
    TStringList list;
    list.add("ALPHA");
    list.add("beta");
    list.add("Betamax");
    std::uint16_t index = 99;
    EXPECT_TRUE(stringListPos(list, "ET", index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(stringListPos(list, "alpha", index));
    EXPECT_EQ(index, 0);
}

// On every miss index keeps its value, and an empty search text matches no line.
TEST(StringListPos, leavesIndexAloneWhenNothingMatches) {
    TStringList list;
    std::uint16_t index = 7;
    EXPECT_FALSE(stringListPos(list, "a", index));  // empty list
    list.add("abc");
    EXPECT_FALSE(stringListPos(list, "x", index));
    EXPECT_FALSE(stringListPos(list, "", index));  // empty text matches nothing
    EXPECT_EQ(index, 7);
}

TEST(StringListPos, neverReportsALineItsIndexCannotName) {
    TStringList list;
    for (int i = 0; i < 65536; ++i) list.add("x");
    list.add("needle");  // line 65536 does not fit 16 bits
    std::uint16_t index = 3;
    EXPECT_FALSE(stringListPos(list, "needle", index));
    EXPECT_EQ(index, 3);
    list[65535] = "needle";
    EXPECT_TRUE(stringListPos(list, "NEEDLE", index));
    EXPECT_EQ(index, 65535);
}

}  // namespace
