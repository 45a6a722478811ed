/*
 * Draws two displays on standard error: a percentage bar for one conversion and a file count for a
 * batch. Both wait out the same quiet time, return to the line's start with "\r" to redraw, and
 * wipe the line with "\033[K" when done.
 */
#include "cli/terminal_progress.h"

#include <cstdio>

namespace torix::cli {
namespace {
// The clock is read once in 16384 steps, which keeps Step cheap.
constexpr std::int64_t kStepsBetweenChecks = 1 << 14;
constexpr auto kQuietTime = std::chrono::milliseconds(300);  // short runs draw nothing
}  // namespace

void TerminalProgress::OnSetMaximum(std::int32_t count) { maximum_ = count; }

// Must run before the first Step, which measures the quiet time from start_.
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
  // Without a positive maximum there is no percentage, and the division below could be by zero.
  if (maximum_ <= 0) return;
  const int percent = static_cast<int>(position_ * 100 / maximum_);
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  drawn_ = true;
  constexpr int kWidth = 40;
  char bar[kWidth + 1];
  // Rounds down: 37% gives 1480 / 100 = 14 of 40 cells.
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

namespace torix::cli {
namespace {
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
}  // namespace

FileCountProgress::FileCountProgress(bool enabled, std::size_t total,
                                     std::chrono::steady_clock::time_point start)
    : enabled_(enabled), total_(total), start_(start) {}

void FileCountProgress::Show(std::size_t finished) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // lastDraw_ counts only while drawn_ is set, as before the first draw it holds no real time.
  if (now - start_ < kQuietTime || (drawn_ && now - lastDraw_ < kRedrawInterval)) return;
  lastDraw_ = now;
  drawn_ = true;
  std::fprintf(stderr, "\rConverting: %zu of %zu files\033[K", finished, total_);
  std::fflush(stderr);
}

void FileCountProgress::Clear() {
  if (!drawn_) return;
  // Also lifts the redraw interval, so the next Show draws at once.
  drawn_ = false;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

}  // namespace torix::cli
