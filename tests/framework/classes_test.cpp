#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <kavel/framework/classes.h>
#include <kavel/framework/sysutils.h>

using namespace kavel::rtl;

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::vector<std::string> lines(const TStringList& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item.text);
    return out;
}

std::vector<std::uint32_t> objects(const TStringList& list) {
    std::vector<std::uint32_t> out;
    for (const auto& item : list) out.push_back(item.object);
    return out;
}

TEST(StringListSort, ignoresCaseAndKeepsEqualLinesInOrder) {
    TStringList list;
    list.addObject("b", 1);
    list.addObject("A", 2);
    list.addObject("_x", 3);
    list.addObject("a", 4);
    list.addObject("B", 5);
    list.addObject("ab", 6);
    list.sort();
    // Upper-cased comparison puts "_" after the letters.
    EXPECT_EQ(objects(list), (std::vector<std::uint32_t>{2, 4, 6, 1, 5, 3}));
}

TEST(StringListSorted, insertsNewLinesInOrderAfterEqualOnes) {
    TStringList list;
    list.addObject("carol", 1);
    list.addObject("ALICE", 2);
    list.setSorted(true);
    EXPECT_EQ(lines(list), (std::vector<std::string>{"ALICE", "carol"}));
    EXPECT_EQ(list.addObject("Bob", 3), 1);
    EXPECT_EQ(list.addObject("BOB", 4), 2);  // the same name twice is kept, as two connections may be
    EXPECT_EQ(list.addObject("alice", 5), 1);
    EXPECT_EQ(objects(list), (std::vector<std::uint32_t>{2, 5, 3, 4, 1}));
    EXPECT_THROW(list.insert(0, "zed"), Exception);
}

TEST(StringListFind, findsFirstEqualLineIgnoringCase) {
    TStringList list;
    for (const char* line : {"delta", "Alpha", "charlie", "ALPHA", "bravo"}) list.add(line);
    int index = -1;
    EXPECT_TRUE(list.find("alpha", index));  // unsorted: line by line
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.indexOf("CHARLIE"), 2);
    EXPECT_EQ(list.indexOf("echo"), -1);

    list.setSorted(true);
    EXPECT_TRUE(list.find("aLpHa", index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list[index], "Alpha");
    EXPECT_FALSE(list.find("beta", index));
    EXPECT_EQ(index, 2);  // where "beta" would go, after both alphas
    EXPECT_FALSE(list.find("zulu", index));
    EXPECT_EQ(index, list.count());
    EXPECT_EQ(list.indexOf("Delta"), 4);
}

TEST(StringList, editsAndGuardsItsIndexes) {
    TStringList list;
    list.add("a");
    list.insert(0, "b", 7);
    list.insert(2, "c");
    EXPECT_EQ(lines(list), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(list.indexOfObject(7), 0);
    EXPECT_EQ(list.indexOfObject(8), -1);
    list.remove(1);
    EXPECT_EQ(lines(list), (std::vector<std::string>{"b", "c"}));
    EXPECT_THROW(list.remove(2), std::out_of_range);
    EXPECT_THROW(list.remove(-1), std::out_of_range);
    EXPECT_THROW(list.insert(3, "x"), std::out_of_range);
    EXPECT_THROW(list.objects(2), std::out_of_range);
    EXPECT_THROW(static_cast<void>(list[-1]), std::out_of_range);

    list.addStrings(list);
    EXPECT_EQ(lines(list), (std::vector<std::string>{"b", "c", "b", "c"}));
    EXPECT_EQ(list.objects(2), 7u);
    list.clear();
    EXPECT_TRUE(list.empty());
}

TEST(StringListText, splitsAtCrLfLfOrCrAndWritesCrLf) {
    TStringList list;
    list.setText("a\r\nb\nc\rd");
    EXPECT_EQ(lines(list), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(list.text(), "a\r\nb\r\nc\r\nd\r\n");
    list.setText("x\n");
    EXPECT_EQ(lines(list), std::vector<std::string>{"x"});  // a final line end adds no line
    list.setText("\n\r\n");
    EXPECT_EQ(lines(list), (std::vector<std::string>{"", ""}));
    list.setText("");
    EXPECT_TRUE(list.empty());
    list.setText("a\0b\n"s);
    EXPECT_EQ(list[0], "a\0b"s);  // nothing is lost at a zero
}

class StringListFiles : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kavel-classes-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(StringListFiles, saveAndLoadRoundTrip) {
    TStringList list;
    for (const char* line : {"LOGIN", "", "  MAP F:=SYS:", "\tEND"}) list.add(line);
    const std::string path = (dir_ / "script.txt").string();
    list.saveToFile(path);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "LOGIN\r\n\r\n  MAP F:=SYS:\r\n\tEND\r\n");

    TStringList loaded;
    loaded.add("old");
    loaded.loadFromFile(path);
    EXPECT_EQ(lines(loaded), lines(list));
}

TEST_F(StringListFiles, loadsLfFilesIntoASortedList) {
    const std::string path = (dir_ / "lf.txt").string();
    std::ofstream(path, std::ios::binary) << "b\nA\nc";
    TStringList list;
    list.setSorted(true);
    list.loadFromFile(path);
    EXPECT_EQ(lines(list), (std::vector<std::string>{"A", "b", "c"}));
}

TEST_F(StringListFiles, fileErrorsRaiseInOutError) {
    TStringList list;
    list.add("x");
    EXPECT_THROW(list.loadFromFile((dir_ / "missing").string()), EInOutError);
    EXPECT_THROW(list.loadFromFile(dir_.string()), EInOutError);
    EXPECT_THROW(list.saveToFile((dir_ / "no" / "such" / "file").string()), EInOutError);
    EXPECT_THROW(list.saveToFile(dir_.string()), EInOutError);
    EXPECT_EQ(lines(list), std::vector<std::string>{"x"});  // a failed load keeps the lines
}

TEST(StringListStreams, roundTripAndReportFailures) {
    TStringList list;
    list.add("one");
    list.add("two");
    std::stringstream stream;
    list.saveToStream(stream);
    EXPECT_EQ(stream.str(), "one\r\ntwo\r\n");
    TStringList loaded;
    loaded.loadFromStream(stream);
    EXPECT_EQ(lines(loaded), lines(list));

    std::istringstream empty;
    loaded.loadFromStream(empty);
    EXPECT_TRUE(loaded.empty());

    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    EXPECT_THROW(list.saveToStream(broken), EInOutError);
}

}  // namespace
