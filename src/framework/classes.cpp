#include <kavel/framework/classes.h>

#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include <kavel/framework/sysutils.h>

namespace kavel::rtl {

namespace {

char foldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares as the upper-cased bytes compare, so '_' sorts after every letter as it does on NetWare.
int compareText(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(foldCase(a[i]));
        const auto y = static_cast<unsigned char>(foldCase(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool lessText(const TStringItem& a, const TStringItem& b) { return compareText(a.text, b.text) < 0; }

std::size_t checkedIndex(int index, std::size_t size, bool allowEnd) {
    if (index < 0 || static_cast<std::size_t>(index) > size || (!allowEnd && static_cast<std::size_t>(index) == size))
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return static_cast<std::size_t>(index);
}

}  // namespace

int TStringList::add(std::string_view line) { return addObject(line, 0); }

int TStringList::addObject(std::string_view line, std::uint32_t value) {
    TStringItem item{std::string(line), value};
    if (!sorted_) {
        items_.push_back(std::move(item));
        return count() - 1;
    }
    const auto at = std::upper_bound(items_.begin(), items_.end(), item, lessText);
    const auto index = at - items_.begin();
    items_.insert(at, std::move(item));
    return static_cast<int>(index);
}

void TStringList::addStrings(const TStringList& other) {
    if (&other == this) {
        const TStringList copy = other;
        addStrings(copy);
        return;
    }
    for (const TStringItem& item : other.items_) addObject(item.text, item.object);
}

void TStringList::insert(int index, std::string_view line, std::uint32_t value) {
    if (sorted_) throw Exception("Operation not allowed on sorted string list");
    const std::size_t at = checkedIndex(index, items_.size(), true);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), TStringItem{std::string(line), value});
}

void TStringList::remove(int index) {
    const std::size_t at = checkedIndex(index, items_.size(), false);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
}

void TStringList::clear() { items_.clear(); }

int TStringList::indexOf(std::string_view line) const {
    int index = -1;
    return find(line, index) ? index : -1;
}

int TStringList::indexOfObject(std::uint32_t value) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].object == value) return static_cast<int>(i);
    return -1;
}

bool TStringList::find(std::string_view line, int& index) const {
    if (!sorted_) {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (compareText(items_[i].text, line) == 0) {
                index = static_cast<int>(i);
                return true;
            }
        }
        index = count();
        return false;
    }
    const auto at =
        std::lower_bound(items_.begin(), items_.end(), line,
                         [](const TStringItem& item, std::string_view key) { return compareText(item.text, key) < 0; });
    index = static_cast<int>(at - items_.begin());
    return at != items_.end() && compareText(at->text, line) == 0;
}

void TStringList::sort() { std::stable_sort(items_.begin(), items_.end(), lessText); }

void TStringList::setSorted(bool value) {
    if (value && !sorted_) sort();
    sorted_ = value;
}

void TStringList::setText(std::string_view text) {
    std::vector<TStringItem> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(TStringItem{std::string(text.substr(start, end - start)), 0});
        start = end;
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    if (sorted_) std::stable_sort(lines.begin(), lines.end(), lessText);
    items_ = std::move(lines);
}

std::string TStringList::text() const {
    std::string out;
    for (const TStringItem& item : items_) {
        out += item.text;
        out += "\r\n";
    }
    return out;
}

void TStringList::loadFromStream(std::istream& in) {
    std::ostringstream buffer;
    if (in.peek() != std::char_traits<char>::eof()) buffer << in.rdbuf();
    if (in.bad()) throw EInOutError("Stream read error");
    setText(buffer.str());
}

void TStringList::saveToStream(std::ostream& out) const {
    const std::string all = text();
    out.write(all.data(), static_cast<std::streamsize>(all.size()));
    out.flush();
    if (!out) throw EInOutError("Stream write error");
}

void TStringList::loadFromFile(const std::string& path) {
    const int fd = FileOpen(path, fmOpenRead | fmShareDenyNone);
    if (fd < 0) throw EInOutError("Cannot open file \"" + path + "\"");
    std::string all;
    char chunk[65536];
    std::int32_t n = 0;
    while ((n = FileRead(fd, chunk, sizeof chunk)) > 0) all.append(chunk, static_cast<std::size_t>(n));
    FileClose(fd);
    if (n < 0) throw EInOutError("Cannot read file \"" + path + "\"");
    setText(all);
}

void TStringList::saveToFile(const std::string& path) const {
    const int fd = FileCreate(path);
    if (fd < 0) throw EInOutError("Cannot create file \"" + path + "\"");
    const std::string all = text();
    std::size_t done = 0;
    while (done < all.size()) {
        const auto step = static_cast<std::int32_t>(std::min<std::size_t>(all.size() - done, 1 << 20));
        const std::int32_t n = FileWrite(fd, all.data() + done, step);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    if (done < all.size() || !closed) throw EInOutError("Cannot write file \"" + path + "\"");
}

}  // namespace kavel::rtl
