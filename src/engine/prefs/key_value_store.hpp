#pragma once
// The engine's persistent key-value store: typed values (integer, float, text) in one SQLite table.
// Reads are served from memory; Save() writes the changed and deleted keys in one transaction.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace engine::prefs {

enum class ValueType { Integer, Float, Text };

class KeyValueStore {
 public:
  using Value = std::variant<std::int64_t, double, std::string>;

  struct Options {
    // How long an open or a write waits for a lock held by another connection.
    int busyTimeoutMs = 1000;
  };

  // Opens (or creates) the store file. A file locked by another running copy, or one that can't be
  // opened at all (no permission, an I/O error), gives an in-memory store for this run and is left
  // alone; a damaged one is moved aside with ".bad" appended and rebuilt. Never throws.
  explicit KeyValueStore(std::filesystem::path file);
  KeyValueStore(std::filesystem::path file, Options options);
  // Saves pending changes (normal shutdown).
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // The store file in the app folder ("prefs.sqlite").
  static std::filesystem::path defaultFile();

  bool hasKey(std::string_view key) const;
  std::optional<ValueType> typeOf(std::string_view key) const;

  // A key stored as another type gives the default and a log line.
  std::int64_t getInt(std::string_view key, std::int64_t defaultValue = 0) const;
  double getFloat(std::string_view key, double defaultValue = 0.0) const;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const;

  void setInt(std::string_view key, std::int64_t value);
  void setFloat(std::string_view key, double value);
  void setString(std::string_view key, std::string_view value);
  void deleteKey(std::string_view key);
  void deleteAll();

  // Commits pending changes in one transaction; false (and logged) when that failed, the changes
  // then stay pending for the next Save.
  bool save();
  bool hasPendingChanges() const { return clearAll_ || !dirty_.empty() || !deleted_.empty(); }
  // False when the file could not be used and this run keeps values in memory only.
  bool isPersistent() const { return db_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }

 private:
  void open();
  // On failure: the reason and the result code of the step that failed.
  bool tryOpen(std::string& error, int& code);
  void close();
  void set(std::string_view key, Value value);
  const Value* find(std::string_view key, ValueType wanted) const;

  std::filesystem::path file_;
  Options options_;
  sqlite3* db_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;
  std::set<std::string, std::less<>> deleted_;
  bool clearAll_ = false;
};

}  // namespace engine::prefs
