// The writers of each output layout, named by the save-type table. Each header and
// trailer writer clears `text` and fills it with one text that the caller writes
// followed by CR LF (a text may hold CR LF inside it); each atom writer writes one
// line at `at`, which has room for AtomLineRoom(Symbol.size()) characters, and returns
// its end. Atom writers receive the coordinates with the options already applied.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/conversion/line_layout.h"

namespace torix::layouts {

// Copies `text` to `at`; an empty text (a symbol cut from a short line) may have no
// data at all.
inline char* Put(char* at, std::string_view text) {
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

void AlchemyHeader(std::string& text, const FormatSettings& settings, std::int32_t AtomCount,
                   std::int32_t TypeCount, double CellA, double CellB, std::string_view Title);
char* AlchemyAtom(char* at, const FormatSettings& settings, std::string_view Symbol, double X,
                  double Y, double Z, std::int32_t Serial, std::int32_t TypeNumber);
void AlchemyTrailer(std::string& text, const FormatSettings& settings, std::int32_t AtomCount,
                    double CellA, double CellB);

void PdbHeader(std::string& text, const FormatSettings& settings, std::int32_t AtomCount,
               std::int32_t TypeCount, double CellA, double CellB, std::string_view Title);
char* PdbAtom(char* at, const FormatSettings& settings, std::string_view Symbol, double X, double Y,
              double Z, std::int32_t Serial, std::int32_t TypeNumber);
void PdbTrailer(std::string& text, const FormatSettings& settings, std::int32_t AtomCount,
                double CellA, double CellB);

void CrystalHeader(std::string& text, const FormatSettings& settings, std::int32_t AtomCount,
                   std::int32_t TypeCount, double CellA, double CellB, std::string_view Title);
char* CrystalAtom(char* at, const FormatSettings& settings, std::string_view Symbol, double X,
                  double Y, double Z, std::int32_t Serial, std::int32_t TypeNumber);
void CrystalTrailer(std::string& text, const FormatSettings& settings, std::int32_t AtomCount,
                    double CellA, double CellB);

}  // namespace torix::layouts
