// The texts that tell the user how a conversion ended, shared by the command line and
// the Python module so that both say the same.
#pragma once

#include <cstdint>
#include <string>

#include "engine/conversion/save_type_row.h"

namespace torix {

// "Converted " + count + " atoms to " + display name + " format."
std::string StatusText(std::int32_t atomCount, SaveType saveType);

// "'in.txt' is not a PDB, Alchemy, TORIX crystal, TORIX input, TORIX output, XYZ, POSCAR
// or CIF file": every kind of the table of input kinds
std::string NotRecognisedText(const std::string& namedInput);

// "conversion stopped: <reason>; 'out.pdb' keeps the lines written before it"
std::string StoppedText(const std::string& reason, const std::string& namedOutput);

// "conversion stopped: <reason>; 'out.crs' was left empty": the layout refused the
// cell before any atom was written.
std::string CellRefusedText(const std::string& reason, const std::string& namedOutput);

}  // namespace torix
