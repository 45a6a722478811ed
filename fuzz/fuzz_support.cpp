/*
 * Ends the process on a failed check and keeps conversion files in one temporary folder. The first
 * Scratch::Get creates that folder and registers its removal; later calls return the same object.
 * Failures to open a file go through FUZZ_CHECK to Fail.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace torix::fuzz {

void Fail(const char* check, const char* file, int line, std::string_view detail) {
  // A string_view need not end in a null character, so its length is passed as the precision.
  std::fprintf(stderr, "%s:%d: check failed: %s\n  %.*s\n", file, line, check,
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

Scratch& Scratch::Get() {
  static Scratch scratch;
  return scratch;
}

Scratch::Scratch() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base =
      fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "torixcraft-fuzz-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern then holds the real folder name.
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  folder_ = pattern;
  // A copy that outlives the static Scratch, whose destructor runs before this.
  static const std::string* const removeAtExit = new std::string(folder_);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(*removeAtExit, ignored);
  });
}

std::string Scratch::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = File(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr, path);
  FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(), path);
  // Buffered bytes may reach the file only at fclose, so its result is checked too.
  FUZZ_CHECK(std::fclose(f) == 0, path);
  return path;
}

std::string Scratch::Listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so sorting is what lets callers compare the listing with a
  // fixed text.
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const auto& name : names) listing += name + " ";
  return listing;
}

std::string ReadWholeFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  FUZZ_CHECK(f != nullptr, path);
  std::string bytes;
  char block[1 << 16];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
  std::fclose(f);
  return bytes;
}

}  // namespace torix::fuzz
