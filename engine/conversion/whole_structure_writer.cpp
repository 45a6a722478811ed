#include "engine/conversion/whole_structure_writer.h"

#include <charconv>
#include <cmath>

#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/model/elements.h"
#include "engine/model/made_cell.h"
#include "engine/text/number_format.h"
#include "engine/text/shortest_number.h"

namespace torix {
namespace {

// An edge made from the atoms' extent, to a millionth of an Å: the cell need not carry
// the rounding crumbs of a difference of coordinates.
double MadeLength(double extent, double vacuum) {
  return std::round(MadeEdge(extent, vacuum) * 1e6) / 1e6;
}

std::string Shortest(double value) {
  std::string text;
  AppendShortest(text, value);
  return text;
}

}  // namespace

WholeStructureWriter::WholeStructureWriter(TextOutput& output, const FormatSettings& settings,
                                           const SaveTypeRow& row)
    : output_(output), settings_(settings), row_(row) {}

void WholeStructureWriter::Header(std::int32_t, std::int32_t, double CellA, double CellB,
                                  std::string_view Title) {
  headerSeen_ = true;
  cellA_ = CellA;
  cellB_ = CellB;
  title_ = Title;
}

void WholeStructureWriter::Trailer(std::int32_t, double CellA, double CellB) {
  if (CellA != 0 || CellB != 0) {
    cellA_ = CellA;
    cellB_ = CellB;
  }
  Finish();
}

// The cell the layout writes: the one the file gives (moved with the atoms by the
// seam); for a file that gives only a
// and b, a along x and b along y, repeating, and c along z, not repeating, as long as
// the atoms reach in z plus the vacuum; without a cell, none, or a box around the atoms
// for a layout that needs one.
std::optional<Cell> WholeStructureWriter::CellToWrite() {
  if (givenCell_) return givenCell_;
  const auto& low = atoms_.Low();
  const auto& high = atoms_.High();
  const double vacuum = settings_.vacuum;
  if (cellA_ > 0 && cellB_ > 0) {
    // The file's a along x and b along y, moved as the atoms were (the atoms' extent in
    // z is the same either way).
    Cell cell;
    cell.vectors = {{{cellA_, 0, 0}, {0, cellB_, 0}, {0, 0, MadeLength(high[2] - low[2], vacuum)}}};
    cell.periodic = {true, true, false};
    return TransformCell(settings_.options, cell);
  }
  if (!NeedsCell()) return std::nullopt;
  Cell box;
  for (int axis = 0; axis < 3; ++axis)
    box.vectors[axis][axis] = MadeLength(high[axis] - low[axis], vacuum);
  warnings_.push_back("the input gives no cell, and the " + std::string(row_.name) +
                      " layout needs one: it holds a box of the atoms' extent plus " +
                      Shortest(vacuum) + " Å on each axis (" + Shortest(box.vectors[0][0]) + " x " +
                      Shortest(box.vectors[1][1]) + " x " + Shortest(box.vectors[2][2]) + " Å)");
  return box;
}

void WholeStructureWriter::Finish() {
  if (!headerSeen_ || written_) return;
  written_ = true;
  WholeStructure structure{title_, atoms_, CellToWrite(), {}, {}, {}};
  std::int64_t unnamed = 0;
  std::string firstUnnamed;
  for (const SpooledSymbol& symbol : atoms_.Symbols()) {
    std::string name(WritesElementSymbols() ? UsualElementSymbol(symbol.text) : "");
    if (name.empty()) {
      name = symbol.text;
      if (WritesElementSymbols()) {
        // A layout of words: the symbol must stay one word ("X" for none).
        for (char& c : name) {
          if (static_cast<unsigned char>(c) <= ' ') c = '_';
        }
        if (name.empty()) name = "X";
        if (unnamed == 0) firstUnnamed = symbol.text;
        unnamed += symbol.atomCount;
      }
    }
    std::size_t species = 0;
    while (species < structure.names.size() && structure.names[species] != name) ++species;
    if (species == structure.names.size()) {
      structure.names.push_back(name);
      structure.counts.push_back(0);
    }
    structure.counts[species] += symbol.atomCount;
    structure.speciesOf.push_back(static_cast<std::uint32_t>(species));
  }
  if (unnamed > 0) {
    warnings_.push_back(std::to_string(unnamed) + (unnamed == 1 ? " atom has" : " atoms have") +
                        " a symbol that names no element, written as it is (first: '" +
                        firstUnnamed + "'); " + std::string(row_.readers) +
                        " will not know its element");
  }
  Write(structure);
}

}  // namespace torix
