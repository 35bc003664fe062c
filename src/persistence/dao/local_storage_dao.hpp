#pragma once
// Keeps a small record synchronously as compact flat JSON (members in declaration order, enumerations
// as integers) in the file named by the data directory's path text followed directly by the name.
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/app.hpp"
#include "persistence/dao/idao.hpp"
#include "persistence/json/record_codec.hpp"

namespace orb_utils::dao {

namespace detail {
// dataDirectory's text immediately followed by name: "/data/files" + "x" is "/data/filesx".
std::filesystem::path FlatFilePath(const std::filesystem::path& dataDirectory, std::string_view name);
// Writes through a synced temporary file and a rename; logs and keeps the old file on failure.
void WriteFlatFile(const std::filesystem::path& path, std::string_view text);
// None when the file is missing; logs and gives none when it can't be read. Whatever stands at the
// path or its temporary sibling and is not a regular file, and a file over maxBytes, is moved aside.
std::optional<std::string> ReadFlatFile(const std::filesystem::path& path, size_t maxBytes);
// Logs why the file can't be used and moves it aside with ".bad" appended.
void SetAsideUnreadable(const std::filesystem::path& path, std::string_view reason, std::string_view reporter);
// Moves a readable but refused file aside (logged as a warning); nothing when it is gone.
void KeepAside(const std::filesystem::path& path, std::string_view reason, std::string_view reporter);
void LogFailure(std::string_view reporter, std::string_view what, const std::filesystem::path& path,
                std::string_view reason);
}  // namespace detail

template <class T>
class LocalStorageDao final : public IDao<T> {
 public:
  // Far above any real record of this kind; a larger file is not read.
  static constexpr size_t DEFAULT_MAX_FILE_BYTES = size_t{1} << 20;

  explicit LocalStorageDao(std::string filename,
                           const std::filesystem::path& dataDirectory = engine::Application::persistentDataPath(),
                           size_t maxFileBytes = DEFAULT_MAX_FILE_BYTES)
      : _filename(std::move(filename)),
        _filePath(detail::FlatFilePath(dataDirectory, _filename)),
        _maxFileBytes(maxFileBytes) {}

  void Save(T&& record) override { Save(static_cast<const T&>(record)); }
  void Save(const T& record) override {
    std::string text;
    try {
      text = json::RecordCodec<T>::Write(record, json::JsonStyle::Flat);
    } catch (const std::exception& e) {
      detail::LogFailure("LocalStorageDao", "Can't serialise the record for", _filePath, e.what());
      return;
    }
    detail::WriteFlatFile(_filePath, text);
  }

  std::optional<T> Load() override {
    auto text = detail::ReadFlatFile(_filePath, _maxFileBytes);
    if (!text) return std::nullopt;
    try {
      return json::RecordCodec<T>::Read(*text);
    } catch (const std::exception& e) {
      detail::SetAsideUnreadable(_filePath, e.what(), "LocalStorageDao");
      return std::nullopt;
    }
  }

  void Remove() override;
  void KeepAside(std::string_view reason) override { detail::KeepAside(_filePath, reason, "LocalStorageDao"); }

  const std::filesystem::path& FilePath() const { return _filePath; }

 private:
  std::string _filename;
  std::filesystem::path _filePath;
  size_t _maxFileBytes;
};

namespace detail {
void RemoveFlatFile(const std::filesystem::path& path);
}

template <class T>
void LocalStorageDao<T>::Remove() {
  detail::RemoveFlatFile(_filePath);
}

}  // namespace orb_utils::dao
