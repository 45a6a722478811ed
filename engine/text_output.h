// The output text file: lines written byte for byte, each followed by CR LF,
// gathered in a large buffer and written in blocks.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/errors.h"

namespace torix {

class TextOutput {
 public:
  explicit TextOutput(std::string path);
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // Creates the file empty, or cuts an existing one to length 0. Raises IoError.
  void Create();
  bool IsOpen() const { return fd_ >= 0; }

  // Appends `text` and CR LF. Raises IoError when a block cannot be written; the
  // first such error is kept and raised again by every later write and by Close.
  void WriteLine(std::string_view text);

  // Writes out what is buffered and closes the file. Raises IoError.
  void Close();

  const std::string& Path() const { return path_; }

 private:
  void Flush();
  void WriteAll(const char* data, std::size_t size);

  std::string path_;
  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::optional<IoError> error_;
};

}  // namespace torix
