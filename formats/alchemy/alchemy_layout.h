// The Alchemy layout, written line by line (formats/alchemy/alchemy_layout.cpp has its columns).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/conversion/settings.h"

namespace torix::layouts {

// Replaces whatever text held; TypeCount becomes the CHARGES count, while CellA and CellB go
// unused.
void AlchemyHeader(std::string& text, const FormatSettings& settings, std::int32_t AtomCount,
                   std::int32_t TypeCount, double CellA, double CellB, std::string_view Title);
// Returns the end of the line, unterminated; PutReal may scribble past it. TypeNumber is written
// as a real, so 3 gives "3.0000" padded to 8.
char* AlchemyAtom(char* at, const FormatSettings& settings, std::string_view Symbol, double X,
                  double Y, double Z, std::int32_t Serial, std::int32_t TypeNumber);
void AlchemyTrailer(std::string& text, const FormatSettings& settings, std::int32_t AtomCount,
                    double CellA, double CellB);

}  // namespace torix::layouts
