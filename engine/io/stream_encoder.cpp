/*
 * Feeds output bytes to one compression library and hands the compressed blocks to a sink.
 * StreamEncoder picks a codec once, and Encode and Finish both go through its Run, which loops
 * until the library has taken all the input and, when finishing, has written the end of the
 * stream. The library may hold bytes back between calls, so the stream is complete only after
 * Finish, which must come last; destroying the encoder merely frees it.
 */
#include "engine/io/stream_encoder.h"

#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <new>
#include <stdexcept>

namespace torix {

class StreamEncoder::Codec {
 public:
  virtual ~Codec() = default;
  // Compresses [data, data + size); with `finish`, ends the stream after it.
  virtual void Run(const char* data, std::size_t size, bool finish, const EncodedSink& sink) = 0;

 protected:
  static constexpr std::size_t kBlockSize = 64 << 10;
  // Overwritten by each round of Run, so a sink must be done with the bytes when it returns.
  unsigned char out_[kBlockSize];
};

namespace {

class GzipCodec final : public StreamEncoder::Codec {
 public:
  GzipCodec() {
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    if (::deflateInit2(&z_, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::bad_alloc();
  }
  ~GzipCodec() override { ::deflateEnd(&z_); }
  void Run(const char* data, std::size_t size, bool finish, const EncodedSink& sink) override {
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z_.avail_in = static_cast<uInt>(size);  // at most the output's 1 MiB buffer
    for (;;) {
      z_.next_out = out_;
      z_.avail_out = kBlockSize;
      const int status = ::deflate(&z_, finish ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_ERROR) throw std::logic_error("deflate misused");
      if (const std::size_t n = kBlockSize - z_.avail_out) sink(reinterpret_cast<char*>(out_), n);
      // Without `finish`, room left in the block shows that deflate has taken all its input and
      // has no output waiting. When finishing, only Z_STREAM_END will do.
      if (finish ? status == Z_STREAM_END : z_.avail_out != 0) return;
    }
  }

 private:
  z_stream z_{};
};

class XzCodec final : public StreamEncoder::Codec {
 public:
  XzCodec() {
    if (::lzma_easy_encoder(&x_, 6, LZMA_CHECK_CRC64) != LZMA_OK) throw std::bad_alloc();
  }
  ~XzCodec() override { ::lzma_end(&x_); }
  void Run(const char* data, std::size_t size, bool finish, const EncodedSink& sink) override {
    x_.next_in = reinterpret_cast<const std::uint8_t*>(data);
    x_.avail_in = size;
    for (;;) {
      x_.next_out = out_;
      x_.avail_out = kBlockSize;
      const lzma_ret status = ::lzma_code(&x_, finish ? LZMA_FINISH : LZMA_RUN);
      if (status == LZMA_MEM_ERROR) throw std::bad_alloc();
      if (status != LZMA_OK && status != LZMA_STREAM_END) throw std::logic_error("xz failed");
      if (const std::size_t n = kBlockSize - x_.avail_out) sink(reinterpret_cast<char*>(out_), n);
      if (finish ? status == LZMA_STREAM_END : x_.avail_in == 0 && x_.avail_out != 0) return;
    }
  }

 private:
  lzma_stream x_ = LZMA_STREAM_INIT;
};

class ZstdCodec final : public StreamEncoder::Codec {
 public:
  ZstdCodec() : z_(::ZSTD_createCStream()) {
    // A destructor does not run when its constructor throws, so the stream is freed here;
    // ZSTD_freeCStream accepts null.
    if (z_ == nullptr || ::ZSTD_isError(::ZSTD_initCStream(z_, 3))) {
      ::ZSTD_freeCStream(z_);
      throw std::bad_alloc();
    }
  }
  ~ZstdCodec() override { ::ZSTD_freeCStream(z_); }
  void Run(const char* data, std::size_t size, bool finish, const EncodedSink& sink) override {
    ZSTD_inBuffer in{data, size, 0};
    for (;;) {
      ZSTD_outBuffer out{out_, kBlockSize, 0};
      const std::size_t left =
          ::ZSTD_compressStream2(z_, &out, &in, finish ? ZSTD_e_end : ZSTD_e_continue);
      if (::ZSTD_isError(left)) throw std::runtime_error(::ZSTD_getErrorName(left));
      if (out.pos > 0) sink(reinterpret_cast<char*>(out_), out.pos);
      // When finishing, `left` is 0 once the frame is ended and flushed whole. Otherwise a full
      // block calls for another round, even with all input taken.
      if (finish ? left == 0 : in.pos == in.size && out.pos < out.size) return;
    }
  }

 private:
  ZSTD_CStream* z_;
};

}  // namespace

StreamEncoder::StreamEncoder(Compression compression) {
  switch (compression) {
    case Compression::Gzip: codec_ = std::make_unique<GzipCodec>(); break;
    case Compression::Xz: codec_ = std::make_unique<XzCodec>(); break;
    case Compression::Zstd: codec_ = std::make_unique<ZstdCodec>(); break;
    // Refused here because Encode and Finish use codec_ without a null check.
    case Compression::None: throw std::logic_error("no compression to encode");
  }
}

// Defined here because unique_ptr needs the complete Codec to delete it, and the header only
// declares that class.
StreamEncoder::~StreamEncoder() = default;

void StreamEncoder::Encode(const char* data, std::size_t size, const EncodedSink& sink) {
  // An empty run would make no progress, and liblzma answers repeated calls of that kind with
  // LZMA_BUF_ERROR, which XzCodec turns into an exception.
  if (size > 0) codec_->Run(data, size, false, sink);
}

// With no Encode before it, this still writes a valid stream that holds no bytes.
void StreamEncoder::Finish(const EncodedSink& sink) { codec_->Run(nullptr, 0, true, sink); }

}  // namespace torix
