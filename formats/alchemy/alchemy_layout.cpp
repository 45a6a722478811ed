// The Alchemy layout: a header line, one line per atom, and an empty last line.
#include "formats/alchemy/alchemy_layout.h"

#include "engine/conversion/line_layout.h"
#include "engine/conversion/settings.h"
#include "engine/text/number_format.h"

namespace torix::layouts {

void AlchemyHeader(std::string& text, const FormatSettings&, std::int32_t AtomCount,
                   std::int32_t TypeCount, double, double, std::string_view Title) {
  // "%5d ATOMS,     0 BONDS, %5d CHARGES, %s"
  text.clear();
  AppendInteger(text, AtomCount, 5);
  text += " ATOMS,     0 BONDS, ";
  AppendInteger(text, TypeCount, 5);
  text += " CHARGES, ";
  text += Title;
}

char* AlchemyAtom(char* at, const FormatSettings& settings, std::string_view Symbol, double X,
                  double Y, double Z, std::int32_t Serial, std::int32_t TypeNumber) {
  // "%5d %-5s %8.4f %8.4f %8.4f   %8.4f"
  //  1-5 Serial, 7-11 Symbol, 13-20 x, 22-29 y, 31-38 z, 42-49 TypeNumber
  const char sep = settings.decimalSeparator;
  at = PutInteger(at, Serial, 5);
  *at++ = ' ';
  at = PutText(at, Symbol, 5, /*leftAligned=*/true);
  *at++ = ' ';
  at = PutReal(at, X, 8, 4, sep);
  *at++ = ' ';
  at = PutReal(at, Y, 8, 4, sep);
  *at++ = ' ';
  at = PutReal(at, Z, 8, 4, sep);
  at = Put(at, "   ");
  return PutReal(at, static_cast<double>(TypeNumber), 8, 4, sep);
}

// The empty text: the file ends with an empty line.
void AlchemyTrailer(std::string& text, const FormatSettings&, std::int32_t, double, double) {
  text.clear();
}

}  // namespace torix::layouts
