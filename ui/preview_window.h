// TPreviewWindow: the structure preview, a window of its own beside the main window.
// It holds the view, a status line that says what is shown (or why nothing is), and
// the buttons "Reset view" and "Save picture...".
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "engine/structure.h"

class QLabel;
class QPushButton;
class TStructureView;

class TPreviewWindow : public QWidget {
 public:
  explicit TPreviewWindow(QWidget* parent = nullptr);

  TStructureView* View;
  QLabel* lblStatus;
  QPushButton* btnResetView;
  QPushButton* btnSavePicture;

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
  QString path_;  // of the structure shown; suggests the picture's name
};
