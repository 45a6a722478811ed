// The probes in the order the converter asks them: the first that says yes wins. The
// output-listing probe may read the whole file and leaves the input at its end when
// it says no. The standard PDB probe comes after it, so that no file an earlier probe
// takes changes kind. The XYZ probe stands before the TORIX input-file probe, whose
// line 1 (an integer alone) XYZ files share, but takes only files whose line 2 the
// input-file reader could not read (or, when it could read line 2, a numeric comment,
// whose XYZ atom lines it could not read). POSCAR and then CIF come last; POSCAR once
// more before the crystal probe for the POSCAR files that it would take and its reader
// then refuse (a vector a such as "0.0000000000000000 2.82 2.82" reads as crystal
// digits), and XYZ too, for those whose first atom line, an atomic number and its
// position ("1 0.0 0.0 0.0 0.0"), reads so.
#include "formats/input_kinds.h"

#include <array>
#include <vector>

#include "formats/alchemy/alchemy_reader.h"
#include "formats/cif/cif_reader.h"
#include "formats/crystal/crystal_reader.h"
#include "formats/pdb/pdb_compnd_first_reader.h"
#include "formats/pdb/pdb_reader.h"
#include "formats/poscar/poscar_reader.h"
#include "formats/torix_input/input_reader.h"
#include "formats/torix_output/output_reader.h"
#include "formats/xyz/xyz_reader.h"

namespace torix {
namespace {

constexpr InputKindRow kInputKinds[] = {
    {InputKind::Pdb, "PDB", "pdb"},
    {InputKind::Alchemy, "Alchemy", "alchemy"},
    {InputKind::Crystal, "TORIX crystal", "crystal"},
    {InputKind::Input, "TORIX input", "input"},
    {InputKind::Output, "TORIX output", "output"},
    {InputKind::Xyz, "XYZ", "xyz"},
    {InputKind::Poscar, "POSCAR", "poscar"},
    {InputKind::Cif, "CIF", "cif"},
    {InputKind::PdbCompndFirst, "PDB", ""},
};

}  // namespace

std::span<const InputKindRow> InputKinds() { return kInputKinds; }

std::string_view KindName(InputKind kind) {
  for (const InputKindRow& row : kInputKinds) {
    if (row.kind == kind) return row.name;
  }
  return "unknown";
}

std::optional<InputKind> KindByWord(std::string_view word) {
  for (const InputKindRow& row : kInputKinds) {
    if (!row.word.empty() && row.word == word) return row.kind;
  }
  return std::nullopt;
}

namespace {

// "a, b or c" of the rows that have a --from word (a kind read under another's word is
// that kind to the user), each row giving its word or its name.
std::string ListOfKinds(std::string_view InputKindRow::*field) {
  std::vector<std::string_view> items;
  for (const InputKindRow& row : kInputKinds) {
    if (!row.word.empty()) items.push_back(row.*field);
  }
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

std::string KindWords() { return ListOfKinds(&InputKindRow::word); }

std::string KindNames() { return ListOfKinds(&InputKindRow::name); }

std::span<const ReaderEntry> ReaderTable() {
  static constexpr std::array<ReaderEntry, 11> kTable = {{
      {InputKind::PdbCompndFirst, IsPdbCompndFirstFile, ConvertPdbCompndFirst},
      {InputKind::Alchemy, IsAlchemyFile, ConvertAlchemy},
      {InputKind::Poscar, IsPoscarFileTakenForCrystal, ConvertPoscar},
      {InputKind::Xyz, IsXyzFileTakenForCrystal, ConvertXyz},
      {InputKind::Crystal, IsCrystalFile, ConvertCrystal},
      {InputKind::Xyz, IsXyzFile, ConvertXyz},
      {InputKind::Input, IsInputFile, ConvertInput},
      {InputKind::Output, IsOutputFile, ConvertOutput},
      {InputKind::Pdb, IsPdbFile, ConvertPdb},
      {InputKind::Poscar, IsPoscarFile, ConvertPoscar},
      {InputKind::Cif, IsCifFile, ConvertCif},
  }};
  return kTable;
}

}  // namespace torix
