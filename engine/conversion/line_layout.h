// Header, atom line and trailer of the output layouts, each handed to the writer that
// the save-type table names for the layout (engine/layouts.h). Each formatter clears
// `text` and fills it with one text that the caller writes followed by CR LF; a text
// may hold CR LF inside it (PDB header and trailer).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/conversion/conversion_state.h"
#include "engine/model/made_cell.h"
#include "engine/text/number_format.h"

namespace torix {

struct FormatSettings {
  ConversionOptions options;
  char decimalSeparator = '.';
  // PDB atom lines go on after column 66 with the element in columns 77-78.
  bool pdbElementColumns = false;
  // Å added to the atoms' extent where a cell's length is made from it.
  double vacuum = kDefaultVacuum;
  // A TORIX crystal of a cell that is not rectangular along x and y holds the smallest
  // rectangular supercell (otherwise the conversion stops and says why).
  bool rectangular = false;
};

// The coordinates as an atom line writes them: MirrorZ (z becomes -z), then
// TransposeXY (x and y change places).
inline void ApplyOptions(const ConversionOptions& options, double& X, double& Y, double& Z) {
  if (options.MirrorZ) Z = -Z;
  if (options.TransposeXY) std::swap(X, Y);
}

// The PDB serial in columns 7-11: up to 9999 a blank and four columns (8-11), up to
// 99999 five digits, then hybrid-36 ("A0000" is 100000, "a0000" is 43770016); past
// kPdbSerialLimit, which five characters of hybrid-36 cannot hold, "*****".
inline constexpr std::int32_t kPdbSerialLimit = 87440031;
char* PutPdbSerial(char* at, std::int32_t Serial);

// Columns 77-78 of a PDB atom line: the symbol trimmed, its first two characters,
// right-aligned.
char* PutPdbElement(char* at, std::string_view Symbol);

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

// The credit line of the PDB header (line 20).
inline constexpr std::string_view kPdbCreditRemark =
    "REMARK 752 TORIXCRAFT BY THE TORIXCRAFT DEVELOPERS, HTTPS://TORIXCRAFT.ORG";

}  // namespace torix
