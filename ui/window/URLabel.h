// TURLabel: a blue text label that underlines itself while the mouse is over it and,
// when clicked, asks the shell to open its URL, reporting a failure in a message box.
#pragma once

#include <QLabel>
#include <functional>

#include "ui/window/winlayer.h"

// The maker's web address: where a new link label points until told otherwise.
inline constexpr char kMakerUrl[] = "https://github.com/torixcraft/torixcraft";

// The message box text for a failed opening (result 32 or less).
QString ShellErrorText(int result);

class TURLabel : public QLabel {
 public:
  explicit TURLabel(QWidget* owner);

  using TNotifyEvent = std::function<void(QObject* Sender)>;

  wl::Hwnd Handle = 0;  // owner window of the shell call and of the error box
  QString URL;
  TNotifyEvent OnClick;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // The shell's "open" and the message box; tests replace them to answer for the shell.
  std::function<int(wl::Hwnd, const QString&, const QString&, const QString&, const QString&, int)>
      ShellExecute = wl::ShellExecute;
  std::function<int(wl::Hwnd, const QString&, const QString&, unsigned)> ShowMessageBox =
      wl::MessageBox;

  void Click();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void SetUnderlined(bool underlined);
  bool pressed_ = false;
};
