#include "ui/window/craftunit.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <exception>
#include <span>
#include <string_view>

#include "engine/conversion/save_type_row.h"
#include "engine/model/conversion_options.h"
#include "formats/save_types.h"
#include "ui/preview/preview_window.h"
#include "ui/window/drwatch.h"
#include "ui/window/edit_field.h"
#include "ui/window/path_text.h"
#include "ui/window/pictures.h"
#include "ui/window/progress_bar.h"
#include "ui/window/radio_group.h"
#include "ui/window/status_bar.h"
#include "ui/window/window_progress.h"

namespace {

// The window's texts for the save types come from the engine's table, whose rows are
// the save-type items in order.
QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString ExtensionOf(torix::SaveType type) { return Latin1(torix::RowOf(type).extension); }

QString CaptionOf(torix::SaveType type) { return Latin1(torix::RowOf(type).caption); }

// The save-type item of `type`.
int ItemOf(torix::SaveType type) {
  const std::span<const torix::SaveTypeRow> rows = torix::MainWindowSaveTypes();
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (rows[index].type == type) return static_cast<int>(index);
  }
  return 0;
}

std::string Path(const TEdit* field) { return field->text().toStdString(); }

QLabel* MakeLabel(const QString& caption, int left, int top, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->move(left, top);
  label->adjustSize();  // labels size to their text
  return label;
}

TEdit* MakeEdit(const QRect& place, const QString& hint, QWidget* parent) {
  auto* edit = new TEdit(parent);
  edit->setGeometry(place);
  edit->setToolTip(hint);
  return edit;
}

// Picture buttons are worked with the mouse only.
QPushButton* MakePictureButton(const QIcon& picture, const QRect& place, const QString& hint,
                               QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setGeometry(place);
  button->setIcon(picture);
  button->setIconSize(QSize(16, 16));
  button->setToolTip(hint);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// A menu item whose check mark belongs to its click handler. Qt flips a checkable
// item before it reports the trigger; that flip is undone so the handler alone
// decides, as it would for a plain item.
QAction* AddCheckItem(QMenu* menu, const QString& caption, std::function<void(QAction*)> click) {
  QAction* item = menu->addAction(caption);
  item->setCheckable(true);
  QObject::connect(item, &QAction::triggered, item, [item, click](bool checked) {
    {
      const QSignalBlocker quiet(item);
      item->setChecked(!checked);
    }
    click(item);
  });
  return item;
}

}  // namespace

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back() > u'.') return message + u'.';
  return message;
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  Beep = [] { QApplication::beep(); };
  ShowMessageBox = wl::MessageBox;
  CreateWindowFrame();
  CreateInputControls();
  CreateOutputControls();
  CreateConvertControls();
  CreateStatusBar();
  CreateDialogs();
  CreateMenus();
  CreateDropWatcher();
  CreateTimer();
  SetTabOrder();
  ConnectHandlers();
  ReadDecimalSeparator();
  FormCreate(this);
}

TForm1::~TForm1() = default;

void TForm1::CreateWindowFrame() {
  setWindowTitle(QString::fromLatin1(kApplicationTitle));
  setWindowIcon(ProgramIcon());
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  setFont(font);
  auto* client = new QWidget(this);
  client->setFixedSize(395, 164);
  setCentralWidget(client);
  layout()->setSizeConstraint(QLayout::SetFixedSize);  // the client area is fixed
  Panel1 = new QFrame(client);
  Panel1->setGeometry(0, 0, 395, 145);
}

void TForm1::CreateInputControls() {
  Label1 = MakeLabel(QStringLiteral("Input file location:"), 16, 8, Panel1);
  edtOpen = MakeEdit({16, 24, 239, 21},
                     QStringLiteral("Drag a source file here, or type its location"), Panel1);
  edtOpen->setAcceptDrops(false);  // takes dropped files through DropIn, never dropped text
  btnBrowseOpen = MakePictureButton(Picture(QStringLiteral("folder")), {260, 24, 25, 22},
                                    QStringLiteral("Click to browse for a source file"), Panel1);
}

void TForm1::CreateOutputControls() {
  Label2 = MakeLabel(QStringLiteral("Output file location:"), 16, 56, Panel1);
  edtSave = MakeEdit({16, 72, 239, 21},
                     QStringLiteral("Type in a save location, or leave to be filled automatically"),
                     Panel1);
  btnBrowseSave = MakePictureButton(Picture(QStringLiteral("folder")), {260, 72, 25, 22},
                                    QStringLiteral("Click to browse for a save location"), Panel1);
}

void TForm1::CreateConvertControls() {
  btnConvert = MakePictureButton(Picture(QStringLiteral("flask")), {16, 107, 269, 25},
                                 QStringLiteral("Abracadabra!"), Panel1);
  btnConvert->setText(CaptionOf(SaveType));
  btnConvert->setEnabled(false);
  QStringList items;
  for (const torix::SaveTypeRow& row : torix::MainWindowSaveTypes()) items << Latin1(row.item);
  grpSave = new TRadioGroup(QStringLiteral("Save type"), items, Panel1);
  grpSave->setGeometry(296, 8, 89, 125);
}

void TForm1::CreateStatusBar() {
  barInfo = new TfcStatusBar(centralWidget());
  barInfo->setGeometry(0, 145, 395, 19);
  barInfo->AddPanel(QStringLiteral("Info"), 250)
      ->setToolTip(QStringLiteral("Shows conversion statistics"));
  TStatusPanel* host = barInfo->AddPanel(QStringLiteral("Progress"), 50);
  barProg = new TProgressBar(barInfo);
  barProg->setGeometry(253, 3, 141, 15);
  barProg->setToolTip(QStringLiteral("Shows progress during conversions"));
  barProg->raise();
  host->SetControl(barProg);
  progress_ =
      std::make_unique<WindowProgress>(*barProg, *barInfo->Panel(QStringLiteral("Info")), Beep);
  imgWarning = new QLabel(barInfo);
  imgWarning->setGeometry(233, 2, 16, 16);  // the right end of the panel "Info"
  imgWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  imgWarning->setAccessibleName(QStringLiteral("Warning"));
  imgWarning->raise();
  imgWarning->hide();
}

void TForm1::CreateDialogs() {
  OpenDialog = new QFileDialog(this);
  OpenDialog->setFileMode(QFileDialog::ExistingFile);  // path and file must exist
  OpenDialog->setNameFilters({
      QStringLiteral("TORIX crystal files (*.crs)"), QStringLiteral("TORIX input files (*.in)"),
      QStringLiteral("Brookhaven Protein Data Bank files (*.pdb)"),
      QStringLiteral("Tripos Alchemy files (*.alc)"),
      QStringLiteral("All files (*)"),  // "*.*" would hide names without a dot here
  });
  SaveDialog = new QFileDialog(this);
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setFileMode(QFileDialog::AnyFile);
  SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);
  // The first save type's extension, without its dot, and one filter per save type with
  // PDB's chosen, as the dialog has always offered them.
  SaveDialog->setDefaultSuffix(ExtensionOf(torix::MainWindowSaveTypes().front().type).mid(1));
  QStringList filters;
  for (const torix::SaveTypeRow& row : torix::MainWindowSaveTypes())
    filters << Latin1(row.dialogFilter);
  SaveDialog->setNameFilters(filters);
  SaveDialog->selectNameFilter(Latin1(torix::RowOf(torix::SaveType::Pdb).dialogFilter));
}

void TForm1::CreateMenus() {
  MainMenu1 = menuBar();
  Options1 = MainMenu1->addMenu(QStringLiteral("Options"));
  mnuMirror =
      AddCheckItem(Options1, QStringLiteral("Mirror crystal (in z)"), [this](QAction* item) {
        mnuMirrorClick(item);
        FollowInPreview();
      });
  mnuTranspose =
      AddCheckItem(Options1, QStringLiteral("Transpose crystal (xy)"), [this](QAction* item) {
        mnuTransposeClick(item);
        FollowInPreview();
      });
  mnuPdbElements = AddCheckItem(Options1, QStringLiteral("Element columns in PDB"),
                                [this](QAction* item) { mnuPdbElementsClick(item); });
  Exit1 = Options1->addAction(QStringLiteral("Exit"));
  View1 = MainMenu1->addMenu(QStringLiteral("View"));
  mnuPreview = AddCheckItem(View1, QStringLiteral("Structure preview"),
                            [this](QAction* item) { mnuPreviewClick(item); });
  mnuPreview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  mnuPreview->setShortcutContext(Qt::ApplicationShortcut);  // from the preview, too
  Help1 = MainMenu1->addMenu(QStringLiteral("Help"));
  About1 = Help1->addAction(QStringLiteral("About..."));
}

// Created after the controls, so the input field's window goes (and the watcher
// detaches on it) before the watcher itself is destroyed.
void TForm1::CreateDropWatcher() {
  DropIn = new TDropWatch(this);
  DropIn->SetWatchControl(edtOpen);
  DropIn->SetEnabled(true);
}

void TForm1::CreateTimer() {
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  Timer1->start();
}

void TForm1::SetTabOrder() {
  setTabOrder(edtOpen, edtSave);
  QWidget* previous = edtSave;
  for (int index = 0; index < grpSave->ItemCount(); ++index) {
    setTabOrder(previous, grpSave->Item(index));
    previous = grpSave->Item(index);
  }
}

void TForm1::ConnectHandlers() {
  edtOpen->OnChange = [this](QObject* sender) {
    edtOpenChange(sender);
    FollowInPreview();
  };
  edtSave->OnChange = [this](QObject* sender) { edtSaveChange(sender); };
  grpSave->OnClick = [this](QObject* sender) { grpSaveClick(sender); };
  connect(btnBrowseOpen, &QPushButton::clicked, this,
          [this] { btnBrowseOpenClick(btnBrowseOpen); });
  connect(btnBrowseSave, &QPushButton::clicked, this,
          [this] { btnBrowseSaveClick(btnBrowseSave); });
  connect(btnConvert, &QPushButton::clicked, this, [this] { btnConvertClick(btnConvert); });
  DropIn->SetOnFilesDropped(
      [this](TDropWatch* sender, std::int32_t x, std::int32_t y, const QStringList& files) {
        DropInFilesDropped(sender, x, y, files);
      });
  connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(Exit1); });
  connect(About1, &QAction::triggered, this, [this] { About1Click(About1); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
}

QString TForm1::StatusText() const { return barInfo->Panel(QStringLiteral("Info"))->text(); }

void TForm1::FormCreate(QObject*) { grpSave->SetItemIndex(ItemOf(torix::SaveType::Pdb)); }

// Proposes a save type and an output path for an existing input file.
void TForm1::edtOpenChange(QObject*) {
  barProg->SetPosition(0);
  const QString input = edtOpen->text();
  if (!torix::IsExistingFile(input.toStdString())) {
    btnConvert->setEnabled(false);
    return;
  }
  const QString key = path_text::ExtensionKey(input);
  const bool pdbOrAlchemy = key == QLatin1String("alc") || key == QLatin1String("pdb");
  grpSave->SetItemIndex(ItemOf(pdbOrAlchemy ? torix::SaveType::Crystal : torix::SaveType::Pdb));
  grpSaveClick(grpSave);
  edtSave->setText(path_text::WithExtension(input, ExtensionOf(SaveType)));
}

// Convert is allowed while the output names a file in an existing folder, the input
// exists, and the two differ.
void TForm1::edtSaveChange(QObject*) {
  const QString output = edtSave->text();
  const QString input = edtOpen->text();
  const QString folder = path_text::FolderPart(output);
  const bool allowed = !folder.isEmpty() && torix::IsExistingFolder(folder.toStdString()) &&
                       torix::IsExistingFile(input.toStdString()) &&
                       output.size() > folder.size() &&
                       path_text::LowerAscii(output) != path_text::LowerAscii(input);
  btnConvert->setEnabled(allowed);
}

void TForm1::grpSaveClick(QObject*) {
  const int item = grpSave->ItemIndex();
  if (item < 0) return;
  SaveType = torix::MainWindowSaveTypes()[static_cast<std::size_t>(item)].type;
  if (!edtSave->text().isEmpty()) {
    edtSave->setText(path_text::WithExtension(edtSave->text(), ExtensionOf(SaveType)));
  }
  btnConvert->setText(CaptionOf(SaveType));
}

void TForm1::btnBrowseOpenClick(QObject*) { Browse(OpenDialog, edtOpen); }

void TForm1::btnBrowseSaveClick(QObject*) { Browse(SaveDialog, edtSave); }

// The field takes the dialog's file name whatever the outcome; after Cancel that is
// the preset, so nothing changes.
void TForm1::Browse(QFileDialog* dialog, TEdit* field) {
  const QString preset = field->text();
  dialog->selectFile(preset);
  QString chosen = preset;
  if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
    chosen = dialog->selectedFiles().constFirst();
  }
  field->setText(chosen);
}

void TForm1::DropInFilesDropped(TDropWatch*, std::int32_t, std::int32_t, const QStringList& Files) {
  if (!Files.isEmpty()) edtOpen->setText(Files.constFirst());
}

void TForm1::mnuMirrorClick(QObject*) { mnuMirror->setChecked(!mnuMirror->isChecked()); }

void TForm1::mnuTransposeClick(QObject*) { mnuTranspose->setChecked(!mnuTranspose->isChecked()); }

void TForm1::mnuPdbElementsClick(QObject*) {
  mnuPdbElements->setChecked(!mnuPdbElements->isChecked());
}

// Opens the preview, or closes it when it is open (its closing unchecks the item).
void TForm1::mnuPreviewClick(QObject*) {
  if (Preview && Preview->isVisible()) {
    Preview->close();
    return;
  }
  if (!Preview) {
    Preview = new TPreviewWindow(this);
    Preview->setWindowIcon(ProgramIcon());
    Preview->OnClose = [this] { mnuPreview->setChecked(false); };
  }
  Preview->ShowBeside(*this);
  mnuPreview->setChecked(true);
  FollowInPreview();
}

// Closing the main window ends the message loop; the About box, owned by it, goes too.
void TForm1::Exit1Click(QObject*) {
  if (AboutBox) AboutBox->close();
  if (Preview) Preview->close();
  close();
}

void TForm1::About1Click(QObject*) {
  if (!AboutBox) return;
  if (AboutBox->isVisible()) {
    AboutBox->raise();
    AboutBox->activateWindow();
  } else {
    AboutBox->show();
  }
}

void TForm1::Timer1Timer(QObject*) {
  if (barProg->Position() == barProg->Max()) barProg->SetPosition(barProg->Min());
}

void TForm1::btnConvertClick(QObject*) { Convert(); }

// The one place the window converts. An error is shown, never let through: the window
// stays usable after it.
void TForm1::Convert() {
  ShowWarnings({});  // a warning belongs to the conversion that gave it
  torix::ConversionOptions options;
  options.MirrorZ = mnuMirror->isChecked();
  options.TransposeXY = mnuTranspose->isChecked();
  converter_.pdbElementColumns = mnuPdbElements->isChecked();
  try {
    const torix::ConvertOutcome outcome =
        converter_.ConvertFile(Path(edtOpen), Path(edtSave), SaveType, options, *progress_);
    ShowWarnings(outcome.warnings);
  } catch (const std::exception& error) {
    ShowError(QString::fromStdString(error.what()));
  }
}

// The status text stays as the conversion left it; the sign beside it carries the
// warnings, one per line of its tooltip, and keeps the text from running under it.
void TForm1::ShowWarnings(const std::vector<std::string>& warnings) {
  QStringList lines;
  for (const std::string& warning : warnings) lines << QString::fromStdString(warning);
  const QString text = lines.join(u'\n');
  imgWarning->setToolTip(text);
  imgWarning->setAccessibleDescription(text);
  imgWarning->setVisible(!warnings.empty());
  const int room = warnings.empty() ? 0 : 250 - imgWarning->x();
  barInfo->Panel(QStringLiteral("Info"))->setContentsMargins(0, 0, room, 0);
}

void TForm1::ShowError(const QString& message) {
  ShowMessageBox(wl::WindowHandle(this), ErrorBoxText(message),
                 QString::fromLatin1(kApplicationTitle), wl::MB_OK | wl::MB_ICONSTOP);
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) {
    ReadDecimalSeparator();
    FollowInPreview();
  }
  QMainWindow::changeEvent(event);
}

// The preview, while open, reads the input as a conversion with the current options
// and settings would.
void TForm1::FollowInPreview() {
  if (!Preview || !Preview->isVisible()) return;
  torix::ConversionOptions options;
  options.MirrorZ = mnuMirror->isChecked();
  options.TransposeXY = mnuTranspose->isChecked();
  Preview->Follow(Path(edtOpen), options, converter_);
}

// Reals are read and written with the separator of the user's regional settings.
void TForm1::ReadDecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  converter_.decimalSeparator =
      point.size() == 1 && point.at(0).unicode() < 0x80 ? point.at(0).toLatin1() : '.';
}
