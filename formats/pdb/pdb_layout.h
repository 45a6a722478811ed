// The PDB layout, written line by line (formats/pdb/pdb_layout.cpp has its columns).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/conversion/settings.h"

namespace torix {

// The PDB serial in columns 7-11: up to 9999 a blank and four columns (8-11), up to
// 99999 five digits, then hybrid-36 ("A0000" is 100000, "a0000" is 43770016); past
// kPdbSerialLimit, which five characters of hybrid-36 cannot hold, "*****".
inline constexpr std::int32_t kPdbSerialLimit = 87440031;
char* PutPdbSerial(char* at, std::int32_t Serial);

// Columns 77-78 of a PDB atom line: the symbol trimmed, its first two characters,
// right-aligned.
char* PutPdbElement(char* at, std::string_view Symbol);

// The credit line of the PDB header (line 20).
inline constexpr std::string_view kPdbCreditRemark =
    "REMARK 752 TORIXCRAFT BY THE TORIXCRAFT DEVELOPERS, HTTPS://TORIXCRAFT.ORG";

namespace layouts {

void PdbHeader(std::string& text, const FormatSettings& settings, std::int32_t AtomCount,
               std::int32_t TypeCount, double CellA, double CellB, std::string_view Title);
char* PdbAtom(char* at, const FormatSettings& settings, std::string_view Symbol, double X, double Y,
              double Z, std::int32_t Serial, std::int32_t TypeNumber);
void PdbTrailer(std::string& text, const FormatSettings& settings, std::int32_t AtomCount,
                double CellA, double CellB);

}  // namespace layouts
}  // namespace torix
