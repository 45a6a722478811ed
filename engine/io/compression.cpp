/*
 * Maps each compression to its name and suffix, and recognises one from a file's first bytes or an
 * output path's ending. The path test goes through the suffix table, so a suffix changed there
 * changes both.
 */
#include "engine/io/compression.h"

namespace torix {

std::string_view CompressionName(Compression compression) {
  switch (compression) {
    case Compression::Gzip: return "gzip";
    case Compression::Xz: return "xz";
    case Compression::Zstd: return "zstd";
    case Compression::None: break;
  }
  return {};
}

std::string_view CompressionSuffix(Compression compression) {
  switch (compression) {
    case Compression::Gzip: return ".gz";
    case Compression::Xz: return ".xz";
    case Compression::Zstd: return ".zst";
    case Compression::None: break;
  }
  return {};
}

Compression CompressionOf(std::string_view head) {
  // gzip: the method byte is always 8 (deflate) and the top three flag bits are
  // reserved zeros, so that a text that merely begins with 1F 8B is not taken for one.
  if (head.size() >= 4 && head.substr(0, 3) == std::string_view("\x1f\x8b\x08", 3) &&
      (static_cast<unsigned char>(head[3]) & 0xe0) == 0)
    return Compression::Gzip;
  // The literal is split because the hex escape would otherwise take in the 7 that follows it, and
  // the explicit length keeps the final zero byte.
  if (head.size() >= 6 && head.substr(0, 6) == std::string_view("\xfd"
                                                                "7zXZ\0",
                                                                6))
    return Compression::Xz;
  if (head.size() >= 4 && head.substr(0, 4) == std::string_view("\x28\xb5\x2f\xfd", 4))
    return Compression::Zstd;
  return Compression::None;
}

Compression CompressionOfOutputPath(std::string_view path) {
  for (const Compression c : {Compression::Gzip, Compression::Xz, Compression::Zstd}) {
    const std::string_view suffix = CompressionSuffix(c);
    // A path must be longer than the suffix, so a bare ".gz" asks for no compression.
    if (path.size() > suffix.size() && path.ends_with(suffix)) return c;
  }
  return Compression::None;
}

std::string GroupedCount(unsigned long long count) {
  std::string digits = std::to_string(count);
  // Works from the right: 1234567 has 7 digits, so commas go in at 4 and then 1, giving 1,234,567.
  // The position is signed so that it can fall below zero and end the loop.
  for (auto at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  return digits;
}

}  // namespace torix
