// The cell outline the preview draws, checked by the geometry the view computes (the
// edges' end points in model space): a hexagonal crystal read from a CIF, a cell that
// repeats along c, a slab whose c does not repeat, a file that gives only a and b,
// each under the mirror and the exchange the atoms are shown with.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "engine/conversion/progress.h"
#include "engine/model/structure.h"
#include "ui/preview/cell_outline.h"
#include "ui/preview/frame_renderer.h"
#include "ui/preview/structure_view.h"

namespace {

using torix::Vector3;

constexpr double kClose = 1e-4;
constexpr double kQuarterTurn =
    3.14159265358979323846 / 2;  // Å; the atoms are kept in single precision

const torix::ConversionOptions kEveryOptions[] = {
    {false, false}, {true, false}, {false, true}, {true, true}};

std::string Named(torix::ConversionOptions options) {
  return std::string(options.MirrorZ ? "-z" : "") + (options.TransposeXY ? " -x" : "");
}

// Wurtzite GaN, the four atoms of one hexagonal cell (a = 3.189, c = 5.185 Å).
constexpr const char* kGalliumNitride = R"(data_GaN
_cell_length_a 3.189
_cell_length_b 3.189
_cell_length_c 5.185
_cell_angle_alpha 90
_cell_angle_beta 90
_cell_angle_gamma 120
loop_
_atom_site_label
_atom_site_type_symbol
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
Ga1 Ga 0.333333 0.666667 0.0
Ga2 Ga 0.666667 0.333333 0.5
N1 N 0.333333 0.666667 0.377
N2 N 0.666667 0.333333 0.877
)";

Vector3 Moved(Vector3 v, torix::ConversionOptions options) {
  torix::ApplyOptions(options, v[0], v[1], v[2]);
  return v;
}

bool Near(const Vector3& u, const Vector3& v) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(u[i] - v[i]) > kClose) return false;
  }
  return true;
}

bool HasEdge(const std::vector<preview::CellEdge>& edges, const Vector3& from, const Vector3& to) {
  return std::any_of(edges.begin(), edges.end(), [&](const preview::CellEdge& e) {
    return (Near(e.from, from) && Near(e.to, to)) || (Near(e.from, to) && Near(e.to, from));
  });
}

Vector3 Sum(const Vector3& u, const Vector3& v) { return {u[0] + v[0], u[1] + v[1], u[2] + v[2]}; }

// The edges of the box spanned by `vectors` (1, 2 or 3 of them), worked out by hand.
std::vector<std::pair<Vector3, Vector3>> BoxEdges(const std::vector<Vector3>& vectors) {
  const Vector3 o{0, 0, 0};
  std::vector<std::pair<Vector3, Vector3>> edges;
  if (vectors.size() == 1) return {{o, vectors[0]}};
  const Vector3 &a = vectors[0], &b = vectors[1];
  if (vectors.size() == 2) return {{o, a}, {o, b}, {a, Sum(a, b)}, {b, Sum(a, b)}};
  const Vector3& c = vectors[2];
  const Vector3 ab = Sum(a, b), ac = Sum(a, c), bc = Sum(b, c), abc = Sum(ab, c);
  return {{o, a},  {o, b},  {o, c},  {a, ab},   {a, ac},   {b, ab},
          {b, bc}, {c, ac}, {c, bc}, {ab, abc}, {ac, abc}, {bc, abc}};
}

void ExpectEdges(const std::vector<preview::CellEdge>& drawn, const std::vector<Vector3>& vectors,
                 const std::string& context) {
  const auto expected = BoxEdges(vectors);
  EXPECT_EQ(drawn.size(), expected.size()) << context;
  for (const auto& [from, to] : expected) {
    EXPECT_TRUE(HasEdge(drawn, from, to))
        << context << ": no edge from (" << from[0] << ", " << from[1] << ", " << from[2]
        << ") to (" << to[0] << ", " << to[1] << ", " << to[2] << ")";
  }
}

std::shared_ptr<torix::Structure> Built(torix::ConversionOptions options, double cellA,
                                        double cellB, const std::optional<torix::Cell>& cell,
                                        const std::vector<Vector3>& atoms) {
  torix::StructureBuilder builder(options, 0);
  if (cell) builder.SetCell(*cell);
  builder.Header(std::int32_t(atoms.size()), 0, cellA, cellB, "CELL");
  for (const Vector3& r : atoms) builder.Atom("Cu", r[0], r[1], r[2]);
  builder.Trailer(std::int32_t(atoms.size()), cellA, cellB);
  return std::make_shared<torix::Structure>(builder.Take());
}

class PreviewCell : public ::testing::Test {
 protected:
  std::shared_ptr<torix::Structure> Read(const std::string& text,
                                         torix::ConversionOptions options) {
    EXPECT_TRUE(dir.isValid());
    const std::string path = dir.filePath("crystal.cif").toStdString();
    std::ofstream(path, std::ios::binary) << text;
    torix::Converter converter;
    torix::SilentProgress progress;
    torix::StructureOutcome outcome = converter.ReadStructure(path, options, progress);
    EXPECT_TRUE(outcome.ran);
    return std::make_shared<torix::Structure>(std::move(outcome.structure));
  }

  QTemporaryDir dir;
  TStructureView view;
};

// The fault this caught: a hexagonal cell drawn as an a x b rectangle, with half the
// atoms outside it. The outline is the 120-degree parallelepiped, and every atom lies
// inside it, whichever options the atoms are shown with.
TEST_F(PreviewCell, HexagonalCrystalIsOutlinedByItsOwnCellWithEveryAtomInside) {
  const Vector3 a{3.189, 0, 0}, b{-1.5945, 3.189 * std::sqrt(3.0) / 2, 0}, c{0, 0, 5.185};
  for (const torix::ConversionOptions options : kEveryOptions) {
    view.SetStructure(Read(kGalliumNitride, options), false);
    ASSERT_TRUE(view.DrawnCell().has_value()) << Named(options);
    ExpectEdges(view.CellEdges(), {Moved(a, options), Moved(b, options), Moved(c, options)},
                "GaN" + Named(options));
    const torix::Cell& drawn = *view.DrawnCell();
    ASSERT_EQ(view.Structure()->atoms.size(), 4u);
    for (const torix::StructureAtom& atom : view.Structure()->atoms) {
      const Vector3 f = torix::Fractional(drawn, {atom.x, atom.y, atom.z});
      for (int i = 0; i < 3; ++i) {
        EXPECT_GE(f[i], -kClose) << Named(options) << " fraction " << i;
        EXPECT_LE(f[i], 1 + kClose) << Named(options) << " fraction " << i;
      }
    }
  }
}

// A whole cell given as vectors: twelve edges where c repeats, the four of a and b
// where it does not (a slab: its c only says how deep the box is).
TEST_F(PreviewCell, CEdgesOnlyWhereCRepeats) {
  struct Case {
    const char* name;
    std::array<bool, 3> periodic;
    std::size_t edges;
  };
  const Case cases[] = {
      {"bulk", {true, true, true}, 12},
      {"slab", {true, true, false}, 4},
  };
  const Vector3 a{4, 0, 0}, b{1, 3, 0}, c{0.5, 0.5, 6};
  for (const Case& k : cases) {
    for (const torix::ConversionOptions options : kEveryOptions) {
      const std::string context = k.name + Named(options);
      // The structure holds the cell moved with its atoms, as a conversion passes it on.
      const torix::Cell cell = torix::TransformCell(options, torix::Cell{{a, b, c}, k.periodic});
      view.SetStructure(Built(options, 4, 3, cell, {{1, 1, 1}}), false);
      ASSERT_EQ(view.CellEdges().size(), k.edges) << context;
      std::vector<Vector3> spanned{Moved(a, options), Moved(b, options)};
      if (k.periodic[2]) spanned.push_back(Moved(c, options));
      ExpectEdges(view.CellEdges(), spanned, context);
    }
  }
}

// A file that gives only the lengths a and b: a along x and b along y as the file
// has them, then moved like the atoms (with -x, a runs along y); no c. One length
// alone is one edge.
TEST_F(PreviewCell, LengthsAloneGiveTheRectangleMovedLikeTheAtoms) {
  struct Case {
    double cellA, cellB;
    std::vector<Vector3> spanned;  // before the options
  };
  const Case cases[] = {
      {7.23, 5.112, {{7.23, 0, 0}, {0, 5.112, 0}}},
      {7.23, 0, {{7.23, 0, 0}}},
      {0, 5.112, {{0, 5.112, 0}}},
      {0, 0, {}},
      {std::nan(""), -3, {}},
  };
  for (const Case& k : cases) {
    for (const torix::ConversionOptions options : kEveryOptions) {
      const std::string context =
          std::to_string(k.cellA) + " x " + std::to_string(k.cellB) + Named(options);
      view.SetStructure(Built(options, k.cellA, k.cellB, std::nullopt, {{1, 2, 3}}), false);
      if (k.spanned.empty()) {
        EXPECT_FALSE(view.DrawnCell().has_value()) << context;
        EXPECT_TRUE(view.CellEdges().empty()) << context;
        continue;
      }
      std::vector<Vector3> spanned;
      for (const Vector3& v : k.spanned) spanned.push_back(Moved(v, options));
      ExpectEdges(view.CellEdges(), spanned, context);
    }
  }
  // Transposed, the a edge lies along y, beside the atom that moved there with it.
  view.SetStructure(Built({false, true}, 7.23, 5.112, std::nullopt, {{7, 0.5, 0}}), false);
  EXPECT_TRUE(HasEdge(view.CellEdges(), {0, 0, 0}, {0, 7.23, 0}));
  EXPECT_NEAR(view.Structure()->atoms[0].y, 7, kClose);
}

// The view frames the whole outline: a cell larger than the atoms' extent still fits.
TEST_F(PreviewCell, ViewFramesEveryCornerOfTheCell) {
  view.resize(400, 300);
  const Vector3 a{3.189, 0, 0}, b{-1.5945, 2.7618, 0}, c{0, 0, 5.185};
  torix::Cell cell{{a, b, c}, {true, true, true}};
  view.SetStructure(Built({}, 0, 0, cell, {{0.5, 0.5, 0.5}}), false);
  for (const preview::CellEdge& edge : view.CellEdges()) {
    for (const Vector3& end : {edge.from, edge.to}) {
      const preview::ScreenPoint p = view.Camera().Project({end[0], end[1], end[2]});
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x, view.width());
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, view.height());
    }
  }
}

// What reaches the pixels: looking down z, the slanted b edge of a hexagonal cell is
// drawn and the place where a rectangle's b edge would stand is not; turned to look
// along y, the c edge from the origin is drawn where c repeats and not for a slab.
TEST_F(PreviewCell, PixelsShowTheSlantedEdgeAndTheCEdgeOnlyWhereCRepeats) {
  view.resize(400, 300);
  const Vector3 a{3.189, 0, 0}, b{-1.5945, 2.7618, 0}, c{0, 0, 5.185};
  auto lit = [this](const Vector3& r) {
    const preview::ScreenPoint p = view.Camera().Project({r[0], r[1], r[2]});
    const QRgb pixel = view.Picture().pixel(int(std::lround(p.x)), int(std::lround(p.y)));
    return qGray(pixel) > qGray(preview::FrameRenderer::kBackground) + 40;
  };
  for (const bool repeats : {true, false}) {
    const torix::Cell cell{{a, b, c}, {true, true, repeats}};
    view.SetStructure(Built({}, 0, 0, cell, {{0.8, 1.4, 2.6}}), false);
    EXPECT_TRUE(lit({b[0] / 2, b[1] / 2, 0})) << "the slanted b edge";
    EXPECT_FALSE(lit({0, b[1] / 2, 0})) << "no rectangle's b edge along y";
    view.Camera().Turn(0, kQuarterTurn);
    view.CameraChanged();
    EXPECT_EQ(lit({0, 0, c[2] / 3}), repeats) << (repeats ? "bulk" : "slab");
  }
}

// A message instead of a structure leaves no cell behind.
TEST_F(PreviewCell, MessageClearsTheCell) {
  view.SetStructure(Built({}, 5, 5, std::nullopt, {{1, 1, 1}}), false);
  ASSERT_FALSE(view.CellEdges().empty());
  view.SetMessage("No such file");
  EXPECT_FALSE(view.DrawnCell().has_value());
  EXPECT_TRUE(view.CellEdges().empty());
}

}  // namespace
