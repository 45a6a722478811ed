// What a conversion is told besides its input and output: how the layouts write
// (FormatSettings) and what the readers may be told beyond the file (ReaderSettings).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/conversion_options.h"
#include "engine/model/made_cell.h"

namespace torix {

// How the layouts write.
struct FormatSettings {
  ConversionOptions options;
  char decimalSeparator = '.';
  // PDB atom lines go on after column 66 with the element in columns 77-78.
  bool pdbElementColumns = false;
  // Å added to the atoms' extent where a cell's length is made from it.
  double vacuum = kDefaultVacuum;
  // A TORIX crystal of a cell that is not rectangular along x and y holds the smallest
  // rectangular supercell (otherwise the conversion stops and says why).
  bool rectangular = false;
};

// What a CIF reader does with partly occupied sites that share a place.
enum class OccupancyRule : std::uint8_t {
  Largest,  // one atom per place: that of the largest occupancy
  All       // every site
};

// What a reader may be told beyond the file itself.
struct ReaderSettings {
  // The species of a VASP 4 POSCAR file that does not name them, in the order of its
  // counts ("Si", "O").
  std::vector<std::string> species;
  OccupancyRule occupancy = OccupancyRule::Largest;
};

}  // namespace torix
