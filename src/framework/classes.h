// Lists of lines with attached 32-bit values, as the units return them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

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

// Lines with attached values. Finding and sorting ignore ASCII case.
class TStringList {
public:
    TStringList() = default;

    int add(std::string_view line);                             // index of the new line
    int addObject(std::string_view line, std::uint32_t value);
    void addStrings(const TStringList& other);
    void insert(int index, std::string_view line, std::uint32_t value = 0);
    void remove(int index);
    void clear();

    int count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    const std::string& operator[](int index) const { return items_.at(static_cast<std::size_t>(index)).text; }
    std::string& operator[](int index) { return items_.at(static_cast<std::size_t>(index)).text; }
    std::uint32_t objects(int index) const { return items_.at(static_cast<std::size_t>(index)).object; }
    void setObject(int index, std::uint32_t value) { items_.at(static_cast<std::size_t>(index)).object = value; }

    int indexOf(std::string_view line) const;         // first line equal ignoring case, -1 when none
    int indexOfObject(std::uint32_t value) const;     // first line with that value, -1 when none
    // Binary search of a sorted list ignoring case: true when found; index is the match or the insert point.
    bool find(std::string_view line, int& index) const;
    void sort();                                      // stable, ignoring case
    bool sorted() const { return sorted_; }
    void setSorted(bool value);                       // a sorted list keeps new lines in order

    void beginUpdate() { ++updating_; }
    void endUpdate() { if (updating_ > 0) --updating_; }
    bool updating() const { return updating_ > 0; }

    // One line per line of text; a file's lines end in CR LF or LF. Attached values are not stored.
    void loadFromFile(const std::string& path);       // EInOutError when it cannot be read
    void saveToFile(const std::string& path) const;   // EInOutError when it cannot be written
    void loadFromStream(std::istream& in);
    void saveToStream(std::ostream& out) const;
    std::string text() const;                         // the lines, each ended by CR LF

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

private:
    std::vector<TStringItem> items_;
    bool sorted_ = false;
    int updating_ = 0;
};
