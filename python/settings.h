// What a call of the module is told, checked and turned into the engine's values:
// paths, the settings of a read or a conversion, and the words that name an input kind
// or a save type. A value the engine does not take raises ValueError in the words of
// the command line.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "converter/converter.h"
#include "engine/conversion/save_type_row.h"
#include "engine/io/text_input.h"
#include "engine/model/conversion_options.h"
#include "engine/model/input_kind.h"

namespace torix::python {

// A path as str, bytes or os.PathLike, in the file system's encoding.
std::string PathOf(const pybind11::object& path);

// How messages name a path: quoted, as the command line does.
std::string Quoted(const std::string& path);

// The engine's two settings records, as the command line fills them, and the
// transforms.
struct Settings {
  ConversionOptions options;
  ReadSettings read;
  WriteSettings write;

  void Apply(Converter& converter) const {
    static_cast<ReadSettings&>(converter) = read;
    static_cast<WriteSettings&>(converter) = write;
  }
  FormatSettings Format() const { return FormatOf(options, read.decimalSeparator, write); }
};

Settings SettingsOf(bool mirrorZ, bool transposeXY, const std::string& lineEnds,
                    const std::string& decimalSeparator, bool pdbElements);

// What a read is told beyond the file: the kind (`kind` or `from_`, one word as --from
// takes it), the species of a VASP 4 POSCAR file (None, "Si,O" or a sequence of
// names, as --species) and the occupancy rule ("largest" or "all", as --occupancy).
void SetReadSettings(Settings& settings, const pybind11::object& kind, const pybind11::object& from,
                     const pybind11::object& species, const std::string& occupancy);

// How the layouts make and hold a cell: Å of vacuum (a number, or its text as --vacuum
// takes it) and --rectangular.
void SetCellSettings(Settings& settings, const pybind11::object& vacuum, bool rectangular);

// The names of the input kinds, as a sentence lists them from the engine's table:
// "PDB, Alchemy, TORIX crystal, ... or CIF".
std::string InputKindNames();

// The kind a `kind=` word names, as the command line's --from takes it.
InputKind KindNamed(const std::string& word);

// The save type a `to=` word names, as the command line's -t takes it.
SaveType SaveTypeNamed(const std::string& word);

}  // namespace torix::python
