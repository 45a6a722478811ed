// The compressions TORIXcraft reads and writes: gzip, xz and zstd. An input's is told
// by its first bytes, never by its name; an output's by the suffix of its path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace torix {

enum class Compression { None, Gzip, Xz, Zstd };

// "gzip", "xz" or "zstd"; empty for None.
std::string_view CompressionName(Compression compression);

// ".gz", ".xz" or ".zst"; empty for None.
std::string_view CompressionSuffix(Compression compression);

// How many first bytes CompressionOf looks at.
inline constexpr std::size_t kCompressionHeadSize = 6;

// The compression whose stream `head` (the first bytes of a file) opens: gzip's
// 1F 8B 08 with no reserved flag set, xz's FD '7zXZ' 00, zstd's 28 B5 2F FD. None
// for anything else, and for a head too short to tell.
Compression CompressionOf(std::string_view head);

// The compression an output path asks for by its suffix; None for any other path.
Compression CompressionOfOutputPath(std::string_view path);

// "1,234,567": byte counts in messages, grouped the same in every locale.
std::string GroupedCount(unsigned long long count);

}  // namespace torix
