// The three output layouts (Alchemy, PDB, TORIX crystal): header, atom line and
// trailer. Each formatter clears `text` and fills it with one text that the caller
// writes followed by CR LF; a text may hold CR LF inside it (PDB header and trailer).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/conversion_state.h"
#include "engine/number_format.h"

namespace torix {

struct FormatSettings {
  ConversionOptions options;
  char decimalSeparator = '.';
};

void FormatHeader(std::string& text, const FormatSettings& settings, SaveType saveType,
                  std::int32_t AtomCount, std::int32_t TypeCount, double CellA, double CellB,
                  std::string_view Title);

// Applies MirrorZ (z becomes -z), then TransposeXY (x and y change places).
void FormatAtom(std::string& text, const FormatSettings& settings, SaveType saveType,
                std::string_view Symbol, double X, double Y, double Z, std::int32_t Serial,
                std::int32_t TypeNumber);

// FormatAtom writing at `at`, which has room for AtomLineRoom(Symbol.size())
// characters; returns the end of the line. This is how readers write atoms: straight
// into the output buffer.
char* FormatAtomInto(char* at, const FormatSettings& settings, SaveType saveType,
                     std::string_view Symbol, double X, double Y, double Z, std::int32_t Serial,
                     std::int32_t TypeNumber);

// The most characters an atom line with a symbol of that length can take.
constexpr std::size_t AtomLineRoom(std::size_t symbolLength) {
  return symbolLength + 4 * kMaxRealText + kMaxIntegerText + 64;
}

void FormatTrailer(std::string& text, const FormatSettings& settings, SaveType saveType,
                   std::int32_t AtomCount, double CellA, double CellB);

// The credit line of the PDB header (line 20).
inline constexpr std::string_view kPdbCreditRemark =
    "REMARK 752 TORIXCRAFT BY THE TORIXCRAFT DEVELOPERS, HTTPS://TORIXCRAFT.ORG";

}  // namespace torix
