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

struct Settings {
  ConversionOptions options;
  char decimalSeparator = '.';
  LineEnds lineEnds = LineEnds::Auto;
  bool pdbElements = false;

  void Apply(Converter& converter) const {
    converter.decimalSeparator = decimalSeparator;
    converter.lineEnds = lineEnds;
    converter.pdbElementColumns = pdbElements;
  }
};

Settings SettingsOf(bool mirrorZ, bool transposeXY, const std::string& lineEnds,
                    const std::string& decimalSeparator, bool pdbElements);

// The names of the input kinds, as a sentence lists them from the engine's table:
// "PDB, Alchemy, TORIX crystal, ... or CIF".
std::string InputKindNames();

// The kind a `kind=` word names, as the command line's --from takes it.
InputKind KindNamed(const std::string& word);

// The save type a `to=` word names, as the command line's -t takes it.
SaveType SaveTypeNamed(const std::string& word);

}  // namespace torix::python
