/*
 * Holds the exact position and hands it to Qt in Show, which also works out when the next redraw
 * is due.
 */
#include "ui/window/progress_bar.h"

#include <algorithm>
#include <cstdint>

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  Show();
}

void TProgressBar::SetMax(int max) {
  max_ = std::max(Min(), max);
  position_ = std::min(position_, max_);
  Show();
}

void TProgressBar::SetPosition(int position) {
  position_ = std::clamp(position, Min(), max_);
  Show();
}

void TProgressBar::Show() {
  setRange(0, std::max(1, max_));
  setValue(position_);
  const std::int64_t span = std::max(1, width());
  const std::int64_t range = std::max(1, max_);
  const std::int64_t filled = position_ * span / range;
  // Rounds up to the first position that fills another pixel: maximum 1000, width 100, position 0
  // gives (1000 + 99) / 100 = 10.
  const std::int64_t next = ((filled + 1) * range + span - 1) / span;
  nextShown_ = static_cast<int>(std::min<std::int64_t>(next, max_));
}
