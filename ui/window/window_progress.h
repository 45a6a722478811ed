// The window's conversion progress sink: readers drive the progress bar, and the
// finished report sounds the alert and shows the status text.
#pragma once

#include <functional>

#include "engine/conversion/progress.h"

class TProgressBar;
class TStatusPanel;

class WindowProgress final : public torix::ConversionProgress {
 public:
  WindowProgress(TProgressBar& bar, TStatusPanel& info, const std::function<void()>& beep)
      : bar_(bar), info_(info), beep_(beep) {}

  void Reset() override;
  void Step() override;
  void Finished(std::int32_t atomCount, std::string_view statusText) override;

 protected:
  void OnSetMaximum(std::int32_t count) override;

 private:
  TProgressBar& bar_;
  TStatusPanel& info_;
  const std::function<void()>& beep_;  // the window's, which a test may replace
};
