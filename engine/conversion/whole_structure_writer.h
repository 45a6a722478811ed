// The layouts that need the whole structure before they write (extended XYZ, POSCAR,
// CIF, and the TORIX crystal's rectangular supercell): what the reader passes on goes
// into an AtomSpool, and the layout is written at the trailer, or after the reader
// stopped, from every atom read. Memory stays constant; the atoms wait in a temporary
// file without a name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/io/text_output.h"
#include "engine/model/atom_spool.h"
#include "engine/model/cell.h"
#include "engine/model/conversion_options.h"
#include "engine/text/shortest_number.h"

namespace torix {

struct SaveTypeRow;

// The structure as such a layout writes it.
struct WholeStructure {
  std::string_view title;
  const AtomSpool& atoms;    // with the options applied, as the atoms are written
  std::optional<Cell> cell;  // none where the input gives none
  // The species written: the element symbol, or the symbol as it is where it names no
  // element (its blanks and control characters made '_', "X" for an empty one), in the
  // order of their first atom; symbols that spell one element in
  // different cases ("SI", "Si") are one species.
  std::vector<std::string> names;
  std::vector<std::int64_t> counts;      // atoms of each species
  std::vector<std::uint32_t> speciesOf;  // per symbol of `atoms`: its species
  const std::string& NameOf(const SpooledAtom& atom) const { return names[speciesOf[atom.symbol]]; }
};

// The most characters PutThreeShortest writes.
inline constexpr std::size_t kThreeShortestRoom = 3 * (kMaxShortest + 1) + 1;

// " x y z" and LF, as an atom line of these layouts ends: each number after a blank, as
// the shortest text that reads back (PutShortest, or PutNumber where given).
template <char* (*PutNumber)(char*, double) = PutShortest>
inline char* PutThreeShortest(char* at, double x, double y, double z) {
  for (const double value : {x, y, z}) {
    *at++ = ' ';
    at = PutNumber(at, value);
  }
  *at++ = '\n';
  return at;
}

class WholeStructureWriter {
 public:
  WholeStructureWriter(TextOutput& output, const FormatSettings& settings, const SaveTypeRow& row);
  virtual ~WholeStructureWriter() = default;

  void SetCell(const Cell& cell) { givenCell_ = cell; }
  void Header(std::int32_t AtomCount, std::int32_t TypeCount, double CellA, double CellB,
              std::string_view Title);
  void Atom(std::string_view Symbol, double X, double Y, double Z) {
    ApplyOptions(settings_.options, X, Y, Z);
    atoms_.Add(Symbol, X, Y, Z);
  }
  void Trailer(std::int32_t AtomCount, double CellA, double CellB);
  // Writes the atoms read so far, once: after a reader that stopped, what was read
  // is written. Nothing when the reader stopped before its header.
  void Finish();

  // What the user should know about the output (a box made for a missing cell,
  // symbols that name no element), one text per condition.
  const std::vector<std::string>& Warnings() const { return warnings_; }

  // The atoms written, where the layout writes another number than it was given (the
  // copies of a rectangular supercell); none where it writes each atom once.
  std::optional<std::int32_t> AtomsWritten() const { return atomsWritten_; }

 protected:
  virtual void Write(const WholeStructure& structure) = 0;
  // Layouts that cannot be written without a cell get a box around the atoms.
  virtual bool NeedsCell() const { return false; }
  // Layouts that write element symbols in their usual case ("Si" for "SI").
  virtual bool WritesElementSymbols() const { return true; }

  TextOutput& output_;
  const FormatSettings settings_;
  const SaveTypeRow& row_;
  std::vector<std::string> warnings_;
  std::optional<std::int32_t> atomsWritten_;

 private:
  std::optional<Cell> CellToWrite();

  AtomSpool atoms_;
  std::optional<Cell> givenCell_;
  double cellA_ = 0, cellB_ = 0;
  std::string title_;
  bool headerSeen_ = false;
  bool written_ = false;
};

}  // namespace torix
