// Fuzzes the decompressing input: any bytes as the input file, mostly gzip, xz and
// zstd streams of the examples with their bytes changed. The stream is decoded here
// on its own (DecodeStream) and the decoded bytes written as a plain file; converting
// the compressed file must then give what converting the plain one gives: the same
// kind, the same bytes and status when the stream is whole, and when it is cut or
// damaged, a prefix of those bytes with the stream's fault (or the reader's own
// earlier reason) as the stop. The structure read from the compressed file must agree
// with its crystal conversion, and the unnamed copy must leave no file behind.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "converter/converter.h"
#include "engine/io/stream_decoder.h"
#include "fuzz/conversion_check.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace torix;
using namespace torix::fuzz;

// Decoded inputs larger than this are not converted: a run must stay short.
constexpr std::size_t kMostDecoded = 4 << 20;

struct Run {
  ConvertOutcome result;
  std::string written;
  CheckingProgress progress;
};

void ConvertInto(Run& run, const std::string& inputPath, SaveType layout) {
  Converter converter;
  converter.lineEnds = LineEnds::Any;
  const std::string out = Scratch::Get().File("out");
  run.result = converter.ConvertFile(inputPath, out, layout, {false, true}, run.progress);
  run.written = ReadWholeFile(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ::setenv("TMPDIR", Scratch::Get().Folder().c_str(), 1);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string inputPath = Scratch::Get().Write("in", bytes);

  const Compression compression = CompressionOf(bytes.substr(0, kCompressionHeadSize));
  std::string decoded;
  bool tooLarge = false;
  DecodeResult result;
  {
    const int fd = ::open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "cannot open the input");
    try {
      result = DecodeStream(compression, fd, {}, inputPath, [&](const char* at, std::size_t n) {
        if (decoded.size() + n > kMostDecoded) throw std::length_error("too large");
        decoded.append(at, n);
      });
    } catch (const std::length_error&) {
      tooLarge = true;
    }
    ::close(fd);
  }
  // A stream inside a stream is decompressed once by a conversion, and would be twice
  // by the plain file's: not comparable.
  if (tooLarge || CompressionOf(decoded.substr(0, kCompressionHeadSize)) != Compression::None)
    return 0;
  FUZZ_CHECK(compression != Compression::None || (decoded == bytes && result.damage.empty()),
             "an uncompressed input changed on the way");
  const std::string plainPath = Scratch::Get().Write("plain", decoded);

  Run packed, plain;
  ConvertInto(packed, inputPath, SaveType::Crystal);
  ConvertInto(plain, plainPath, SaveType::Crystal);
  FUZZ_CHECK(packed.result.input.compression == compression, "another compression was found");
  FUZZ_CHECK(packed.result.input.damage == result.damage,
             "another fault: " + packed.result.input.damage);
  if (result.damage.empty()) {
    FUZZ_CHECK(packed.result.kind == plain.result.kind, "another kind");
    FUZZ_CHECK(packed.written == plain.written, "other bytes than the decompressed file's");
    FUZZ_CHECK(packed.result.statusText == plain.result.statusText, packed.result.statusText);
    FUZZ_CHECK(packed.result.stopReason == plain.result.stopReason, packed.result.stopReason);
  } else {
    FUZZ_CHECK(plain.written.starts_with(packed.written),
               "not a prefix of the decompressed file's conversion");
    FUZZ_CHECK(packed.result.stopReason == result.damage ||
                   packed.result.stopReason == plain.result.stopReason,
               "stopped for another reason: " + packed.result.stopReason);
    FUZZ_CHECK(!packed.result.stopReason.empty(), "a damaged stream converted without a stop");
  }

  if (packed.result.kind != InputKind::Unknown) {
    // A reader that completed before the fault wrote all it would have written; the
    // stop is the stream's, not the reader's.
    const bool completedBeforeFault = !result.damage.empty() && plain.result.stopReason.empty() &&
                                      packed.written == plain.written;
    Outcome outcome{SaveType::Crystal, packed.result.atomCount,
                    !packed.result.stopReason.empty() && !completedBeforeFault, packed.written};
    outcome.warnings = packed.result.warnings;
    CheckOutcome(outcome, packed.progress);
    Converter converter;
    converter.lineEnds = LineEnds::Any;
    CheckingProgress progress;
    const StructureOutcome read = converter.ReadStructure(inputPath, {false, true}, progress);
    FUZZ_CHECK(read.kind == packed.result.kind, "the read found another kind");
    if (!completedBeforeFault) {
      CheckStructure(read.structure, outcome, packed.result.stopReason, '.');
    } else {
      // The read, too, completed and carries the stream's fault as its reason.
      FUZZ_CHECK(read.structure.stopReason == result.damage, read.structure.stopReason);
      Structure completed = read.structure;
      completed.stopReason.clear();
      CheckStructure(completed, outcome, {}, '.');
    }
  }
  FUZZ_CHECK(ReadWholeFile(inputPath) == bytes, "the input file was changed");
  FUZZ_CHECK(Scratch::Get().Listing() == "in out plain ",
             "other files: " + Scratch::Get().Listing());
  return 0;
}
