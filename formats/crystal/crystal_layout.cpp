// TORIX's short crystal layout: the atom count, one line per atom, the cell.
#include "formats/crystal/crystal_layout.h"

#include "engine/conversion/line_layout.h"
#include "engine/conversion/settings.h"
#include "engine/text/number_format.h"

namespace torix::layouts {

void CrystalHeader(std::string& text, const FormatSettings&, std::int32_t AtomCount, std::int32_t,
                   double, double, std::string_view) {
  text.clear();
  AppendInteger(text, AtomCount, 5);  // "%5d"
}

char* CrystalAtom(char* at, const FormatSettings& settings, std::string_view Symbol, double X,
                  double Y, double Z, std::int32_t, std::int32_t) {
  // "%8.3f  %8.3f  %8.3f %4s"
  //  1-8 x, 11-18 y, 21-28 z, 30-33 Symbol
  const char sep = settings.decimalSeparator;
  at = PutReal(at, X, 8, 3, sep);
  at = Put(at, "  ");
  at = PutReal(at, Y, 8, 3, sep);
  at = Put(at, "  ");
  at = PutReal(at, Z, 8, 3, sep);
  *at++ = ' ';
  return PutText(at, Symbol, 4);
}

void CrystalTrailer(std::string& text, const FormatSettings& settings, std::int32_t, double CellA,
                    double CellB) {
  // " %8.3f%8.3f": 2-9 CellA, 10-17 CellB
  text.clear();
  text += ' ';
  AppendReal(text, CellA, 8, 3, settings.decimalSeparator);
  AppendReal(text, CellB, 8, 3, settings.decimalSeparator);
}

}  // namespace torix::layouts
