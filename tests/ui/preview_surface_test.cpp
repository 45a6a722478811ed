// The preview's Surface strip offscreen: the fields filled for a small copper crystal
// show its slab (the count, the top plane at z = 0, the a x b outline without c
// edges), a face that cannot be made says why and keeps the view, clearing the face
// shows the file again, and "Export structure..." writes the slab.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <string>

#include "converter/converter.h"
#include "engine/conversion/progress.h"
#include "engine/conversion/save_type_row.h"
#include "engine/crystal/slab_errors.h"
#include "engine/model/structure.h"
#include "ui/preview/preview_window.h"
#include "ui/preview/structure_view.h"
#include "ui/preview/surface_slab.h"
#include "ui/preview/surface_strip.h"

namespace {

const std::string kCopper = TORIXCRAFT_UI_TEST_DATA "/copper.cif";
const std::string kRockSaltLayers = TORIXCRAFT_EXAMPLES "/rocksalt.crs";
// The 2 x 2 cell of Cu(111): 2 x 2.556 by 2 x 4.427 Å.
constexpr double kSideX = 5.112, kSideY = 8.855;
constexpr double kClose = 2e-3;

double LowestZ(const torix::Structure& s) {
  float low = s.atoms.at(0).z;
  for (const torix::StructureAtom& atom : s.atoms) low = std::min(low, atom.z);
  return low;
}
double HighestZ(const torix::Structure& s) {
  float high = s.atoms.at(0).z;
  for (const torix::StructureAtom& atom : s.atoms) high = std::max(high, atom.z);
  return high;
}

// The lengths of the two vectors the outline spans, the shorter first.
std::pair<double, double> OutlineSides(const TStructureView& view) {
  const torix::Cell& cell = *view.DrawnCell();
  const double a = torix::Length(cell.vectors[0]), b = torix::Length(cell.vectors[1]);
  return std::minmax(a, b);
}

torix::StructureOutcome ReadBack(const QString& path) {
  torix::Converter converter;
  torix::SilentProgress progress;
  return converter.ReadStructure(path.toStdString(), {}, progress);
}

class SurfaceStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    window.ShowError = [this](const QString& message) { errors << message; };
    window.resize(700, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void Follow(const std::string& path, torix::ConversionOptions options = {}) {
    window.Follow(path, options, torix::Converter{});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window.Loader().Busy(); }, 20000));
    ASSERT_NE(window.View->Structure(), nullptr) << window.StatusText().toStdString();
  }

  // Fills the fields; the strip waits for the typing to pause, then the view changes.
  void Ask(const QString& face, int layers = 0, int repeatX = 1, int repeatY = 1,
           int termination = 1) {
    window.Surface->spnLayers->setValue(layers);
    window.Surface->spnRepeatX->setValue(repeatX);
    window.Surface->spnRepeatY->setValue(repeatY);
    window.Surface->spnTermination->setValue(termination);
    window.Surface->edtFace->clear();
    QTest::keyClicks(window.Surface->edtFace, face);
    Settle();
  }
  void Settle() { QTest::qWait(TSurfaceStrip::kSettleMilliseconds * 2); }

  const torix::Structure& Shown() const { return *window.View->Structure(); }
  std::string StripText() const { return window.Surface->StatusText().toStdString(); }

  QTemporaryDir dir;
  TPreviewWindow window;
  QStringList errors;
};

TEST_F(SurfaceStrip, CopperOneOneOneSixLayersTwoByTwo) {
  Follow(kCopper);
  ASSERT_EQ(Shown().atoms.size(), 4u) << "the file's own cell first";
  EXPECT_EQ(window.View->CellEdges().size(), 12u);
  EXPECT_FALSE(window.Surface->IsOn());

  Ask("1,1,1", 6, 2, 2);
  ASSERT_EQ(Shown().atoms.size(), 48u) << StripText();
  EXPECT_NEAR(LowestZ(Shown()), 0, kClose) << "the top plane at z = 0, depth growing";
  EXPECT_GT(HighestZ(Shown()), 10);
  const auto [shorter, longer] = OutlineSides(*window.View);
  EXPECT_NEAR(shorter, kSideX, kClose);
  EXPECT_NEAR(longer, kSideY, kClose);
  EXPECT_EQ(window.View->CellEdges().size(), 4u) << "a x b only: c does not repeat";
  for (const preview::CellEdge& edge : window.View->CellEdges()) {
    EXPECT_NEAR(edge.from[2], 0, 1e-9);
    EXPECT_NEAR(edge.to[2], 0, 1e-9);
  }
  EXPECT_NE(StripText().find("(1 1 1)"), std::string::npos) << StripText();
  EXPECT_NE(StripText().find("48 atoms"), std::string::npos) << StripText();
  EXPECT_NE(StripText().find("Fm-3m"), std::string::npos) << StripText();
}

// Every field takes part: layers, each repeat, the four-index form refused for a
// cubic crystal, and the period default.
TEST_F(SurfaceStrip, EachFieldChangesTheSlab) {
  Follow(kCopper);
  struct Case {
    const char* face;
    int layers, repeatX, repeatY;
    std::size_t atoms;
  };
  const Case cases[] = {
      {"1,1,1", 3, 1, 1, 6},  {"1,1,1", 6, 1, 1, 12}, {"1,1,1", 6, 3, 1, 36},
      {"1,1,1", 6, 1, 2, 24}, {"1,0,0", 4, 1, 1, 4},  {" 1, 0, 0 ", 2, 2, 2, 8},
      {"1,1,1", 0, 1, 1, 6},  // one period: ABC
  };
  for (const Case& k : cases) {
    Ask(QString::fromLatin1(k.face), k.layers, k.repeatX, k.repeatY);
    EXPECT_EQ(Shown().atoms.size(), k.atoms)
        << k.face << " layers " << k.layers << " repeat " << k.repeatX << "x" << k.repeatY << ": "
        << StripText();
  }
}

TEST_F(SurfaceStrip, AFaceThatCannotBeMadeSaysWhyAndKeepsTheView) {
  Follow(kCopper);
  Ask("1,1,1", 6, 2, 2);
  const auto good = window.View->Structure();
  ASSERT_EQ(good->atoms.size(), 48u);
  struct Case {
    const char* face;
    int termination;
    const char* said;
  };
  const Case cases[] = {
      {"1,x,1", 1, "'x' is not a whole number"},
      {"0,0,0", 1, "zero"},
      {"1,1", 1, "1,1"},
      {"1,1,-2,0", 1, "hexagonal"},
      {"1,1,1", 9, "termination"},
  };
  for (const Case& k : cases) {
    Ask(QString::fromLatin1(k.face), 6, 2, 2, k.termination);
    EXPECT_EQ(window.View->Structure(), good) << k.face << ": the last good view stays";
    EXPECT_EQ(StripText().rfind("No slab: ", 0), 0u) << k.face << ": " << StripText();
    EXPECT_NE(StripText().find(k.said), std::string::npos) << k.face << ": " << StripText();
  }
}

// The limits that keep the preview responsive: a slab of too many atoms is refused
// before a single atom is made, and so is a crystal too large to analyse.
TEST_F(SurfaceStrip, TooLargeASlabOrCrystalSaysSoAndKeepsTheView) {
  Follow(kCopper);
  Ask("1,1,1", 6, 2, 2);
  const auto good = window.View->Structure();
  ASSERT_EQ(good->atoms.size(), 48u);
  Ask("1,1,1", 6, 500, 500);  // 2 atoms a plane and cell: 3,000,000
  EXPECT_EQ(window.View->Structure(), good);
  EXPECT_EQ(StripText(),
            "No slab: the slab would hold 3000000 atoms; the preview shows at most 2000000.");

  torix::PreciseStructureBuilder builder({}, 0);
  torix::Cell cell{{{{100, 0, 0}, {0, 100, 0}, {0, 0, 100}}}, {true, true, true}};
  builder.SetCell(cell);
  const auto atoms = std::int32_t(preview::kMostCrystalAtoms + 1);
  builder.Header(atoms, 0, 100, 100, "LARGE");
  for (std::int32_t i = 0; i < atoms; ++i) builder.Atom("Cu", i % 100, i / 100, 0);
  builder.Trailer(atoms, 100, 100);
  preview::SurfaceFields fields;
  fields.face = "1,0,0";
  try {
    preview::MakeSurfaceSlab(builder.Take(), "'large.cif'", fields, {}, 10);
    ADD_FAILURE() << "a crystal past the limit was cut";
  } catch (const torix::SlabNotPossible& e) {
    EXPECT_STREQ(e.what(),
                 "'large.cif' holds 5001 atoms; the preview cuts slabs from crystals of at most "
                 "5000");
  }
}

TEST_F(SurfaceStrip, AFileWithoutABulkCellSaysSo) {
  Follow(kRockSaltLayers);
  const auto file = window.View->Structure();
  Ask("1,1,1");
  EXPECT_EQ(window.View->Structure(), file);
  EXPECT_NE(StripText().find("periodic"), std::string::npos) << StripText();
}

TEST_F(SurfaceStrip, ClearingTheFaceShowsTheFileAgain) {
  Follow(kCopper);
  const auto file = window.View->Structure();
  Ask("1,1,1", 6, 2, 2);
  ASSERT_EQ(Shown().atoms.size(), 48u);
  window.Surface->edtFace->clear();
  Settle();
  EXPECT_EQ(window.View->Structure(), file);
  EXPECT_EQ(window.View->CellEdges().size(), 12u);
  EXPECT_TRUE(StripText().empty());
}

// The window's mirror applies to the slab as to any file: the surface faces up.
TEST_F(SurfaceStrip, MirroredSlabHasItsTopAtZeroAndGrowsDown) {
  Follow(kCopper, {true, false});
  Ask("1,1,1", 6, 2, 2);
  ASSERT_EQ(Shown().atoms.size(), 48u) << StripText();
  EXPECT_NEAR(HighestZ(Shown()), 0, kClose);
  EXPECT_LT(LowestZ(Shown()), -10);
  for (const preview::CellEdge& edge : window.View->CellEdges()) {
    EXPECT_NEAR(edge.to[2], 0, 1e-9);
  }
}

// The file read again with the strip on shows the new file's slab.
TEST_F(SurfaceStrip, FollowingTheFileAgainKeepsTheSlab) {
  Follow(kCopper);
  Ask("1,0,0", 2, 1, 1);
  ASSERT_EQ(Shown().atoms.size(), 2u);
  Follow(kCopper);
  EXPECT_EQ(Shown().atoms.size(), 2u) << StripText();
}

TEST_F(SurfaceStrip, ExportWritesTheSlab) {
  Follow(kCopper);
  Ask("1,1,1", 6, 2, 2);
  ASSERT_EQ(Shown().atoms.size(), 48u);
  struct Case {
    torix::SaveType type;
    const char* name;
  };
  for (const Case k :
       {Case{torix::SaveType::Crystal, "slab.crs"}, Case{torix::SaveType::Xyz, "slab.xyz"}}) {
    const QString path = dir.filePath(QString::fromLatin1(k.name));
    QString suggested;
    window.AskExportPath = [&](const QString& name) {
      suggested = name;
      return TPreviewWindow::ExportChoice{path, k.type};
    };
    window.btnExport->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(suggested, "copper-slab");
    EXPECT_EQ(window.StatusText().left(18), "Converted 48 atoms")
        << window.StatusText().toStdString();
    const torix::StructureOutcome back = ReadBack(path);
    ASSERT_EQ(back.structure.atoms.size(), 48u) << k.name;
    EXPECT_NEAR(std::min(back.structure.cellA, back.structure.cellB), kSideX, kClose) << k.name;
    EXPECT_NEAR(std::max(back.structure.cellA, back.structure.cellB), kSideY, kClose) << k.name;
    EXPECT_NEAR(LowestZ(back.structure), 0, kClose) << k.name;
    if (k.type == torix::SaveType::Xyz) {
      ASSERT_TRUE(back.structure.cell.has_value());
      EXPECT_TRUE(back.structure.cell->periodic[0] && back.structure.cell->periodic[1]);
      EXPECT_FALSE(back.structure.cell->periodic[2]) << "a slab does not repeat along c";
      // Written as --surface writes it: the same title, the face and the space group.
      EXPECT_EQ(back.structure.title, "(1 1 1) slab of Fm-3m (225)");
    }
  }
  // A face that cannot be made exports nothing, and says why.
  Ask("1,x,1", 6, 2, 2);
  const QString never = dir.filePath("never.crs");
  window.AskExportPath = [&](const QString&) {
    return TPreviewWindow::ExportChoice{never, torix::SaveType::Crystal};
  };
  window.btnExport->click();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains("not a whole number")) << errors[0].toStdString();
  EXPECT_FALSE(QFile::exists(never));
}

}  // namespace
