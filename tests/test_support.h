// Helpers shared by the tests: a scratch folder, whole-file reads and writes, a byte
// comparison that names the first difference, and a progress sink that records calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/conversion/progress.h"

namespace torix::test {

// A fresh folder, removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // Writes `bytes` to a file of that name in the folder and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Joins lines, each followed by CR LF.
std::string CrLfLines(const std::vector<std::string>& lines);

// A PDB file of `atoms` identical carbon atoms, for tests that need many bytes of
// input or output.
std::string LargePdb(int atoms);

// Success when equal; otherwise names the first differing line and column.
::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual);

// Records every call a conversion makes to its progress sink, in order.
class RecordingProgress final : public ConversionProgress {
 public:
  void Reset() override {
    calls.push_back("reset");
    position = 0;
  }
  void Step() override {
    ++position;
    ++steps;
  }
  void Finished(std::int32_t atomCount, std::string_view statusText) override {
    calls.push_back("finished " + std::to_string(atomCount));
    finishedText = std::string(statusText);
    ++finishedCount;
  }
  std::vector<std::string> calls;  // "max N", "reset", "finished N" (steps are counted)
  std::int64_t steps = 0;
  std::int64_t position = 0;
  int finishedCount = 0;
  std::string finishedText;

 protected:
  void OnSetMaximum(std::int32_t count) override {
    calls.push_back("max " + std::to_string(count));
  }
};

std::string ExamplePath(const std::string& name);
// A fixture of tests/data.
std::string DataPath(const std::string& name);
// How many times longer the differential tests run: TORIXCRAFT_DIFFERENTIAL_SCALE, 1 by
// default.
std::int64_t DifferentialScale();

}  // namespace torix::test
