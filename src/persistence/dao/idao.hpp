#pragma once
// A storage object for one record of type T.
#include <optional>

namespace orb_utils::dao {

template <class T>
class IDao {
 public:
  virtual ~IDao() = default;
  // Takes the record by value: pass a copy, or move it in when the caller is done with it.
  virtual void Save(T record) = 0;
  // The stored record, or none when there is none or it can't be read.
  virtual std::optional<T> Load() = 0;
  virtual void Remove() = 0;
};

}  // namespace orb_utils::dao
