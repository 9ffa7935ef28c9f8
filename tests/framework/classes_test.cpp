/*
 * Tests TStringList, a list of text lines each paired with a numeric object. It sorts and searches
 * ignoring case and keeps equal lines in the order they were added. Its duplicate modes accept,
 * ignore or refuse a line equal to one already held. Between beginUpdate and endUpdate added lines
 * are held back and sorted in together, yet every read must still see a sorted list. The tests
 * also cover splitting and joining text by line ends, and file and stream loading that raises
 * EInOutError on failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <kavel/framework/classes.h>
#include <kavel/framework/sysutils.h>

using namespace kavel::rtl;

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Copies out just the text of each line, in list order, for whole-list comparisons.
std::vector<std::string> lines(const TStringList& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item.text);
    return out;
}

// Copies out just the object of each line, which tells apart lines whose texts differ only in
// case.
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
    // The sort is stable: "A"(2) stays before "a"(4) and "b"(1) before "B"(5), and "ab" follows
    // "a" as the longer line.
    list.sort();
    // Upper-cased comparison puts "_" after the letters.
    EXPECT_EQ(objects(list), (std::vector<std::uint32_t>{2, 4, 6, 1, 5, 3}));
}

TEST(StringListSorted, insertsNewLinesInOrderAfterEqualOnes) {
    TStringList list;
    list.addObject("carol", 1);
    list.addObject("ALICE", 2);
    // Turning sorting on reorders the lines already held.
    list.setSorted(true);
    EXPECT_EQ(lines(list), (std::vector<std::string>{"ALICE", "carol"}));
    // addObject returns the index where the line landed; "BOB" lands after the equal "Bob" at 2,
    // and "alice" after "ALICE" at 1.
    EXPECT_EQ(list.addObject("Bob", 3), 1);
    EXPECT_EQ(list.addObject("BOB", 4), 2);  // the same name twice is kept, as two connections may be
    EXPECT_EQ(list.addObject("alice", 5), 1);
    EXPECT_EQ(objects(list), (std::vector<std::uint32_t>{2, 5, 3, 4, 1}));
    // Inserting at a chosen index would break the order of a sorted list, so it throws Exception.
    EXPECT_THROW(list.insert(0, "zed"), Exception);
}

TEST(StringListFind, findsFirstEqualLineIgnoringCase) {
    TStringList list;
    for (const char* line : {"delta", "Alpha", "charlie", "ALPHA", "bravo"}) list.add(line);
    int index = -1;
    // The search returns the first equal line, index 1, not the later "ALPHA" at 3.
    EXPECT_TRUE(list.find("alpha", index));  // unsorted: line by line
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list.indexOf("CHARLIE"), 2);
    EXPECT_EQ(list.indexOf("echo"), -1);

    list.setSorted(true);
    // After sorting the order is Alpha, ALPHA, bravo, charlie, delta, so the first equal line is
    // now at 0.
    EXPECT_TRUE(list.find("aLpHa", index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list[index], "Alpha");
    EXPECT_FALSE(list.find("beta", index));
    EXPECT_EQ(index, 2);  // where "beta" would go, after both alphas
    EXPECT_FALSE(list.find("zulu", index));
    // A line past every other one reports count() as its place.
    EXPECT_EQ(index, list.count());
    EXPECT_EQ(list.indexOf("Delta"), 4);
}

TEST(StringList, editsAndGuardsItsIndexes) {
    TStringList list;
    list.add("a");
    list.insert(0, "b", 7);
    // Inserting at count() appends the line; one past count() throws, as the check below shows.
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

    // Adding the list to itself doubles it and carries the objects along, so index 2 gets object 7
    // again.
    list.addStrings(list);
    EXPECT_EQ(lines(list), (std::vector<std::string>{"b", "c", "b", "c"}));
    EXPECT_EQ(list.objects(2), 7u);
    list.clear();
    EXPECT_TRUE(list.empty());
}

// Filling a sorted list: lines added in an update, or all at once with addStrings, are sorted in once, and
// the list must read exactly as if each line had been added on its own.
using Line = std::pair<std::string, std::uint32_t>;

std::vector<Line> contents(const TStringList& list) {
    std::vector<Line> out;
    for (const auto& item : list) out.emplace_back(item.text, item.object);
    return out;
}

// Sorting is turned on before the duplicate mode is set, and each line goes in one by one; this
// builds both the starting lists and the one-by-one reference.
TStringList sortedList(TDuplicates duplicates, const std::vector<Line>& lines) {
    TStringList list;
    list.setSorted(true);
    list.setDuplicates(duplicates);
    for (const auto& [text, object] : lines) list.addObject(text, object);
    return list;
}

// Adds lines to a list one way or another; true when a duplicate was refused (the rest is then not added,
// as a caller's loop would stop at the exception).
using Filler = std::function<bool(TStringList&, const std::vector<Line>&)>;

// Stops at the first refused line, so the lines after it are never added.
bool addEach(TStringList& list, const std::vector<Line>& lines) {
    try {
        for (const auto& [text, object] : lines) list.addObject(text, object);
    } catch (const Exception&) {
        return true;
    }
    return false;
}

const std::vector<std::pair<std::string, Filler>> FILLERS = {
    {"oneByOne", addEach},
    {"inOneUpdate",
     [](TStringList& list, const std::vector<Line>& lines) {
         list.beginUpdate();
         const bool refused = addEach(list, lines);
         list.endUpdate();
         return refused;
     }},
    {"inNestedUpdates",
     [](TStringList& list, const std::vector<Line>& lines) {
         // Splits the lines in two, one half added inside each level of the nested update.
         const auto half = lines.begin() + static_cast<std::ptrdiff_t>(lines.size() / 2);
         list.beginUpdate();
         list.beginUpdate();
         bool refused = addEach(list, {lines.begin(), half});
         list.endUpdate();
         // After the inner endUpdate the list is still updating, since the outer update is open.
         EXPECT_TRUE(list.updating());
         // When the first half was refused, the second half is skipped, as with one-by-one adding.
         if (!refused) refused = addEach(list, {half, lines.end()});
         list.endUpdate();
         EXPECT_FALSE(list.updating());
         return refused;
     }},
    {"addStrings",
     [](TStringList& list, const std::vector<Line>& lines) {
         TStringList source;
         // The source list is unsorted, so it holds every line, duplicates included, and the
         // refusal can only come from the target.
         for (const auto& [text, object] : lines) source.addObject(text, object);
         try {
             list.addStrings(source);
         } catch (const Exception&) {
             return true;
         }
         return false;
     }},
    {"addStringsInUpdate",
     [](TStringList& list, const std::vector<Line>& lines) {
         TStringList source;
         for (const auto& [text, object] : lines) source.addObject(text, object);
         list.beginUpdate();
         bool refused = false;
         try {
             list.addStrings(source);
         } catch (const Exception&) {
             refused = true;
         }
         // endUpdate runs even after a refusal, so the list does not stay updating.
         list.endUpdate();
         return refused;
     }},
};

struct FillCase {
    const char* name;
    TDuplicates duplicates;
    // Lines put in the list through sortedList before the fill under test starts.
    std::vector<Line> held;   // in the list before
    std::vector<Line> added;
    std::vector<Line> expected;
    // Whether the fill must report a refused duplicate.
    bool refused;
};

// In the first case the equal lines "A"(2), "a"(3), "A"(7) keep the held line first and then the
// order of adding. In errorOnALineHeld, "z" and "a" are added, "M" meets the held "m" and throws,
// and "q" is never added. In errorOnALineAddedInTheSameFill, "Z" meets the "z" added earlier in
// the same fill.
const FillCase FILL_CASES[] = {
    {"acceptKeepsEqualLinesInOrderOfAdding", dupAccept,
     {{"b", 1}, {"A", 2}},
     {{"a", 3}, {"B", 4}, {"_x", 5}, {"ab", 6}, {"A", 7}},
     {{"A", 2}, {"a", 3}, {"A", 7}, {"ab", 6}, {"b", 1}, {"B", 4}, {"_x", 5}},
     false},
    {"ignoreKeepsTheFirstOfEqualLines", dupIgnore,
     {{"Bob", 1}},
     {{"bob", 2}, {"alice", 3}, {"ALICE", 4}, {"carol", 5}, {"Alice", 6}},
     {{"alice", 3}, {"Bob", 1}, {"carol", 5}},
     false},
    {"errorOnALineHeldKeepsTheLinesBefore", dupError,
     {{"m", 1}},
     {{"z", 2}, {"a", 3}, {"M", 4}, {"q", 5}},
     {{"a", 3}, {"m", 1}, {"z", 2}},
     true},
    {"errorOnALineAddedInTheSameFill", dupError,
     {{"m", 1}},
     {{"z", 2}, {"a", 3}, {"Z", 4}},
     {{"a", 3}, {"m", 1}, {"z", 2}},
     true},
    {"errorWithoutDuplicatesAddsAll", dupError,
     {},
     {{"c", 1}, {"B", 2}, {"a", 3}},
     {{"a", 3}, {"B", 2}, {"c", 1}},
     false},
    {"caseOnlyDiffersIsEqual", dupIgnore,
     {{"FS1", 1}},
     {{"fs1", 2}, {"Fs1", 3}, {"fs10", 4}},
     {{"FS1", 1}, {"fs10", 4}},
     false},
};

// Gives each case its name in test output instead of a byte dump.
void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

class StringListFill : public testing::TestWithParam<std::tuple<FillCase, std::pair<std::string, Filler>>> {};

TEST_P(StringListFill, readsAsIfEachLineWasAddedAlone) {
    const auto& [c, filler] = GetParam();
    TStringList list = sortedList(c.duplicates, c.held);
    EXPECT_EQ(filler.second(list, c.added), c.refused);
    EXPECT_EQ(contents(list), c.expected);
    EXPECT_EQ(list.count(), static_cast<int>(c.expected.size()));
    // Every filler must leave the list settled, whether or not a line was refused.
    EXPECT_FALSE(list.updating());
}

// Every case runs with every filler, six cases by five fillers, each test named by case and
// filler.
INSTANTIATE_TEST_SUITE_P(Cases, StringListFill, testing::Combine(testing::ValuesIn(FILL_CASES), testing::ValuesIn(FILLERS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).first;
                         });

// Many short lines over few letters, so that most lines meet equal ones differing only in case.
TEST(StringListFill, randomFillsMatchOneByOneInEveryMode) {
    // A fixed seed makes every run build the same lines.
    std::mt19937 random(17);
    const std::string letters = "aAbB_";
    for (TDuplicates duplicates : {dupAccept, dupIgnore, dupError}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<Line> held, added;
            for (auto* lines : {&held, &added}) {
                // Up to 39 lines per side, each of length 0 to 3, so empty lines occur too.
                const std::size_t n = random() % 40;
                for (std::size_t i = 0; i < n; ++i) {
                    std::string text(random() % 4, ' ');
                    for (char& ch : text) ch = letters[random() % letters.size()];
                    // Added lines get objects from 100 up, so a held line and an added one with
                    // the same text can be told apart.
                    lines->emplace_back(text, static_cast<std::uint32_t>(lines->size() + 100 * (lines == &added)));
                }
            }
            TStringList reference;
            reference.setSorted(true);
            for (const auto& [text, object] : held) {
                // The reference drops held duplicates unless the mode accepts them, so sortedList
                // never throws on the starting lines.
                if (duplicates == dupAccept || reference.indexOf(text) < 0) reference.addObject(text, object);
            }
            // Lists are built from what the reference kept of held, so dupError does not stop before the fill.
            const std::vector<Line> start = contents(reference);
            TStringList oneByOne = sortedList(duplicates, start);
            // Adding one line at a time is the model that every filler must match, both in the
            // refusal and in the contents.
            const bool refused = addEach(oneByOne, added);
            for (const auto& [name, fill] : FILLERS) {
                SCOPED_TRACE(name + " mode " + std::to_string(duplicates) + " round " + std::to_string(round));
                TStringList list = sortedList(duplicates, start);
                EXPECT_EQ(fill(list, added), refused);
                EXPECT_EQ(contents(list), contents(oneByOne));
            }
        }
    }
}

TEST(StringListFill, readingInsideAnUpdateSeesTheLinesSorted) {
    TStringList list;
    list.setSorted(true);
    list.addObject("delta", 4);
    list.beginUpdate();
    // Inside an update the place of a line is not known until it is sorted in, so addObject
    // returns -1.
    EXPECT_EQ(list.addObject("charlie", 3), -1);  // placed when sorted in
    EXPECT_EQ(list.addObject("alpha", 1), -1);
    // Reading the count, a line or an object first sorts in the waiting lines, so reads see the
    // final order.
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list[0], "alpha");
    EXPECT_EQ(list.objects(1), 3u);
    list.addObject("bravo", 2);
    EXPECT_EQ(list.indexOf("BRAVO"), 1);
    list.addObject("echo", 5);
    int index = -1;
    EXPECT_TRUE(list.find("echo", index));
    EXPECT_EQ(index, 4);
    list.addObject("Alpha", 6);
    EXPECT_EQ(list.indexOfObject(6), 1);
    list.addObject("ALPHA", 7);
    // The three equal alphas keep the order they were added in, and text() ends each line with
    // CRLF.
    EXPECT_EQ(list.text(), "alpha\r\nAlpha\r\nALPHA\r\nbravo\r\ncharlie\r\ndelta\r\necho\r\n");
    list.addObject("zulu", 8);
    const TStringList copy = list;  // a copy is settled and not updating
    EXPECT_FALSE(copy.updating());
    EXPECT_EQ(copy[7], "zulu");
    list.addObject("b", 9);
    // Removing index 0 works on the order that reads show, so the first "alpha" goes.
    list.remove(0);
    EXPECT_EQ(lines(list), (std::vector<std::string>{"Alpha", "ALPHA", "b", "bravo", "charlie", "delta", "echo", "zulu"}));
    list.addObject("c", 10);
    list.setSorted(false);  // what waits is sorted in before the list stops keeping order
    // With sorting off the new line is appended at the end, index 9.
    EXPECT_EQ(list.add("a"), 9);
    list.endUpdate();
    EXPECT_EQ(lines(list),
              (std::vector<std::string>{"Alpha", "ALPHA", "b", "bravo", "c", "charlie", "delta", "echo", "zulu", "a"}));
    // An endUpdate with no update open leaves the list as it is.
    list.endUpdate();  // one too many changes nothing
    EXPECT_FALSE(list.updating());
}

TEST(StringListDuplicates, addAnswersTheLineHeldOrRefusesIt) {
    TStringList list;
    list.setSorted(true);
    list.setDuplicates(dupIgnore);
    list.addObject("b", 1);
    list.addObject("a", 2);
    // Under dupIgnore adding an equal line returns the index of the line held, 1, and keeps that
    // line's object.
    EXPECT_EQ(list.addObject("B", 3), 1);
    EXPECT_EQ(contents(list), (std::vector<Line>{{"a", 2}, {"b", 1}}));

    list.setDuplicates(dupError);
    EXPECT_THROW(list.add("A"), Exception);
    EXPECT_EQ(contents(list), (std::vector<Line>{{"a", 2}, {"b", 1}}));
    // A loaded text that holds two equal lines is refused as a whole.
    EXPECT_THROW(list.setText("c\nd\nC\n"), Exception);
    EXPECT_EQ(contents(list), (std::vector<Line>{{"a", 2}, {"b", 1}}));  // a refused load changes nothing

    list.setDuplicates(dupIgnore);
    // Under dupIgnore the first of equal lines wins: "A" over "a" and "c" over "C".
    list.setText("c\nA\nC\na\n");
    EXPECT_EQ(lines(list), (std::vector<std::string>{"A", "c"}));

    TStringList unsorted;  // only a sorted list looks for duplicates
    unsorted.setDuplicates(dupError);
    unsorted.add("x");
    // The unsorted list keeps "X" despite dupError and returns its index.
    EXPECT_EQ(unsorted.add("X"), 1);
}

TEST(StringListText, splitsAtCrLfLfOrCrAndWritesCrLf) {
    TStringList list;
    list.setText("a\r\nb\nc\rd");
    EXPECT_EQ(lines(list), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(list.text(), "a\r\nb\r\nc\r\nd\r\n");
    list.setText("x\n");
    EXPECT_EQ(lines(list), std::vector<std::string>{"x"});  // a final line end adds no line
    list.setText("\n\r\n");
    // Each line end closes one line, so "\n\r\n" gives two empty lines.
    EXPECT_EQ(lines(list), (std::vector<std::string>{"", ""}));
    list.setText("");
    EXPECT_TRUE(list.empty());
    list.setText("a\0b\n"s);
    // The zero byte is kept inside the line text.
    EXPECT_EQ(list[0], "a\0b"s);  // nothing is lost at a zero
}

class StringListFiles : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps concurrent test processes from sharing a folder.
        dir_ = fs::temp_directory_path() / ("kavel-classes-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    // Removes the folder and all it holds after each test.
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(StringListFiles, saveAndLoadRoundTrip) {
    TStringList list;
    for (const char* line : {"LOGIN", "", "  MAP F:=SYS:", "\tEND"}) list.add(line);
    const std::string path = (dir_ / "script.txt").string();
    list.saveToFile(path);
    std::ifstream in(path, std::ios::binary);
    // Saving writes CRLF after every line, the last one included.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "LOGIN\r\n\r\n  MAP F:=SYS:\r\n\tEND\r\n");

    TStringList loaded;
    loaded.add("old");
    // Loading replaces the lines held, so "old" is gone.
    loaded.loadFromFile(path);
    EXPECT_EQ(lines(loaded), lines(list));
}

TEST_F(StringListFiles, loadsLfFilesIntoASortedList) {
    const std::string path = (dir_ / "lf.txt").string();
    // The last line has no line end and is still read.
    std::ofstream(path, std::ios::binary) << "b\nA\nc";
    TStringList list;
    list.setSorted(true);
    list.loadFromFile(path);
    // A sorted list sorts the loaded lines.
    EXPECT_EQ(lines(list), (std::vector<std::string>{"A", "b", "c"}));
}

TEST_F(StringListFiles, fileErrorsRaiseInOutError) {
    TStringList list;
    list.add("x");
    EXPECT_THROW(list.loadFromFile((dir_ / "missing").string()), EInOutError);
    // Loading a folder raises EInOutError just as a missing file does.
    EXPECT_THROW(list.loadFromFile(dir_.string()), EInOutError);
    EXPECT_THROW(list.saveToFile((dir_ / "no" / "such" / "file").string()), EInOutError);
    // Saving onto a folder fails as well.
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
    // An empty stream leaves the list empty, dropping the lines loaded before.
    loaded.loadFromStream(empty);
    EXPECT_TRUE(loaded.empty());

    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    // A stream already in a bad state makes saving raise EInOutError.
    EXPECT_THROW(list.saveToStream(broken), EInOutError);
}

}  // namespace
