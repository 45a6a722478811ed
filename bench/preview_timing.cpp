// Times the structure preview reading a file through its window, as the main window
// has it read: from Follow until the structure is shown, the longest time the GUI
// thread went without handling its events meanwhile (a timer that asks every
// millisecond), and the first frame drawn after it.
//
//   QT_QPA_PLATFORM=offscreen build-bench/bench/torixcraft_preview_timing INPUT [RUNS]
//
// Prints medians in milliseconds.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "ui/preview/preview_window.h"
#include "ui/preview/structure_view.h"

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s INPUT [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string input = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  torix::Converter settings;

  std::vector<double> shown, stalls, frames;
  std::size_t atoms = 0;
  for (int run = 0; run < runs; ++run) {
    TPreviewWindow window;
    window.resize(800, 640);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QElapsedTimer sinceTick, clock;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
      sinceTick.restart();
    });
    ticker.start();
    sinceTick.start();
    clock.start();
    window.Follow(input, {}, settings);
    while (window.Loader().Busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    shown.push_back(double(clock.nsecsElapsed()) / 1e6);
    ticker.stop();
    stalls.push_back(longest);
    if (!window.View->Structure()) {
      std::fprintf(stderr, "nothing shown: %s\n", window.StatusText().toStdString().c_str());
      return 1;
    }
    atoms = window.View->Structure()->atoms.size();
    clock.restart();
    window.View->repaint();
    frames.push_back(double(clock.nsecsElapsed()) / 1e6);
  }
  std::printf(
      "%zu atoms: shown after %.1f ms, longest GUI stall while reading %.1f ms, "
      "first frame %.1f ms (medians of %d)\n",
      atoms, Median(shown), Median(stalls), Median(frames), runs);
  return 0;
}
