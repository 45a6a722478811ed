// The probes in the order the driver asks them: the first that says yes wins. The
// output-listing probe may read the whole file and leaves the input at its end when
// it says no. The standard PDB probe comes after it and the CIF probe last, so that no
// file an earlier probe takes changes kind.
#include <array>

#include "engine/reader_contract.h"
#include "readers/alchemy_reader.h"
#include "readers/cif_reader.h"
#include "readers/crystal_reader.h"
#include "readers/input_reader.h"
#include "readers/output_reader.h"
#include "readers/pdb_reader.h"
#include "readers/standard_pdb_reader.h"

namespace torix {

std::span<const ReaderEntry> ReaderTable() {
  static constexpr std::array<ReaderEntry, 7> kTable = {{
      {InputKind::Pdb, IsPdbFile, ConvertPdb},
      {InputKind::Alchemy, IsAlchemyFile, ConvertAlchemy},
      {InputKind::Crystal, IsCrystalFile, ConvertCrystal},
      {InputKind::Input, IsInputFile, ConvertInput},
      {InputKind::Output, IsOutputFile, ConvertOutput},
      {InputKind::StandardPdb, IsStandardPdbFile, ConvertStandardPdb},
      {InputKind::Cif, IsCifFile, ConvertCif},
  }};
  return kTable;
}

}  // namespace torix
