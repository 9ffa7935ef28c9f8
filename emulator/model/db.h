// The network's database: one SQLite connection, its prepared statements and its transactions.
//
// Every area of the model reads and writes through Db::query and Db::run with SQL known at compile time;
// each statement is prepared once per connection and reused, so a lookup costs what its index costs. A
// Transaction is opened by the gate around each client call; model functions never open their own.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace emu {

// A failure of the store: SQLite's result code and a text naming the database and what failed.
class StoreError : public std::runtime_error {
public:
    StoreError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }  // the primary result code (SQLITE_FULL, SQLITE_READONLY, …)

private:
    int code_;
};

// SQL written into the source: the statement cache keys on the text's address.
struct Sql {
    const char* text;
    consteval Sql(const char* sql) : text(sql) {}
};

class Db;

// A prepared statement being used: bind the parameters, step through the rows, read the columns. Going out of
// scope resets it for the next use.
class Statement {
public:
    Statement(Db& db, sqlite3_stmt* stmt, bool owned);
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    // Binds the arguments to ?1, ?2, … in order: integers, texts, byte vectors, optionals (none is NULL).
    template <typename... A>
    Statement& bind(const A&... args) {
        int i = 0;
        (bindOne(++i, args), ...);
        return *this;
    }

    bool next();  // true while a row is ready
    void run();   // steps to the end: for changes

    bool isNull(int col) const;
    std::int64_t integer(int col) const;
    template <typename T>
    T as(int col) const {
        return static_cast<T>(integer(col));
    }
    std::string text(int col) const;
    std::optional<std::string> optionalText(int col) const;  // none for NULL
    std::vector<std::uint8_t> blob(int col) const;

private:
    void bindOne(int i, std::int64_t v);
    void bindOne(int i, std::string_view v);
    void bindOne(int i, std::span<const std::uint8_t> v);
    void bindOne(int i, std::nullptr_t);
    void bindOne(int i, const std::string& v) { bindOne(i, std::string_view(v)); }
    void bindOne(int i, const char* v) { bindOne(i, std::string_view(v)); }
    void bindOne(int i, const std::vector<std::uint8_t>& v) { bindOne(i, std::span<const std::uint8_t>(v)); }
    template <typename T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    void bindOne(int i, T v) {
        bindOne(i, static_cast<std::int64_t>(v));
    }
    template <typename T>
    void bindOne(int i, const std::optional<T>& v) {
        if (v)
            bindOne(i, *v);
        else
            bindOne(i, nullptr);
    }

    Db* db_;
    sqlite3_stmt* stmt_;
    bool owned_;
};

class Db {
public:
    // Opens the database file with SQLite's open flags; throws StoreError naming the file.
    Db(const std::string& path, int flags);
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db();

    // The cached statement for sql, ready to bind; a second use while the first is alive gets its own.
    Statement prepare(Sql sql);
    template <typename... A>
    Statement query(Sql sql, const A&... args) {
        Statement s = prepare(sql);
        s.bind(args...);
        return s;
    }
    template <typename... A>
    void run(Sql sql, const A&... args) {
        query(sql, args...).run();
    }
    // The first column of the first row, or fallback when there is no row or it is NULL.
    template <typename... A>
    std::int64_t scalar(Sql sql, std::int64_t fallback, const A&... args) {
        Statement s = query(sql, args...);
        return s.next() && !s.isNull(0) ? s.integer(0) : fallback;
    }

    // Statements made at run time (the schema, pragmas, the control API's SQL), one or several.
    void exec(const std::string& sql);
    // Rows of a statement made at run time, every value as text (NULL as "").
    std::vector<std::vector<std::string>> rows(const std::string& sql);

    std::int64_t changes() const;
    const std::string& path() const { return path_; }
    sqlite3* handle() const { return db_; }
    [[noreturn]] void fail(int rc, std::string_view doing) const;
    // The statement cache is given up and the connection left open, unused: for a process that inherited it
    // through fork, where closing it could disturb the parent's locks.
    void abandon();

private:
    sqlite3* db_ = nullptr;
    std::string path_;
    std::unordered_map<const char*, sqlite3_stmt*> cache_;
    friend class Statement;
};

// One transaction: a read snapshot or a write that holds the database's write lock from its start. Rolled back
// unless committed.
class Transaction {
public:
    enum class Kind { Read, Write };
    Transaction(Db& db, Kind kind);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();
    void rollback() noexcept;

private:
    Db& db_;
    bool open_ = true;
};

}  // namespace emu
