// The probes in the order the driver asks them: the first that says yes wins.
#include <array>

#include "engine/reader_contract.h"
#include "readers/pdb_reader.h"

namespace torix {

std::span<const ReaderEntry> ReaderTable() {
  static constexpr std::array<ReaderEntry, 1> kTable = {{
      {InputKind::Pdb, IsPdbFile, ConvertPdb},
  }};
  return kTable;
}

}  // namespace torix
