/*
 * Checks gzip compression by packing generated bytes, passing them through a file and comparing
 * what comes back, then by feeding damaged streams that must throw. Both paths start from the same
 * two helpers, which build repeatable input and trim the packed buffer to its real length. No
 * state is shared between the tests.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "persistence/gzip_utils.hpp"
#include "support.hpp"

using orb_utils::GZipUtils;

namespace {
std::vector<std::uint8_t> Sample(size_t n) {
  std::vector<std::uint8_t> data(n);
  // The shift varies the pattern every 32 bytes while staying repeatable: i = 33 gives 231 ^ 1 =
  // 230.
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 5));
  return data;
}
std::vector<std::uint8_t> Compressed(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out(GZipUtils::CompressBound(data.size()));
  // Compress needs the full bound as room but returns the length used, so the unused tail is cut
  // off.
  out.resize(static_cast<size_t>(GZipUtils::Compress(data.data(), data.size(), out)));
  return out;
}
}  // namespace

TEST(GZipUtils, RoundTripsThroughAFile) {
  test_support::TempDir temp;
  for (size_t n : {size_t{0}, size_t{1}, size_t{1000}, size_t{300000}}) {
    auto data = Sample(n);
    auto packed = Compressed(data);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0x1f);  // gzip magic
    EXPECT_EQ(packed[1], 0x8b);
    test_support::WriteFile(temp / "blob.gz", std::string(packed.begin(), packed.end()));
    EXPECT_EQ(GZipUtils::DecompressFile(temp / "blob.gz"), data);
  }
}

TEST(GZipUtils, CompressRefusesAnOutputBelowTheBound) {
  auto data = Sample(5000);
  std::vector<std::uint8_t> small(GZipUtils::CompressBound(data.size()) - 1);
  EXPECT_THROW(GZipUtils::Compress(data.data(), data.size(), small), std::runtime_error);
}

TEST(GZipUtils, TruncatedOrCorruptStreamsRaise) {
  auto packed = Compressed(Sample(20000));
  std::vector<std::vector<std::uint8_t>> bad;
  for (size_t cut : {size_t{0}, size_t{5}, packed.size() / 2, packed.size() - 4, packed.size() - 1})
    bad.emplace_back(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
  auto flipped = packed;
  flipped[packed.size() / 2] ^= 0x55;
  bad.push_back(flipped);
  auto crc = packed;
  // A gzip stream ends with four CRC bytes and four length bytes, so size - 6 falls inside the
  // CRC.
  crc[crc.size() - 6] ^= 1;  // checksum of the content
  bad.push_back(crc);
  bad.push_back({'n', 'o', 't', ' ', 'g', 'z'});
  auto trailing = packed;
  trailing.push_back('x');
  bad.push_back(trailing);
  for (const auto& stream : bad) EXPECT_THROW(GZipUtils::Decompress(stream), std::runtime_error) << stream.size();
  EXPECT_THROW(GZipUtils::DecompressFile("/nonexistent/file.gz"), std::runtime_error);
}
