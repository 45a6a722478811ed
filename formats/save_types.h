// The save-type table: one row per output layout (engine/conversion/save_type_row.h
// says what a row holds), in the order of the window's save-type items.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "engine/conversion/save_type_row.h"

namespace torix {

// Every save type, in the order of the window's save-type items.
std::span<const SaveTypeRow> SaveTypes();
// The main window's save types: the rows that lead the table, in its order.
std::span<const SaveTypeRow> MainWindowSaveTypes();
// The layout an output's name asks for: its extension (".pdb", ".CIF"; any case), read
// before a compression suffix (".gz", ".xz", ".zst"), or the names VASP gives its files
// (POSCAR, CONTCAR); none for any other name.
std::optional<SaveType> SaveTypeByFileName(std::string_view path);
// The row whose command-line word is `word`; none for any other text.
std::optional<SaveType> SaveTypeByWord(std::string_view word);

}  // namespace torix
