// Turns a gzip, xz or zstd stream into the bytes it holds, block by block, in
// constant memory (zlib, liblzma, libzstd).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/io/compression.h"

namespace torix {

struct DecodeResult {
  std::uint64_t bytes = 0;  // decoded bytes passed on
  // Empty when the stream is whole; else what is wrong with it and after how many
  // decoded bytes ("the xz stream ends early after 1,234 bytes").
  std::string damage;
};

using DecodedSink = std::function<void(const char* data, std::size_t size)>;

// Decodes the `compression` stream whose first bytes are `head` (already read from
// `fd`) and the rest what `fd` still gives, passing each decoded block to `sink`.
// Concatenated streams (gzip members, xz streams, zstd frames) decode one after the
// other, as their tools do. A damaged or cut stream is no exception: what decoded
// before the fault is passed on and `damage` says what is wrong. Raises IoError when
// `fd` cannot be read (named `name`), and what `sink` raises.
DecodeResult DecodeStream(Compression compression, int fd, std::string_view head,
                          const std::string& name, const DecodedSink& sink);

}  // namespace torix
