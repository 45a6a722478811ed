// TAboutBox: names the program, its version and its makers, says what it does, and
// links to the makers and to the RasMol viewer. Not modal; closing only hides it.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class TURLabel;

// The RasMol viewer's home, where it can be downloaded and installed.
inline constexpr char kRasMolUrl[] = "http://www.rasmol.org/";

class TAboutBox : public QDialog {
 public:
  // Centred over `mainWindow` whenever it is shown.
  explicit TAboutBox(QWidget* mainWindow);

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Label1;
  TURLabel* URLabel2;
  QLabel* Comments;
  TURLabel* URLabel1;
  QLabel* Label2;
  QPushButton* OKButton;

  void OKButtonClick(QObject* Sender);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CentreOverMainWindow();
};
