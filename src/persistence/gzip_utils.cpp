/*
 * Packs and unpacks gzip data in memory through zlib, reporting each failure through raise() as an
 * exception. Compress makes one deflate call into the caller's buffer, which has to hold at least
 * what CompressBound returns for the same count. Decompress grows its own vector chunk by chunk,
 * and DecompressFile feeds it a file's whole content. Small guard structs own the zlib state, so
 * it is released on normal returns and on exceptions alike.
 */
#include "persistence/gzip_utils.hpp"

#include <zlib.h>

#include <stdexcept>
#include <string>

#include "persistence/file_handling.hpp"

namespace orb_utils {
namespace {

constexpr int kGzipWindow = 15 + 16;  // 15-bit window, gzip header and trailer

[[noreturn]] void raise(const std::string& message) { throw std::runtime_error("[GZipUtils] " + message); }

// Don't copy or move this once built: zlib's internal state points back to the z_stream it was set
// up with.
struct Deflater {
  z_stream z{};
  bool ready = false;
  Deflater() {
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      raise("Can't start compression");
    ready = true;
  }
  ~Deflater() {
    if (ready) deflateEnd(&z);
  }
};

struct Inflater {
  z_stream z{};
  bool ready = false;
  Inflater() {
    if (inflateInit2(&z, kGzipWindow) != Z_OK) raise("Can't start decompression");
    ready = true;
  }
  ~Inflater() {
    if (ready) inflateEnd(&z);
  }
};

}  // namespace

size_t GZipUtils::CompressBound(size_t count) {
  // Uses the same settings as Compress, so the bound counts the gzip header and trailer too.
  Deflater d;
  return static_cast<size_t>(deflateBound(&d.z, static_cast<uLong>(count)));
}

std::int64_t GZipUtils::Compress(const std::uint8_t* data, size_t count, std::span<std::uint8_t> compressed) {
  // avail_in is a 32-bit count, so a larger input would be cut short by the cast below.
  if (count > 0xffffffffu) raise("Input too large to compress: " + std::to_string(count) + " bytes");
  Deflater d;
  auto bound = deflateBound(&d.z, static_cast<uLong>(count));
  // With the full bound available, a single Z_FINISH call can complete the stream; no loop is
  // needed.
  if (compressed.size() < bound)
    raise("Output buffer too small: needs " + std::to_string(bound) + " bytes, has " +
          std::to_string(compressed.size()));
  d.z.next_in = const_cast<Bytef*>(data);
  d.z.avail_in = static_cast<uInt>(count);
  d.z.next_out = compressed.data();
  d.z.avail_out = static_cast<uInt>(std::min<size_t>(compressed.size(), 0xffffffffu));
  int rc = deflate(&d.z, Z_FINISH);
  if (rc != Z_STREAM_END) raise("Compression failed: " + std::string(d.z.msg ? d.z.msg : "no room left"));
  return static_cast<std::int64_t>(d.z.total_out);
}

std::vector<std::uint8_t> GZipUtils::Decompress(std::span<const std::uint8_t> stream) {
  Inflater in;
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[65536];
  in.z.next_in = const_cast<Bytef*>(stream.data());
  in.z.avail_in = static_cast<uInt>(std::min<size_t>(stream.size(), 0xffffffffu));
  for (;;) {
    in.z.next_out = chunk;
    in.z.avail_out = sizeof chunk;
    int rc = inflate(&in.z, Z_NO_FLUSH);
    // Append before looking at rc, since the last bytes can arrive together with Z_STREAM_END.
    out.insert(out.end(), chunk, chunk + (sizeof chunk - in.z.avail_out));
    // Checked after each chunk, so out passes the limit by at most 65536 bytes before this raises.
    if (out.size() > MAX_DECOMPRESSED) raise("Decompressed data exceeds " + std::to_string(MAX_DECOMPRESSED) + " bytes");
    if (rc == Z_STREAM_END) {
      // Input left over must be another gzip member; inflateReset keeps next_in and avail_in, so
      // reading goes on right behind the finished one.
      if (in.z.avail_in == 0) return out;
      // Concatenated gzip members form one stream.
      if (inflateReset(&in.z) != Z_OK) raise("Can't restart decompression");
      continue;
    }
    // Input used up with room left in chunk means the trailer never came. A full chunk proves
    // nothing, as zlib may still hold output, so the loop runs again. Empty input ends here
    // through Z_BUF_ERROR.
    if (rc == Z_BUF_ERROR || (rc == Z_OK && in.z.avail_in == 0 && in.z.avail_out != 0))
      raise("Truncated gzip stream");
    if (rc != Z_OK) raise("Corrupt gzip stream: " + std::string(in.z.msg ? in.z.msg : "unknown error"));
  }
}

std::vector<std::uint8_t> GZipUtils::DecompressFile(const std::filesystem::path& filePath) {
  auto text = FileHandling::ReadAllText(filePath);
  try {
    return Decompress({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(std::string(e.what()) + " in " + filePath.string());
  }
}

}  // namespace orb_utils
