// The structure preview opened from the main window: the View menu and Ctrl+P, the
// rock-salt cell dropped, previewed, turned and mirrored, and the preview following
// the input field and the options, with bad, missing and unrecognised files and a
// read cancelled by a new input; the window placed beside the main window and back
// where it was left, and the file read again when it changes on disk.
#include "ui/preview/preview_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "converter/converter.h"
#include "engine/conversion/progress.h"
#include "engine/conversion/save_type_row.h"
#include "engine/model/input_kind.h"
#include "formats/save_types.h"
#include "ui/preview/file_watch.h"
#include "ui/preview/frame_renderer.h"
#include "ui/preview/structure_view.h"
#include "window_fixture.h"

namespace {

// The path is joined to TORIXCRAFT_EXAMPLES at compile time, so the macro must expand to a string
// literal. The tests count on the contents of these examples: 8 atoms in the rock salt, 6 in the
// silica, and an Alchemy file for the quartz.
const QString kRockSalt = QStringLiteral(TORIXCRAFT_EXAMPLES "/rocksalt.crs");
const QString kSilica = QStringLiteral(TORIXCRAFT_EXAMPLES "/silica.pdb");
const QString kQuartz = QStringLiteral(TORIXCRAFT_EXAMPLES "/quartz.alc");

// Fixture around the main window and its preview. form.Preview is null until the first opening,
// and WaitForRead, Shown and Status all dereference it, so OpenPreview has to come before them.
// After any change of input or options, call WaitForRead before looking at Shown.
class Preview : public WindowTest {
 protected:
  TPreviewWindow* OpenPreview() {
    // Offscreen, closing a window activates no other; a user's Ctrl+P goes to an active one.
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. The result can therefore be null, and the exposure wait below is
    // guarded for that.
    EXPECT_NE(form.Preview, nullptr);
    if (form.Preview) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(form.Preview));
    }
    return form.Preview;
  }
  // Waits until the preview has shown what its last read gave.
  void WaitForRead() {
    // qWaitFor keeps the event loop running while it polls, so results can be delivered to the
    // window. On a timeout the ASSERT leaves only this helper; the test itself goes on.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form.Preview->Loader().Busy(); }, 20000));
  }
  // A bare pointer to the structure on show, null when there is none. A later read can replace the
  // structure, so ask again after each read and copy any atom that is to be compared across one.
  const torix::Structure* Shown() const { return form.Preview->View->Structure().get(); }
  QString Status() const { return form.Preview->StatusText(); }
};

TEST_F(Preview, TheViewMenuSitsBetweenOptionsAndHelp) {
  const QList<QAction*> menus = form.MainMenu1->actions();
  ASSERT_EQ(menus.size(), 3);
  EXPECT_EQ(menus[0]->menu(), form.Options1);
  EXPECT_EQ(menus[1]->menu(), form.View1);
  EXPECT_EQ(menus[2]->menu(), form.Help1);
  EXPECT_EQ(form.View1->title(), "View");
  // Compares the whole list, so a second entry in the View menu fails here as well.
  EXPECT_EQ(form.View1->actions(), QList<QAction*>{form.mnuPreview});
  EXPECT_EQ(form.mnuPreview->text(), "Structure preview");
  EXPECT_EQ(form.mnuPreview->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
  EXPECT_TRUE(form.mnuPreview->isCheckable());
  EXPECT_FALSE(form.mnuPreview->isChecked());
  EXPECT_EQ(form.Preview, nullptr) << "made when first opened";
}

// The same pointer is used after each closing, so closing must hide the window and not delete it.
// The check mark has to follow whichever way it was closed, by its own box or by the menu item.
TEST_F(Preview, CtrlPOpensItTheItemIsCheckedWhileItIsOpen) {
  TPreviewWindow* preview = OpenPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_TRUE(form.mnuPreview->isChecked());
  EXPECT_EQ(Status(), "No input file named.");

  preview->close();  // its own close box
  EXPECT_FALSE(form.mnuPreview->isChecked());
  OpenPreview();
  EXPECT_TRUE(preview->isVisible()) << "the same window again";
  EXPECT_EQ(form.Preview, preview);
  form.mnuPreview->trigger();  // the item again closes it
  EXPECT_FALSE(preview->isVisible());
  EXPECT_FALSE(form.mnuPreview->isChecked());
  OpenPreview();
  // The preview is a window of its own, so leaving the program must take it down too.
  form.Exit1->trigger();
  EXPECT_FALSE(preview->isVisible());
}

// A user drops the rock-salt cell, presses Ctrl+P, sees its eight atoms in two colours
// with the cell outline, turns it, switches Mirror z and sees the triad's z flip.
TEST_F(Preview, RockSaltDroppedPreviewedTurnedAndMirrored) {
  auto mime = std::make_unique<QMimeData>();
  mime->setUrls({QUrl::fromLocalFile(kRockSalt)});
  ASSERT_TRUE(DragAndDrop(form.edtOpen, mime.get(), QPoint(20, 10)));
  TPreviewWindow* preview = OpenPreview();
  WaitForRead();
  ASSERT_NE(Shown(), nullptr) << Status().toStdString();
  EXPECT_EQ(Shown()->atoms.size(), 8u);
  EXPECT_EQ(preview->View->Caption(), "NaCl rock salt, two layers\nTORIX crystal, 8 atoms");
  EXPECT_EQ(preview->windowTitle(), "rocksalt.crs - Structure preview");
  const std::vector<TStructureView::LegendEntry> legend = preview->View->Legend();
  // Four Na and four Cl make up the eight atoms; the order of the two entries is relied on when
  // colours are picked below.
  ASSERT_EQ(legend.size(), 2u);
  EXPECT_EQ(legend[0].name, "Na");
  EXPECT_EQ(legend[0].count, 4);
  EXPECT_EQ(legend[1].name, "Cl");
  EXPECT_EQ(legend[1].count, 4);
  EXPECT_NE(legend[0].colour, legend[1].colour);

  // Each atom in its element's colour, and the cell outline through a corner of it.
  const QImage picture = preview->View->Picture();
  for (std::size_t i = 0; i < 8; ++i) {
    const torix::StructureAtom& atom = Shown()->atoms[i];
    // An atom holds an index into the structure's symbols, and the symbol holds the atomic number.
    // 11 is sodium; anything else in this cell is taken as chlorine.
    const QColor expected =
        Shown()->symbols[atom.symbol].element == 11 ? legend[0].colour : legend[1].colour;
    const QColor seen = picture.pixelColor(preview->View->AtomOnScreen(i).toPoint());
    // Seen from +z the layer at z = 2.82 hides the one at 0; compare hues, not shades.
    if (atom.z < 1) continue;
    // Shading makes a ball lighter or darker but hardly moves its hue, so twelve degrees of the
    // colour circle are enough slack.
    EXPECT_NEAR(seen.hslHue(), expected.hslHue(), 12) << "atom " << i;
  }
  // The cell is twice the 2.82 spacing of the atoms along each side, hence 5.64. No atom of the
  // layers at 0 and 2.82 has its centre there, so what is seen is the outline.
  const preview::ScreenPoint corner = preview->View->Camera().Project({5.64, 5.64, 0});
  // qGray runs from 0 to 255. The line must be more than 40 steps brighter than the background, so
  // a faint trace or an empty pixel does not pass.
  EXPECT_GT(qGray(picture.pixel(int(corner.x), int(corner.y))),
            qGray(preview::FrameRenderer::kBackground) + 40)
      << "the far corner of the cell";

  // Turn it by dragging, then mirror: the same turn, the z axis of the triad flipped.
  const QPoint middle = preview->View->rect().center();
  QTest::mousePress(preview->View, Qt::LeftButton, {}, middle);
  QTest::mouseMove(preview->View, middle + QPoint(50, -40));
  QTest::mouseRelease(preview->View, Qt::LeftButton, {}, middle + QPoint(50, -40));
  // Kept by value, so that it still holds the old turn after the mirrored structure has been read.
  const preview::Matrix turned = preview->View->Camera().Rotation();
  // This entry is 1 as long as the view looks straight along z. The z arrow would then have no
  // length on the screen and its flip could not be seen, so the test stops here if the drag did
  // nothing.
  ASSERT_NE(turned[2][2], 1) << "the drag turned it";
  const std::array<QPointF, 3> before = preview->View->TriadTips();
  form.mnuMirror->trigger();
  WaitForRead();
  ASSERT_TRUE(Shown()->options.MirrorZ);
  EXPECT_EQ(preview->View->Camera().Rotation(), turned) << "the view stays as turned";
  const std::array<QPointF, 3> after = preview->View->TriadTips();
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  // The z tip changes sign in both screen directions: a tip at (12, -9) must come back at (-12,
  // 9). The x and y tips above stay put, which tells a mirrored axis from a turned view.
  EXPECT_NEAR(after[2].x(), -before[2].x(), 1e-9);
  EXPECT_NEAR(after[2].y(), -before[2].y(), 1e-9);
  // A tip near (0, 0) would pass the two sign checks whatever happened. One at (12, -9) is 15 long
  // and counts.
  EXPECT_GT(std::hypot(before[2].x(), before[2].y()), 10) << "a z arrow one can see flip";
}

TEST_F(Preview, FollowsTheInputField) {
  OpenPreview();
  // The preview is already open, so typing alone must start the read. It must also make the loader
  // busy at once, or WaitForRead would return before the read had begun.
  TypeInto(form.edtOpen, kSilica);
  WaitForRead();
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->kind, torix::InputKind::PdbCompndFirst);
  TypeInto(form.edtOpen, kQuartz);
  WaitForRead();
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->kind, torix::InputKind::Alchemy);

  const QString missing = Path("missing.crs");
  TypeInto(form.edtOpen, missing);
  WaitForRead();
  // The quartz shown a moment ago must be gone, not left standing under the message.
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_EQ(Status(), "Nothing to show: '" + missing + "' is not an existing file.");
  EXPECT_EQ(form.Preview->View->Message(), Status()) << "the view says it too";

  // A folder does exist and here even has a reader's extension, yet it is reported like a missing
  // file because it is not a regular one.
  const QString folder = MakeFolder("folder.pdb");
  TypeInto(form.edtOpen, folder);
  WaitForRead();
  EXPECT_EQ(Status(), "Nothing to show: '" + folder + "' is not an existing file.");

  const QString notes = MakeFile("notes.txt", "nothing a reader knows\r\n");
  TypeInto(form.edtOpen, notes);
  WaitForRead();
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_EQ(Status(), "Nothing to show: '" + notes +
                          "' is not a PDB, Alchemy, TORIX crystal, TORIX input, TORIX output, XYZ, "
                          "POSCAR or CIF file.");

  TypeInto(form.edtOpen, QString());
  WaitForRead();
  EXPECT_EQ(Status(), "No input file named.");
}

// A FIFO typed into the input field is not read by the preview, whose read would
// take its bytes from Convert; a compressed file shows its atoms; an empty one and
// one damaged at its start say so.
TEST_F(Preview, AFifoIsLeftToConvertCompressedFilesShowTheirAtoms) {
  OpenPreview();
  const QString fifo = Path("piped.pdb");
  // Nothing ever opens the other end of this pipe. Opening it for reading in the ordinary way
  // would block, and the wait below would run into its limit.
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  TypeInto(form.edtOpen, fifo);
  WaitForRead();
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_EQ(Status(), "Nothing to show: '" + fifo +
                          "' can be read only once (a pipe or a device), so it is left to "
                          "Convert.");

  const QString packed = Path("silica.pdb.gz");
  // With -c gzip writes to standard output, so the example itself is left as it is.
  const std::string command =
      "gzip -c '" + kSilica.toStdString() + "' > '" + packed.toStdString() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  TypeInto(form.edtOpen, packed);
  WaitForRead();
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->kind, torix::InputKind::PdbCompndFirst);
  EXPECT_EQ(Shown()->atoms.size(), 6u);

  // A gzip header takes ten bytes, so a file cut to six ends inside it. Nothing can be unpacked,
  // which is why the message speaks of 0 bytes.
  const QString cut = MakeFile("cut.gz", ReadAll(packed).left(6));
  TypeInto(form.edtOpen, cut);
  WaitForRead();
  EXPECT_EQ(Status(), "Nothing to show: the gzip stream ends early after 0 bytes.");

  const QString empty = MakeFile("empty.pdb", QByteArray());
  TypeInto(form.edtOpen, empty);
  WaitForRead();
  EXPECT_EQ(Status(), "Nothing to show: '" + empty + "' is empty.");
}

TEST_F(Preview, FollowsTheOptionsAndKeepsTheViewOfTheSameFile) {
  TypeInto(form.edtOpen, kSilica);
  TPreviewWindow* preview = OpenPreview();
  WaitForRead();
  ASSERT_NE(Shown(), nullptr);
  // A copy, not a reference: the reads below replace the structure this atom belongs to.
  const torix::StructureAtom plain = Shown()->atoms.at(1);
  // Doubling the scale moves it away from the fitting one, so a view framed afresh by the next
  // read would be noticed.
  preview->View->Camera().Zoom(2, 10, 10);
  const double zoomed = preview->View->Camera().Scale();

  form.mnuTranspose->trigger();
  WaitForRead();
  ASSERT_TRUE(Shown()->options.TransposeXY);
  EXPECT_FALSE(Shown()->options.MirrorZ);
  // Transposing swaps x and y and leaves z alone: an atom at (1, 2, 3) is shown at (2, 1, 3).
  EXPECT_EQ(Shown()->atoms.at(1).x, plain.y);
  EXPECT_EQ(Shown()->atoms.at(1).y, plain.x);
  EXPECT_EQ(Shown()->atoms.at(1).z, plain.z);
  EXPECT_NEAR(preview->View->Camera().Scale(), zoomed, zoomed * 1e-9) << "the zoom stays";

  form.mnuMirror->trigger();
  WaitForRead();
  EXPECT_EQ(Shown()->atoms.at(1).z, -plain.z);
  // Two options are switched without a wait between them, so the second change may arrive while
  // the first is still being read. What is shown in the end must match the last state, with both
  // off.
  form.mnuMirror->trigger();
  form.mnuTranspose->trigger();
  WaitForRead();
  EXPECT_EQ(Shown()->atoms.at(1).x, plain.x);
  EXPECT_EQ(Shown()->atoms.at(1).z, plain.z);

  // Another file is framed afresh.
  TypeInto(form.edtOpen, kQuartz);
  WaitForRead();
  // The scale is back at the fitting one, so the doubling made for the silica was not carried over
  // to the quartz.
  EXPECT_NEAR(preview->View->Camera().Scale(), preview->View->Camera().FittingScale(), 1e-9);
}

TEST_F(Preview, ABadFileShowsTheAtomsBeforeTheBadLineAndTheReasonAConversionGives) {
  const QByteArray bad =
      "    4\r\n"
      "   1.000     0.000      0.000  Si \r\n"
      "   2.000     0.000      0.000  O  \r\n"
      "   3.000     0.000      0.000  O  \r\n"
      "   4.0x0     0.000      0.000  O  \r\n"
      "    5.000   5.000\r\n";
  const QString path = MakeFile("bad.in", bad);
  torix::Converter converter;
  torix::SilentProgress silent;
  // The same file goes through a real conversion, so the preview's reason is compared with what
  // Convert says today and not with a copied text.
  const torix::ConvertOutcome converted = converter.ConvertFile(
      path.toStdString(), Path("bad.pdb").toStdString(), torix::SaveType::Pdb, {}, silent);
  ASSERT_FALSE(converted.stopReason.empty());

  TypeInto(form.edtOpen, path);
  OpenPreview();
  WaitForRead();
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->atoms.size(), 3u);
  EXPECT_EQ(Shown()->stopReason, converted.stopReason);
  EXPECT_EQ(Status(), "Reading stopped: " + QString::fromStdString(converted.stopReason) +
                          ". The 3 atoms read before it are shown.");
  // The comparison above would also hold if both gave the same useless reason, so the place of the
  // error is checked by itself.
  EXPECT_TRUE(Status().contains("line 5, columns 1-8")) << Status().toStdString();
}

TEST_F(Preview, ANewInputCancelsTheReadRunningAndOnlyTheNewFileIsShown) {
  // A PDB file large enough that its read is still running when the input changes.
  QByteArray big = "COMPND    BIG\r\n";
  // With its line end this is 68 bytes, so 300000 of them come to about 20 MB.
  const QByteArray line = "HETATM    1 NA   MOL     1       1.000   2.000   3.000  1.00  0.00\r\n";
  big.reserve(line.size() * 300000 + 32);
  for (int i = 0; i < 300000; ++i) big += line;
  const QString bigPath = MakeFile("big.pdb", big);

  TPreviewWindow* preview = OpenPreview();
  TypeInto(form.edtOpen, bigPath);
  // If the read were already over there would be nothing to cancel and the test would prove
  // nothing, so it stops here.
  ASSERT_TRUE(preview->Loader().Busy());
  EXPECT_TRUE(Status().startsWith("Reading big.pdb...")) << Status().toStdString();
  TypeInto(form.edtOpen, kRockSalt);
  WaitForRead();
  // The new file being shown is not enough. The cancelled read gets time to end, and the event
  // loop runs on, so that a late result from it would turn up before the checks.
  preview->Loader().WaitForIdle();
  QApplication::processEvents();
  QTest::qWait(50);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->atoms.size(), 8u) << "the rock-salt cell, never the cancelled big file";
  EXPECT_EQ(preview->windowTitle(), "rocksalt.crs - Structure preview");
}

TEST_F(Preview, AClosedPreviewReadsNothingAndCatchesUpWhenOpenedAgain) {
  TPreviewWindow* preview = OpenPreview();
  preview->close();
  TypeInto(form.edtOpen, kQuartz);
  // With the preview open, the loader is busy as soon as a name is typed, so an idle loader right
  // after typing means that no read was started.
  EXPECT_FALSE(preview->Loader().Busy()) << "nothing read while closed";
  OpenPreview();
  WaitForRead();
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->kind, torix::InputKind::Alchemy);
}

TEST_F(Preview, TheMainWindowConvertsAsBeforeWhileThePreviewIsOpen) {
  OpenPreview();
  // The output goes next to the input, so a copy is converted and the examples folder stays
  // untouched.
  const QString input = MakeFile("copy/silica.pdb", ReadAll(kSilica));
  TypeInto(form.edtOpen, input);
  WaitForRead();
  ASSERT_TRUE(form.btnConvert->isEnabled());
  form.btnConvert->click();
  EXPECT_EQ(form.StatusText(), "Converted 6 atoms to TORIX format.");
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(Shown()->atoms.size(), 6u);
}

// Every layout, with the window's options, gives the bytes a conversion gives.
TEST_F(Preview, ExportWritesEachLayoutAsAConversionWould) {
  TPreviewWindow* preview = OpenPreview();
  TypeInto(form.edtOpen, kRockSalt);
  form.mnuMirror->trigger();
  WaitForRead();
  ASSERT_NE(Shown(), nullptr);
  for (const torix::SaveTypeRow& row : torix::SaveTypes()) {
    // The target is made beforehand, empty, so the export has to write over an existing file. The
    // extension is passed with its length, so it needs no closing zero.
    const QString exported = MakeFile(
        QStringLiteral("out/exported") +
            QString::fromLatin1(row.extension.data(), static_cast<qsizetype>(row.extension.size())),
        "");
    QString suggested;
    // Takes the place of the file dialog. It refers to variables of this pass of the loop, so it
    // is set anew on each pass and replaced once the loop is over.
    preview->AskExportPath = [&](const QString& name) {
      suggested = name;
      return TPreviewWindow::ExportChoice{exported, row.type};
    };
    preview->btnExport->click();
    EXPECT_EQ(suggested, "rocksalt");

    const QString expected = MakeFile(QStringLiteral("out/expected"), "");
    torix::Converter converter;
    const QString point = QLocale::system().decimalPoint();
    // Coordinates are written with the system's decimal sign, so the comparison must use it too: a
    // locale with "," gives ','. A sign longer than one character falls back to the point.
    converter.decimalSeparator = point.size() == 1 ? point.at(0).toLatin1() : '.';
    torix::SilentProgress progress;
    // MirrorZ repeats the option switched on in the window above. The two have to agree, or the
    // files would differ in every z that is not zero.
    converter.ConvertFile(kRockSalt.toStdString(), expected.toStdString(), row.type,
                          {.MirrorZ = true, .TransposeXY = false}, progress);
    EXPECT_EQ(ReadAll(exported), ReadAll(expected)) << row.word;
    EXPECT_TRUE(preview->StatusText().startsWith(QStringLiteral("Converted 8 atoms to ")))
        << preview->StatusText().toStdString();
  }
  // Cancelled, nothing is written.
  preview->AskExportPath = [](const QString&) { return TPreviewWindow::ExportChoice{}; };
  // An ExportChoice left at its defaults stands for a dialog that was cancelled.
  preview->btnExport->click();
}

}  // namespace

// ---------------------------------------------------------------------------------
// A companion window: beside the main window, back where it was left.

TEST_F(Preview, OpensBesideTheMainWindowNeverOverIt) {
  const QRect screen = form.screen()->availableGeometry();
  TPreviewWindow* preview = OpenPreview();
  ASSERT_NE(preview, nullptr);
  // frameGeometry counts the title bar and borders, so not even the frames may overlap.
  EXPECT_FALSE(preview->frameGeometry().intersects(form.frameGeometry()))
      << "preview " << preview->frameGeometry().x() << ',' << preview->frameGeometry().y();
  EXPECT_TRUE(screen.contains(preview->frameGeometry()));
}

TEST_F(Preview, OpensBesideTheMainWindowAlsoAtTheScreensRightEdge) {
  const QRect screen = form.screen()->availableGeometry();
  // QRect's right() is the last column inside, not the one after it, hence the + 1. On a screen
  // from 0 to 799 a window 300 wide goes to x = 500 and ends at 799.
  form.move(screen.right() + 1 - form.frameGeometry().width(), screen.top());
  QCoreApplication::processEvents();
  // Checks that the window really got there; otherwise the test would only repeat the one before
  // it.
  ASSERT_EQ(form.frameGeometry().right(), screen.right());
  TPreviewWindow* preview = OpenPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->frameGeometry().intersects(form.frameGeometry()));
  EXPECT_TRUE(screen.contains(preview->frameGeometry()));
}

TEST_F(Preview, ReopensWhereAndAtTheSizeItWasLeft) {
  TPreviewWindow* preview = OpenPreview();
  ASSERT_NE(preview, nullptr);
  const QPoint place(430, 210);
  // A size of the user's own, above the least its buttons need.
  const QSize size(preview->minimumSizeHint().width() + 17, 222);
  preview->move(place);
  preview->resize(size);
  // Lets the move and the resize reach the window before it is closed.
  QCoreApplication::processEvents();
  preview->close();
  form.move(40, 30);  // the main window moved meanwhile: the preview stays where it was left
  OpenPreview();
  EXPECT_EQ(preview->pos(), place);
  EXPECT_EQ(preview->size(), size);
  form.mnuPreview->trigger();  // closed from the menu, too
  OpenPreview();
  EXPECT_EQ(preview->pos(), place);
  EXPECT_EQ(preview->size(), size);
}

// ---------------------------------------------------------------------------------
// Following the file on disk.

class PreviewOnDisk : public Preview {
 protected:
  // The rock-salt cell with its second atom's x changed to `x` (8 columns).
  static QByteArray RockSalt(const char* x) {
    QByteArray text = ReadAll(kRockSalt);
    // Looks for all three coordinates, since 2.820 alone also occurs in other atoms. Only the
    // first match is changed.
    const int second = text.indexOf("    2.820   2.820   0.000");
    EXPECT_GE(second, 0);
    text.replace(second, 9, QByteArray(" ") + x);
    return text;
  }
  // Waits up to a second, the most a change may take to show.
  static bool WithinASecond(const std::function<bool()>& shown) {
    // The event loop runs during the wait, so notices of file changes and timers get through.
    return QTest::qWaitFor(shown, 1000);
  }
  // The order matters: during a read the old structure may still be up, and at(1) needs the count
  // checked first. The exact comparison works for callers that pass the float nearest to the
  // decimal written in the file.
  bool ShowsSecondAtomAt(float x) const {
    return !form.Preview->Loader().Busy() && Shown() != nullptr && Shown()->atoms.size() == 8 &&
           Shown()->atoms.at(1).x == x;
  }
  void Write(const QString& path, const QByteArray& content) {
    // Truncates and rewrites the same file, unlike a rename, which puts a new one in its place.
    // Leaving the function closes the file and flushes what was written.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
  }
};

TEST_F(PreviewOnDisk, AFileRewrittenOnDiskIsReadAgainWithinASecondKeepingTheView) {
  const QString path = MakeFile("cell/rocksalt.crs", RockSalt("  2.820"));
  TypeInto(form.edtOpen, path);
  TPreviewWindow* preview = OpenPreview();
  WaitForRead();
  ASSERT_TRUE(ShowsSecondAtomAt(2.82f)) << Status().toStdString();
  preview->View->setFocus();
  QTest::keyClick(preview->View, Qt::Key_Left);
  QTest::keyClick(preview->View, Qt::Key_Up);
  preview->View->Camera().Zoom(2, 10, 10);
  // A copy of the whole camera, taken after turning and zooming, to compare with once the file has
  // been read again.
  const preview::Camera before = preview->View->Camera();

  // The new text is exactly as long as the old one, so a change in file size cannot be what gives
  // the rewrite away.
  Write(path, RockSalt("  2.500"));
  EXPECT_TRUE(WithinASecond([&] { return ShowsSecondAtomAt(2.5f); })) << Status().toStdString();
  EXPECT_EQ(preview->View->Camera().Rotation(), before.Rotation()) << "the turn stays";
  // Compared exactly, without a tolerance: the camera has to be left alone, not fitted again to
  // nearly the same view.
  EXPECT_EQ(preview->View->Camera().Scale(), before.Scale()) << "the zoom stays";
  EXPECT_EQ(preview->View->Camera().Centre(), before.Centre());
  EXPECT_EQ(Status(), "8 atoms.");
}

TEST_F(PreviewOnDisk, AFileReplacedByARenameIsReadAgainAndStillWatchedAfter) {
  const QString path = MakeFile("cell/rocksalt.crs", RockSalt("  2.820"));
  TypeInto(form.edtOpen, path);
  OpenPreview();
  WaitForRead();
  ASSERT_TRUE(ShowsSecondAtomAt(2.82f));

  // As editors save and TORIX writes its listing: another file renamed over it.
  const QString written = MakeFile("cell/rocksalt.crs.new", RockSalt("  2.600"));
  // After the rename the path names a different file. A watch tied to the old one would hear
  // nothing more, which the write further down tests.
  ASSERT_EQ(
      std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()), 0);
  EXPECT_TRUE(WithinASecond([&] { return ShowsSecondAtomAt(2.6f); })) << Status().toStdString();

  Write(path, RockSalt("  2.700"));  // the new file is watched in its turn
  EXPECT_TRUE(WithinASecond([&] { return ShowsSecondAtomAt(2.7f); })) << Status().toStdString();
}

TEST_F(PreviewOnDisk, AFileDeletedOnDiskSaysSoAsAMissingFileDoes) {
  const QString path = MakeFile("cell/rocksalt.crs", RockSalt("  2.820"));
  TypeInto(form.edtOpen, path);
  OpenPreview();
  WaitForRead();
  ASSERT_TRUE(ShowsSecondAtomAt(2.82f));

  ASSERT_TRUE(QFile::remove(path));
  const QString missing =
      QStringLiteral("Nothing to show: '%1' is not an existing file.").arg(path);
  // Waits for the message itself, as there is no new structure to wait for.
  EXPECT_TRUE(WithinASecond([&] { return Status() == missing; })) << Status().toStdString();
  EXPECT_EQ(Shown(), nullptr);

  // At this point the path names no file, so a watch on the file alone could not see it return.
  MakeFile("cell/rocksalt.crs", RockSalt("  2.400"));  // and back again
  EXPECT_TRUE(WithinASecond([&] { return ShowsSecondAtomAt(2.4f); })) << Status().toStdString();
}

TEST_F(PreviewOnDisk, AnotherFileWrittenInTheFolderReadsNothingAgain) {
  const QString path = MakeFile("cell/rocksalt.crs", RockSalt("  2.820"));
  TypeInto(form.edtOpen, path);
  OpenPreview();
  WaitForRead();
  // The address serves as the mark of this one read: a second read of the unchanged file would
  // show equal atoms but another object.
  const torix::Structure* first = Shown();
  ASSERT_NE(first, nullptr);
  MakeFile("cell/other.pdb", "x");
  // Three settling periods leave time for a wrongly started read to begin and show its result.
  QTest::qWait(3 * FileWatch::kSettleMilliseconds);
  EXPECT_EQ(Shown(), first) << "the same structure, not read again";
}
