/*
 * Shows the structure file it is told to follow, or a surface slab cut from it, and saves the
 * picture or exports the structure. Follow starts a read on a worker thread; ShowRead receives the
 * result on the GUI thread and ends in ShowStructure or ShowNothing, and a change on disk comes
 * back in through Reload. followed_ is what is wanted, while path_ and fileStructure_ are what was
 * last read and shown. crystal_ is the source for slabs and is dropped with each new result;
 * slabShown_ tells whether the view holds a slab or the file itself.
 */
#include "ui/preview/preview_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/conversion/progress.h"
#include "engine/conversion/save_type_row.h"
#include "engine/crystal/slab_errors.h"
#include "engine/io/errors.h"
#include "engine/io/input_source.h"
#include "engine/model/conversion_options.h"
#include "engine/model/input_kind.h"
#include "formats/input_kinds.h"
#include "formats/save_types.h"
#include "ui/preview/companion_place.h"
#include "ui/preview/file_watch.h"
#include "ui/preview/structure_view.h"
#include "ui/preview/surface_slab.h"
#include "ui/preview/surface_strip.h"

namespace {

// The save dialog of the export: every layout the engine writes, the one chosen by its
// filter; a name without an extension gets the layout's.
TPreviewWindow::ExportChoice AskExportInDialog(QWidget* parent, const QString& suggested) {
  // Kept in the order of SaveTypes(), so that a filter's index is also the index of its row.
  QStringList filters;
  for (const torix::SaveTypeRow& row : torix::SaveTypes()) {
    filters << QString::fromLatin1(row.dialogFilter.data(),
                                   static_cast<qsizetype>(row.dialogFilter.size()));
  }
  // Goes in as the filter first selected and comes back as the one the user chose.
  QString selected = filters.front();
  const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Export structure"),
                                                    suggested, filters.join(u";;"), &selected);
  TPreviewWindow::ExportChoice choice;
  // A cancelled dialog leaves the path empty, which is what the callers test for.
  if (path.isEmpty()) return choice;
  // A filter that is not in the list has index -1, which the maximum turns into the first layout.
  const torix::SaveTypeRow& row = torix::SaveTypes()[static_cast<std::size_t>(
      std::max<qsizetype>(0, filters.indexOf(selected)))];
  choice.saveType = row.type;
  choice.path = path;
  // "model" gets the layout's extension; "model.v2" already has a suffix and keeps its name,
  // whatever the layout.
  if (QFileInfo(path).suffix().isEmpty()) {
    choice.path +=
        QString::fromLatin1(row.extension.data(), static_cast<qsizetype>(row.extension.size()));
  }
  return choice;
}

constexpr char kWindowTitle[] = "Structure preview";
// How often the status line tells how far a read has come.
constexpr int kProgressMilliseconds = 100;

QString FromPath(const std::string& path) { return QString::fromStdString(path); }

// Reads on a worker thread: the converter's own read, its outcome turned into what
// the preview shows.
PreviewRead ReadForPreview(const torix::Converter& settings, const std::string& path,
                           torix::ConversionOptions options, torix::CancellableProgress& progress) {
  PreviewRead read;
  // Its bytes come once: read here, they would be gone when Convert reads it (and a
  // FIFO without a writer would hold the read up for good).
  if (torix::IsReadOnce(path)) {
    read.outcome = PreviewRead::Outcome::ReadOnce;
    return read;
  }
  try {
    // The one progress object takes the reports and carries the cancel flag. What a cancelled read
    // still returns is dropped by PreviewLoader.
    torix::StructureOutcome outcome =
        settings.ReadStructure(path, options, progress, &progress.CancelledFlag());
    // The order matters: a file of unknown kind that has a stop reason must be caught before the
    // plain unknown case, or its damage would be told as an unrecognised file.
    if (!outcome.ran) {
      read.outcome = PreviewRead::Outcome::NoFile;
    } else if (outcome.kind == torix::InputKind::Unknown && !outcome.structure.stopReason.empty()) {
      read.outcome = PreviewRead::Outcome::Failed;  // a compressed file damaged at its start
      read.error = outcome.structure.stopReason;
    } else if (outcome.kind == torix::InputKind::Unknown) {
      read.outcome =
          outcome.input.empty ? PreviewRead::Outcome::Empty : PreviewRead::Outcome::NotRecognised;
    } else {
      read.outcome = PreviewRead::Outcome::Read;
      // Moved, not copied, into a shared constant structure, so handing it to the GUI thread and
      // the view costs no copy of the atoms.
      read.structure = std::make_shared<const torix::Structure>(std::move(outcome.structure));
    }
  } catch (const torix::IoError& e) {
    // Caught here so that the path can be added to the message. Other standard exceptions pass on
    // to PreviewLoader::Start, which also turns them into Failed.
    read.outcome = PreviewRead::Outcome::Failed;
    read.error = e.what();
    if (!e.Path().empty()) read.error += ": " + e.Path();
  }
  return read;
}

// The picture's suggested name: the input's, ending in ".png".
QString PictureName(const QString& inputPath) {
  // Just the last suffix is replaced and the folder kept: "/data/a.b.pdb" suggests
  // "/data/a.b.png".
  if (inputPath.isEmpty()) return QStringLiteral("structure.png");
  const QFileInfo input(inputPath);
  return input.dir().filePath(input.completeBaseName() + QStringLiteral(".png"));
}

}  // namespace

TPreviewWindow::TPreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QString::fromLatin1(kWindowTitle));
  View = new TStructureView(this);
  Surface = new TSurfaceStrip(this);
  Surface->ShowSummary({});
  lblStatus = new QLabel(this);
  lblStatus->setWordWrap(true);
  lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
  btnResetView = new QPushButton(QStringLiteral("Reset view"), this);
  btnResetView->setToolTip(QStringLiteral("Back to the first view (Home, or a double-click)"));
  btnSavePicture = new QPushButton(QStringLiteral("Save picture..."), this);
  btnSavePicture->setToolTip(QStringLiteral("Saves the view as a PNG picture"));

  btnExport = new QPushButton(QStringLiteral("Export structure..."), this);
  btnExport->setToolTip(QStringLiteral(
      "Converts the file shown, with the options, into any layout TORIXcraft writes"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblStatus, 1);
  buttons->addWidget(btnResetView);
  buttons->addWidget(btnSavePicture);
  buttons->addWidget(btnExport);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(View, 1);
  layout->addWidget(Surface);
  layout->addLayout(buttons);

  // The click handlers reach their dialogs and error boxes through these three callables, so
  // another function put in their place changes how the window asks or reports without touching
  // the handlers.
  AskPicturePath = [this](const QString& suggested) {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Save picture"), suggested,
                                        QStringLiteral("PNG pictures (*.png)"));
  };
  AskExportPath = [this](const QString& suggested) { return AskExportInDialog(this, suggested); };
  ShowError = [this](const QString& message) {
    QMessageBox::critical(this, QString::fromLatin1(kWindowTitle), message);
  };
  connect(btnSavePicture, &QPushButton::clicked, this,
          [this] { btnSavePictureClick(btnSavePicture); });
  connect(btnResetView, &QPushButton::clicked, this, [this] { btnResetViewClick(btnResetView); });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(btnExport); });
  // Passing true keeps the view from one slab to the next while the strip is being edited;
  // ShowSurface still starts afresh when no slab was shown before.
  Surface->OnChanged = [this] { ShowSurface(true); };

  loader_ = new PreviewLoader(this);
  progressTimer_ = new QTimer(this);
  progressTimer_->setInterval(kProgressMilliseconds);
  connect(progressTimer_, &QTimer::timeout, this, [this] { ShowReadProgress(); });
  watch_ = new FileWatch(this);
  watch_->OnChanged = [this] { Reload(); };
  // Comes after the widgets are made, since it writes to the view, the strip and the status label.
  ShowNothing(QStringLiteral("No input file named."));
}

// leftAt_ is empty until the window is first closed, so up to then it is placed by its companion;
// afterwards closeEvent's position and size are used.
void TPreviewWindow::ShowBeside(const QWidget& companion) {
  if (leftAt_) {
    move(*leftAt_);
    resize(leftSize_);
  } else {
    PlaceBeside(companion);
  }
  show();
  raise();
}

// The companion's decoration (its frame less its client area) stands for this
// window's, which is not known before it is first shown; without a window manager
// both are none.
void TPreviewWindow::PlaceBeside(const QWidget& companion) {
  const QRect frame = companion.frameGeometry();
  // A companion frame of 820x640 around a client area of 800x600 gives 20x40. A wanted client size
  // of 500x400 is then placed as a frame of 520x440, and the 20x40 is taken off again for resize.
  const QSize decoration = frame.size() - companion.geometry().size();
  // Qt sets WA_Resized once a widget has been given an explicit size, which then goes before the
  // layout's hint.
  const QSize wanted = testAttribute(Qt::WA_Resized) ? size() : sizeHint();
  const QRect available = companion.screen()->availableGeometry();
  const QRect place = preview::CompanionPlace(frame, wanted + decoration, available);
  move(place.topLeft());  // a window's position is that of its frame
  // The place found may be as narrow as one pixel on a crowded screen, so the minimum size wins
  // over it.
  resize((place.size() - decoration).expandedTo(minimumSizeHint()));
}

// Replaces whatever was followed before. The old picture stays until the new read hands over its
// result, and a call with the same path, as from Reload, reads the file again.
void TPreviewWindow::Follow(const std::string& path, torix::ConversionOptions options,
                            const torix::Converter& settings) {
  if (path.empty()) {
    loader_->Cancel();
    progressTimer_->stop();
    followed_.reset();
    watch_->Watch({});
    ShowNothing(QStringLiteral("No input file named."));
    return;
  }
  // Set before the read starts: ShowSurface takes the settings from here when the result arrives.
  // The watch also comes first, so a change made during the read leads to a Reload that replaces
  // it.
  followed_ = Followed{path, options, settings};
  watch_->Watch(FromPath(path));
  // path_ still names the file on show, so new options or a reload keep the turn and zoom, while
  // another file starts with a fresh view.
  const bool keepView = View->Structure() != nullptr && FromPath(path) == path_;
  reading_ = QFileInfo(FromPath(path)).fileName();
  // The read works on its own copies of settings, path and options, because it runs on after
  // Follow has returned. The window itself is touched in the second function alone, which runs on
  // the GUI thread.
  loader_->Start(
      [settings, path, options](torix::CancellableProgress& progress) {
        return ReadForPreview(settings, path, options, progress);
      },
      [this, path, keepView](PreviewRead read) { ShowRead(std::move(read), path, keepView); });
  // Shown at once, as the timer's first tick comes an interval later.
  ShowReadProgress();
  progressTimer_->start();
}

// The file followed changed on disk: read again, keeping the view.
void TPreviewWindow::Reload() {
  // A change that is noticed while the window is hidden starts no read.
  if (!followed_ || !isVisible()) return;
  const Followed followed = *followed_;  // Follow replaces followed_
  Follow(followed.path, followed.options, followed.settings);
}

// Called by the loader for the read still wanted, never for a superseded one. Whatever the
// outcome, the earlier picture is replaced, by a structure or by the reason there is none.
void TPreviewWindow::ShowRead(PreviewRead read, const std::string& path, bool keepView) {
  progressTimer_->stop();
  const QString quoted = u'\'' + FromPath(path) + u'\'';
  switch (read.outcome) {
    case PreviewRead::Outcome::Read:
      ShowStructure(std::move(read.structure), FromPath(path), keepView);
      break;
    case PreviewRead::Outcome::NoFile:
      ShowNothing(QStringLiteral("Nothing to show: %1 is not an existing file.").arg(quoted));
      break;
    case PreviewRead::Outcome::NotRecognised:
      ShowNothing(QStringLiteral("Nothing to show: %1 is not a %2 file.")
                      .arg(quoted, QString::fromStdString(torix::KindNames())));
      break;
    case PreviewRead::Outcome::Empty:
      ShowNothing(QStringLiteral("Nothing to show: %1 is empty.").arg(quoted));
      break;
    case PreviewRead::Outcome::ReadOnce:
      ShowNothing(QStringLiteral("Nothing to show: %1 can be read only once (a pipe or a "
                                 "device), so it is left to Convert.")
                      .arg(quoted));
      break;
    case PreviewRead::Outcome::Failed:
      ShowNothing(QStringLiteral("Nothing to show: %1.").arg(QString::fromStdString(read.error)));
      break;
  }
}

// "Reading model.pdb... 45%" while a read runs; the picture stays as it was.
void TPreviewWindow::ShowReadProgress() {
  // A tick after the read has ended must not write over its final status.
  if (!loader_->Busy()) return;
  QString text = QStringLiteral("Reading %1...").arg(reading_);
  // The maximum is 0 until the reader knows its atom count; no percentage is shown then, which
  // also avoids dividing by zero. The product is taken in 64 bits: 30,000,000 steps times 100
  // exceeds a 32-bit integer.
  if (loader_->Maximum() > 0) {
    text +=
        QStringLiteral(" %1%").arg(std::int64_t{loader_->Position()} * 100 / loader_->Maximum());
  }
  ShowProgress(text);
}

// A structure whose reading stopped early is shown like a complete one, with the reason in the
// status line.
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
    // A bad line, or a failure to read on: the reason says which, in the words the
    // command line uses.
    status = QStringLiteral("Reading stopped: %1. The %2 atoms read before it are shown.")
                 .arg(QString::fromStdString(structure->stopReason))
                 .arg(structure->atoms.size());
  }
  // The status has to be built before the next line, which moves the structure away.
  lblStatus->setText(status);
  fileStructure_ = std::move(structure);
  // Belongs to the file's earlier contents; kept, it would have ShowSurface cut the new slab from
  // the old crystal.
  crystal_.reset();
  // With the strip on, the slab of the file read anew; the file itself where none can
  // be made of it.
  if (Surface->IsOn() && ShowSurface(keepView)) return;
  // Reached with the strip off or when no slab could be made, in which case the strip's summary
  // gives the reason.
  slabShown_ = false;
  View->SetStructure(fileStructure_, keepView);
}

// With nothing followed, as after a close, the defaults stand in. The reference into followed_
// must not be kept across a call to Follow, which replaces it.
const torix::Converter& TPreviewWindow::Settings() const {
  static const torix::Converter kDefaults;
  return followed_ ? followed_->settings : kDefaults;
}

// Brings the view in line with the strip and returns true when a slab is now shown. When a slab
// fails, the view is left alone: a change in the strip keeps the last picture, while ShowStructure
// goes on to show the file.
bool TPreviewWindow::ShowSurface(bool keepView) {
  if (!Surface->IsOn()) {
    Surface->ShowSummary({});
    // Puts the file back with a fresh view, but just when a slab had taken its place; otherwise
    // the view already shows the file.
    if (slabShown_ && fileStructure_) View->SetStructure(fileStructure_, false);
    slabShown_ = false;
    return false;
  }
  if (!fileStructure_) {
    Surface->ShowSummary(QStringLiteral("No slab: no crystal is shown."));
    return false;
  }
  const std::string name = "'" + QFileInfo(path_).fileName().toStdString() + "'";
  try {
    // Tested before the crystal is read, so an oversized file costs no second read. Thrown inside
    // the try so that it reaches the summary like any other failure.
    if (fileStructure_->atoms.size() > preview::kMostCrystalAtoms) {
      throw torix::SlabNotPossible(name + " holds " + std::to_string(fileStructure_->atoms.size()) +
                                   " atoms; the preview cuts slabs from crystals of at most " +
                                   std::to_string(preview::kMostCrystalAtoms));
    }
    // Kept for later changes of the strip, which then cut from the same crystal. If the read
    // throws, crystal_ stays empty and the next change tries again.
    if (!crystal_) crystal_ = preview::ReadCrystal(Settings(), path_.toStdString());
    preview::SurfaceSlab slab = preview::MakeSurfaceSlab(
        *crystal_, name, Surface->Fields(), fileStructure_->options, Settings().vacuum);
    // The view is kept between slabs; the first slab after the file itself gets a fresh one,
    // whatever keepView says.
    View->SetStructure(std::move(slab.structure), keepView && slabShown_);
    slabShown_ = true;
    Surface->ShowSummary(QString::fromStdString(slab.summary));
    return true;
  } catch (const std::exception& e) {
    Surface->ShowSummary(QStringLiteral("No slab: %1.").arg(QString::fromStdString(e.what())));
    return false;
  }
}

// Clearing path_ also makes the next Follow start with a fresh view, even for the same file.
void TPreviewWindow::ShowNothing(const QString& reason) {
  path_.clear();
  fileStructure_.reset();
  crystal_.reset();
  slabShown_ = false;
  if (Surface->IsOn()) Surface->ShowSummary(QStringLiteral("No slab: no crystal is shown."));
  setWindowTitle(QString::fromLatin1(kWindowTitle));
  lblStatus->setText(reason);
  View->SetMessage(reason);
}

void TPreviewWindow::ShowProgress(const QString& text) { lblStatus->setText(text); }

QString TPreviewWindow::StatusText() const { return lblStatus->text(); }

void TPreviewWindow::btnResetViewClick(QObject*) { View->ResetView(); }

// Saves what the view shows, at the view's size, as PNG; a name without an extension
// gets ".png".
void TPreviewWindow::btnSavePictureClick(QObject*) {
  // Taken before the dialog opens, so a reload while the user picks a name does not alter what is
  // saved.
  const QImage picture = View->Picture();
  QString path = AskPicturePath(PictureName(path_));
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
  // The format is fixed: a name ending in ".jpg" is kept but holds PNG data.
  if (!picture.save(path, "PNG")) {
    ShowError(QStringLiteral("The picture could not be saved to %1.").arg(path));
  }
}

void TPreviewWindow::btnExportClick(QObject*) {
  if (!followed_) return;
  if (Surface->IsOn()) return ExportSurface();
  const QString input = FromPath(followed_->path);
  const ExportChoice choice = AskExportPath(QFileInfo(input).completeBaseName());
  if (choice.path.isEmpty()) return;
  // Converts the file from disk again with the followed options, not from the structure in memory.
  // It runs on a copy of the settings and on the GUI thread, so the window waits until it is done.
  torix::Converter converter = followed_->settings;
  torix::SilentProgress progress;
  try {
    const torix::ConvertOutcome outcome = converter.ConvertFile(
        followed_->path, choice.path.toStdString(), choice.saveType, followed_->options, progress);
    if (!outcome.ran) {
      ShowError(QStringLiteral("Nothing was exported: %1 is not an existing file.").arg(input));
      return;
    }
    QString text = QString::fromStdString(outcome.statusText);
    // An unknown kind replaces the status text, whereas a stop reason is added to it, since the
    // part read before the stop is still reported. Warnings follow in both cases.
    if (outcome.kind == torix::InputKind::Unknown) {
      text = QStringLiteral("Nothing was exported: the file is not of a kind TORIXcraft reads.");
    } else if (!outcome.stopReason.empty()) {
      text += QStringLiteral(" Stopped: %1").arg(QString::fromStdString(outcome.stopReason));
    }
    for (const std::string& warning : outcome.warnings) {
      text += QStringLiteral(" Warning: %1").arg(QString::fromStdString(warning));
    }
    ShowProgress(text);
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("%1: %2").arg(QString::fromStdString(e.what()), choice.path));
  }
}

// The slab the strip asks for, written as a conversion of the file with the window's
// options would write it.
void TPreviewWindow::ExportSurface() {
  const QFileInfo input(FromPath(followed_->path));
  // Filled by ShowSurface alone. Without a crystal there is nothing to cut, and the strip's own
  // status text is given as the reason.
  if (!crystal_) {
    ShowError(QStringLiteral("Nothing was exported: %1").arg(Surface->StatusText()));
    return;
  }
  const ExportChoice choice = AskExportPath(input.completeBaseName() + QStringLiteral("-slab"));
  if (choice.path.isEmpty()) return;
  try {
    // Cuts the slab again from the cached crystal with the strip's present fields, instead of
    // writing the structure in the view.
    const torix::ConvertOutcome written =
        preview::WriteSurfaceSlab(*crystal_, "'" + input.fileName().toStdString() + "'",
                                  Surface->Fields(), followed_->settings, followed_->options,
                                  followed_->path, choice.path.toStdString(), choice.saveType);
    // A stopped slab export is told as an error, unlike a stopped file conversion, which shows its
    // reason in the status line.
    if (!written.stopReason.empty()) {
      ShowError(
          QStringLiteral("Export stopped: %1").arg(QString::fromStdString(written.stopReason)));
      return;
    }
    QString text = QString::fromStdString(written.statusText);
    for (const std::string& warning : written.warnings) {
      text += QStringLiteral(" Warning: %1").arg(QString::fromStdString(warning));
    }
    ShowProgress(text);
  } catch (const torix::IoError& e) {
    // A file error names the output path chosen; other failures, such as a slab that cannot be
    // made, are told below without it.
    ShowError(QStringLiteral("%1: %2").arg(QString::fromStdString(e.what()), choice.path));
  } catch (const std::exception& e) {
    ShowError(QStringLiteral("Nothing was exported: %1.").arg(QString::fromStdString(e.what())));
  }
}

// A closed preview reads and watches nothing; it follows again when it is shown again,
// where it was left.
void TPreviewWindow::closeEvent(QCloseEvent* event) {
  // pos() includes the frame and size() does not, matching the move and resize with which
  // ShowBeside restores them.
  leftAt_ = pos();
  leftSize_ = size();
  QWidget::closeEvent(event);
  loader_->Cancel();
  progressTimer_->stop();
  // Reload and export do nothing from here until Follow is called again. path_ and the structure
  // stay, so following the same file again can keep its view.
  followed_.reset();
  watch_->Watch({});
  // Comes last, so the handler finds reading and watching already stopped.
  if (OnClose) OnClose();
}
