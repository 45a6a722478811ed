// TPreviewWindow: the structure preview, a window of its own beside the main window.
// It holds the view, a status line that says what is shown (or why nothing is), and
// the buttons "Reset view" and "Save picture...". It reads the file it is told to
// follow in the background, by the rules of a conversion, and shows it once read.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "engine/driver.h"
#include "engine/structure.h"
#include "ui/preview/preview_loader.h"

class QLabel;
class QPushButton;
class QTimer;
class TStructureView;

class TPreviewWindow : public QWidget {
 public:
  explicit TPreviewWindow(QWidget* parent = nullptr);

  TStructureView* View;
  QLabel* lblStatus;
  QPushButton* btnResetView;
  QPushButton* btnSavePicture;

  // Shows the file at `path` as a conversion with `options` and the converter's
  // settings (decimal separator, line ends) would read it. The read runs in the
  // background and cancels the one before; what is shown stays until it is done. The
  // same file again keeps the user's turn and zoom.
  void Follow(const std::string& path, torix::ConversionOptions options,
              const torix::Converter& settings);
  // The reads behind Follow.
  PreviewLoader& Loader() { return *loader_; }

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
  // Shows an error message; the program uses a message box.
  std::function<void(const QString& message)> ShowError;
  // Called when the window closes.
  std::function<void()> OnClose;

  void btnSavePictureClick(QObject* Sender);
  void btnResetViewClick(QObject* Sender);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowRead(PreviewRead read, const std::string& path, bool keepView);
  void ShowReadProgress();

  PreviewLoader* loader_;
  QTimer* progressTimer_;
  QString path_;     // of the structure shown; suggests the picture's name
  QString reading_;  // the name of the file being read
};
