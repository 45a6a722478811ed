// The layouts written line by line as the reader reads (Alchemy, PDB, TORIX crystal):
// a header, an atom line or a trailer handed to the writers that the save-type row
// names (each format's formats/<format>/<format>_layout.h). A header or trailer writer
// clears `text` and fills it with one text that the caller writes followed by CR LF (a
// text may hold CR LF inside it: the PDB header and trailer); an atom writer writes one
// line at `at`, which has room for AtomLineRoom(Symbol.size()) characters, and returns
// its end, the options already applied.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/text/number_format.h"

namespace torix {

void FormatHeader(std::string& text, const FormatSettings& settings, SaveType saveType,
                  std::int32_t AtomCount, std::int32_t TypeCount, double CellA, double CellB,
                  std::string_view Title);

// Applies the options (ApplyOptions) to its own copies of the coordinates.
void FormatAtom(std::string& text, const FormatSettings& settings, SaveType saveType,
                std::string_view Symbol, double X, double Y, double Z, std::int32_t Serial,
                std::int32_t TypeNumber);

// FormatAtom writing at `at`, which has room for AtomLineRoom(Symbol.size())
// characters; returns the end of the line. This is how readers write atoms: straight
// into the output buffer.
char* FormatAtomInto(char* at, const FormatSettings& settings, SaveType saveType,
                     std::string_view Symbol, double X, double Y, double Z, std::int32_t Serial,
                     std::int32_t TypeNumber);

// The most characters an atom line with a symbol of that length can take: its
// numbers at their widest, the symbol, and the fixed texts of the longest layout (PDB
// with element columns, 48 characters) with room to spare.
constexpr std::size_t AtomLineRoom(std::size_t symbolLength) {
  return symbolLength + 4 * kMaxRealText + kMaxIntegerText + 80;
}

void FormatTrailer(std::string& text, const FormatSettings& settings, SaveType saveType,
                   std::int32_t AtomCount, double CellA, double CellB);

namespace layouts {

// Copies `text` to `at`; an empty text (a symbol cut from a short line) may have no
// data at all.
inline char* Put(char* at, std::string_view text) {
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

}  // namespace layouts
}  // namespace torix
