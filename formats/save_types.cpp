/*
 * Holds the constant table that describes each output layout and answers lookups in it by
 * enumeration value, file name or command-line word. The fixed-column layouts bring header, atom
 * and trailer functions, while the extended XYZ, POSCAR and CIF rows bring a factory for a writer
 * instead. Row order carries meaning twice: a save type's numeric value is its index, and the main
 * window's rows come first. Compile-time checks guard both uses, so a misplaced row can stop the
 * build. The lookups only read the table, and no call has to come before another.
 */
#include "formats/save_types.h"

#include <array>

#include "engine/conversion/whole_structure_writer.h"
#include "engine/io/compression.h"
#include "engine/text/ascii.h"
#include "formats/alchemy/alchemy_layout.h"
#include "formats/cif/cif_layout.h"
#include "formats/crystal/crystal_layout.h"
#include "formats/crystal/rectangular_crystal_layout.h"
#include "formats/pdb/pdb_layout.h"
#include "formats/poscar/poscar_layout.h"
#include "formats/xyz/xyz_layout.h"

namespace torix {
namespace {

// One row per layout, in the order of the window's save-type items.
constexpr std::array<SaveTypeRow, 6> kSaveTypes{{
    {.type = SaveType::Alchemy,
     .name = "Alchemy",
     .displayName = "Alchemy",
     .word = "alchemy",
     .extension = ".alc",
     .item = "Alchemy",
     .caption = "Convert to Alchemy",
     .dialogFilter = "Alchemy files (*.alc)",
     .readers = "Alchemy readers",
     .decimals = 4,
     .coordinateWidth = 8,
     .symbolWidth = 5,
     .countWidth = 5,
     .serialWidth = 5,
     .atomCap = 99999,  // the five columns of the count and the serials
     .fileKind = "the Alchemy file",
     .capReader = "Alchemy readers take",
     .cellHeld = CellHeld::None,
     .inMainWindow = true,
     .header = layouts::AlchemyHeader,
     .atom = layouts::AlchemyAtom,
     .trailer = layouts::AlchemyTrailer},
    {.type = SaveType::Pdb,
     .name = "PDB",
     .displayName = "PDB",
     .word = "pdb",
     .extension = ".pdb",
     .item = "PDB",
     .caption = "Convert to PDB",
     .dialogFilter = "Brookhaven Protein Data Bank files (*.pdb)",
     .readers = "PDB readers",
     .decimals = 3,
     .coordinateWidth = 8,
     .symbolWidth = 2,
     .countWidth = 0,
     .serialWidth = 4,  // below 10000; from there on the serial takes columns 7-11
     .serialLimit = kPdbSerialLimit,
     .atomCap = 0,
     .fileKind = {},
     .capReader = {},
     .cellHeld = CellHeld::AlongXY,
     .inMainWindow = true,
     .header = layouts::PdbHeader,
     .atom = layouts::PdbAtom,
     .trailer = layouts::PdbTrailer},
    {.type = SaveType::Crystal,
     .name = "TORIX crystal",
     .displayName = "TORIX",
     .word = "crystal",
     .extension = ".crs",
     .item = "TORIX",
     .caption = "Convert to TORIX crystal",
     .dialogFilter = "TORIX crystal files (*.crs)",
     .readers = "TORIX",
     .decimals = 3,
     .coordinateWidth = 8,
     .symbolWidth = 4,
     .countWidth = 5,
     .serialWidth = 0,
     .atomCap = 9999,  // TORIX reads no more
     .fileKind = "the crystal file",
     .capReader = "TORIX reads",
     .cellHeld = CellHeld::AlongXY,
     .inMainWindow = true,
     .header = layouts::CrystalHeader,
     .atom = layouts::CrystalAtom,
     .trailer = layouts::CrystalTrailer,
     .makeRectangularWriter = MakeRectangularCrystalWriter},
    {.type = SaveType::Xyz,
     .name = "extended XYZ",
     .displayName = "XYZ",
     .word = "xyz",
     .extension = ".xyz",
     .item = "XYZ",
     .caption = "Convert to extended XYZ",
     .dialogFilter = "Extended XYZ files (*.xyz)",
     .readers = "XYZ readers",
     .decimals = 0,
     .coordinateWidth = 0,
     .symbolWidth = 0,
     .countWidth = 0,
     .serialWidth = 0,
     .atomCap = 0,
     .fileKind = {},
     .capReader = {},
     .cellHeld = CellHeld::Whole,
     .inMainWindow = false,
     .makeWriter = MakeXyzWriter},
    {.type = SaveType::Poscar,
     .name = "POSCAR",
     .displayName = "POSCAR",
     .word = "poscar",
     .extension = ".vasp",
     .item = "POSCAR",
     .caption = "Convert to POSCAR",
     .dialogFilter = "VASP POSCAR files (*.vasp)",
     .readers = "VASP and its readers",
     .decimals = 0,
     .coordinateWidth = 0,
     .symbolWidth = 0,
     .countWidth = 0,
     .serialWidth = 0,
     .atomCap = 0,
     .fileKind = {},
     .capReader = {},
     .cellHeld = CellHeld::Whole,
     .inMainWindow = false,
     .makeWriter = MakePoscarWriter},
    {.type = SaveType::Cif,
     .name = "CIF",
     .displayName = "CIF",
     .word = "cif",
     .extension = ".cif",
     .item = "CIF",
     .caption = "Convert to CIF",
     .dialogFilter = "CIF files (*.cif)",
     .readers = "CIF readers",
     .decimals = 0,
     .coordinateWidth = 0,
     .symbolWidth = 0,
     .countWidth = 0,
     .serialWidth = 0,
     .atomCap = 0,
     .fileKind = {},
     .capReader = {},
     .cellHeld = CellHeld::Whole,
     .inMainWindow = false,
     .makeWriter = MakeCifWriter},
}};

}  // namespace

// The span views the static table itself, so it stays valid for the whole run and copies no rows.
std::span<const SaveTypeRow> SaveTypes() { return kSaveTypes; }

// The main window's rows lead the table, so that a row's place is its item's index.
constexpr std::size_t kMainWindowRows = 3;
// Checks the boundary: row index 2 (crystal) is in the main window and row index 3 (extended XYZ)
// is not. When a row is added to the window's group, kMainWindowRows has to grow with it.
static_assert(kSaveTypes[kMainWindowRows - 1].inMainWindow &&
              !kSaveTypes[kMainWindowRows].inMainWindow);

std::span<const SaveTypeRow> MainWindowSaveTypes() {
  return std::span<const SaveTypeRow>(kSaveTypes).first(kMainWindowRows);
}

// Rows stand in the order of the enumeration's values, so a save type is its index.
constexpr bool RowsInOrder() {
  for (std::size_t i = 0; i < kSaveTypes.size(); ++i) {
    // With the PDB row, whose value is 1, moved to index 2, the comparison 1 != 2 would make this
    // false.
    if (static_cast<std::size_t>(kSaveTypes[i].type) != i) return false;
  }
  return true;
}
// RowOf indexes without searching and relies on this check; a reordered enumeration or table fails
// here at compile time.
static_assert(RowsInOrder());

// The subscript has no range check, so the type must be one that has a row. The reference stays
// valid for the whole run.
const SaveTypeRow& RowOf(SaveType type) { return kSaveTypes[static_cast<std::size_t>(type)]; }

std::string_view DisplayName(SaveType type) { return RowOf(type).displayName; }

std::string_view Extension(SaveType type) { return RowOf(type).extension; }

std::optional<SaveType> SaveTypeByFileName(std::string_view path) {
  // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is the
  // name. Cutting the directories first keeps a dot in a folder name from passing for an
  // extension.
  std::string_view name = path.substr(path.find_last_of('/') + 1);
  const std::string_view suffix = CompressionSuffix(CompressionOfOutputPath(name));
  // This must come before the search for the dot: "cell.cif.gz" becomes "cell.cif" and yields
  // ".cif", and "POSCAR.gz" becomes "POSCAR", which the exact comparison below needs.
  name.remove_suffix(suffix.size());
  // VASP names its files, not their extension.
  if (name == "POSCAR" || name == "CONTCAR") return SaveType::Poscar;
  const std::size_t dot = name.find_last_of('.');
  // A name whose only dot leads it, such as ".pdb", counts as having no extension.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view extension = name.substr(dot);
  for (const SaveTypeRow& row : kSaveTypes) {
    // Only the name's side is lowered, so a row's extension must be written in lower case to
    // match.
    if (Lowered(extension) == row.extension) return row.type;
  }
  return std::nullopt;
}

std::optional<SaveType> SaveTypeByWord(std::string_view word) {
  for (const SaveTypeRow& row : kSaveTypes) {
    // The comparison is case-sensitive: "pdb" finds its row, "PDB" finds none.
    if (row.word == word) return row.type;
  }
  return std::nullopt;
}

}  // namespace torix
