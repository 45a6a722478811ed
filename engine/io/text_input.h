// The input text file, read line by line in 64 KiB blocks.
//
// Two rules end lines. Under Cr, the rule of the files TORIX writes, a line ends at CR;
// an LF right after the CR belongs to the line end, an LF anywhere else is an ordinary
// byte. Under Any, the rule of files written on POSIX systems, CR, CR LF and a lone LF
// each end a line. Auto takes the rule from the file's first line end: Any when it is
// a lone LF, Cr otherwise. Ctrl-Z (26) ends the file. Reading past the end yields
// empty lines.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace torix {

enum class LineEnds { Auto, Cr, Any };

// The rule a word names, as --line-ends and the Python module's line_ends take it:
// "auto", "cr" or "any"; none for any other word.
std::optional<LineEnds> LineEndsByWord(std::string_view word);

class TextInput {
 public:
  explicit TextInput(std::string path, LineEnds lineEnds = LineEnds::Auto);
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // Reads the open, seekable file `fd` from now on instead of opening Path(); the
  // input closes it.
  void Adopt(int fd) { fd_ = fd; }
  // Every rewind starts `offset` bytes into the file (past a byte-order mark).
  void StartAt(std::int64_t offset) { start_ = offset; }
  // Reading past the last byte raises DamagedInput(`damage`) instead of ending: for a
  // compressed input that is cut short or damaged after its last good byte.
  void EndWithDamage(std::string damage) { damage_ = std::move(damage); }

  // Opens the file anew at line 1 (the first call opens it). Raises IoError.
  void Rewind();
  bool IsOpen() const { return fd_ >= 0; }

  // True when no byte is left before the end of the file or a Ctrl-Z.
  bool AtEnd();

  // The next line without its line end; valid until the next read or rewind.
  // An empty line past the end.
  std::string_view ReadLine() {
    // Inline for the common line under the CR rule, which ends at a CR inside the
    // block with the byte after the CR in the block too; every other case goes the
    // long way (and so does every line before Auto has decided).
    if (rule_ == LineEnds::Cr && pos_ != end_) {
      const auto* cr =
          static_cast<const char*>(std::memchr(pos_, '\r', static_cast<std::size_t>(end_ - pos_)));
      if (cr != nullptr && cr + 1 != end_) {
        ++lineNumber_;
        const std::string_view line(pos_, static_cast<std::size_t>(cr - pos_));
        pos_ = cr[1] == '\n' ? cr + 2 : cr + 1;
        return line;
      }
    }
    return ReadLineSlowly();
  }

  // Reads past `count` lines (none when count <= 0). Once the end is reached the
  // rest are known to be empty and are only counted.
  void SkipLines(std::int64_t count);

  // Number of the line last read or skipped since the last rewind (0 before any).
  std::int64_t LineNumber() const { return lineNumber_; }

  // Closes the file if it is open. Raises IoError.
  void Close();

  // Once `flag` is set (from any thread), reading the next block raises ReadCancelled:
  // a read nobody wants any more ends within 64 KiB, in a probe or a counting pass as
  // well. Null (the default) reads to the end.
  void StopWhen(const std::atomic<bool>* flag) { stopWhen_ = flag; }

  const std::string& Path() const { return path_; }

  // The rule in force: Cr or Any, or Auto while Auto has met no line end since the
  // last rewind. A rewind opens the file anew, so Auto decides anew at line 1: the
  // same rule while the file stays the same, the right one if it was rewritten.
  LineEnds Rule() const { return rule_; }

 private:
  bool Fill();  // reads the next block; false at the end of the file
  std::string_view ReadLineSlowly();
  const char* FindLineEnd(const char* from);

  std::string path_;
  LineEnds requested_;
  LineEnds rule_;
  int fd_ = -1;
  std::int64_t start_ = 0;  // where every rewind starts
  std::string damage_;      // raised at the end; see EndWithDamage
  std::unique_ptr<char[]> block_;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  const char* nextCr_ = nullptr;  // cached search results within the current block
  const char* nextLf_ = nullptr;
  bool endOfFile_ = false;  // no more data to read from the file
  bool skipLf_ = false;     // the last line ended in a CR at the end of a block
  std::string carry_;       // a line that spans blocks
  std::int64_t lineNumber_ = 0;
  const std::atomic<bool>* stopWhen_ = nullptr;
};

// True when the file holds LF bytes but no CR (it would read as one single line).
// Reads the file; meant for explaining a failure, not for the normal path.
bool HasLfButNoCr(const std::string& path);

}  // namespace torix
