// How an output file is named from its input: the input's name with its extension
// replaced by the save type's, as the window proposes it ("run1.out" -> "run1.pdb").
#pragma once

#include <string>
#include <string_view>

#include "engine/conversion/save_type_row.h"

namespace torix::cli {

// The last part of a path ("data/run1.out" -> "run1.out"); the path itself when it
// holds no "/".
std::string_view BaseName(std::string_view path);

// `name` up to its last "." followed by the save type's extension; a name without an
// extension keeps all of itself and gains one. A "." that starts the name opens no
// extension (".profile" -> ".profile.pdb").
std::string OutputFileName(std::string_view name, SaveType type);

}  // namespace torix::cli
