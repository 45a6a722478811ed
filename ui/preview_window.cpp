/*
 * Builds the preview window and switches it between a structure and a reason for showing none.
 * ShowStructure and ShowNothing each set path_, the title, the status line and the view together,
 * so these agree; ShowProgress touches the status line alone. Saving a picture goes through
 * AskPicturePath and ShowError, which the constructor fills with real dialogs and a caller may
 * replace afterwards.
 */
#include "ui/preview_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/pictures.h"
#include "ui/structure_view.h"

namespace {

constexpr char kWindowTitle[] = "Structure preview";

// The picture's suggested name: the input's, ending in ".png".
QString PictureName(const QString& inputPath) {
  if (inputPath.isEmpty()) return QStringLiteral("structure.png");
  const QFileInfo input(inputPath);
  // Only the last extension is dropped and the folder is kept: "/data/cu.slab.cif" suggests
  // "/data/cu.slab.png".
  return input.dir().filePath(input.completeBaseName() + QStringLiteral(".png"));
}

}  // namespace

// Qt::Window makes this a window of its own even with a parent, which still owns it.
TPreviewWindow::TPreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QString::fromLatin1(kWindowTitle));
  setWindowIcon(ProgramIcon());
  View = new TStructureView(this);
  lblStatus = new QLabel(this);
  lblStatus->setWordWrap(true);
  lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
  btnResetView = new QPushButton(QStringLiteral("Reset view"), this);
  btnResetView->setToolTip(QStringLiteral("Back to the first view (Home, or a double-click)"));
  btnSavePicture = new QPushButton(QStringLiteral("Save picture..."), this);
  btnSavePicture->setToolTip(QStringLiteral("Saves the view as a PNG picture"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblStatus, 1);
  buttons->addWidget(btnResetView);
  buttons->addWidget(btnSavePicture);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(View, 1);
  layout->addLayout(buttons);

  AskPicturePath = [this](const QString& suggested) {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Save picture"), suggested,
                                        QStringLiteral("PNG pictures (*.png)"));
  };
  ShowError = [this](const QString& message) {
    QMessageBox::critical(this, QString::fromLatin1(kWindowTitle), message);
  };
  connect(btnSavePicture, &QPushButton::clicked, this,
          [this] { btnSavePictureClick(btnSavePicture); });
  connect(btnResetView, &QPushButton::clicked, this, [this] { btnResetViewClick(btnResetView); });
  // Comes last because it uses View, lblStatus and btnSavePicture, which must exist by then.
  ShowNothing(QStringLiteral("No input file named yet."));
}

// The structure must not be null: it is read for the status line before the view gets it.
void TPreviewWindow::ShowStructure(std::shared_ptr<const torix::Structure> structure,
                                   const QString& path, bool keepView) {
  path_ = path;
  const QString name = QFileInfo(path).fileName();
  setWindowTitle(name.isEmpty() ? QString::fromLatin1(kWindowTitle)
                                : name + QStringLiteral(" - ") + QString::fromLatin1(kWindowTitle));
  QString status;
  if (structure->stopReason.empty()) {
    status = QStringLiteral("%1 atoms.").arg(structure->atoms.size());
  } else {
    // The reason is filled in last, so a "%1" inside it is not taken for a placeholder.
    status = QStringLiteral("The file stops at a bad line; the %1 atoms before it are shown. %2")
                 .arg(structure->atoms.size())
                 .arg(QString::fromStdString(structure->stopReason));
  }
  lblStatus->setText(status);
  // The pointer is moved away here, so the status text has to be finished before this line.
  View->SetStructure(std::move(structure), keepView);
  btnSavePicture->setEnabled(true);
}

void TPreviewWindow::ShowNothing(const QString& reason) {
  path_.clear();
  setWindowTitle(QString::fromLatin1(kWindowTitle));
  lblStatus->setText(reason);
  View->SetMessage(reason);
  // The view can be saved while it shows only a message; path_ is empty then, and the suggested
  // name is "structure.png".
  btnSavePicture->setEnabled(true);
}

void TPreviewWindow::ShowProgress(const QString& text) { lblStatus->setText(text); }

QString TPreviewWindow::StatusText() const { return lblStatus->text(); }

void TPreviewWindow::btnResetViewClick(QObject*) { View->ResetView(); }

// Saves what the view shows, at the view's size, as PNG; a name without an extension
// gets ".png".
void TPreviewWindow::btnSavePictureClick(QObject*) {
  // Taken before the dialog opens, so the file holds the view as it was at the click.
  const QImage picture = View->Picture();
  QString path = AskPicturePath(PictureName(path_));
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
  // The format is given explicitly, so a name such as "cu.jpg" is kept but the content is still
  // PNG.
  if (!picture.save(path, "PNG")) {
    ShowError(QStringLiteral("The picture could not be saved to %1.").arg(path));
  }
}

void TPreviewWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Called after the base class has handled the event; leaving OnClose unset is allowed.
  if (OnClose) OnClose();
}
