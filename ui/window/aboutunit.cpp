/*
 * Builds the About box at fixed pixel positions and centres it over its parent when the program
 * shows it. Construction order matters: a control that follows another on the same line takes its
 * left edge from the earlier one's measured width. Qt's parent links own the controls, so nothing
 * is deleted here.
 */
#include "ui/window/aboutunit.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

#include "ui/window/URLabel.h"
#include "ui/window/pictures.h"

namespace {

// Keeps the size in `place`; callers shrink one-line captions with adjustSize, while the wrapped
// description needs its full box.
QLabel* MakeLabel(const QString& caption, const QRect& place, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setGeometry(place);
  return label;
}

// Only the corner of `place` lasts, as adjustSize fits the size to the caption.
TURLabel* MakeLink(const QString& caption, const QString& url, const QRect& place,
                   QWidget* parent) {
  auto* link = new TURLabel(parent);
  link->setText(caption);
  link->URL = url;
  link->setGeometry(place);
  link->adjustSize();
  return link;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("About TORIXcraft"));
  setModal(false);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  // Set before the children exist: they inherit it, and the adjustSize calls below measure with
  // it.
  setFont(font);
  setFixedSize(298, 213);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(8, 8, 281, 161);
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Sunken);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setGeometry(3, 18, 32, 32);
  ProgramIcon->setAlignment(Qt::AlignCenter);
  ProgramIcon->setScaledContents(true);
  ProgramIcon->setPixmap(ProgramIconPixmap());

  ProductName = MakeLabel(QStringLiteral("TORIXcraft"), {43, 16, 64, 13}, Panel1);
  ProductName->adjustSize();
  Version = MakeLabel(
      QStringLiteral("Version %1, %2")
          .arg(QStringLiteral(TORIXCRAFT_VERSION), QStringLiteral(TORIXCRAFT_RELEASE_DATE)),
      {43, 38, 157, 13}, Panel1);
  Version->adjustSize();
  Label1 = MakeLabel(QStringLiteral("Written by"), {8, 72, 62, 13}, Panel1);
  Label1->adjustSize();
  // right() is the last pixel inside: a label 50 wide at 8 ends at 57, so the link starts at 63.
  URLabel2 = MakeLink(QStringLiteral("The TORIXcraft developers"), QString::fromLatin1(kMakerUrl),
                      {Label1->geometry().right() + 6, 72, 59, 13}, Panel1);

  Comments = MakeLabel(QStringLiteral("Converts TORIX input, output and crystal files to/from "
                                      "Brookhaven PDB and Tripos' Alchemy file formats for "
                                      "visualisation in"),
                       {8, 96, 265, 45}, Panel1);
  Comments->setWordWrap(true);
  Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  URLabel1 =
      MakeLink(QStringLiteral("RasMol"), QString::fromLatin1(kRasMolUrl), {8, 138, 36, 13}, Panel1);
  Label2 = MakeLabel(QStringLiteral("or similar applications."),
                     {URLabel1->geometry().right() + 5, 138, 150, 13}, Panel1);
  Label2->adjustSize();

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setGeometry(111, 180, 75, 25);
  OKButton->setDefault(true);  // Enter presses it
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(OKButton); });
}

void TAboutBox::OKButtonClick(QObject*) { close(); }

// Spontaneous show events come from the window system, as after a restore; skipping them leaves a
// moved box in place.
void TAboutBox::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) CentreOverMainWindow();
  QDialog::showEvent(event);
}

// Over the middle of the main window, never off its left or top edge of the screen.
void TAboutBox::CentreOverMainWindow() {
  const QWidget* main = parentWidget();
  if (!main) return;
  const QRect over = main->frameGeometry();
  const QSize size = frameGeometry().size();
  // center() rounds down for an even width, hence the + 1: over a window at 100, 400 wide, a box
  // 298 wide goes to 299 - 149 + 1 = 151.
  move(std::max(0, over.center().x() - size.width() / 2 + 1),
       std::max(0, over.center().y() - size.height() / 2 + 1));
}
