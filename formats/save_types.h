// What each save type is, in one table: its names, its file-name extension, what the
// window shows for it, and the widths and caps that decide when its readers will
// misread a number. The formatters, the warnings, the window, the command line, the
// batch naming and the completion script all read this table; adding a layout is a
// row here plus its writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/conversion/conversion_state.h"
#include "engine/conversion/line_layout.h"

namespace torix {

// The writers of a layout (engine/layouts.h).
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
// A writer that needs the whole structure before it writes (engine/layout_writer.h).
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
  std::int32_t atomCap;           // the most atoms its reading program takes (0: no cap)
  std::string_view fileKind;      // with the cap: "the crystal file"
  std::string_view capReader;     // with the cap: "TORIX reads"
  CellHeld cellHeld;
  bool inMainWindow;  // one of the main window's save types (the others: the preview's export)
  // Either the three writers of a layout written line by line as the reader reads ...
  HeaderWriter header = nullptr;
  AtomWriter atom = nullptr;
  TrailerWriter trailer = nullptr;
  // ... or the writer of one that needs the whole structure first.
  WriterMaker makeWriter = nullptr;
};

// Every save type, in the order of the window's save-type items.
std::span<const SaveTypeRow> SaveTypes();
// The main window's save types: the rows that lead the table, in its order.
std::span<const SaveTypeRow> MainWindowSaveTypes();
// The row of `type`.
const SaveTypeRow& RowOf(SaveType type);
// The row whose command-line word is `word`; none for any other text.
std::optional<SaveType> SaveTypeByWord(std::string_view word);

}  // namespace torix
