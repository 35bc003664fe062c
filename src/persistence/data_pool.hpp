#pragma once
// A reusable byte buffer that an encoded record is written into before it goes to a file.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace orb_utils {

class DataPool {
 public:
  static constexpr std::int32_t DEFAULT_SIZE = 2 * 1024 * 1024;

  DataPool() : DataPool(DEFAULT_SIZE) {}
  // A pool of another size holds one record larger than the default size for a single write.
  explicit DataPool(std::int32_t size) : Buffer(new std::byte[static_cast<size_t>(size)]), _size(size) {}

  std::int32_t Size() const { return _size; }
  bool IsOversize() const { return _size > DEFAULT_SIZE; }

  std::unique_ptr<std::byte[]> Buffer;
  // Count of valid bytes at the start of Buffer.
  std::int32_t Position = 0;

 private:
  std::int32_t _size;
};

}  // namespace orb_utils
