// TProgressBar: a progress bar with a minimum of 0, a maximum, a step and a position
// kept in range. A maximum of 0 shows an empty bar (Qt alone would show a busy one).
#pragma once

#include <QProgressBar>

class TProgressBar : public QProgressBar {
 public:
  explicit TProgressBar(QWidget* parent);

  int Min() const { return 0; }
  int Max() const { return max_; }
  void SetMax(int max);  // below the minimum is refused by the caller
  int Position() const { return position_; }
  void SetPosition(int position);
  int Step() const { return step_; }
  void StepIt() { SetPosition(position_ + step_); }

 private:
  void Show();
  int max_ = 100;
  int position_ = 0;
  int step_ = 1;
};
