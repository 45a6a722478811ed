// The TORIX crystal layout of a cell that is not rectangular along x and y
// (--rectangular): the smallest rectangular supercell of a and b, its edge A turned
// onto x and B onto y, every atom copied into it and wrapped into it, written as the
// crystal layout writes any structure. A cell that is rectangular already, or none,
// is written exactly as without the option.
#include "formats/crystal/rectangular_crystal_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "engine/conversion/field_warnings.h"
#include "engine/conversion/line_layout.h"
#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/conversion/whole_structure_writer.h"
#include "engine/io/errors.h"
#include "engine/model/rectangular_cell.h"

namespace torix {
namespace {

Vector3 Unit(const Vector3& v) {
  const double length = std::sqrt(Dot(v, v));
  return {v[0] / length, v[1] / length, v[2] / length};
}

Vector3 Cross(const Vector3& u, const Vector3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// Room for rounding at the supercell's edges, as a fraction of its edge.
constexpr double kRoom = 1e-9;

// True when a lies along y and b along x (within rounding).
bool IsRectangularAlongYX(const Cell& cell) {
  Cell exchanged = cell;
  std::swap(exchanged.vectors[0], exchanged.vectors[1]);
  return IsRectangularAlongXY(exchanged);
}

// The way the written z must point: +z, as the atoms' coordinates have it, unless the
// plane of a and b stands upright, where c says which side is up.
Vector3 SenseOfZ(const Cell& cell) {
  const Vector3 normal = Cross(cell.vectors[0], cell.vectors[1]);
  if (std::abs(normal[2]) > 1e-9 * Length(normal)) return {0, 0, 1};
  return cell.vectors[2];
}

std::string Number(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, std::round(value * 1e4) / 1e4);
  return std::string(text, result.ptr);
}

class RectangularCrystalWriter final : public WholeStructureWriter {
 public:
  using WholeStructureWriter::WholeStructureWriter;

 private:
  // The symbols go out as the file has them, as the crystal layout always writes them.
  bool WritesElementSymbols() const override { return false; }

  void Write(const WholeStructure& s) override {
    if (!s.cell || IsRectangularAlongXY(*s.cell)) {
      WriteAsIs(s, s.cell ? s.cell->vectors[0][0] : 0, s.cell ? s.cell->vectors[1][1] : 0);
      return;
    }
    if (IsRectangularAlongYX(*s.cell)) {
      // a along y and b along x (a cell moved by one transform, or given so): the same
      // rectangle with its edges named the other way round.
      WriteAsIs(s, s.cell->vectors[1][0], s.cell->vectors[0][1]);
      return;
    }
    std::optional<Supercell> supercell = SmallestRectangularSupercell(*s.cell);
    if (!supercell) {
      throw ConversionError(
          "the cell has no rectangular supercell of a and b with multiples from -6 to 6; "
          "it cannot be written as a TORIX crystal");
    }
    const auto& a = s.cell->vectors[0];
    const auto& b = s.cell->vectors[1];
    const auto& m = supercell->multiples;
    auto combine = [&](int i, int j) {
      return Vector3{i * a[0] + j * b[0], i * a[1] + j * b[1], i * a[2] + j * b[2]};
    };
    Vector3 edgeA = combine(m[0][0], m[0][1]);
    Vector3 edgeB = combine(m[1][0], m[1][1]);
    // z is written along A x B: that must point the way z did, or the slab would be
    // turned upside down (a left-handed a and b). Exchanging A and B turns it back.
    const Vector3 sense = SenseOfZ(*s.cell);
    if (Dot(Cross(edgeA, edgeB), sense) < 0) {
      std::swap(edgeA, edgeB);
      std::swap(supercell->multiples[0], supercell->multiples[1]);
    }
    const double lengthA = std::sqrt(Dot(edgeA, edgeA));
    const double lengthB = std::sqrt(Dot(edgeB, edgeB));
    const Vector3 unitA = Unit(edgeA), unitB = Unit(edgeB);
    const Vector3 normal = Cross(unitA, unitB);
    // Which copies of the cell the supercell needs: every lattice point i a + j b
    // inside it, found among the corners' range.
    int lowI = 0, highI = 0, lowJ = 0, highJ = 0;
    for (const auto& corner : {std::array<int, 2>{0, 0}, m[0], m[1],
                               std::array<int, 2>{m[0][0] + m[1][0], m[0][1] + m[1][1]}}) {
      lowI = std::min(lowI, corner[0]);
      highI = std::max(highI, corner[0]);
      lowJ = std::min(lowJ, corner[1]);
      highJ = std::max(highJ, corner[1]);
    }

    const std::int64_t count = s.atoms.AtomCount() * supercell->copies;
    if (count > INT32_MAX) throw ConversionError("the rectangular supercell holds too many atoms");
    const auto atomCount = static_cast<std::int32_t>(count);
    const double gamma = ParametersOf(*s.cell).gamma;
    const std::string why =
        std::abs(gamma - 90) > 1e-6
            ? "the cell is not rectangular (gamma of " + Number(gamma) +
                  " degrees): the crystal file holds its rectangular supercell "
            : "the cell is rectangular but not along x and y: the crystal file holds it "
              "turned onto x and y, as ";
    warnings_.push_back(why + SupercellText(*supercell) + " (" + std::to_string(supercell->copies) +
                        (supercell->copies == 1 ? " cell, " : " cells, ") +
                        std::to_string(atomCount) + " atoms), with the atoms wrapped into it");
    const FractionalMap fractional(*s.cell);
    Emit(s, atomCount, lengthA, lengthB, [&](auto&& put) {
      s.atoms.ForEach([&](const SpooledAtom& atom) {
        // The atom moved into the first cell along a and b, then each of its copies
        // that falls into the supercell (the far edges open, with room for rounding).
        const Vector3 f = fractional({atom.x, atom.y, atom.z});
        const Vector3 back =
            combine(static_cast<int>(std::floor(f[0])), static_cast<int>(std::floor(f[1])));
        const Vector3 first = {atom.x - back[0], atom.y - back[1], atom.z - back[2]};
        for (int i = lowI - 1; i <= highI + 1; ++i) {
          for (int j = lowJ - 1; j <= highJ + 1; ++j) {
            const Vector3 shift = combine(i, j);
            const Vector3 r = {first[0] + shift[0], first[1] + shift[1], first[2] + shift[2]};
            const double u = Dot(r, unitA) / lengthA;
            const double v = Dot(r, unitB) / lengthB;
            if (u < -kRoom || u >= 1 - kRoom || v < -kRoom || v >= 1 - kRoom) continue;
            put(s.NameOf(atom), std::max(u, 0.0) * lengthA, std::max(v, 0.0) * lengthB,
                Dot(r, normal));
          }
        }
      });
    });
  }

  void WriteAsIs(const WholeStructure& s, double cellA, double cellB) {
    const auto count = static_cast<std::int32_t>(s.atoms.AtomCount());
    Emit(s, count, cellA, cellB, [&](auto&& put) {
      s.atoms.ForEach(
          [&](const SpooledAtom& atom) { put(s.NameOf(atom), atom.x, atom.y, atom.z); });
    });
  }

  // Writes header, atoms and trailer of the crystal layout, with its warnings. The
  // coordinates given to `put` are final: the options were applied when they came.
  template <typename Atoms>
  void Emit(const WholeStructure& s, std::int32_t atomCount, double cellA, double cellB,
            Atoms&& atoms) {
    FormatSettings plain = settings_;
    plain.options = {};
    FieldWarnings fieldWarnings(SaveType::Crystal, plain);
    std::string text;
    row_.header(text, plain, atomCount, 0, cellA, cellB, s.title);
    output_.WriteLine(text);
    fieldWarnings.CheckHeader(atomCount, 0, cellA, cellB);
    std::int64_t line = 1;
    std::int32_t serial = 0;
    atoms([&](const std::string& symbol, double x, double y, double z) {
      ++line;
      ++serial;
      output_.WriteLineWith(AtomLineRoom(symbol.size()), [&](char* at) {
        char* const end = row_.atom(at, plain, symbol, x, y, z, serial, 0);
        const auto length = static_cast<std::size_t>(end - at);
        if (!fieldWarnings.AtomLineFits(length, symbol.size(), serial)) {
          fieldWarnings.CheckAtom(line, length, symbol.size(), x, y, z, serial, 0);
        }
        return end;
      });
    });
    row_.trailer(text, plain, atomCount, cellA, cellB);
    output_.WriteLine(text);
    atomsWritten_ = serial;
    fieldWarnings.CheckTrailer(line + 1, atomCount, cellA, cellB);
    for (std::string& warning : fieldWarnings.Texts()) warnings_.push_back(std::move(warning));
  }
};

}  // namespace

std::unique_ptr<WholeStructureWriter> MakeRectangularCrystalWriter(TextOutput& output,
                                                                   const FormatSettings& settings,
                                                                   const SaveTypeRow& row) {
  return std::make_unique<RectangularCrystalWriter>(output, settings, row);
}

}  // namespace torix
