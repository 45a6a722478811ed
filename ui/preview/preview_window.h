// TPreviewWindow: the structure preview, a window of its own beside the main window.
// It holds the view, the Surface strip (a slab of the crystal shown instead of the
// file, built as its fields change), a status line that says what is shown (or why
// nothing is), and the buttons "Reset view", "Save picture..." and "Export
// structure...". It reads the file it is told to
// follow in the background, by the rules of a conversion, shows it once read, and
// reads it again when it changes on disk.
#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "converter/converter.h"
#include "engine/model/structure.h"
#include "ui/preview/preview_loader.h"

class QLabel;
class QPushButton;
class QTimer;
class FileWatch;
class TStructureView;
class TSurfaceStrip;

class TPreviewWindow : public QWidget {
 public:
  explicit TPreviewWindow(QWidget* parent = nullptr);

  // Shows the window: the first time beside `companion` (the main window), never over
  // it; after that where and at the size the user last left it.
  void ShowBeside(const QWidget& companion);

  TStructureView* View;
  TSurfaceStrip* Surface;
  QLabel* lblStatus;
  QPushButton* btnResetView;
  QPushButton* btnSavePicture;
  QPushButton* btnExport;

  // Shows the file at `path` as a conversion with `options` and the converter's
  // settings (decimal separator, line ends) would read it. The read runs in the
  // background and cancels the one before; what is shown stays until it is done. The
  // same file again keeps the user's turn and zoom, and so does a change of the file
  // on disk, which reads it again.
  void Follow(const std::string& path, torix::ConversionOptions options,
              const torix::Converter& settings);
  // The reads behind Follow.
  PreviewLoader& Loader() { return *loader_; }
  // The watch on the file followed.
  FileWatch& Watch() { return *watch_; }

  // Shows a structure read from `path`; `keepView` keeps the user's turn and zoom
  // (the same file read again with other options).
  void ShowStructure(std::shared_ptr<const torix::Structure> structure, const QString& path,
                     bool keepView);
  // Shows no structure and says why.
  void ShowNothing(const QString& reason);
  // Says what is going on while the picture stays as it is ("Reading ...").
  void ShowProgress(const QString& text);
  QString StatusText() const;

  // Asks where to save the picture, suggesting a name; an empty answer cancels. The
  // program shows a file dialog; tests answer instead.
  std::function<QString(const QString& suggested)> AskPicturePath;
  // Asks where to export the structure and in which layout, suggesting a name; an
  // empty path cancels. The program shows a save dialog that offers every layout.
  struct ExportChoice {
    QString path;
    torix::SaveType saveType = torix::SaveType::Pdb;
  };
  std::function<ExportChoice(const QString& suggested)> AskExportPath;
  // Shows an error message; the program uses a message box.
  std::function<void(const QString& message)> ShowError;
  // Called when the window closes.
  std::function<void()> OnClose;

  void btnSavePictureClick(QObject* sender);
  // Converts the file shown, as torixcraft-convert would with the window's options,
  // into the layout and file the user chooses; with the Surface strip on, writes the
  // slab it asks for instead.
  void btnExportClick(QObject* sender);
  void btnResetViewClick(QObject* sender);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // What Follow was last told, to read again when the file changes.
  struct Followed {
    std::string path;
    torix::ConversionOptions options;
    torix::Converter settings;
  };

  void Reload();
  void PlaceBeside(const QWidget& companion);
  void ShowRead(PreviewRead read, const std::string& path, bool keepView);
  void ShowReadProgress();
  // Shows the slab the Surface strip asks for, or the file when it is off; a slab that
  // cannot be made leaves the view as it is and the strip says why. True when a slab
  // is shown.
  bool ShowSurface(bool keepView);
  const torix::Converter& Settings() const;
  void ExportSurface();

  PreviewLoader* loader_;
  FileWatch* watch_;
  std::optional<Followed> followed_;
  std::optional<QPoint> leftAt_;  // where the user left the window (its frame)
  QSize leftSize_;                // and at which size
  QTimer* progressTimer_;
  QString path_;     // of the structure shown; suggests the picture's name
  QString reading_;  // the name of the file being read
  std::shared_ptr<const torix::Structure> fileStructure_;  // as read, without the strip
  std::optional<torix::PreciseStructure> crystal_;         // the file read again for the strip
  bool slabShown_ = false;
};
