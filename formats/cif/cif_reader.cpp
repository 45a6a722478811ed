// CIF input (CIF 1.1 and 2.0), as read here:
//
//   parsing      the COMCIFS CIF API, fed the input's lines joined by LF through a
//                stdio stream, without a model of the file: its handler callbacks pass
//                each loop value on as it is parsed, and a value outside a loop is
//                read from the place the parser reports for it. Text without an
//                encoding mark is taken as UTF-8. A file without the CIF 2.0 version
//                line is held to CIF 1.1, which bars only the first character of a
//                bare value: brackets and braces further on are the value's own.
//   data block   the first that has atom sites; parsing ends with it. Title = its
//                name (the text after "data_").
//   cell         _cell_length_a/b/c, _cell_angle_alpha/beta/gamma (an angle not given
//                is 90), placed in the standard orientation, every direction periodic
//   sites        the _atom_site_ loop (or the same items given once, outside a loop):
//                _atom_site_fract_x/y/z, else _atom_site_Cartn_x/y/z (Å, in the
//                standard orientation); Symbol = the element of _atom_site_type_symbol
//                ("O2-" is O; "0.75Si + 0.25Al" the largest part, Si), else of
//                _atom_site_label (its first two letters where they name an element,
//                "Si1" Si, else its first letter, "O12a" O, "Ob1" O, "Wat" W);
//                _atom_site_occupancy (1 when not given), _atom_site_disorder_group;
//                of an mmCIF entry, the first model and the first alternate location
//                of each atom (chain, residue, insertion code and atom name)
//   symmetry     _space_group_symop_operation_xyz or _symmetry_equiv_pos_as_xyz; where
//                the file only names the space group, the operations of spglib's
//                database for its Hall symbol, its Hermann-Mauguin symbol or its number
//                (in that order of preference); P 1 when nothing is said
//
// Names are compared in lower case with "." read as "_", so the DDLm and mmCIF
// spellings (_cell.length_a, _atom_site.fract_x) are the same items. Numbers may carry
// an uncertainty in parentheses ("5.4307(2)") and are always written with a point.
//
// Every site is expanded by every operation, in the order the operations are listed;
// the copy made by the identity keeps the coordinates the file gives, every other copy
// is placed in the cell (fractional coordinates from 0 up to 1). A copy closer than
// kMergeDistance to an earlier copy of the same site, through the periodic images, is
// the same atom (a site on a special position) and is left out. Atoms are written site
// by site in file order, in Cartesian coordinates; partial occupancies are written
// whole, with one note that counts them. Partly occupied atoms that share a place (see
// cif_occupancy.h) are one atom, of the largest occupancy, unless the reader settings
// keep every site.
//
// The parts: cif_block.cpp parses and keeps the items above, through the text that
// cif_feed.cpp gives the parser; cif_values.cpp reads numbers and element symbols,
// cif_species.cpp mixed sites and labels; cif_symmetry.cpp the operations and spglib's
// space groups; cif_expansion.cpp makes and merges the copies, cif_occupancy.cpp keeps
// one atom per shared place; this file recognises a CIF and puts them together.
#include "formats/cif/cif_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion/conversion.h"
#include "engine/io/errors.h"
#include "formats/cif/cif_block.h"
#include "formats/cif/cif_expansion.h"
#include "formats/cif/cif_occupancy.h"
#include "formats/cif/cif_symmetry.h"
#include "formats/cif/cif_values.h"
#include "formats/probe_support.h"

namespace torix {
namespace {

using cif::Block;
using cif::Fail;
using cif::Field;
using cif::SymmetryOperation;
using cif::Value;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// Where a cell problem is told: at the first length that is no length, else at the
// first angle given, else at the length a.
cif::Position CellProblemAt(const Block& block, const CellParameters& parameters) {
  const double given[] = {parameters.a, parameters.b, parameters.c};
  const auto bad =
      std::find_if(std::begin(given), std::end(given), [](double length) { return !(length > 0); });
  if (bad != std::end(given)) {
    return block.Scalar(static_cast<Field>(cif::kCellA + (bad - std::begin(given)))).at;
  }
  for (const Field angle : {cif::kAlpha, cif::kBeta, cif::kGamma}) {
    if (block.Scalar(angle).HasText()) return block.Scalar(angle).at;
  }
  return block.Scalar(cif::kCellA).at;
}

// The cell the block gives, by its parameters; none where the block gives no length
// and none is `needed`.
std::optional<CellParameters> CellParametersOf(const Block& block, bool needed) {
  const Field lengths[] = {cif::kCellA, cif::kCellB, cif::kCellC};
  const bool anyLength = std::any_of(std::begin(lengths), std::end(lengths),
                                     [&](Field field) { return block.Scalar(field).HasText(); });
  if (!anyLength && !needed) return std::nullopt;
  CellParameters parameters;
  double* const targets[] = {&parameters.a,     &parameters.b,    &parameters.c,
                             &parameters.alpha, &parameters.beta, &parameters.gamma};
  for (int k = 0; k < 6; ++k) {
    const Field field = static_cast<Field>(cif::kCellA + k);
    const Value& value = block.Scalar(field);
    if (k < 3 && !value.HasText()) {
      Fail(value.at,
           "the cell is incomplete: " + std::string(cif::NameOf(field)) + " is " +
               (value.kind == cif::ValueKind::Absent ? std::string("not given") : value.Quoted()));
    }
    if (value.HasText()) *targets[k] = cif::NumberOrFail(value, cif::NameOf(field));
  }
  const std::string problem = CellProblem(parameters);
  if (!problem.empty()) Fail(CellProblemAt(block, parameters), problem);
  return parameters;
}

SymmetryOperation ListedOperation(const Value& value) {
  if (!value.HasText()) Fail(value.at, "the symmetry operation is " + value.Quoted());
  SymmetryOperation operation;
  const std::string problem = cif::ParseOperation(value.text, operation);
  if (!problem.empty()) {
    Fail(value.at, "the symmetry operation " + value.Quoted() + " does not parse: " + problem);
  }
  return operation;
}

// The Hall number of the space group the block names: by its Hall symbol, else its
// Hermann-Mauguin symbol, else its number; 0 when it names none that spglib knows.
int NamedHallNumber(const Value& hall, const Value& hm, const Value& number) {
  int hallNumber = 0;
  if (hall.HasText()) hallNumber = cif::HallNumberOfHallSymbol(hall.text);
  if (hallNumber == 0 && hm.HasText()) hallNumber = cif::HallNumberOfHmSymbol(hm.text);
  if (hallNumber == 0 && number.HasText()) {
    const auto value = cif::NumberOf(number.text);
    if (value && *value >= 1 && *value <= 230 && *value == std::floor(*value)) {
      hallNumber = cif::HallNumberOfGroupNumber(static_cast<int>(*value));
    }
  }
  return hallNumber;
}

// The operations the block lists, else those of the space group it names, else P 1.
std::vector<SymmetryOperation> OperationsOf(const Block& block) {
  std::vector<SymmetryOperation> operations;
  for (const Value& text : block.operations) operations.push_back(ListedOperation(text));
  if (!operations.empty()) return operations;

  const Value& hall = block.Scalar(cif::kHallSymbol);
  const Value& hm = block.Scalar(cif::kHmSymbol);
  const Value& number = block.Scalar(cif::kGroupNumber);
  const int hallNumber = NamedHallNumber(hall, hm, number);
  if (hallNumber != 0) return cif::OperationsOfHallNumber(hallNumber);
  for (const Value* given : {&hall, &hm, &number}) {
    if (given->HasText()) {
      const std::string_view what = given == &hall ? "Hall symbol"
                                    : given == &hm ? "Hermann-Mauguin symbol"
                                                   : "number";
      Fail(given->at, "the space group " + given->Quoted() + " is unknown: no space group of " +
                          "spglib's database has that " + std::string(what) +
                          ", and the file lists no symmetry operations");
    }
  }
  return {cif::IdentityOperation()};  // P 1
}

std::string Counted(std::int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The notes of a block read: partial occupancies, what stood for an element, atoms
// left out, and problems the parser read past.
void AddNotes(Conversion& c, const Block& block, const cif::SharedPlaces& shared) {
  if (block.partialCount > 0) {
    c.AddNote(Counted(block.partialCount, "site has a partial occupancy",
                      "sites have partial occupancies") +
              " (first: " + block.firstPartial + "); " +
              (shared.leftOut > 0 ? "every atom written is whole" : "every site was kept whole"));
  }
  if (shared.leftOut > 0) {
    c.AddNote(Counted(shared.leftOut, "partly occupied atom was", "partly occupied atoms were") +
              " left out where a site of larger occupancy shares the place (first: " +
              shared.first + "); --occupancy all keeps every site");
  }
  if (block.mixedCount > 0) {
    c.AddNote(Counted(block.mixedCount, "site has", "sites have") + " a mixed occupation (first: " +
              block.firstMixed + "); each was written as the element of its largest part");
  }
  for (const cif::LabelReading& reading : block.labelReadings) {
    c.AddNote("label '" + reading.label + "' read as " + reading.symbol);
  }
  const auto untold =
      block.labelReadingCount - static_cast<std::int64_t>(block.labelReadings.size());
  if (untold > 0) {
    c.AddNote(Counted(untold, "more label", "more labels") +
              " read as the element they start with");
  }
  if (block.droppedAltlocs > 0) {
    c.AddNote(Counted(block.droppedAltlocs, "alternate-location atom", "alternate-location atoms") +
              " dropped (kept the first altloc of each)");
  }
  if (block.laterModelAtoms > 0) {
    c.AddNote(Counted(block.laterModelAtoms, "atom", "atoms") + " of models after model " +
              block.firstModel + " left out");
  }
  if (block.recoveredCount > 0) {
    c.AddNote("the CIF parser read past " + std::to_string(block.recoveredCount) +
              (block.recoveredCount == 1 ? " problem" : " problems") +
              " that leave the data intact (first: " + block.firstRecovered + ")");
  }
}

std::int32_t WriteAtoms(Conversion& c, const Block& block,
                        const std::optional<CellParameters>& parameters,
                        const std::optional<Cell>& cell,
                        const std::vector<cif::PlacedAtom>& atoms) {
  const auto atomCount = static_cast<std::int32_t>(atoms.size());
  double cellA = 0, cellB = 0;
  if (cell) {
    c.WriteCell(*cell);
    cellA = parameters->a;
    cellB = parameters->b;
  } else {
    c.WriteNoCell();
  }
  c.WriteHeader(atomCount, 0, cellA, cellB, block.title);
  c.StartProgress(atomCount);
  std::int32_t serial = 0;
  for (const cif::PlacedAtom& atom : atoms) {
    c.progress.Step();
    ++serial;
    c.WriteAtom(block.sites[atom.site].symbol, atom.position[0], atom.position[1], atom.position[2],
                serial, 0);
  }
  c.WriteTrailer(atomCount, cellA, cellB);
  return atomCount;
}

}  // namespace

bool IsCifFile(TextInput& input) {
  input.Rewind();
  bool yes = false;
  while (!input.AtEnd()) {
    std::string_view line = input.ReadLine();
    if (input.LineNumber() == 1) {
      line = cif::WithoutByteOrderMark(line);
      if (line.starts_with("#\\#CIF_")) {
        yes = true;
        break;
      }
    }
    std::size_t first = 0;
    while (first < line.size() && IsSpaceOrTab(line[first])) ++first;
    line.remove_prefix(first);
    if (line.empty() || line.front() == '#') continue;
    yes = StartsWithNoCase(line, "data_") && line.size() > 5 && !IsSpaceOrTab(line[5]);
    break;
  }
  input.Rewind();
  return yes;
}

std::int32_t ConvertCif(Conversion& c) {
  return RunReader(c, [&]() -> std::int32_t {
    const Block block = cif::ReadSiteBlock(c.input);
    const std::vector<SymmetryOperation> operations = OperationsOf(block);
    const bool needsCell =
        block.fractional || operations.size() > 1 || !operations.front().IsIdentity();
    const std::optional<CellParameters> parameters = CellParametersOf(block, needsCell);
    std::optional<Cell> cell;
    if (parameters) cell = CellFromParameters(*parameters);
    std::vector<cif::PlacedAtom> atoms =
        cif::ExpandSites(block.sites, block.fractional, cell, operations);
    cif::SharedPlaces shared;
    if (c.readerSettings.occupancy == OccupancyRule::Largest) {
      shared = cif::KeepOneAtomPerPlace(atoms, block.sites, block.partialSites, cell);
    }
    if (atoms.size() > static_cast<std::size_t>(INT32_MAX)) {
      throw ConversionError("the structure has " + std::to_string(atoms.size()) +
                            " atoms, more than a conversion can count");
    }
    AddNotes(c, block, shared);
    return WriteAtoms(c, block, parameters, cell, atoms);
  });
}

}  // namespace torix
