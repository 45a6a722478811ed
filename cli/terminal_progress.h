// A progress bar on a terminal's standard error, drawn only for long conversions and
// redrawn only when its text changes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/conversion/progress.h"

namespace torix::cli {

class TerminalProgress final : public ConversionProgress {
 public:
  explicit TerminalProgress(bool enabled) : enabled_(enabled) {}
  void Reset() override;
  void Step() override;
  void Finished(std::int32_t atomCount, std::string_view statusText) override;
  // The status text of the finished conversion; empty until then.
  const std::string& StatusText() const { return statusText_; }

 protected:
  void OnSetMaximum(std::int32_t count) override;

 private:
  void Draw();

  bool enabled_;
  bool drawn_ = false;
  std::int64_t maximum_ = 0;
  std::int64_t position_ = 0;
  std::int64_t nextCheck_ = 0;
  int shownPercent_ = -1;
  std::chrono::steady_clock::time_point start_;
  std::string statusText_;
};

}  // namespace torix::cli

namespace torix::cli {

// A batch's progress on a terminal's standard error: "Converting: 12 of 100 files",
// drawn in place once the batch has run a moment, at most ten times a second.
class FileCountProgress {
 public:
  // `start` is when the batch began (tests set it to say how long it has run).
  FileCountProgress(bool enabled, std::size_t total,
                    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now());
  void Show(std::size_t finished);
  // Takes the display off the line, so that a report line can be printed; the next
  // Show draws it again.
  void Clear();

 private:
  bool enabled_;
  bool drawn_ = false;
  std::size_t total_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace torix::cli
