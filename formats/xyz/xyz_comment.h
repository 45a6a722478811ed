// The comment line (line 2) of an XYZ file, as read here. Extended XYZ writes key=value
// pairs there (a value may be "double" or 'single' quoted, with backslash escapes,
// {braced} or [bracketed]; numbers and T/F in a value are separated by blanks or
// commas, brackets inside it are ignored); these keys are read, whatever their letter
// case:
//
//   Lattice="ax ay az bx by bz cx cy cz"  the cell, three vectors as given (also
//                                         "ax,ay,...", [[ax,ay,az],[bx,...],[...]])
//   pbc="T T F"                           which of a, b, c repeat (T T T when only a
//                                         Lattice is given; without a Lattice there is
//                                         no cell); also pbc=[T, T, F]
//   Properties=species:S:1:pos:R:3:...    the columns of the atom lines, each entry
//                                         name:type:count (default species:S:1:pos:R:3);
//                                         without species, Z:I:1 gives the element by
//                                         its atomic number
//   title="..."                           Title
//
// Title = the title value; without one, the comment trimmed when it holds none of
// Lattice, pbc and Properties (a plain XYZ file), else empty.
#pragma once

#include <optional>
#include <string>

#include "engine/model/cell.h"
#include "engine/text/line.h"

namespace torix::xyz {

// What the comment line says about the frame.
struct Frame {
  std::string title;
  std::optional<Cell> cell;
  int speciesColumn = 0;               // word indices (from 0) of the species and of x
  int positionColumn = 1;              // (y and z follow x)
  bool speciesIsAtomicNumber = false;  // the species column holds Z, 1 to 118
};

// What `line`, the comment line, says. Raises ConversionError, naming the columns, for
// a value that does not parse. `note`, where given, receives what the user should
// read about the frame (pbc without a Lattice).
Frame FrameOf(const Line& line, std::string* note);

}  // namespace torix::xyz
