// torixcraft: the desktop window. Reads no command line and stores no settings.
#include <QApplication>

#include "ui/window/aboutunit.h"
#include "ui/window/craftunit.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  QApplication::setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));
  QApplication::setDesktopFileName(QStringLiteral("torixcraft"));

  TForm1 form1;                // created first: the main window
  TAboutBox aboutBox(&form1);  // hidden until "About..."
  form1.AboutBox = &aboutBox;

  form1.show();
  return QApplication::exec();
}
