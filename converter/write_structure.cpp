/*
 * Checks a structure held by the caller in full, then plays the reader's part for a Conversion:
 * cell, header, atoms, trailer, Finish. The checks come first because the later steps index and
 * narrow without looking again, and because a refused structure must not leave a file. The output
 * object exists early, since the Conversion needs it, but the file itself appears only at Create.
 */
#include "converter/write_structure.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "converter/converter.h"
#include "engine/conversion/conversion.h"
#include "engine/io/errors.h"
#include "engine/io/text_input.h"
#include "engine/io/text_output.h"

namespace torix {
namespace {

// Expects a value already found not finite: a finite one would come out as "inf" or "-inf". NaN is
// tested first because it compares false with 0 and would pass for "inf".
std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

bool HoldsLineEnd(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

void Check(const StructureToWrite& s) {
  if (s.positions.size() != 3 * s.symbolOfAtom.size()) {
    throw std::invalid_argument("there are " + std::to_string(s.positions.size()) +
                                " coordinates for " + std::to_string(s.symbolOfAtom.size()) +
                                " atoms; each atom needs three");
  }
  // Atom counts and serials are 32-bit signed; this bound is what makes the cast in WriteStructure
  // and the serial atom + 1 hold without overflow.
  if (s.symbolOfAtom.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::invalid_argument("more atoms than a layout can count");
  }
  for (const std::uint32_t index : s.symbolOfAtom) {
    // The atom loop looks symbols up unchecked, so an index equal to the symbol count must already
    // fail here. With no symbols at all, the first atom is refused.
    if (index >= s.symbols.size()) {
      throw std::invalid_argument("an atom's symbol index " + std::to_string(index) +
                                  " is past the " + std::to_string(s.symbols.size()) + " symbols");
    }
  }
  // A file holds numbers: "nan" or "inf" written into one reads back as nothing a
  // program can use, or not at all.
  for (std::size_t i = 0; i < s.positions.size(); ++i) {
    if (!std::isfinite(s.positions[i])) {
      // Coordinates lie x, y, z per atom and atoms are counted from 1 in the message: i = 7 gives
      // atom 7 / 3 + 1 = 3 and axis 7 % 3 = 1, "y".
      throw std::invalid_argument("atom " + std::to_string(i / 3 + 1) + " has a coordinate " +
                                  "xyz"[i % 3] + " that is not a finite number (" +
                                  NonFiniteText(s.positions[i]) + ")");
    }
  }
  for (const double length : {s.cellA, s.cellB}) {
    if (!std::isfinite(length)) {
      throw std::invalid_argument("the cell has a length that is not a finite number (" +
                                  NonFiniteText(length) + ")");
    }
  }
  // A line end inside a text would split the line it is written into, and a CR alone counts as one
  // too.
  if (HoldsLineEnd(s.title)) throw std::invalid_argument("the title holds a line end");
  for (const std::string& symbol : s.symbols) {
    if (HoldsLineEnd(symbol)) throw std::invalid_argument("a symbol holds a line end");
  }
}

}  // namespace

WrittenStructure WriteStructure(const std::string& path, SaveType saveType,
                                const FormatSettings& format, const StructureToWrite& structure) {
  Check(structure);
  const auto atomCount = static_cast<std::int32_t>(structure.symbolOfAtom.size());
  TextInput noInput(std::string{});  // never opened: nothing is read
  TextOutput output(path);
  SilentProgress progress;
  TypeElementTable typeElements;
  Conversion conversion(noInput, output, saveType, format, progress, typeElements);
  // The cell is told before the file exists, so that a cell the layout refuses leaves
  // no file behind.
  if (structure.cell) {
    try {
      conversion.WriteCell(*structure.cell);
    } catch (const ConversionError& e) {
      throw CellRefused(e.what());
    }
  } else if (structure.cellA == 0 && structure.cellB == 0) {
    // Both lengths 0 stand for no cell; a single 0 does not. The call adds a warning for the
    // crystal layout and does nothing for the others.
    conversion.WriteNoCell();
  }
  output.Create();
  conversion.WriteHeader(atomCount, 0, structure.cellA, structure.cellB, structure.title);
  const double* at = structure.positions.data();
  for (std::int32_t atom = 0; atom < atomCount; ++atom, at += 3) {
    conversion.WriteAtom(structure.symbols[structure.symbolOfAtom[atom]], at[0], at[1], at[2],
                         atom + 1, 0);
  }
  conversion.WriteTrailer(atomCount, structure.cellA, structure.cellB);
  // A layout with a whole-structure writer has only collected the atoms until now, so Finish must
  // come before Close.
  conversion.Finish();
  output.Close();
  // The writer's own count wins where it has one, as for a supercell's copies; otherwise each atom
  // went out once.
  const std::int32_t written = conversion.AtomsWritten().value_or(atomCount);
  return {written, StatusText(written, saveType), conversion.Warnings()};
}

}  // namespace torix
