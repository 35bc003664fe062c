#pragma once
// Gzip compression of byte buffers on zlib. Failures raise std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace orb_utils {

class GZipUtils {
 public:
  // Largest output a stream may decompress to, so a hostile file can't exhaust memory.
  static constexpr size_t MAX_DECOMPRESSED = 256u * 1024u * 1024u;

  // Gzip-compresses data[0, count) into compressed (from index 0) and returns the bytes written.
  // Raises when compressed is smaller than zlib's bound for count: the output is never grown.
  static std::int64_t Compress(const std::uint8_t* data, size_t count, std::span<std::uint8_t> compressed);
  // The capacity Compress needs for count input bytes.
  static size_t CompressBound(size_t count);
  // Reads the whole gzip stream; raises on a truncated or corrupt stream instead of returning part of it.
  static std::vector<std::uint8_t> DecompressFile(const std::filesystem::path& filePath);
  static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> stream);
};

}  // namespace orb_utils
