// The main window driven through its widgets: start state, the derivation of save
// type and output path, the enabling rule of Convert, conversions and their errors,
// dropped files, the options, the dialogs and Exit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <thread>

#include "converter/converter.h"
#include "ui/window/drwatch.h"
#include "ui/window/progress_bar.h"
#include "ui/window/radio_group.h"
#include "ui/window/status_bar.h"
#include "window_fixture.h"

namespace {

// Works the main window as a user would, by typing, clicking, dropping and using menus, then
// checks the fields, the Convert button and the files written. An existing input sets the save
// type and proposes an output path, and a change of the output path decides whether Convert is
// enabled; many tests depend on that chain. Conversion results are compared byte for byte with
// what torix::Converter writes for the same request. The converting tests share a fixture that
// copies an example file into the temporary folder.
const QString kSilica = QStringLiteral(TORIXCRAFT_EXAMPLES "/silica.pdb");

// Clicks near the left edge, on the button's indicator. A radio button reacts only over its
// indicator and text, so the middle of a wide item could miss.
void ClickItem(TRadioGroup* group, int index) {
  QRadioButton* item = group->Item(index);
  QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
}

using MainWindow = WindowTest;

TEST_F(MainWindow, StartsWithPdbSelectedAndNothingElseSet) {
  EXPECT_EQ(form.windowTitle(), "TORIXcraft");
  EXPECT_EQ(form.centralWidget()->size(), QSize(395, 164));
  EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "the client area is fixed";
  EXPECT_EQ(form.grpSave->ItemIndex(), 1);
  EXPECT_TRUE(form.grpSave->Item(1)->isChecked());
  EXPECT_EQ(form.SaveType, torix::SaveType::Pdb);
  EXPECT_EQ(form.btnConvert->text(), "Convert to PDB");
  EXPECT_FALSE(form.btnConvert->isEnabled());
  EXPECT_TRUE(form.edtOpen->text().isEmpty());
  EXPECT_TRUE(form.edtSave->text().isEmpty());
  EXPECT_FALSE(form.mnuMirror->isChecked());
  EXPECT_FALSE(form.mnuTranspose->isChecked());
  EXPECT_FALSE(form.mnuPdbElements->isChecked());
  EXPECT_EQ(form.mnuPdbElements->text(), "Element columns in PDB");
  EXPECT_EQ(form.Options1->actions(),
            (QList<QAction*>{form.mnuMirror, form.mnuTranspose, form.mnuPdbElements, form.Exit1}));
  EXPECT_FALSE(form.imgWarning->isVisible());
  EXPECT_EQ(form.barProg->Position(), 0);
  EXPECT_EQ(form.barProg->Max(), 100);
  EXPECT_TRUE(form.StatusText().isEmpty());
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_EQ(form.Timer1->interval(), 1000);
  ASSERT_NE(form.barInfo->Panel("Info"), nullptr);
  ASSERT_NE(form.barInfo->Panel("Progress"), nullptr);
  EXPECT_EQ(form.barInfo->Panel("Progress")->Control(), form.barProg);
  EXPECT_EQ(form.edtOpen->toolTip(), "Drag a source file here, or type its location");
  EXPECT_EQ(form.btnConvert->toolTip(), "Abracadabra!");
}

TEST_F(MainWindow, FocusMovesThroughTheFieldsAndTheSaveTypeOnly) {
  // A widget reports focus only while its window is the active one, so the window is activated
  // before the focus checks.
  form.activateWindow();
  form.edtOpen->setFocus();
  ASSERT_TRUE(form.edtOpen->hasFocus());
  QTest::keyClick(form.edtOpen, Qt::Key_Tab);
  EXPECT_TRUE(form.edtSave->hasFocus());
  QTest::keyClick(form.edtSave, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form.grpSave->Item(1)) << "the selected save type";
  // The Down key moves from item 1 to item 2, and the caption of Convert changes with it, so the
  // keyboard takes the same route as a click.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(form.grpSave->ItemIndex(), 2) << "arrow keys move the selection";
  EXPECT_EQ(form.btnConvert->text(), "Convert to TORIX crystal");
  for (QPushButton* button : {form.btnBrowseOpen, form.btnBrowseSave, form.btnConvert}) {
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
  }
}

struct Derivation {
  const char* input;  // under the temporary folder
  int item;
  const char* output;  // under the temporary folder; a leading "=" means the text itself
};

// Extensions .pdb, in either letter case, .alc and .pdbx lead to the crystal type, item 2; the
// other inputs here lead to PDB, item 1. The new extension replaces everything from the last dot
// of the whole path, so my.dir/model becomes my.pdb. A path with no dot becomes the bare
// extension, which means that the last case needs a temporary folder without a dot in its path.
TEST_F(MainWindow, ExistingInputProposesSaveTypeAndOutputPath) {
  const Derivation cases[] = {
      {"data/model.PDB", 2, "data/model.crs"},
      {"data/model.alc", 2, "data/model.crs"},
      {"data/model.pdbx", 2, "data/model.crs"},
      {"data/model.in", 1, "data/model.pdb"},
      {"data/model.crs", 1, "data/model.pdb"},
      {"my.dir/model", 1, "my.pdb"},
      {"data/model", 1, "=.pdb"},
  };
  for (const Derivation& c : cases) {
    SCOPED_TRACE(c.input);
    const QString input = MakeFile(c.input);
    TypeInto(form.edtOpen, input);
    EXPECT_EQ(form.grpSave->ItemIndex(), c.item);
    // The save type is stored with the same number as the selected item: 0 Alchemy, 1 PDB, 2
    // crystal. Reordering either one breaks this cast.
    EXPECT_EQ(static_cast<int>(form.SaveType), c.item);
    EXPECT_EQ(form.btnConvert->text(), c.item == 2 ? "Convert to TORIX crystal" : "Convert to PDB");
    const QString output = QString::fromLatin1(c.output);
    EXPECT_EQ(form.edtSave->text(), output.startsWith(u'=') ? output.mid(1) : Path(output));
    // Every proposal but the bare extension names a file in an existing folder.
    EXPECT_EQ(form.btnConvert->isEnabled(), !output.startsWith(u'='));
  }
}

TEST_F(MainWindow, AlchemyChosenByHandGivesWayAtTheNextExistingInput) {
  const QString input = MakeFile("data/model.in");
  // The output is still empty, so this click sets only the type and the caption. The existing .in
  // file then selects PDB, overriding the choice made by hand.
  ClickItem(form.grpSave, 0);
  EXPECT_EQ(form.SaveType, torix::SaveType::Alchemy);
  EXPECT_EQ(form.btnConvert->text(), "Convert to Alchemy");
  TypeInto(form.edtOpen, input);
  EXPECT_EQ(form.grpSave->ItemIndex(), 1);
  EXPECT_EQ(form.edtSave->text(), Path("data/model.pdb"));
}

TEST_F(MainWindow, MissingInputDisablesConvertAndLeavesTheRestAlone) {
  const QString input = MakeFile("data/model.pdb");
  TypeInto(form.edtOpen, input);
  ASSERT_TRUE(form.btnConvert->isEnabled());
  // Sets the bar to 4 of 10, so that its return to 0 can be seen when the input changes.
  form.barProg->SetMax(10);
  form.barProg->SetPosition(4);
  TypeInto(form.edtOpen, Path("data/nothing.in"));
  EXPECT_FALSE(form.btnConvert->isEnabled());
  EXPECT_EQ(form.barProg->Position(), 0);
  // The earlier proposal stays, although an existing .in file would have given PDB and a .pdb
  // output. Derivation runs only for an input that exists.
  EXPECT_EQ(form.edtSave->text(), Path("data/model.crs"));
  EXPECT_EQ(form.grpSave->ItemIndex(), 2);
  // A folder is no input file either.
  TypeInto(form.edtOpen, Path("data"));
  EXPECT_FALSE(form.btnConvert->isEnabled());
}

// The input stays fixed while the output is retyped. The output needs a folder part that exists
// and a name that differs from the input without regard to letter case. The output file itself
// need not exist, and it needs no extension, as data/sub/out shows.
TEST_F(MainWindow, ConvertIsAllowedOnlyForAFileNameInAnExistingFolderOtherThanTheInput) {
  const QString input = MakeFile("data/model.in");
  MakeFolder("data/sub");
  TypeInto(form.edtOpen, input);
  struct Case {
    QString output;
    bool allowed;
  };
  const Case cases[] = {
      {Path("data/out.pdb"), true},
      {Path("data/sub/out"), true},
      {QStringLiteral("out.pdb"), false},  // no folder part
      {Path("data/"), false},              // no file name
      {Path("missing/out.pdb"), false},    // no such folder
      {Path("data/MODEL.IN"), false},      // the input in other letter case
      {input, false},                      // the input itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output.toStdString());
    TypeInto(form.edtSave, c.output);
    EXPECT_EQ(form.btnConvert->isEnabled(), c.allowed);
  }
}

TEST_F(MainWindow, RetypingAnInputThatDerivesTheShownOutputLeavesConvertDisabled) {
  const QString input = MakeFile("data/model.in");
  TypeInto(form.edtOpen, input);
  ASSERT_TRUE(form.btnConvert->isEnabled());
  TypeInto(form.edtOpen, input + u'x');  // missing: disables
  ASSERT_FALSE(form.btnConvert->isEnabled());
  // The input exists again and derives data/model.pdb, which the output field already shows.
  // Setting equal text raises no change event, and that event is what would have enabled Convert.
  QTest::keyClick(form.edtOpen, Qt::Key_Backspace);  // back to the existing file
  EXPECT_EQ(form.edtOpen->text(), input);
  EXPECT_EQ(form.edtSave->text(), Path("data/model.pdb"));
  EXPECT_FALSE(form.btnConvert->isEnabled()) << "only a change of the output enables";
}

TEST_F(MainWindow, SaveTypeReplacesTheExtensionOrBecomesItWithoutADot) {
  ClickItem(form.grpSave, 2);  // empty output: only the caption changes
  EXPECT_EQ(form.btnConvert->text(), "Convert to TORIX crystal");
  EXPECT_TRUE(form.edtSave->text().isEmpty());

  const QString input = MakeFile("data/model.in");
  TypeInto(form.edtOpen, input);
  ClickItem(form.grpSave, 0);
  EXPECT_EQ(form.edtSave->text(), Path("data/model.alc"));
  EXPECT_TRUE(form.btnConvert->isEnabled());

  MakeFolder("out");
  TypeInto(form.edtSave, Path("out/result"));
  ASSERT_TRUE(form.btnConvert->isEnabled());
  // The path has no dot, so the first change turns all of it into ".pdb", and the later ones
  // replace that extension. What is left has no folder part, so Convert stays disabled. The order
  // starts with item 1 because item 0 is already selected, and clicking it would raise no event.
  const std::pair<int, const char*> changes[] = {{1, ".pdb"}, {0, ".alc"}, {2, ".crs"}};
  for (const auto& [item, text] : changes) {
    ClickItem(form.grpSave, item);
    EXPECT_EQ(form.edtSave->text(), text);
    EXPECT_FALSE(form.btnConvert->isEnabled());
    EXPECT_EQ(form.grpSave->ItemIndex(), item);
  }
}

// Gives each test its own copy of the silica example, so proposed outputs land in the temporary
// folder and not beside the example. The base SetUp runs first because MakeFile relies on what it
// prepares.
class Conversion : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    input = MakeFile("data/silica.pdb", ReadAll(kSilica));
    ASSERT_FALSE(ReadAll(input).isEmpty());
  }
  // What the engine itself writes for the same request.
  std::pair<QByteArray, std::string> Expected(torix::SaveType type,
                                              torix::ConversionOptions options,
                                              bool pdbElements = false) {
    // Writes to a name of its own, so the reference cannot overwrite the window's output. The
    // checks below use EXPECT because ASSERT needs a function that returns void; they keep a
    // conversion that did nothing from passing as a match of two empty files.
    const QString reference = Path("reference.out");
    torix::Converter converter;
    converter.pdbElementColumns = pdbElements;
    torix::SilentProgress silent;
    const torix::ConvertOutcome outcome =
        converter.ConvertFile(input.toStdString(), reference.toStdString(), type, options, silent);
    EXPECT_TRUE(outcome.ran);
    EXPECT_GT(outcome.atomCount, 0);
    return {ReadAll(reference), outcome.statusText};
  }
  QString input;
};

TEST_F(Conversion, ClickOnConvertWritesTheOutputBeepsOnceAndTheTimerEmptiesTheBar) {
  TypeInto(form.edtOpen, input);
  ASSERT_EQ(form.edtSave->text(), Path("data/silica.crs"));
  ASSERT_TRUE(form.btnConvert->isEnabled());
  // Without this the one-second timer could empty the bar before the test reads it. Once
  // restarted, it has 3000 ms to fire, enough for a first tick after 1000 ms.
  form.Timer1->stop();  // hold the bar full to look at it
  QTest::mouseClick(form.btnConvert, Qt::LeftButton);

  const auto [bytes, status] = Expected(torix::SaveType::Crystal, {});
  EXPECT_EQ(ReadAll(Path("data/silica.crs")), bytes);
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  EXPECT_EQ(form.StatusText().toStdString(), status);
  EXPECT_TRUE(form.StatusText().startsWith("Converted ") &&
              form.StatusText().endsWith(" atoms to TORIX format."));
  EXPECT_EQ(beeps, 1);
  EXPECT_GT(form.barProg->Max(), 0);
  EXPECT_EQ(form.barProg->Position(), form.barProg->Max());
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(form.btnConvert->isEnabled()) << "a second press converts again";

  form.Timer1->start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.barProg->Position() == 0; }, 3000));
  EXPECT_EQ(form.StatusText().toStdString(), status) << "the status text stays";
}

// A FIFO passes the window's "existing file" rule, and Convert reads it once, as the
// command line does; a compressed input converts as its plain bytes, and an output
// path ending in .gz is written compressed.
TEST_F(Conversion, AFifoAndACompressedFileConvertAsThePlainFile) {
  const auto [bytes, status] = Expected(torix::SaveType::Crystal, {});
  const QString fifo = Path("data/piped.pdb");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  TypeInto(form.edtOpen, fifo);
  ASSERT_EQ(form.edtSave->text(), Path("data/piped.crs"));
  ASSERT_TRUE(form.btnConvert->isEnabled());
  const QByteArray content = ReadAll(input);
  // Opening a FIFO for writing waits until someone opens it for reading, and the click below does
  // the reading on this thread, so the writer needs a thread of its own. The ASSERT checks come
  // before it starts: returning early with an unjoined std::thread would end the program.
  std::thread writer([&] {
    QFile pipe(fifo);
    if (pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) pipe.write(content);
  });
  QTest::mouseClick(form.btnConvert, Qt::LeftButton);
  // Must come before the end of the scope, because the thread uses local variables by reference.
  writer.join();
  EXPECT_EQ(ReadAll(Path("data/piped.crs")), bytes);
  EXPECT_EQ(form.StatusText().toStdString(), status);

  const QString packed = Path("data/packed.pdb");
  // The packed file keeps a plain .pdb name, so the compression has to be recognised from the
  // contents. The output is the opposite case, where the name ending in .gz asks for compression.
  const std::string command =
      "gzip -c '" + input.toStdString() + "' > '" + packed.toStdString() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  TypeInto(form.edtOpen, packed);
  TypeInto(form.edtSave, Path("data/packed.crs.gz"));
  QTest::mouseClick(form.btnConvert, Qt::LeftButton);
  EXPECT_EQ(form.StatusText().toStdString(), status);
  // Unpacked before comparing, since compressed bytes can differ between gzip writers even when
  // the contents are equal.
  const std::string unpack = "gzip -dc '" + Path("data/packed.crs.gz").toStdString() + "' > '" +
                             Path("data/unpacked.crs").toStdString() + "'";
  ASSERT_EQ(std::system(unpack.c_str()), 0);
  EXPECT_EQ(ReadAll(Path("data/unpacked.crs")), bytes);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Conversion, OptionsAndSaveTypeReachTheConversion) {
  TypeInto(form.edtOpen, input);
  TypeInto(form.edtSave, Path("data/out.alc"));
  // Comes after the output is typed: replacing .alc with .alc leaves the path as it is, while the
  // type changes from the proposed crystal to Alchemy.
  ClickItem(form.grpSave, 0);
  form.mnuMirror->trigger();
  form.mnuTranspose->trigger();
  EXPECT_TRUE(form.mnuMirror->isChecked());
  EXPECT_TRUE(form.mnuTranspose->isChecked());
  QTest::mouseClick(form.btnConvert, Qt::LeftButton);
  // The two flags are mirror and transpose, in that order. The second conversion below uses {true,
  // false} and writes over the same file, so each run is compared before the next one starts.
  const auto [bytes, status] = Expected(torix::SaveType::Alchemy, {true, true});
  EXPECT_EQ(ReadAll(Path("data/out.alc")), bytes);
  EXPECT_EQ(form.StatusText().toStdString(), status);

  form.mnuTranspose->trigger();  // each item flips on its own
  EXPECT_TRUE(form.mnuMirror->isChecked());
  EXPECT_FALSE(form.mnuTranspose->isChecked());
  QTest::mouseClick(form.btnConvert, Qt::LeftButton);
  EXPECT_EQ(ReadAll(Path("data/out.alc")), Expected(torix::SaveType::Alchemy, {true, false}).first);
  EXPECT_EQ(beeps, 2);
}

TEST_F(Conversion, TheElementColumnsItemReachesThePdbLayout) {
  TypeInto(form.edtOpen, input);
  TypeInto(form.edtSave, Path("data/out.pdb"));
  ClickItem(form.grpSave, 1);
  form.mnuPdbElements->trigger();
  EXPECT_TRUE(form.mnuPdbElements->isChecked());
  EXPECT_FALSE(form.mnuMirror->isChecked()) << "each item flips on its own";
  QTest::mouseClick(form.btnConvert, Qt::LeftButton);
  const QByteArray with = ReadAll(Path("data/out.pdb"));
  EXPECT_EQ(with, Expected(torix::SaveType::Pdb, {}, true).first);
  // Ten blanks follow the two six-column number fields, which puts the element, aligned right, in
  // columns 77 and 78 of the PDB line.
  EXPECT_TRUE(with.contains("  1.00  0.00          SI\r\n"));

  form.mnuPdbElements->trigger();
  QTest::mouseClick(form.btnConvert, Qt::LeftButton);
  const QByteArray without = ReadAll(Path("data/out.pdb"));
  EXPECT_EQ(without, Expected(torix::SaveType::Pdb, {}).first);
  EXPECT_NE(with, without);
}

// Atoms 2 and 3 are written wider than the 8 columns of the PDB and crystal layouts.
const QByteArray kWidePdb =
    "COMPND    WIDE\r\n"
    "ATOM      1 C    MOL     1       1.000   2.000   3.000  1.00  0.00\r\n"
    "ATOM      2 C    MOL     1    -1234.56   2.000   3.000  1.00  0.00\r\n"
    "ATOM      3 C    MOL     1       1.00010000.00   3.000  1.00  0.00\r\n";

TEST_F(Conversion, AWarningSignCarriesTheWarningsUntilTheNextConversionStarts) {
  const QString wide = MakeFile("data/wide.pdb", kWidePdb);
  TypeInto(form.edtOpen, wide);
  ASSERT_EQ(form.edtSave->text(), Path("data/wide.crs"));
  QTest::mouseClick(form.btnConvert, Qt::LeftButton);
  EXPECT_EQ(form.StatusText(), "Converted 3 atoms to TORIX format.") << "the status text stays";
  EXPECT_TRUE(form.imgWarning->isVisible());
  // Written with three decimals, -1234.560 and 10000.000 take nine characters each and overflow an
  // eight-column field. The text counts both lines but quotes only the first.
  EXPECT_EQ(form.imgWarning->toolTip(),
            "2 atom lines have a coordinate wider than its 8 columns (first: line 3, x = "
            "-1234.560); TORIX will misread those lines");
  EXPECT_FALSE(form.imgWarning->pixmap().isNull());
  const QRect info = form.barInfo->Panel("Info")->geometry();
  EXPECT_TRUE(info.contains(form.imgWarning->geometry())) << "at the end of the status text";
  EXPECT_EQ(beeps, 1);

  // A clean conversion takes the sign away.
  TypeInto(form.edtOpen, input);
  QTest::mouseClick(form.btnConvert, Qt::LeftButton);
  EXPECT_FALSE(form.imgWarning->isVisible());
  EXPECT_TRUE(form.imgWarning->toolTip().isEmpty());

  // So does one that fails before it finishes: the sign goes when a conversion starts.
  TypeInto(form.edtOpen, wide);
  QTest::mouseClick(form.btnConvert, Qt::LeftButton);
  ASSERT_TRUE(form.imgWarning->isVisible());
  MakeFolder("data/taken");
  // The name lies in an existing folder and differs from the input, so Convert is enabled. The
  // failure shows up only when the output is opened, by which time the sign has already been
  // cleared.
  TypeInto(form.edtSave, Path("data/taken"));
  QTest::mouseClick(form.btnConvert, Qt::LeftButton);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(form.imgWarning->isVisible());
}

TEST_F(Conversion, SeveralWarningsAreOneLineEachInTheTooltip) {
  // One wide atom plus the 9999 added by the loop make 10000, one more than the limit of 9999. The
  // first x, -1000.000, needs nine characters, so a single conversion raises both warnings.
  QByteArray model = "10000\r\n-1000.00     2.000      3.000  Si\r\n";
  for (int i = 1; i < 10000; ++i) model += "   1.000     2.000      3.000  O\r\n";
  model += "    5.000   5.000\r\n";
  TypeInto(form.edtOpen, MakeFile("data/model.in", model));
  // An .in file proposes PDB, so the crystal type has to be picked by hand to get the warning
  // about the atom limit.
  ClickItem(form.grpSave, 2);
  QTest::mouseClick(form.btnConvert, Qt::LeftButton);
  EXPECT_EQ(form.StatusText(), "Converted 10000 atoms to TORIX format.");
  EXPECT_EQ(form.imgWarning->toolTip(),
            "the crystal file holds 10000 atoms, more than the 9999 that TORIX reads\n"
            "1 atom line has a coordinate wider than its 8 columns (line 2, x = -1000.000); "
            "TORIX will misread that line");
}

TEST_F(Conversion, IoErrorIsShownInTheErrorBoxAndTheWindowStaysUsable) {
  MakeFolder("data/taken");
  TypeInto(form.edtOpen, input);
  TypeInto(form.edtSave, Path("data/taken"));  // a folder: the output cannot be created
  // The enabling rule does not check whether the output name is itself a folder, so this error is
  // left for the conversion to report.
  ASSERT_TRUE(form.btnConvert->isEnabled());
  QTest::mouseClick(form.btnConvert, Qt::LeftButton);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "TORIXcraft");
  // An output path that is a folder says so, in the window as on the command line.
  EXPECT_EQ(boxes[0].text, "'" + Path("data/taken") + "' is a folder, not a file.");
  EXPECT_EQ(boxes[0].style, wl::MB_OK | wl::MB_ICONSTOP);
  EXPECT_EQ(beeps, 0);
  EXPECT_TRUE(form.StatusText().isEmpty());
  EXPECT_TRUE(form.isVisible());

  // Converts again after the failure. The single beep belongs to this run, and the box count
  // staying at 1 shows that no second error appeared.
  TypeInto(form.edtSave, Path("data/after.crs"));
  QTest::mouseClick(form.btnConvert, Qt::LeftButton);
  EXPECT_EQ(beeps, 1);
  EXPECT_FALSE(ReadAll(Path("data/after.crs")).isEmpty());
  EXPECT_EQ(boxes.size(), 1u);
}

TEST(ErrorBoxText, AddsAFinalPeriodAfterCharactersAboveIt) {
  // The last character is compared by its code with the period, 46. A letter, a digit or "/" (47)
  // lies above it and gets a period; "!" (33) and the period itself do not. An empty message stays
  // empty.
  const std::pair<const char*, const char*> cases[] = {
      {"File access denied", "File access denied."},
      {"I/O error 16", "I/O error 16."},
      {"Disk full.", "Disk full."},
      {"Stopped!", "Stopped!"},
      {"", ""},
      {"end/", "end/."},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(ErrorBoxText(message), shown) << message;
}

// The caller owns the returned object and must delete it; the test below holds it in a unique_ptr.
QMimeData* FileDrag(const QStringList& paths) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  mime->setUrls(urls);
  return mime;
}

TEST_F(MainWindow, DroppingFilesPutsTheFirstIntoTheInputField) {
  const QStringList paths{MakeFile("drop/first.alc"), MakeFile("drop/second.pdb"),
                          MakeFile("drop/third.in")};
  std::unique_ptr<QMimeData> mime(FileDrag(paths));
  // Compared as a before and after count, so a handle left open elsewhere does not affect the
  // result.
  const int openBefore = wl::OpenDropCount();
  EXPECT_TRUE(DragAndDrop(form.edtOpen, mime.get(), QPoint(30, 10)));
  EXPECT_EQ(form.edtOpen->text(), paths[0]);
  EXPECT_EQ(form.edtSave->text(), Path("drop/first.crs"));
  EXPECT_TRUE(form.btnConvert->isEnabled());
  EXPECT_EQ(wl::OpenDropCount(), openBefore) << "the drop handle was released";
}

TEST_F(MainWindow, TheInputFieldRefusesDroppedText) {
  TypeInto(form.edtOpen, "kept");
  QMimeData text;
  text.setText("inserted");
  EXPECT_FALSE(DragAndDrop(form.edtOpen, &text, QPoint(5, 5)));
  EXPECT_EQ(form.edtOpen->text(), "kept");
}

// Answers the next modal dialog once it is up: OK with `choice`, or Cancel when empty.
void AnswerDialog(const QString& choice) {
  // Has to be called before the click that opens the dialog. The click does not return while the
  // modal dialog is up, so the queued timer fires inside the dialog's own event loop and answers
  // it from there.
  QTimer::singleShot(0, [choice] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    if (choice.isEmpty()) {
      dialog->reject();
    } else {
      // Both object names belong to the widgets of Qt's own file dialog, so this works only when
      // that dialog is used and not the platform's native one.
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      // Drop the preset from the file list's selection, then name the file.
      if (auto* list = dialog->findChild<QAbstractItemView*>("listView")) list->clearSelection();
      name->setText(choice);
      // QFileDialog makes accept() protected, while it is public in QDialog. The call is virtual,
      // so the file dialog's own version still runs.
      static_cast<QDialog*>(dialog)->accept();  // OK, as the button does
    }
  });
}

TEST_F(MainWindow, BrowsingTakesTheChosenFileAndCancellingChangesNothing) {
  const QString input = MakeFile("data/model.in");
  TypeInto(form.edtOpen, input);
  // A folder without a file name keeps Convert disabled, so the test can tell a cancelled dialog,
  // which changes nothing, from a chosen file, which enables it.
  TypeInto(form.edtSave, Path("data/"));
  ASSERT_FALSE(form.btnConvert->isEnabled());

  AnswerDialog({});
  QTest::mouseClick(form.btnBrowseSave, Qt::LeftButton);
  EXPECT_EQ(form.edtSave->text(), Path("data/"));
  EXPECT_FALSE(form.btnConvert->isEnabled());

  AnswerDialog(Path("data/chosen.alc"));
  QTest::mouseClick(form.btnBrowseSave, Qt::LeftButton);
  EXPECT_EQ(form.edtSave->text(), Path("data/chosen.alc")) << "kept as chosen, not fitted";
  EXPECT_TRUE(form.btnConvert->isEnabled());

  const QString other = MakeFile("data/other.pdb");
  AnswerDialog(other);
  QTest::mouseClick(form.btnBrowseOpen, Qt::LeftButton);
  // A browsed input goes through the same derivation as a typed one: the .pdb file proposes a .crs
  // output and replaces the path chosen before.
  EXPECT_EQ(form.edtOpen->text(), other);
  EXPECT_EQ(form.edtSave->text(), Path("data/other.crs"));
}

TEST_F(MainWindow, ExitClosesTheWindow) {
  // This window has no parent, so closing the main window would not hide it by itself. Exit has to
  // reach it through form.AboutBox.
  QWidget about;
  form.AboutBox = &about;
  about.show();
  form.Exit1->trigger();
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(about.isVisible());
}

}  // namespace
