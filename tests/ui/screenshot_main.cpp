// torixcraft_screenshot: shows the real main window, converts an example input with
// it (the output goes next to the input), saves a picture of it and reports how long the window
// took to its first paint. With --preview it also opens the structure preview (Ctrl+P),
// turns the structure a little and saves a picture of the preview window.
//   torixcraft_screenshot <example input> <picture.png> [about.png] [--preview preview.png]
// scripts/screenshots.sh runs it under Xvfb for the README's pictures.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "ui/preview/preview_window.h"
#include "ui/preview/structure_view.h"
#include "ui/window/aboutunit.h"
#include "ui/window/craftunit.h"
#include "ui/window/edit_field.h"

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
  QStringList pictures;  // input, window picture, about picture
  QString previewPicture;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc) {
      previewPicture = QString::fromLocal8Bit(argv[++i]);
    } else {
      pictures << QString::fromLocal8Bit(argv[i]);
    }
  }
  if (pictures.size() < 2 || pictures.size() > 3) {
    std::fprintf(stderr,
                 "usage: torixcraft_screenshot <example input> <picture.png> [about.png] "
                 "[--preview preview.png]\n");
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
    form1.edtOpen->setText(pictures[0]);
    form1.btnConvert->click();  // show a finished conversion in the status bar
    QApplication::processEvents();
    if (!form1.grab().save(pictures[1])) status = 1;
    if (pictures.size() > 2) {
      aboutBox.show();
      QApplication::processEvents();
      if (!aboutBox.grab().save(pictures[2])) status = 1;
      aboutBox.hide();
    }
    if (!previewPicture.isEmpty()) {
      form1.mnuPreview->trigger();
      TPreviewWindow* preview = form1.Preview;
      preview->resize(560, 460);
      if (!QTest::qWaitFor([&] { return !preview->Loader().Busy(); }, 10000)) status = 1;
      preview->View->Camera().Rotate(55, -45);  // a turn that shows both layers and the cell
      preview->View->CameraChanged();
      QApplication::processEvents();
      if (!preview->grab().save(previewPicture)) status = 1;
    }
    std::printf("first paint %lld ms after main() began\n",
                static_cast<long long>(firstPaint.milliseconds));
    QApplication::exit(status);
  });
  return QApplication::exec();
}
