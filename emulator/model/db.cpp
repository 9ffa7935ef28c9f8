/*
 * Wraps one SQLite connection: Db prepares each statement once, caching it by the address of its
 * compile-time SQL text, and hands out Statement objects that bind, step and read columns. A
 * cached Statement is reset and unbound when it goes out of scope rather than finalized, so the
 * next prepare of the same SQL reuses it. Statements made for nested or run-time use are owned and
 * finalized. SQLite errors become StoreError through Db::fail, and Transaction rolls back in its
 * destructor unless commit ran.
 */
#include "model/db.h"

#include <utility>

namespace emu {

// ---- statements

Statement::Statement(Db& db, sqlite3_stmt* stmt, bool owned) : db_(&db), stmt_(stmt), owned_(owned) {}

// The moved-from statement keeps a null stmt_, so its destructor does nothing and the statement is
// reset or finalized exactly once.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), owned_(other.owned_) {}

Statement::~Statement() {
    if (!stmt_) return;
    if (owned_) {
        sqlite3_finalize(stmt_);
        return;
    }
    // Resetting makes the cached statement idle again (not busy for prepare), and clearing
    // bindings keeps old parameter values out of its next use.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::bindOne(int i, std::int64_t v) {
    if (const int rc = sqlite3_bind_int64(stmt_, i, v); rc != SQLITE_OK) db_->fail(rc, "binding");
}

void Statement::bindOne(int i, std::string_view v) {
    // Copied: an argument may be a temporary that is gone before the statement steps.
    const char* data = v.data() ? v.data() : "";
    if (const int rc = sqlite3_bind_text64(stmt_, i, data, v.size(), SQLITE_TRANSIENT, SQLITE_UTF8); rc != SQLITE_OK)
        db_->fail(rc, "binding");
}

void Statement::bindOne(int i, std::span<const std::uint8_t> v) {
    // An empty vector may have a null data pointer, which SQLite binds as NULL; pointing at a
    // static byte with length 0 stores an empty blob, as NOT NULL blob columns need.
    static const std::uint8_t none = 0;
    const void* data = v.empty() ? &none : v.data();
    if (const int rc = sqlite3_bind_blob64(stmt_, i, data, v.size(), SQLITE_TRANSIENT); rc != SQLITE_OK)
        db_->fail(rc, "binding");
}

void Statement::bindOne(int i, std::nullptr_t) {
    if (const int rc = sqlite3_bind_null(stmt_, i); rc != SQLITE_OK) db_->fail(rc, "binding");
}

bool Statement::next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // fail is noreturn and throws, so nothing follows it.
    db_->fail(rc, sqlite3_sql(stmt_));
}

void Statement::run() {
    while (next()) {
    }
}

bool Statement::isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

std::int64_t Statement::integer(int col) const { return sqlite3_column_int64(stmt_, col); }

std::string Statement::text(int col) const {
    const auto* p = sqlite3_column_text(stmt_, col);
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

std::optional<std::string> Statement::optionalText(int col) const {
    if (isNull(col)) return std::nullopt;
    return text(col);
}

std::vector<std::uint8_t> Statement::blob(int col) const {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, col));
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}

// ---- the connection

Db::Db(const std::string& path, int flags) : path_(path) {
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can leave a handle even on failure; its message is more specific than
        // the generic one, and the handle must still be closed.
        const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw StoreError(rc & 0xFF, path + ": " + why);
    }
    // Extended codes give the message more detail; every StoreError masks with 0xFF to keep the
    // primary code.
    sqlite3_extended_result_codes(db_, 1);
}

Db::~Db() {
    // Only cached statements are finalized here; owned ones are finalized by their own Statement.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    if (db_) sqlite3_close_v2(db_);
}

void Db::abandon() {
    // The map is cleared without finalizing and the handle dropped, so the destructor touches
    // neither statements nor connection.
    cache_.clear();
    db_ = nullptr;
}

void Db::fail(int rc, std::string_view doing) const {
    std::string what = path_ + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // The failing SQL, cut to 80 characters, is appended except for full, read-only and busy,
    // where the statement is not the cause.
    if (!doing.empty() && (rc & 0xFF) != SQLITE_FULL && (rc & 0xFF) != SQLITE_READONLY && (rc & 0xFF) != SQLITE_BUSY)
        what += " (" + std::string(doing.substr(0, 80)) + ")";
    throw StoreError(rc & 0xFF, what);
}

Statement Db::prepare(Sql sql) {
    auto it = cache_.find(sql.text);
    if (it != cache_.end()) {
        // A busy cached statement is still stepping further up the stack; handing it out again
        // would reset it under that caller.
        if (!sqlite3_stmt_busy(it->second)) return Statement(*this, it->second, false);
        // In use further up the stack: this use gets a statement of its own.
        sqlite3_stmt* own = nullptr;
        if (const int rc = sqlite3_prepare_v2(db_, sql.text, -1, &own, nullptr); rc != SQLITE_OK) fail(rc, sql.text);
        return Statement(*this, own, true);
    }
    sqlite3_stmt* stmt = nullptr;
    // Stored in the cache only after preparing succeeds, so a failed prepare leaves no entry.
    if (const int rc = sqlite3_prepare_v3(db_, sql.text, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr); rc != SQLITE_OK)
        fail(rc, sql.text);
    cache_.emplace(sql.text, stmt);
    return Statement(*this, stmt, false);
}

void Db::exec(const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const std::string why = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw StoreError(rc & 0xFF, path_ + ": " + why);
    }
}

std::vector<std::vector<std::string>> Db::rows(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    // An empty doing keeps run-time SQL text out of the error message.
    if (const int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr); rc != SQLITE_OK) fail(rc, "");
    // Owned, so the statement is finalized on every exit, including when next throws.
    Statement s(*this, stmt, true);
    std::vector<std::vector<std::string>> out;
    const int columns = sqlite3_column_count(stmt);
    while (s.next()) {
        std::vector<std::string>& row = out.emplace_back();
        for (int c = 0; c < columns; ++c) row.push_back(s.text(c));
    }
    return out;
}

std::int64_t Db::changes() const { return sqlite3_changes64(db_); }

// ---- transactions

Transaction::Transaction(Db& db, Kind kind) : db_(db) {
    // BEGIN IMMEDIATE takes the write lock at once, so a write cannot fail later when upgrading
    // from a read lock; plain BEGIN defers locking until the first read.
    if (kind == Kind::Write)
        db_.run(Sql("BEGIN IMMEDIATE"));
    else
        db_.run(Sql("BEGIN"));
}

Transaction::~Transaction() { rollback(); }

void Transaction::commit() {
    // A second commit, or one after rollback, does nothing. If COMMIT throws, open_ stays true and
    // the destructor rolls back.
    if (!open_) return;
    db_.run(Sql("COMMIT"));
    open_ = false;
}

void Transaction::rollback() noexcept {
    if (!open_) return;
    // open_ is cleared first so the rollback is attempted once; its result is ignored because this
    // runs in destructors and must not throw.
    open_ = false;
    // Nothing to undo when SQLite already ended the transaction after an error.
    if (!sqlite3_get_autocommit(db_.handle())) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace emu
