// What the fuzz targets share: a failed check that libFuzzer reports as a crash, and a
// private scratch folder for the input and output files of a conversion.
#pragma once

#include <string>
#include <string_view>

namespace torix::fuzz {

// Prints what broke and aborts, so libFuzzer keeps the input that caused it.
[[noreturn]] void Fail(const char* check, const char* file, int line, std::string_view detail);

#define FUZZ_CHECK(condition, detail)                                              \
  do {                                                                             \
    if (!(condition)) ::torix::fuzz::Fail(#condition, __FILE__, __LINE__, detail); \
  } while (0)

// A folder of this process (in /dev/shm when there is one), removed at exit.
class Scratch {
 public:
  static Scratch& Get();
  const std::string& Folder() const { return folder_; }
  // Path of a file in the folder.
  std::string File(std::string_view name) const { return folder_ + "/" + std::string(name); }
  // Writes `bytes` as the file `name` and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  // The names in the folder, sorted.
  std::string Listing() const;

 private:
  Scratch();
  std::string folder_;
};

std::string ReadWholeFile(const std::string& path);

}  // namespace torix::fuzz
