// The two kinds of failure a conversion raises: I/O errors, which reach the user as
// messages, and conversion errors, which stop a reader and are recorded as its reason.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace torix {

// A file could not be created, opened, read, written or closed.
// what() is the user-facing text ("File not found", "Disk full", "I/O error 16", ...).
class IoError : public std::runtime_error {
 public:
  IoError(int code, const std::string& message, std::string path = {})
      : std::runtime_error(message), code_(code), path_(std::move(path)) {}
  int Code() const { return code_; }  // the platform's error number (errno)
  const std::string& Path() const { return path_; }

 private:
  int code_;
  std::string path_;
};

// Error number used when a write stores fewer bytes than asked for.
inline constexpr int kShortWriteCode = 101;

// Builds the IoError for errno `code` met while working on `path`: ENOENT is
// "File not found" where the folder exists and "Invalid filename" where it does not;
// ENOTDIR and ENAMETOOLONG "Invalid filename"; EMFILE/ENFILE "Too many open files";
// EACCES/EPERM/EROFS/EISDIR "File access denied"; ENOSPC/EDQUOT "Disk full";
// anything else "I/O error <code>".
IoError MakeIoError(int code, const std::string& path);

// A field that does not parse. The message names the line, the columns, the text
// found and what was expected.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where in the input a reader stopped, as its message names it in words.
struct StopPlace {
  std::int64_t line = 0;  // 0: the message names no line; of "lines 12-40", the first
  int firstColumn = 0;    // 0: no column (the whole line)
  int lastColumn = 0;     // 0 with firstColumn set: to the end of the line
  bool operator==(const StopPlace&) const = default;
};

// A stop at a place of the input. The message begins with the place in words ("line
// 12, columns 31-38: ", "line 12: ", "lines 12-40: "); Place() gives it as data.
class LineError : public ConversionError {
 public:
  LineError(StopPlace place, const std::string& message)
      : ConversionError(message), place_(place) {}
  const StopPlace& Place() const { return place_; }

 private:
  StopPlace place_;
};

// A cell the layout cannot hold (a TORIX crystal of a cell that is not rectangular
// along x and y): told before any atom, so the output holds nothing of the structure.
class CellRefusal : public ConversionError {
 public:
  using ConversionError::ConversionError;
};

// A compressed input that ends early or is damaged. Its bytes up to the fault read as
// usual; reading on raises this, which stops a reader as a bad line does. The message
// says where ("the gzip stream ends early after 1,234,567 bytes").
class DamagedInput : public ConversionError {
 public:
  using ConversionError::ConversionError;
};

// A read for the preview was cancelled (a newer one is wanted).
class ReadCancelled : public std::runtime_error {
 public:
  ReadCancelled() : std::runtime_error("the read was cancelled") {}
};

// The progress sink refused a negative maximum.
class ProgressRefused : public std::runtime_error {
 public:
  explicit ProgressRefused(std::int32_t count)
      : std::runtime_error("the atom count " + std::to_string(count) +
                           " is negative, so the progress maximum was refused") {}
};

}  // namespace torix
