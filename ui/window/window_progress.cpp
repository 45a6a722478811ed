/*
 * Passes conversion progress on to the bar, and the final report to the status panel.
 */
#include "ui/window/window_progress.h"

#include <QString>

#include "ui/window/progress_bar.h"
#include "ui/window/status_bar.h"

void WindowProgress::OnSetMaximum(std::int32_t count) { bar_.SetMax(count); }

void WindowProgress::Reset() { bar_.SetPosition(0); }

void WindowProgress::Step() { bar_.StepIt(); }

void WindowProgress::Finished(std::int32_t, std::string_view statusText) {
  // Read through a reference, so a function replaced after construction is the one called; an
  // empty one is skipped.
  if (beep_) beep_();
  info_.setText(QString::fromUtf8(statusText.data(), static_cast<qsizetype>(statusText.size())));
}
