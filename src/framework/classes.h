// Lists of lines with attached 32-bit values, as the units return them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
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

// Lines with attached values. Finding and sorting ignore ASCII case.
class TStringList {
public:
    TStringList() = default;

    // A sorted list puts a new line after the lines equal to it, so equal lines keep their order of adding.
    int add(std::string_view line);                             // index of the new line
    int addObject(std::string_view line, std::uint32_t value);
    void addStrings(const TStringList& other);
    void insert(int index, std::string_view line, std::uint32_t value = 0);  // Exception on a sorted list
    void remove(int index);
    void clear();

    int count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    // Index out of range throws std::out_of_range.
    const std::string& operator[](int index) const { return items_.at(static_cast<std::size_t>(index)).text; }
    std::string& operator[](int index) { return items_.at(static_cast<std::size_t>(index)).text; }
    std::uint32_t objects(int index) const { return items_.at(static_cast<std::size_t>(index)).object; }
    void setObject(int index, std::uint32_t value) { items_.at(static_cast<std::size_t>(index)).object = value; }

    int indexOf(std::string_view line) const;         // first line equal ignoring case, -1 when none
    int indexOfObject(std::uint32_t value) const;     // first line with that value, -1 when none
    // Ignoring case: true when found; index is the first match or where the line would be inserted.
    // A sorted list is searched by halving, any other line by line.
    bool find(std::string_view line, int& index) const;
    void sort();                                      // stable, ignoring case
    bool sorted() const { return sorted_; }
    void setSorted(bool value);                       // a sorted list keeps new lines in order

    void beginUpdate() { ++updating_; }
    void endUpdate() { if (updating_ > 0) --updating_; }
    bool updating() const { return updating_ > 0; }

    // One line per line of text; lines read end in CR LF, LF or CR and are written ending in CR LF.
    // Loading replaces the lines. Attached values are not stored.
    void loadFromFile(const std::string& path);       // EInOutError when it cannot be read
    void saveToFile(const std::string& path) const;   // EInOutError when it cannot be written
    void loadFromStream(std::istream& in);            // EInOutError when the stream fails
    void saveToStream(std::ostream& out) const;       // EInOutError when the stream fails
    std::string text() const;                         // the lines, each ended by CR LF
    void setText(std::string_view text);              // replaces the lines by those of text

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

private:
    std::vector<TStringItem> items_;
    bool sorted_ = false;
    int updating_ = 0;
};

}  // namespace kavel::rtl
