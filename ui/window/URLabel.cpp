/*
 * A blue label that is underlined while the pointer is over it and opens URL when clicked. A left
 * press sets pressed_, and the release decides whether Click runs. The callbacks OnEnter, OnExit
 * and OnClick may be unset and run after the label's own work.
 */
#include "ui/window/URLabel.h"

#include <QMouseEvent>
#include <QPalette>

QString ShellErrorText(int result) {
  switch (result) {
    case 0: return QStringLiteral("Error: Out of memory");
    case 2: return QStringLiteral("Error: File not found");
    case 3: return QStringLiteral("Error: Directory not found");
    case 11: return QStringLiteral("Error: Wrong format in EXE");
    default: return QStringLiteral("Error: %1 in ShellExecute").arg(result);
  }
}

TURLabel::TURLabel(QWidget* owner) : QLabel(owner), URL(QString::fromLatin1(kMakerUrl)) {
  QPalette blue = palette();
  blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
  setPalette(blue);
}

// Bold, italic and strike-out are cleared as well, so such a style set from outside lasts only
// until the pointer next enters or leaves.
void TURLabel::SetUnderlined(bool underlined) {
  QFont style = font();
  style.setBold(false);
  style.setItalic(false);
  style.setStrikeOut(false);
  style.setUnderline(underlined);
  setFont(style);
}

void TURLabel::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  SetUnderlined(true);
  if (OnEnter) OnEnter(this);
}

void TURLabel::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  SetUnderlined(false);
  if (OnExit) OnExit(this);
}

void TURLabel::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    event->accept();  // keep the release for this label
  }
}

// A click is a left press and release both on the label.
void TURLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared on any release, so dragging off the label and letting go cancels the click.
  pressed_ = false;
  if (click) Click();
}

void TURLabel::Click() {
  const int result =
      ShellExecute(Handle, QStringLiteral("open"), URL, QString(), QString(), wl::SW_SHOWNORMAL);
  // ShellExecute reports success with a value above 32, so 32 itself is a failure. OnClick runs in
  // both cases.
  if (result <= 32)
    ShowMessageBox(Handle, ShellErrorText(result), QStringLiteral("Error"), wl::MB_OK);
  if (OnClick) OnClick(this);
}
