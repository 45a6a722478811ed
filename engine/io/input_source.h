// Opens the input of one conversion once, and makes it a seekable file the readers
// can rewind, whatever it is:
// - a regular file that is not compressed is read where it lies (one fstat and a
//   look at its first bytes on top of the open);
// - a gzip, xz or zstd stream, told by its first bytes, is decompressed once into an
//   unnamed temporary file;
// - anything that can be read only once (a pipe, a FIFO, /dev/stdin, /dev/fd/N from
//   the shell's <(...), a socket, a character device) is copied once into an unnamed
//   temporary file, and decompressed on the way if it is compressed.
#pragma once

#include <cstdint>
#include <string>

#include "engine/io/compression.h"
#include "engine/io/text_input.h"
#include "engine/io/unnamed_spool.h"

namespace torix {

struct InputFacts {
  Compression compression = Compression::None;
  bool spooled = false;        // copied into a temporary file (read once, or decompressed)
  bool empty = false;          // not one byte to read, and nothing damaged
  bool byteOrderMark = false;  // begins with the UTF-8 byte-order mark EF BB BF
  // Only looked for under LineEnds::Cr: LF bytes but no CR, so the whole input reads
  // as one single line.
  bool lfButNoCr = false;
  std::uint64_t size = 0;  // bytes to read (after decompression)
  // A compressed input cut short or damaged: what is wrong and where ("the gzip
  // stream ends early after 1,234,567 bytes"). The conversion stops with it even
  // when its reader finished before the fault.
  std::string damage;
};

// True when `path` names something that gives its bytes only once (a pipe, a FIFO, a
// socket, a character device): what a conversion copies before it reads. Looks at
// it without opening it, so a FIFO's writer is not started.
bool IsReadOnce(const std::string& path);

// What a stream that gives its bytes only once (standard input) still holds, copied
// whole into an unnamed temporary file before anything else is done with it, and
// reached by a path that opens like any file ("/proc/self/fd/N"): the command line's
// two-path form reads standard input so, so that the copy exists before the output is
// created. The bytes are copied as they come; OpenInput decompresses the copy.
class ReadOnceCopy {
 public:
  // Copies everything left on `source` (`sourceName` in errors: "standard input") into
  // the temporary file, in $TMPDIR or else /tmp; `content` names the copy in errors
  // ("the copy of standard input"). Raises IoError when the file cannot be made or
  // written, or `source` read.
  ReadOnceCopy(int source, const std::string& sourceName, std::string content);

  // The path the copy is opened by: "/proc/self/fd/N".
  const std::string& Path() const { return path_; }

 private:
  UnnamedSpool spool_;
  std::string path_;
};

// Opens input.Path() and gives `input` the open, seekable file to read; for a
// compressed stream that is cut or damaged, `input` reads the bytes before the fault
// and then raises DamagedInput. Raises IoError when the input cannot be opened or
// read, is a folder, or its temporary copy cannot be made or written.
InputFacts OpenInput(TextInput& input, LineEnds lineEnds);

}  // namespace torix
