// Times a conversion through the desktop window (Convert clicked, progress bar
// attached) against the same conversion through the engine alone, in one process,
// and the time to the window's first paint.
//
//   QT_QPA_PLATFORM=offscreen build-bench/bench/torixcraft_window_timing INPUT OUTPUT [RUNS]
//
// Prints medians in milliseconds; the ratio is window / engine.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "ui/window/craftunit.h"
#include "ui/window/edit_field.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Notes the time of the first paint of the watched widget.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted) {
      painted = true;
      at = Clock::now();
    }
    return false;
  }
  bool painted = false;
  Clock::time_point at;
};

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  QApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s INPUT OUTPUT [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string input = argv[1], output = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

  TForm1 form;
  FirstPaint firstPaint;
  form.installEventFilter(&firstPaint);
  form.show();
  while (!firstPaint.painted && Milliseconds(Clock::now() - start) < 5000) {
    QApplication::processEvents();
  }
  form.Beep = [] {};
  form.edtOpen->setText(QString::fromStdString(input));
  form.edtSave->setText(QString::fromStdString(output));

  std::vector<double> window, engine;
  for (int i = 0; i < runs; ++i) {
    auto t = Clock::now();
    form.btnConvertClick(nullptr);
    window.push_back(Milliseconds(Clock::now() - t));

    torix::Converter converter;
    torix::SilentProgress silent;
    t = Clock::now();
    converter.ConvertFile(input, output, form.SaveType, {}, silent);
    engine.push_back(Milliseconds(Clock::now() - t));
  }
  std::printf("first paint: %.1f ms after start\n",
              firstPaint.painted ? Milliseconds(firstPaint.at - start) : -1.0);
  std::printf("status: %s\n", form.StatusText().toStdString().c_str());
  std::printf("window %.1f ms, engine alone %.1f ms, ratio %.3f (medians of %d)\n", Median(window),
              Median(engine), Median(window) / Median(engine), runs);
  return 0;
}
