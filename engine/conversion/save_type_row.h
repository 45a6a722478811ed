// What a save type is, as its row of the save-type table (formats/save_types.cpp) says:
// its names, its file-name extension, what the window shows for it, the widths and
// caps that decide when its readers will misread a number, and its writers. The seam,
// the warnings, the window, the command line, the batch naming and the completion read
// the rows; adding a layout is a row plus its writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/conversion/settings.h"

namespace torix {

// Output layout: the three of the window's save-type choices, in their order, then the
// layouts the preview exports too.
enum class SaveType : std::uint8_t {
  Alchemy = 0,
  Pdb = 1,
  Crystal = 2,
  Xyz = 3,
  Poscar = 4,
  Cif = 5
};

// The writers of a layout written line by line (formats/<format>/<format>_layout.h).
using HeaderWriter = void (*)(std::string& text, const FormatSettings& settings,
                              std::int32_t AtomCount, std::int32_t TypeCount, double CellA,
                              double CellB, std::string_view Title);
using AtomWriter = char* (*)(char* at, const FormatSettings& settings, std::string_view Symbol,
                             double X, double Y, double Z, std::int32_t Serial,
                             std::int32_t TypeNumber);
using TrailerWriter = void (*)(std::string& text, const FormatSettings& settings,
                               std::int32_t AtomCount, double CellA, double CellB);

class WholeStructureWriter;
class TextOutput;
struct SaveTypeRow;
// A writer that needs the whole structure before it writes
// (engine/conversion/whole_structure_writer.h).
using WriterMaker = std::unique_ptr<WholeStructureWriter> (*)(TextOutput& output,
                                                              const FormatSettings& settings,
                                                              const SaveTypeRow& row);

// What of a cell a layout holds.
enum class CellHeld {
  None,     // no cell at all
  AlongXY,  // the lengths a and b, a along x and b along y
  Whole,    // three vectors
};

struct SaveTypeRow {
  SaveType type;
  std::string_view name;          // the layout, in the help: "TORIX crystal"
  std::string_view displayName;   // in the status text: "Converted 3 atoms to PDB format."
  std::string_view word;          // on the command line: -t pdb
  std::string_view extension;     // with its dot: ".pdb"
  std::string_view item;          // the window's save-type radio item
  std::string_view caption;       // the window's Convert button
  std::string_view dialogFilter;  // the save dialog's name filter
  std::string_view readers;       // who misreads a widened field: "PDB readers"
  int decimals;                   // of every coordinate and cell length written
  std::size_t coordinateWidth;    // columns of a coordinate or a cell length
  std::size_t symbolWidth;        // columns of the atom line's symbol field
  std::size_t countWidth;         // columns of the header's atom count (0: none)
  std::size_t serialWidth;        // columns of an atom serial below 10000 (0: none)
  // The largest serial the atom lines write as a number; past it they write "*****"
  // (PDB's hybrid-36). 0: no such limit.
  std::int32_t serialLimit = 0;
  std::int32_t atomCap;        // the most atoms its reading program takes (0: no cap)
  std::string_view fileKind;   // with the cap: "the crystal file"
  std::string_view capReader;  // with the cap: "TORIX reads"
  CellHeld cellHeld;
  bool inMainWindow;  // one of the main window's save types (the others: the preview's export)
  // Either the three writers of a layout written line by line as the reader reads ...
  HeaderWriter header = nullptr;
  AtomWriter atom = nullptr;
  TrailerWriter trailer = nullptr;
  // ... or the writer of one that needs the whole structure first.
  WriterMaker makeWriter = nullptr;
  // The writer under --rectangular, where the layout holds only a rectangular cell: the
  // smallest rectangular supercell of one that is not (none: the option changes nothing).
  WriterMaker makeRectangularWriter = nullptr;
};

// The row of `type` (defined with the table).
const SaveTypeRow& RowOf(SaveType type);
// Name used in the status text ("Converted 3 atoms to PDB format.").
std::string_view DisplayName(SaveType type);
// The file-name extension of the layout, with its dot: ".alc", ".pdb" or ".crs".
std::string_view Extension(SaveType type);

}  // namespace torix
