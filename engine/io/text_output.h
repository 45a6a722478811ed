// The output text file: lines written byte for byte, each followed by CR LF,
// gathered in a large buffer and written in blocks. It is either a named file, which
// Create makes or cuts to length 0, or an open descriptor such as standard output,
// which is written from where it stands and never cut. A named file whose path ends
// in .gz, .xz or .zst is written compressed (the same bytes inside).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/errors.h"
#include "engine/io/stream_encoder.h"

namespace torix {

class TextOutput {
 public:
  explicit TextOutput(std::string path);
  // Writes to the open descriptor `descriptor`, which stays open afterwards; `name`
  // stands for it in errors ("standard output").
  TextOutput(int descriptor, std::string name);
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // Creates the file empty, or cuts an existing one to length 0; on a descriptor,
  // takes a duplicate of it and cuts nothing (a file appended to keeps its bytes).
  // Raises IoError.
  void Create();
  bool IsOpen() const { return fd_ >= 0; }

  // Appends `text` and CR LF. Raises IoError when a block cannot be written; the
  // first such error is kept and raised again by every later write and by Close.
  void WriteLine(std::string_view text);

  // Appends the line that `fill(char* at)` writes at `at` (at most `most` characters;
  // it returns the end) and CR LF: formatted straight into the buffer, not copied.
  template <typename Fill>
  void WriteLineWith(std::size_t most, Fill&& fill) {
    if (error_) throw *error_;
    if (most + 2 > kBufferSize) {  // only for absurdly long lines
      std::string line(most, ' ');
      line.resize(static_cast<std::size_t>(fill(line.data()) - line.data()));
      WriteLine(line);
      return;
    }
    if (kBufferSize - used_ < most + 2) Flush();
    char* const begin = buffer_.get() + used_;
    char* const end = fill(begin);
    end[0] = '\r';
    end[1] = '\n';
    used_ += static_cast<std::size_t>(end - begin) + 2;
  }

  // Appends `text` as it is, with no line end of its own (for layouts whose lines end
  // in LF, which write their own). Raises IoError as WriteLine does.
  void Write(std::string_view text);

  // Appends what `fill(char* at)` writes at `at` (at most `most` characters; it returns
  // the end), with no line end of its own.
  template <typename Fill>
  void WriteWith(std::size_t most, Fill&& fill) {
    if (error_) throw *error_;
    if (most > kBufferSize) {  // only for absurdly long texts
      std::string text(most, ' ');
      text.resize(static_cast<std::size_t>(fill(text.data()) - text.data()));
      Write(text);
      return;
    }
    if (kBufferSize - used_ < most) Flush();
    char* const begin = buffer_.get() + used_;
    used_ += static_cast<std::size_t>(fill(begin) - begin);
  }

  // Writes out what is buffered and closes the file. Raises IoError.
  void Close();

  const std::string& Path() const { return path_; }

 private:
  void Flush();
  void WriteAll(const char* data, std::size_t size);
  void Put(const char* data, std::size_t size);  // through the encoder, if any

  static constexpr std::size_t kBufferSize = 1 << 20;

  std::string path_;
  int descriptor_ = -1;  // the caller's descriptor, or -1 for a named file
  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::optional<IoError> error_;
  std::unique_ptr<StreamEncoder> encoder_;  // set for a compressed output
};

}  // namespace torix
