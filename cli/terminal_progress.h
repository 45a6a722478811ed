// A progress bar on a terminal's standard error, drawn only for long conversions and
// redrawn only when its text changes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/conversion_state.h"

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
