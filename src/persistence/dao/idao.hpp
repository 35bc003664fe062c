#pragma once
// A storage object for one record of type T.
#include <optional>
#include <string_view>

namespace orb_utils::dao {

template <class T>
class IDao {
 public:
  virtual ~IDao() = default;
  // Stores a copy of the record (the caller may change its own afterwards).
  virtual void Save(const T& record) = 0;
  // Takes the record over when the caller is done with it.
  virtual void Save(T&& record) = 0;
  // The stored record, or none when there is none or it can't be read.
  virtual std::optional<T> Load() = 0;
  virtual void Remove() = 0;
  // The loaded record was refused by its user: keep the file it came from aside (".bad") with the
  // reason logged, so it is neither loaded again nor lost to the next save. Nothing when nothing
  // was loaded from a file.
  virtual void KeepAside(std::string_view reason) { (void)reason; }
};

}  // namespace orb_utils::dao
