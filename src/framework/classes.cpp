/*
 * Implements TStringList over one vector of items, compared by ASCII-case-folded bytes. A sorted
 * list inserts each line after its equals. Inside an update, a sorted list instead appends lines
 * to a waiting tail counted by waiting_, with their folded keys kept for duplicate checks. Every
 * reader calls settled(), which sorts that tail in, so a list reads the same whether or not lines
 * waited. Text, stream and file loading all go through setText; saving writes text().
 */
#include <kavel/framework/classes.h>

#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <kavel/framework/sysutils.h>

namespace kavel::rtl {

namespace {

// Only ASCII a-z are folded; other bytes, including those above 0x7F, compare as they stand.
char foldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Key for waitingKeys_: lines that differ only in ASCII case give the same key.
std::string foldedKey(std::string_view line) {
    std::string key(line);
    for (char& c : key) c = foldCase(c);
    return key;
}

// Compares as the upper-cased bytes compare, so '_' sorts after every letter as it does on NetWare.
int compareText(std::string_view a, std::string_view b) {
    // After an equal prefix the shorter line sorts first, so "AB" comes before "abc".
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;  // most bytes of a shared prefix are the same case
        // Compared as unsigned so bytes above 0x7F sort after ASCII instead of below it as
        // negative chars.
        const auto x = static_cast<unsigned char>(foldCase(a[i]));
        const auto y = static_cast<unsigned char>(foldCase(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool lessText(const TStringItem& a, const TStringItem& b) { return compareText(a.text, b.text) < 0; }

// allowEnd lets insert append at index == size; with size 3, insert at 3 passes while remove at 3
// throws.
std::size_t checkedIndex(int index, std::size_t size, bool allowEnd) {
    if (index < 0 || static_cast<std::size_t>(index) > size || (!allowEnd && static_cast<std::size_t>(index) == size))
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return static_cast<std::size_t>(index);
}

}  // namespace

// other.settled() sorts any waiting lines first, so the copy starts with waiting_ 0 and updating_
// 0.
TStringList::TStringList(const TStringList& other)
    : items_(other.settled()), sorted_(other.sorted_), duplicates_(other.duplicates_) {}

TStringList& TStringList::operator=(const TStringList& other) {
    if (&other == this) return *this;
    items_ = other.settled();
    waiting_ = 0;
    waitingKeys_.clear();
    sorted_ = other.sorted_;
    duplicates_ = other.duplicates_;
    updating_ = 0;
    return *this;
}

// The source is cleared explicitly because a moved-from vector or set is left in an unspecified
// state; it ends empty and outside any update.
TStringList::TStringList(TStringList&& other) noexcept
    : items_(std::move(other.items_)),
      waiting_(std::exchange(other.waiting_, 0)),
      waitingKeys_(std::move(other.waitingKeys_)),
      sorted_(other.sorted_),
      duplicates_(other.duplicates_),
      updating_(std::exchange(other.updating_, 0)) {
    other.items_.clear();
    other.waitingKeys_.clear();
}

TStringList& TStringList::operator=(TStringList&& other) noexcept {
    if (&other == this) return *this;
    items_ = std::move(other.items_);
    waiting_ = std::exchange(other.waiting_, 0);
    waitingKeys_ = std::move(other.waitingKeys_);
    sorted_ = other.sorted_;
    duplicates_ = other.duplicates_;
    updating_ = std::exchange(other.updating_, 0);
    other.items_.clear();
    other.waitingKeys_.clear();
    return *this;
}

// Example: settled [A, C] with waiting [B, a]; the tail sorts to [a, B] and the merge keeps
// settled elements first among equals, giving [A, a, B, C].
std::vector<TStringItem>& TStringList::settled() const {
    if (waiting_ == 0) return items_;
    const auto first = items_.end() - static_cast<std::ptrdiff_t>(waiting_);
    // Sorting the waiting lines stably and merging them after equal settled ones gives the order one-by-one
    // adds would: each new line after every equal line added before it.
    std::stable_sort(first, items_.end(), lessText);
    std::inplace_merge(items_.begin(), first, items_.end(), lessText);
    waiting_ = 0;
    waitingKeys_.clear();
    return items_;
}

bool TStringList::holds(std::string_view line) const {
    // Only the settled prefix is in order, so it is searched by halving; the unsorted tail is
    // checked through the folded keys.
    const auto settledEnd = items_.end() - static_cast<std::ptrdiff_t>(waiting_);
    const auto at = std::lower_bound(
        items_.begin(), settledEnd, line,
        [](const TStringItem& item, std::string_view key) { return compareText(item.text, key) < 0; });
    if (at != settledEnd && compareText(at->text, line) == 0) return true;
    return waiting_ > 0 && waitingKeys_.count(foldedKey(line)) > 0;
}

int TStringList::add(std::string_view line) { return addObject(line, 0); }

int TStringList::addObject(std::string_view line, std::uint32_t value) {
    // Unsorted lists append without any duplicate check.
    if (!sorted_) {
        items_.push_back(TStringItem{std::string(line), value});
        return count() - 1;
    }
    if (duplicates_ != dupAccept && holds(line)) {
        if (duplicates_ == dupError) throw Exception("String list does not allow duplicates");
        // Inside an update the answer is -1, because indexOf would settle the list and sort the
        // batch in early.
        return updating_ > 0 ? -1 : indexOf(line);
    }
    // The key is stored so that a later equal line in the same batch is caught by holds.
    if (updating_ > 0) {
        if (duplicates_ != dupAccept) waitingKeys_.insert(foldedKey(line));
        items_.push_back(TStringItem{std::string(line), value});
        ++waiting_;
        return -1;
    }
    TStringItem item{std::string(line), value};
    // upper_bound gives the first line greater than the new one: adding "b" to [a, B, c] inserts
    // at 2, after "B".
    const auto at = std::upper_bound(items_.begin(), items_.end(), item, lessText);
    const auto index = at - items_.begin();
    items_.insert(at, std::move(item));
    return static_cast<int>(index);
}

void TStringList::addStrings(const TStringList& other) {
    // A self-add copies first, because adding to items_ while iterating a reference to it would
    // invalidate that reference.
    if (&other == this) {
        const TStringList copy = other;
        addStrings(copy);
        return;
    }
    const std::vector<TStringItem>& lines = other.settled();
    items_.reserve(items_.size() + lines.size());
    // As one update, so that a sorted list sorts the lines in once; an error on a duplicate still sorts in
    // the lines added before it, as one-by-one adds would have left them.
    struct Update {
        TStringList& list;
        explicit Update(TStringList& l) : list(l) { list.beginUpdate(); }
        ~Update() { list.endUpdate(); }
    } update(*this);
    for (const TStringItem& item : lines) addObject(item.text, item.object);
}

void TStringList::endUpdate() {
    // Only the outermost endUpdate settles; an endUpdate at depth 0 does nothing.
    if (updating_ > 0 && --updating_ == 0) settled();
}

void TStringList::setDuplicates(TDuplicates value) {
    // The waiting lines were checked against the rule in force when they came.
    settled();
    duplicates_ = value;
}

// No settle is needed: only sorted lists ever have waiting lines.
void TStringList::insert(int index, std::string_view line, std::uint32_t value) {
    if (sorted_) throw Exception("Operation not allowed on sorted string list");
    const std::size_t at = checkedIndex(index, items_.size(), true);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), TStringItem{std::string(line), value});
}

void TStringList::remove(int index) {
    // Settles first so that index counts lines in the order readers see.
    settled();
    const std::size_t at = checkedIndex(index, items_.size(), false);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
}

// updating_ is left as it is, so an open update stays open.
void TStringList::clear() {
    items_.clear();
    waiting_ = 0;
    waitingKeys_.clear();
}

// find's index on a miss is the insertion point, so a miss gives -1 here instead.
int TStringList::indexOf(std::string_view line) const {
    int index = -1;
    return find(line, index) ? index : -1;
}

int TStringList::indexOfObject(std::uint32_t value) const {
    settled();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].object == value) return static_cast<int>(i);
    return -1;
}

bool TStringList::find(std::string_view line, int& index) const {
    settled();
    if (!sorted_) {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (compareText(items_[i].text, line) == 0) {
                index = static_cast<int>(i);
                return true;
            }
        }
        // On a miss an unsorted list reports the end as the insertion point.
        index = count();
        return false;
    }
    // lower_bound lands on the first of several equal lines, which gives find its first match.
    const auto at =
        std::lower_bound(items_.begin(), items_.end(), line,
                         [](const TStringItem& item, std::string_view key) { return compareText(item.text, key) < 0; });
    index = static_cast<int>(at - items_.begin());
    return at != items_.end() && compareText(at->text, line) == 0;
}

void TStringList::sort() {
    settled();
    // Stable, so equal lines keep their relative order; this also works on an unsorted list.
    std::stable_sort(items_.begin(), items_.end(), lessText);
}

void TStringList::setSorted(bool value) {
    settled();
    // Turning sorting on orders the lines first, as the halving search and upper_bound inserts
    // need.
    if (value && !sorted_) sort();
    sorted_ = value;
}

void TStringList::setText(std::string_view text) {
    // Loaded into a fresh list first, so that a duplicate refused leaves the lines as they were.
    TStringList loaded;
    loaded.sorted_ = sorted_;
    loaded.duplicates_ = duplicates_;
    loaded.beginUpdate();
    std::size_t start = 0;
    // "a\r\n\nb" gives a, "", b: a CR LF pair ends one line, and a trailing break adds no empty
    // last line.
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        loaded.add(text.substr(start, end - start));
        start = end;
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    loaded.endUpdate();
    // The new lines are already settled, so the waiting state is cleared; an open update stays
    // open.
    items_ = std::move(loaded.items_);
    waiting_ = 0;
    waitingKeys_.clear();
}

std::string TStringList::text() const {
    std::string out;
    // Every line, the last included, ends in CR LF; an empty list gives an empty string.
    for (const TStringItem& item : settled()) {
        out += item.text;
        out += "\r\n";
    }
    return out;
}

void TStringList::loadFromStream(std::istream& in) {
    std::ostringstream buffer;
    // Inserting no characters would set failbit on buffer, so an empty stream skips the copy.
    if (in.peek() != std::char_traits<char>::eof()) buffer << in.rdbuf();
    // Only bad() counts as failure; reaching end of stream is the normal end.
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
        // Each write is at most 1 MiB (1 << 20) so the count fits in int32; a result of 0 or less
        // stops the loop.
        const auto step = static_cast<std::int32_t>(std::min<std::size_t>(all.size() - done, 1 << 20));
        const std::int32_t n = FileWrite(fd, all.data() + done, step);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // A failed close also throws, as does a short write.
    const bool closed = ::close(fd) == 0;
    if (done < all.size() || !closed) throw EInOutError("Cannot write file \"" + path + "\"");
}

}  // namespace kavel::rtl
