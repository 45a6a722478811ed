// TForm1: the main window. It gathers the conversion settings (two paths, the save
// type, two options), keeps Convert enabled only while they make sense, runs the
// conversion through Converter::ConvertFile and shows what comes back.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "engine/conversion/save_type_row.h"
#include "ui/window/winlayer.h"

class QAction;
class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class WindowProgress;
class TDropWatch;
class TEdit;
class TfcStatusBar;
class TProgressBar;
class TPreviewWindow;
class TRadioGroup;

// The application title: the taskbar text and the caption of the error box.
inline constexpr char kApplicationTitle[] = "TORIXcraft";

// The error box's text: the message, with a "." added when its last character comes
// after "." in character order.
QString ErrorBoxText(const QString& message);

class TForm1 : public QMainWindow {
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Controls, under the names the rest of the program and its tests know them by.
  QFrame* Panel1;
  QLabel* Label1;
  TEdit* edtOpen;
  QPushButton* btnBrowseOpen;
  QLabel* Label2;
  TEdit* edtSave;
  QPushButton* btnBrowseSave;
  QPushButton* btnConvert;
  TRadioGroup* grpSave;
  TfcStatusBar* barInfo;
  TProgressBar* barProg;
  // A warning sign at the end of the panel "Info", shown while the last conversion
  // wrote something its readers will misread; its tooltip tells what.
  QLabel* imgWarning;
  QFileDialog* OpenDialog;
  QFileDialog* SaveDialog;
  QMenuBar* MainMenu1;
  QMenu* Options1;
  QAction* mnuMirror;
  QAction* mnuTranspose;
  QAction* mnuPdbElements;
  QAction* Exit1;
  QMenu* View1;
  QAction* mnuPreview;
  QMenu* Help1;
  QAction* About1;
  TDropWatch* DropIn;
  QTimer* Timer1;

  // Written only by grpSaveClick.
  torix::SaveType SaveType = torix::SaveType::Pdb;
  // Shown by "About..."; created after this window and set by the program's start-up.
  QWidget* AboutBox = nullptr;
  // The structure preview, made when it is first opened; it follows the input field
  // and the options while it is open.
  TPreviewWindow* Preview = nullptr;

  // The alert sound after a conversion, and the modal message box of the error box.
  // The program keeps the defaults; tests replace them to listen and to answer.
  std::function<void()> Beep;
  std::function<int(wl::Hwnd, const QString&, const QString&, unsigned)> ShowMessageBox;

  // The status text shown in the panel "Info".
  QString StatusText() const;

  // Event handlers.
  void FormCreate(QObject* Sender);
  void edtOpenChange(QObject* Sender);
  void edtSaveChange(QObject* Sender);
  void grpSaveClick(QObject* Sender);
  void btnBrowseOpenClick(QObject* Sender);
  void btnBrowseSaveClick(QObject* Sender);
  void DropInFilesDropped(TDropWatch* Sender, std::int32_t X, std::int32_t Y,
                          const QStringList& Files);
  void mnuMirrorClick(QObject* Sender);
  void mnuTransposeClick(QObject* Sender);
  void mnuPdbElementsClick(QObject* Sender);
  void mnuPreviewClick(QObject* Sender);
  void Exit1Click(QObject* Sender);
  void About1Click(QObject* Sender);
  void Timer1Timer(QObject* Sender);
  void btnConvertClick(QObject* Sender);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void CreateWindowFrame();
  void CreateInputControls();
  void CreateOutputControls();
  void CreateConvertControls();
  void CreateStatusBar();
  void CreateDialogs();
  void CreateMenus();
  void CreateDropWatcher();
  void CreateTimer();
  void SetTabOrder();
  void ConnectHandlers();

  void Browse(QFileDialog* dialog, TEdit* field);
  void Convert();
  void ShowError(const QString& message);
  void ShowWarnings(const std::vector<std::string>& warnings);
  void ReadDecimalSeparator();
  void FollowInPreview();

  torix::Converter converter_;  // holds the atom-type table for the whole run
  std::unique_ptr<WindowProgress> progress_;
};
