/*
 * Holds preferences in memory and mirrors them to an SQLite file. Opening reads the whole table
 * into a map, which then serves the reads; setters and deletions change the map and note what is
 * pending, and save() writes the pending changes in one transaction. A file with unusable content
 * is moved aside and replaced. When no database can be opened, the store goes on in memory alone,
 * which a null db_ marks.
 */
#include "engine/prefs/key_value_store.hpp"

#include <sqlite3.h>

#include <system_error>

#include "engine/core/app.hpp"
#include "engine/core/log.hpp"

namespace engine::prefs {
namespace {

constexpr const char* kTag = "[KeyValueStore] ";

const char* typeName(ValueType type) {
  switch (type) {
    case ValueType::Integer: return "integer";
    case ValueType::Float: return "float";
    case ValueType::Text: return "text";
  }
  return "?";
}

// Holds only while ValueType numbers its members in the order of the variant's alternatives.
ValueType typeOfValue(const KeyValueStore::Value& value) { return static_cast<ValueType>(value.index()); }

// One prepared statement, finalised on scope exit.
class Statement {
 public:
  // A failed prepare leaves stmt_ null, and finalising null does nothing, so the destructor needs
  // no test.
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // SQLite reports success with a null statement for SQL that holds no command, hence both tests.
  bool ok() const { return rc_ == SQLITE_OK && stmt_; }
  sqlite3_stmt* get() const { return stmt_; }
  int prepareCode() const { return rc_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

bool exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    // SQLite may fail without supplying a message, so the text for the code stands in. A supplied
    // message is allocated by SQLite and has to be freed with sqlite3_free.
    error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return false;
  }
  return true;
}

// The low byte of an extended code is its primary code: 261 (SQLITE_BUSY_RECOVERY) & 0xff is 5,
// which is SQLITE_BUSY.
bool isLockCode(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// The file's content is not a usable store (damaged, not a database, a foreign schema). Other
// failures (no permission, a read-only or full disk, an I/O error) say nothing about the content.
bool isDamageCode(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    // The generic code is included because a prefs table with other columns fails this way when
    // the SELECT is prepared.
    case SQLITE_ERROR: return true;
    default: return false;
  }
}

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file) : KeyValueStore(std::move(file), Options{}) {}

KeyValueStore::KeyValueStore(std::filesystem::path file, Options options)
    : file_(std::move(file)), options_(options) {
  open();
}

// Last chance to write pending changes. A failure here is only logged, and those changes are lost.
KeyValueStore::~KeyValueStore() {
  if (hasPendingChanges()) save();
  close();
}

std::filesystem::path KeyValueStore::defaultFile() { return Application::appFolder() / "prefs.sqlite"; }

// A failed open usually still yields a handle that must be closed, so this also runs after
// failures. Clearing db_ is what switches save() to memory-only behaviour.
void KeyValueStore::close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Tries the file, and on failure picks by error code. A locked file or an access problem leaves
// the file alone and keeps the store in memory; damaged content is moved aside and a new file is
// tried once. No outcome throws from here on purpose of reporting; the result shows in db_ and the
// log.
void KeyValueStore::open() {
  std::error_code ec;
  // An error here is not checked, because opening the file then fails and reports it.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  std::string error;
  int code = SQLITE_OK;
  if (tryOpen(error, code)) return;
  close();
  // A read that broke off halfway may have filled part of the map.
  values_.clear();
  if (isLockCode(code)) {
    log::warning(std::string(kTag) + "Store " + file_.string() +
                 " is in use by another running copy; keeping preferences in memory for this run");
    return;
  }
  if (!isDamageCode(code)) {
    log::error(std::string(kTag) + "Can't open store " + file_.string() + " (" + error +
               "); keeping preferences in memory for this run and leaving the file as it is");
    return;
  }
  // The file is not a usable store: keep it (and its journal, under the matching name) aside and
  // start a fresh one.
  auto bad = file_;
  bad += ".bad";
  // The connection was closed above, so nothing holds the file any more. A .bad file from an
  // earlier run is replaced.
  std::filesystem::rename(file_, bad, ec);
  if (ec) {
    log::error(std::string(kTag) + "Can't read store " + file_.string() + " (" + error + ") nor move it aside (" +
               ec.message() + "); keeping preferences in memory for this run");
    return;
  }
  // A journal left behind would be taken for the new file's own and could be played back into it.
  // For prefs.sqlite the journal becomes prefs.sqlite.bad-journal.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    auto side = file_, sideBad = bad;
    side += suffix;
    sideBad += suffix;
    std::error_code sideEc;
    if (std::filesystem::exists(side, sideEc)) std::filesystem::rename(side, sideBad, sideEc);
  }
  log::error(std::string(kTag) + "Can't read store " + file_.string() + " (" + error + "); moved it to " +
             bad.string() + " and started a new one");
  if (tryOpen(error, code)) return;
  close();
  values_.clear();
  log::error(std::string(kTag) + "Can't create store " + file_.string() + " (" + error +
             "); keeping preferences in memory for this run");
}

// On false, db_ may still be open and values_ partly filled, so the caller has to close and clear.
// The code steers what open() does next, while error is only for the log.
bool KeyValueStore::tryOpen(std::string& error, int& code) {
  code = SQLITE_OK;
  int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    code = rc;
    return false;
  }
  // Set before the first statement that needs a lock, so a file that is busy for a moment is
  // waited for.
  sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
  sqlite3_extended_result_codes(db_, 1);
  // Records why the last step failed, before a rollback can replace the connection's error.
  auto failed = [&](int failedCode, const char* message = nullptr) {
    code = failedCode;
    error = message ? message : sqlite3_errmsg(db_);
    // Autocommit is off exactly while a transaction is open, so this rolls back only when there is
    // something to undo.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  auto run = [&](const char* sql) {
    int stepRc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    return stepRc == SQLITE_OK || failed(stepRc);
  };
  // Exclusive locking: this run holds the file from the first write on, so a second running copy
  // finds it locked instead of both overwriting each other's values. Taking the write lock now
  // tells a second copy apart from a damaged file.
  if (!run("PRAGMA locking_mode=EXCLUSIVE") || !run("BEGIN EXCLUSIVE") ||
      !run("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID") ||
      !run("COMMIT"))
    return false;
  {
    // The check gives a single row reading ok for a sound file and rows describing problems
    // otherwise, so the first row decides. The enclosing block finalises the statement before the
    // table is read.
    Statement check(db_, "PRAGMA quick_check");
    if (!check.ok()) return failed(check.prepareCode());
    int stepRc = sqlite3_step(check.get());
    if (stepRc != SQLITE_ROW) return failed(stepRc);
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    // Reported as corruption so that open() moves the file aside.
    if (!text || std::string_view(text) != "ok") return failed(SQLITE_CORRUPT, text ? text : "integrity check failed");
  }
  Statement select(db_, "SELECT key, value FROM prefs");
  if (!select.ok()) return failed(select.prepareCode());
  values_.clear();
  int step;
  while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
    auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    if (!keyText) continue;
    // The explicit length keeps keys that contain zero bytes whole.
    std::string key(keyText, static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)));
    // The value column has no declared type, so SQLite keeps each value as it was bound: 1 comes
    // back as an integer and 1.0 as a float.
    switch (sqlite3_column_type(select.get(), 1)) {
      case SQLITE_INTEGER: values_[key] = static_cast<std::int64_t>(sqlite3_column_int64(select.get(), 1)); break;
      case SQLITE_FLOAT: values_[key] = sqlite3_column_double(select.get(), 1); break;
      case SQLITE_TEXT: {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
        values_[key] = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(select.get(), 1)));
        break;
      }
      // Such an entry stays in the file, since save() touches only changed or deleted keys unless
      // everything is cleared.
      default: log::warning(std::string(kTag) + "Ignoring key '" + key + "' with a value of no supported type");
    }
  }
  // The loop also ends on errors; only SQLITE_DONE proves that each row was read.
  if (step != SQLITE_DONE) return failed(step);
  return true;
}

bool KeyValueStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<ValueType> KeyValueStore::typeOf(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return typeOfValue(it->second);
}

// Types must match exactly, without conversion: getFloat on a key holding the integer 3 warns and
// returns the default. A missing key gives null silently.
const KeyValueStore::Value* KeyValueStore::find(std::string_view key, ValueType wanted) const {
  auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  if (typeOfValue(it->second) != wanted) {
    log::warning(std::string(kTag) + "Key '" + std::string(key) + "' holds " +
                 typeName(typeOfValue(it->second)) + ", not " + typeName(wanted) + "; using the default");
    return nullptr;
  }
  return &it->second;
}

std::int64_t KeyValueStore::getInt(std::string_view key, std::int64_t defaultValue) const {
  auto* value = find(key, ValueType::Integer);
  return value ? std::get<std::int64_t>(*value) : defaultValue;
}

double KeyValueStore::getFloat(std::string_view key, double defaultValue) const {
  auto* value = find(key, ValueType::Float);
  return value ? std::get<double>(*value) : defaultValue;
}

std::string KeyValueStore::getString(std::string_view key, std::string_view defaultValue) const {
  auto* value = find(key, ValueType::Text);
  return value ? std::get<std::string>(*value) : std::string(defaultValue);
}

// Keeps a key out of deleted_ once it is in dirty_, so it is pending in one way only. The name is
// moved last because both sets need it first.
void KeyValueStore::set(std::string_view key, Value value) {
  std::string name(key);
  deleted_.erase(name);
  dirty_.insert(name);
  values_[std::move(name)] = std::move(value);
}

void KeyValueStore::setInt(std::string_view key, std::int64_t value) { set(key, value); }
void KeyValueStore::setFloat(std::string_view key, double value) { set(key, value); }
void KeyValueStore::setString(std::string_view key, std::string_view value) { set(key, std::string(value)); }

// An unknown key changes nothing and leaves nothing pending. After deleteAll() the whole table is
// emptied anyway, so no single deletion is noted.
void KeyValueStore::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  std::string name(key);
  dirty_.erase(name);
  if (!clearAll_) deleted_.insert(std::move(name));
}

// Earlier pending work is dropped because emptying the table covers it. Keys set afterwards gather
// in dirty_ and are written after the table is emptied.
void KeyValueStore::deleteAll() {
  values_.clear();
  dirty_.clear();
  deleted_.clear();
  clearAll_ = true;
}

// All changes go in together or not at all. A failure leaves the pending sets as they were, so the
// next save tries the same changes again.
bool KeyValueStore::save() {
  if (!db_) return true;  // memory-only run: nothing to write
  if (!hasPendingChanges()) return true;
  std::string error;
  // Callers pass the message in before the rollback runs, which would replace the connection's
  // error text.
  auto fail = [&](std::string message) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    log::error(std::string(kTag) + "Can't save preferences to " + file_.string() + ": " + message);
    return false;
  };
  // Takes the write lock at the start, so a busy file fails here and not halfway through the
  // changes.
  if (!exec(db_, "BEGIN IMMEDIATE", error)) return fail(error);
  // Must precede the inserts: after deleteAll() and setInt("a", 1) the table ends up holding just
  // a.
  if (clearAll_ && !exec(db_, "DELETE FROM prefs", error)) return fail(error);
  {
    Statement remove(db_, "DELETE FROM prefs WHERE key = ?1");
    if (!remove.ok()) return fail(sqlite3_errmsg(db_));
    for (const auto& key : deleted_) {
      // SQLITE_STATIC makes SQLite use the key's memory without copying it, which works because
      // deleted_ does not change during the loop.
      sqlite3_bind_text(remove.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (sqlite3_step(remove.get()) != SQLITE_DONE) return fail(sqlite3_errmsg(db_));
      // A statement must be reset before new values can be bound to it.
      sqlite3_reset(remove.get());
    }
  }
  {
    Statement upsert(db_, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)");
    if (!upsert.ok()) return fail(sqlite3_errmsg(db_));
    for (const auto& key : dirty_) {
      auto it = values_.find(key);
      if (it == values_.end()) continue;
      auto* stmt = upsert.get();
      sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      const auto& value = it->second;
      if (auto* i = std::get_if<std::int64_t>(&value)) {
        sqlite3_bind_int64(stmt, 2, *i);
      } else if (auto* d = std::get_if<double>(&value)) {
        sqlite3_bind_double(stmt, 2, *d);
      } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_text(stmt, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
      if (sqlite3_step(stmt) != SQLITE_DONE) return fail(sqlite3_errmsg(db_));
      sqlite3_reset(stmt);
      // Drops the pointers to this key and value before the next round binds its own.
      sqlite3_clear_bindings(stmt);
    }
  }
  if (!exec(db_, "COMMIT", error)) return fail(error);
  // Forgotten only once the commit has succeeded, which is what makes a retry possible.
  dirty_.clear();
  deleted_.clear();
  clearAll_ = false;
  return true;
}

}  // namespace engine::prefs
