/*
 * Keeps the names, labels and limits of each output type in one constant table, which the
 * functions search by type or by word.
 */
#include "engine/save_types.h"

#include <array>

namespace torix {
namespace {

// The order matters: RowOf falls back on index 1, which must stay the PDB row.
constexpr std::array<SaveTypeRow, 3> kSaveTypes{{
    {SaveType::Alchemy, "Alchemy", "alchemy", ".alc", "Alchemy", "Convert to Alchemy",
     "Alchemy files (*.alc)", "Alchemy readers", 4, 5, 99999, "the Alchemy file",
     "Alchemy readers take"},
    {SaveType::Pdb, "PDB", "pdb", ".pdb", "PDB", "Convert to PDB",
     "Brookhaven Protein Data Bank files (*.pdb)", "PDB readers", 3, 2, 0, {}, {}},
    {SaveType::Crystal, "TORIX", "crystal", ".crs", "TORIX", "Convert to TORIX crystal",
     "TORIX crystal files (*.crs)", "TORIX", 3, 4, 9999, "the crystal file", "TORIX reads"},
}};

}  // namespace

// The view stays valid throughout, as the table is static.
std::span<const SaveTypeRow> SaveTypes() { return kSaveTypes; }

const SaveTypeRow& RowOf(SaveType type) {
  for (const SaveTypeRow& row : kSaveTypes) {
    if (row.type == type) return row;
  }
  return kSaveTypes[1];  // no other value is ever made; PDB as the window's default
}

// The match is exact, so case counts, and an unknown word gives nullopt rather than a default.
std::optional<SaveType> SaveTypeByWord(std::string_view word) {
  for (const SaveTypeRow& row : kSaveTypes) {
    if (row.word == word) return row.type;
  }
  return std::nullopt;
}

}  // namespace torix
