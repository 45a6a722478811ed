/*
 * Gives tests a private folder on disk and the means to fill it, read it back and compare the
 * result byte for byte. A scratch folder's Write goes through the binary WriteFile, so line ends
 * made by CrLfLines or LargePdb reach the disk unchanged. SameBytes turns a mismatch into a line,
 * a column and both texts.
 */
#include "tests/test_support.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace torix::test {

ScratchDir::ScratchDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("torixcraft-test-" + std::to_string(random()));
    // False means the name is already taken, so another number is tried; other failures throw. The
    // loop therefore ends only with a folder this call created.
    if (std::filesystem::create_directory(path_)) break;
  }
}

ScratchDir::~ScratchDir() {
  // Passing an error code keeps these calls from throwing filesystem errors out of the destructor.
  std::error_code ignored;
  // Give back write permission that a test may have taken away, then remove.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // A folder is unlocked before the increment steps into it.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  // The walk visits only the contents, so the folder itself is done separately.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = File(name);
  WriteFile(path, bytes);
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::string LargePdb(int atoms) {
  std::string text = "COMPND    LARGE\r\n";
  for (int i = 0; i < atoms; ++i)
    text += "ATOM      1 C    MOL     1       1.000   2.000   3.000\r\n";
  return text;
}

::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  std::size_t line = 1, lineStart = 0;
  for (std::size_t k = 0; k < i; ++k) {
    if (expected[k] == '\n') {
      ++line;
      lineStart = k + 1;
    }
  }
  auto lineAt = [&](const std::string& s) {
    // Both texts agree before i, so lineStart, never beyond i, fits either one.
    const auto end = s.find("\r\n", lineStart);
    return lineStart <= s.size()
               ? s.substr(lineStart, end == std::string::npos ? std::string::npos : end - lineStart)
               : std::string();
  };
  return ::testing::AssertionFailure()
         << "first difference at line " << line << ", column " << (i - lineStart + 1) << " (byte "
         << i << ")\n  expected: \"" << lineAt(expected) << "\"\n  actual:   \"" << lineAt(actual)
         << "\"\n  sizes: expected " << expected.size() << ", actual " << actual.size();
}

std::string ExamplePath(const std::string& name) {
  return std::string(TORIXCRAFT_EXAMPLES) + "/" + name;
}
std::string DataPath(const std::string& name) {
  return std::string(TORIXCRAFT_TEST_DATA) + "/" + name;
}
std::int64_t DifferentialScale() {
  const char* text = std::getenv("TORIXCRAFT_DIFFERENTIAL_SCALE");
  const long long scale = text ? std::atoll(text) : 1;
  // Unset, non-numeric, zero and negative values all give 1.
  return scale > 0 ? scale : 1;
}

}  // namespace torix::test
