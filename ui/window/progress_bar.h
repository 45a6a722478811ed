// TProgressBar: a progress bar with a minimum of 0, a maximum, a step and a position
// kept in range. A maximum of 0 shows an empty bar (Qt alone would show a busy one).
// A conversion steps it once per atom; the position is kept exactly, but the Qt bar is
// only told when the drawn bar would change, so a million steps cost a few hundred
// widget updates.
#pragma once

#include <QProgressBar>
#include <algorithm>

class TProgressBar : public QProgressBar {
 public:
  explicit TProgressBar(QWidget* parent);

  int Min() const { return 0; }
  int Max() const { return max_; }
  void SetMax(int max);  // below the minimum is refused by the caller
  int Position() const { return position_; }
  void SetPosition(int position);
  int Step() const { return step_; }
  void StepIt() {
    position_ = std::min(position_ + step_, max_);
    if (position_ >= nextShown_) Show();
  }

 private:
  void Show();
  int max_ = 100;
  int position_ = 0;
  int step_ = 1;
  int nextShown_ = 0;  // the first position that fills one more pixel than the shown one
};
