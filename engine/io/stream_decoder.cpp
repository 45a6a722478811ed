/*
 * Pulls bytes from a descriptor and pushes what they decode to into a sink, block by block.
 * DecodeStream picks the decoder, and the three decoders share one loop: fetch input once the
 * library has used up the last block, run the library into one output block, pass on what came
 * out. A fault in the data ends the loop with a text in DecodeResult, while failures of reading,
 * of memory or of the sink leave as exceptions.
 */
#include "engine/io/stream_decoder.h"

#include <lzma.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "engine/io/errors.h"

namespace torix {
namespace {

constexpr std::size_t kBlockSize = 64 << 10;

// The compressed bytes: the head the caller has read, then blocks read from fd.
class CompressedBytes {
 public:
  // Keeps a view of `head` and a reference to `name`, so both must outlive this object.
  CompressedBytes(int fd, std::string_view head, const std::string& name)
      : fd_(fd), head_(head), name_(name), block_(std::make_unique<unsigned char[]>(kBlockSize)) {}

  // The next bytes; false at the end of the file.
  bool Next(const unsigned char*& data, std::size_t& size) {
    // The head was already taken from fd, and a pipe would not give it again, so it must go out
    // before the first read.
    if (!head_.empty()) {
      data = reinterpret_cast<const unsigned char*>(head_.data());
      size = head_.size();
      head_ = {};
      return true;
    }
    for (;;) {
      const ssize_t n = ::read(fd_, block_.get(), kBlockSize);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw MakeIoError(errno, name_);
      // The block is reused, so what `data` points to holds only until the next call. The decoders
      // therefore ask again only when their library has no input left.
      data = block_.get();
      size = static_cast<std::size_t>(n);
      return n > 0;
    }
  }

 private:
  int fd_;
  std::string_view head_;
  const std::string& name_;
  std::unique_ptr<unsigned char[]> block_;
};

std::string EndsEarly(std::string_view format, std::uint64_t bytes) {
  return "the " + std::string(format) + " stream ends early after " + GroupedCount(bytes) +
         " bytes";
}

std::string Damaged(std::string_view format, std::uint64_t bytes, std::string_view why) {
  return "the " + std::string(format) + " stream is damaged after " + GroupedCount(bytes) +
         " bytes (" + std::string(why) + ")";
}

DecodeResult DecodeGzip(CompressedBytes& source, const DecodedSink& sink) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
  // format.
  if (::inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();
  // Frees zlib's state on every way out, including when a read or the sink throws.
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, ::inflateEnd);
  const auto out = std::make_unique<unsigned char[]>(kBlockSize);
  DecodeResult result;
  // Starts true, so that input without a single byte counts as cut.
  bool inMember = true;  // inside a gzip member, which must be decoded to its end
  bool drained = true;   // the last call left room in the output: nothing is pending
  for (;;) {
    // A full output block may leave decoded bytes inside zlib, so no new input is fetched until a
    // call leaves room. If one input block expands to 150 KiB, three calls give 64, 64 and 22 KiB,
    // and only the third leaves room.
    if (z.avail_in == 0 && drained) {
      const unsigned char* data = nullptr;
      std::size_t size = 0;
      if (!source.Next(data, size)) {
        if (inMember) result.damage = EndsEarly("gzip", result.bytes);
        return result;
      }
      z.next_in = const_cast<unsigned char*>(data);
      z.avail_in = static_cast<uInt>(size);
      if (!inMember) {  // another member follows
        ::inflateReset(&z);
        inMember = true;
      }
    }
    z.next_out = out.get();
    z.avail_out = kBlockSize;
    const int status = ::inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = kBlockSize - z.avail_out;
    drained = z.avail_out != 0;
    // Passed on before the status is judged, so bytes decoded by the very call that meets a fault
    // still reach the sink and the count.
    if (produced > 0) {
      sink(reinterpret_cast<const char*>(out.get()), produced);
      result.bytes += produced;
    }
    if (status == Z_STREAM_END) {
      inMember = false;
      // An ended member has nothing pending, even when its last bytes filled the block exactly.
      drained = true;
      // Input left after the trailer belongs to the next member. The reset prepares the decoder
      // for it and leaves next_in and avail_in as they are.
      if (z.avail_in > 0) {
        ::inflateReset(&z);
        inMember = true;
      }
    } else if (status == Z_MEM_ERROR) {
      throw std::bad_alloc();
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      // Z_BUF_ERROR does not lead here: it only means that a call could make no progress, as when
      // a full block turns out to have left nothing pending.
      result.damage = Damaged("gzip", result.bytes, z.msg != nullptr ? z.msg : "bad data");
      return result;
    }
  }
}

std::string_view XzFault(lzma_ret status) {
  switch (status) {
    case LZMA_FORMAT_ERROR: return "not an xz stream";
    case LZMA_OPTIONS_ERROR: return "options this xz cannot decode";
    case LZMA_DATA_ERROR: return "corrupt data";
    case LZMA_BUF_ERROR: return "cut short";
    default: return "bad data";
  }
}

DecodeResult DecodeXz(CompressedBytes& source, const DecodedSink& sink) {
  lzma_stream x = LZMA_STREAM_INIT;
  // UINT64_MAX lifts the memory limit. With LZMA_CONCATENATED the decoder looks for a further
  // stream after each one, and reports LZMA_STREAM_END only once LZMA_FINISH tells it that no more
  // input follows.
  if (::lzma_stream_decoder(&x, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) throw std::bad_alloc();
  const std::unique_ptr<lzma_stream, void (*)(lzma_stream*)> end(&x, ::lzma_end);
  const auto out = std::make_unique<unsigned char[]>(kBlockSize);
  DecodeResult result;
  lzma_action action = LZMA_RUN;
  bool drained = true;
  for (;;) {
    if (x.avail_in == 0 && drained && action == LZMA_RUN) {
      const unsigned char* data = nullptr;
      std::size_t size = 0;
      if (source.Next(data, size)) {
        x.next_in = data;
        x.avail_in = size;
      } else {
        // The action never goes back to LZMA_RUN, which also keeps the loop from reading again
        // after the end.
        action = LZMA_FINISH;
      }
    }
    x.next_out = out.get();
    x.avail_out = kBlockSize;
    const lzma_ret status = ::lzma_code(&x, action);
    const std::size_t produced = kBlockSize - x.avail_out;
    drained = x.avail_out != 0;
    if (produced > 0) {
      sink(reinterpret_cast<const char*>(out.get()), produced);
      result.bytes += produced;
    }
    if (status == LZMA_STREAM_END) return result;
    // A cut stream may pass here after its input has ended: liblzma lets one call without progress
    // return LZMA_OK and answers the next with LZMA_BUF_ERROR, which ends the loop.
    if (status == LZMA_OK) continue;
    if (status == LZMA_MEM_ERROR) throw std::bad_alloc();
    // At the end of the file the decoder wants more: the stream was cut.
    const bool cut = action == LZMA_FINISH && x.avail_in == 0 &&
                     (status == LZMA_BUF_ERROR || status == LZMA_DATA_ERROR);
    result.damage =
        cut ? EndsEarly("xz", result.bytes) : Damaged("xz", result.bytes, XzFault(status));
    return result;
  }
}

DecodeResult DecodeZstd(CompressedBytes& source, const DecodedSink& sink) {
  const std::unique_ptr<ZSTD_DStream, std::size_t (*)(ZSTD_DStream*)> stream(::ZSTD_createDStream(),
                                                                             ::ZSTD_freeDStream);
  if (!stream) throw std::bad_alloc();
  const auto out = std::make_unique<unsigned char[]>(kBlockSize);
  DecodeResult result;
  ZSTD_inBuffer in{nullptr, 0, 0};
  // Starts at 1, so that input without a single byte counts as cut.
  std::size_t hint = 1;  // 0 once a frame is decoded and flushed whole
  bool drained = true;
  for (;;) {
    if (in.pos == in.size && drained) {
      const unsigned char* data = nullptr;
      std::size_t size = 0;
      if (!source.Next(data, size)) {
        if (hint != 0) result.damage = EndsEarly("zstd", result.bytes);
        return result;
      }
      in = ZSTD_inBuffer{data, size, 0};
    }
    ZSTD_outBuffer outBuffer{out.get(), kBlockSize, 0};
    hint = ::ZSTD_decompressStream(stream.get(), &outBuffer, &in);
    // The return value doubles as an error code, so it is tested before it serves as a hint.
    // Output of the failing call is neither passed on nor counted.
    if (::ZSTD_isError(hint)) {
      result.damage = Damaged("zstd", result.bytes, ::ZSTD_getErrorName(hint));
      return result;
    }
    drained = outBuffer.pos < outBuffer.size;
    if (outBuffer.pos > 0) {
      sink(reinterpret_cast<const char*>(out.get()), outBuffer.pos);
      result.bytes += outBuffer.pos;
    }
  }
}

}  // namespace

DecodeResult DecodeStream(Compression compression, int fd, std::string_view head,
                          const std::string& name, const DecodedSink& sink) {
  CompressedBytes source(fd, head, name);
  switch (compression) {
    case Compression::Gzip: return DecodeGzip(source, sink);
    case Compression::Xz: return DecodeXz(source, sink);
    case Compression::Zstd: return DecodeZstd(source, sink);
    case Compression::None: break;
  }
  // Not compressed: the bytes as they are.
  DecodeResult result;
  // Plain bytes carry nothing to check them by, so `damage` stays empty on this path.
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  while (source.Next(data, size)) {
    sink(reinterpret_cast<const char*>(data), size);
    result.bytes += size;
  }
  return result;
}

}  // namespace torix
