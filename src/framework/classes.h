// Lists of lines with attached 32-bit values, as the units return them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kavel::rtl {

// The framework's root object class.
class TObject {
public:
    virtual ~TObject() = default;
};

// One line of a string list and its attached value (an object ID, connection number, handle or type code).
struct TStringItem {
    std::string text;
    std::uint32_t object = 0;
};

// What a sorted list does with a line equal (ignoring case) to one it holds. An unsorted list keeps every line.
enum TDuplicates {
    dupIgnore,  // the line is not added; adding answers the index of the line already there
    dupAccept,  // the line is added after the equal ones
    dupError,   // adding throws Exception and the list is left as it was
};

// Lines with attached values. Finding and sorting ignore ASCII case.
//
// Lines added to a sorted list between beginUpdate and the last endUpdate wait at the end and are sorted in
// once, when the update ends or when anything reads the list (a line, an index, a search, an iteration,
// the text): filling a sorted list of n lines costs O(n log n) instead of n insertions. The list reads
// exactly as if each line had been added on its own.
class TStringList {
public:
    TStringList() = default;
    // A copy holds the lines in their settled order and is not in an update.
    TStringList(const TStringList& other);
    TStringList& operator=(const TStringList& other);
    TStringList(TStringList&& other) noexcept;
    TStringList& operator=(TStringList&& other) noexcept;
    ~TStringList() = default;

    // A sorted list puts a new line after the lines equal to it, so equal lines keep their order of adding.
    // Answers the index of the new line; on a sorted list inside an update the place is not known until the
    // lines are sorted in, and the answer is -1 (read the place with indexOf once it matters).
    int add(std::string_view line);
    int addObject(std::string_view line, std::uint32_t value);
    void addStrings(const TStringList& other);  // as adding each line; on a sorted list the lines are sorted in once
    void insert(int index, std::string_view line, std::uint32_t value = 0);  // Exception on a sorted list
    void remove(int index);
    void clear();

    int count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    // Index out of range throws std::out_of_range.
    const std::string& operator[](int index) const { return at(index).text; }
    std::string& operator[](int index) { return at(index).text; }
    std::uint32_t objects(int index) const { return at(index).object; }
    void setObject(int index, std::uint32_t value) { at(index).object = value; }

    int indexOf(std::string_view line) const;         // first line equal ignoring case, -1 when none
    int indexOfObject(std::uint32_t value) const;     // first line with that value, -1 when none
    // Ignoring case: true when found; index is the first match or where the line would be inserted.
    // A sorted list is searched by halving, any other line by line.
    bool find(std::string_view line, int& index) const;
    void sort();                                      // stable, ignoring case
    bool sorted() const { return sorted_; }
    void setSorted(bool value);                       // a sorted list keeps new lines in order
    TDuplicates duplicates() const { return duplicates_; }
    void setDuplicates(TDuplicates value);            // dupAccept unless set; lines already held stay

    // Updates nest; the lines added to a sorted list are sorted in when the outermost one ends.
    void beginUpdate() { ++updating_; }
    void endUpdate();
    bool updating() const { return updating_ > 0; }

    // One line per line of text; lines read end in CR LF, LF or CR and are written ending in CR LF.
    // Loading replaces the lines. Attached values are not stored.
    void loadFromFile(const std::string& path);       // EInOutError when it cannot be read
    void saveToFile(const std::string& path) const;   // EInOutError when it cannot be written
    void loadFromStream(std::istream& in);            // EInOutError when the stream fails
    void saveToStream(std::ostream& out) const;       // EInOutError when the stream fails
    std::string text() const;                         // the lines, each ended by CR LF
    void setText(std::string_view text);              // replaces the lines by those of text

    auto begin() const { return settled().cbegin(); }
    auto end() const { return settled().cend(); }
    auto begin() { return settled().begin(); }
    auto end() { return settled().end(); }

private:
    std::vector<TStringItem>& settled() const;  // the lines, with any waiting ones sorted in
    TStringItem& at(int index) const { return settled().at(static_cast<std::size_t>(index)); }
    bool holds(std::string_view line) const;    // an equal line is held or waiting (sorted lists)

    // Reading settles the waiting lines, so even a const read may reorder them: lines, waiting count and
    // keys change together and only ever towards the order the list already stands for.
    mutable std::vector<TStringItem> items_;
    mutable std::size_t waiting_ = 0;  // the last waiting_ lines were added during an update, not yet sorted in
    // The upper-cased waiting lines, kept only while duplicates are refused or ignored, so that a duplicate
    // is caught when it is added, as it would be one by one.
    mutable std::unordered_set<std::string> waitingKeys_;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupAccept;
    int updating_ = 0;
};

}  // namespace kavel::rtl
