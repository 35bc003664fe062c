/*
 * Holds at most one record in a member, so it lasts no longer than this object. Load hands out a
 * copy and leaves the record in place; after Remove it gives none until the next save.
 */
#pragma once
// Keeps the record in memory only.
#include <optional>
#include <string>
#include <utility>

#include "persistence/dao/idao.hpp"

namespace orb_utils::dao {

template <class T>
class DaoEmpty final : public IDao<T> {
 public:
  explicit DaoEmpty(std::string filename = {}) : _filename(std::move(filename)) {}
  void Save(const T& record) override { _data = record; }
  void Save(T&& record) override { _data = std::move(record); }
  std::optional<T> Load() override { return _data; }
  void Remove() override { _data.reset(); }

 private:
  std::string _filename;
  std::optional<T> _data;
};

}  // namespace orb_utils::dao
