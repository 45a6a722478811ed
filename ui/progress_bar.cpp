/*
 * Keeps the position between 0 and max_ and passes both to Qt through Show.
 */
#include "ui/progress_bar.h"

#include <algorithm>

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
  // Qt's busy range is 0 to 0, so a max_ of 0 becomes 0 to 1.
  setRange(0, std::max(1, max_));
  setValue(position_);
}
