// Compresses an output as it is written: gzip (level 6), xz (preset 6) or zstd
// (level 3), the defaults of their own tools, block by block in constant memory.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "engine/io/compression.h"

namespace torix {

using EncodedSink = std::function<void(const char* data, std::size_t size)>;

class StreamEncoder {
 public:
  // `compression` is not None. Raises std::bad_alloc when the library cannot start.
  explicit StreamEncoder(Compression compression);
  ~StreamEncoder();
  StreamEncoder(const StreamEncoder&) = delete;
  StreamEncoder& operator=(const StreamEncoder&) = delete;

  // Compresses `size` bytes, passing what is ready to `sink`.
  void Encode(const char* data, std::size_t size, const EncodedSink& sink);
  // Ends the stream, passing the rest to `sink`.
  void Finish(const EncodedSink& sink);

  class Codec;  // one per library

 private:
  std::unique_ptr<Codec> codec_;
};

}  // namespace torix
