// torixcraft_screenshot: shows the real main window, converts an example input with
// it (the output goes next to the input), saves a picture of it and reports how long the window
// took to its first paint.
//   torixcraft_screenshot <example input> <picture.png> [about.png]
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "ui/aboutunit.h"
#include "ui/craftunit.h"
#include "ui/edit_field.h"

namespace {

// Notes the time of the first paint of the watched window.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) {}
  qint64 milliseconds = -1;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && milliseconds < 0) milliseconds = clock_.elapsed();
    return false;
  }

 private:
  const QElapsedTimer& clock_;
};

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: torixcraft_screenshot <example input> <picture.png> [about.png]\n");
    return 2;
  }
  QApplication application(argc, argv);
  TForm1 form1;
  TAboutBox aboutBox(&form1);
  form1.AboutBox = &aboutBox;
  FirstPaint firstPaint(clock);
  form1.installEventFilter(&firstPaint);
  form1.show();

  int status = 0;
  QTimer::singleShot(300, [&] {
    form1.edtOpen->setText(QString::fromLocal8Bit(argv[1]));
    form1.btnConvert->click();  // show a finished conversion in the status bar
    QApplication::processEvents();
    if (!form1.grab().save(QString::fromLocal8Bit(argv[2]))) status = 1;
    if (argc > 3) {
      aboutBox.show();
      QApplication::processEvents();
      if (!aboutBox.grab().save(QString::fromLocal8Bit(argv[3]))) status = 1;
    }
    std::printf("first paint %lld ms after main() began\n",
                static_cast<long long>(firstPaint.milliseconds));
    QApplication::exit(status);
  });
  return QApplication::exec();
}
