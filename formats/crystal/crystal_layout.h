// The TORIX crystal layout, written line by line (formats/crystal/crystal_layout.cpp has its
// columns).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/conversion/settings.h"

namespace torix::layouts {

void CrystalHeader(std::string& text, const FormatSettings& settings, std::int32_t AtomCount,
                   std::int32_t TypeCount, double CellA, double CellB, std::string_view Title);
char* CrystalAtom(char* at, const FormatSettings& settings, std::string_view Symbol, double X,
                  double Y, double Z, std::int32_t Serial, std::int32_t TypeNumber);
void CrystalTrailer(std::string& text, const FormatSettings& settings, std::int32_t AtomCount,
                    double CellA, double CellB);

}  // namespace torix::layouts
