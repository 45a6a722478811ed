// What a conversion is told besides its input and output. Every interface (the command
// line, the window, the preview, the Python module) fills the same two records: what a
// read takes (ReadSettings) and what a write takes (WriteSettings); the Converter holds
// both, and the layouts get them as FormatSettings with the transforms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/text_input.h"
#include "engine/model/conversion_options.h"
#include "engine/model/input_kind.h"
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

// What a read takes besides its file.
struct ReadSettings {
  // The decimal separator of every real read (and written).
  char decimalSeparator = '.';
  // How the input's lines end: Auto (the file's first line end decides), Cr (only CR
  // ends a line) or Any (CR, CR LF and a lone LF each end one).
  LineEnds lineEnds = LineEnds::Auto;
  // The kind to read the input as without asking the probes; Unknown (the default)
  // recognises it by its content.
  InputKind from = InputKind::Unknown;
  // What the readers may be told beyond the file itself (the species of a VASP 4
  // POSCAR file, the occupancy rule of CIF sites).
  ReaderSettings readerSettings;
};

// What a write takes besides its file, its layout and the transforms.
struct WriteSettings {
  // PDB atom lines carry the element in columns 77-78 (off: they end at column 66).
  bool pdbElementColumns = false;
  // Å added to the atoms' extent where a cell's length is made from it (the c of a file
  // that gives only a and b; the box of a file without a cell, for a layout that needs
  // one).
  double vacuum = kDefaultVacuum;
  // A TORIX crystal of a cell that is not rectangular along x and y holds the smallest
  // rectangular supercell; off, such a conversion stops and says why.
  bool rectangular = false;
};

// How the layouts write, from the transforms, the separator and the write settings.
inline FormatSettings FormatOf(ConversionOptions options, char decimalSeparator,
                               const WriteSettings& write) {
  FormatSettings format{options, decimalSeparator, write.pdbElementColumns};
  format.vacuum = write.vacuum;
  format.rectangular = write.rectangular;
  return format;
}

}  // namespace torix
