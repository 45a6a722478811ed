#include "cli/terminal_progress.h"

#include <cstdio>

namespace torix::cli {
namespace {
constexpr std::int64_t kStepsBetweenChecks = 1 << 14;
constexpr auto kQuietTime = std::chrono::milliseconds(300);  // short runs draw nothing
}  // namespace

void TerminalProgress::OnSetMaximum(std::int32_t count) { maximum_ = count; }

void TerminalProgress::Reset() {
  position_ = 0;
  nextCheck_ = kStepsBetweenChecks;
  start_ = std::chrono::steady_clock::now();
}

void TerminalProgress::Step() {
  if (++position_ < nextCheck_ || !enabled_) return;
  nextCheck_ = position_ + kStepsBetweenChecks;
  if (!drawn_ && std::chrono::steady_clock::now() - start_ < kQuietTime) return;
  Draw();
}

void TerminalProgress::Draw() {
  if (maximum_ <= 0) return;
  const int percent = static_cast<int>(position_ * 100 / maximum_);
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  drawn_ = true;
  constexpr int kWidth = 40;
  char bar[kWidth + 1];
  const int filled = percent * kWidth / 100;
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %3d%%", bar, percent);
  std::fflush(stderr);
}

void TerminalProgress::Finished(std::int32_t, std::string_view statusText) {
  statusText_ = statusText;
  if (drawn_) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
}

}  // namespace torix::cli
