/*
 * Passes each header, atom line and trailer to the writer named by the save type's row.
 * FormatAtomInto applies the options and writes into the caller's buffer; FormatAtom wraps it and
 * replaces a string's contents with the line. The row must set these writers: the pointers default
 * to null and are called directly.
 */
#include "engine/conversion/line_layout.h"

#include "engine/model/conversion_options.h"

namespace torix {

void FormatHeader(std::string& text, const FormatSettings& settings, SaveType saveType,
                  std::int32_t AtomCount, std::int32_t TypeCount, double CellA, double CellB,
                  std::string_view Title) {
  RowOf(saveType).header(text, settings, AtomCount, TypeCount, CellA, CellB, Title);
}

char* FormatAtomInto(char* at, const FormatSettings& settings, SaveType saveType,
                     std::string_view Symbol, double X, double Y, double Z, std::int32_t Serial,
                     std::int32_t TypeNumber) {
  ApplyOptions(settings.options, X, Y, Z);
  return RowOf(saveType).atom(at, settings, Symbol, X, Y, Z, Serial, TypeNumber);
}

void FormatAtom(std::string& text, const FormatSettings& settings, SaveType saveType,
                std::string_view Symbol, double X, double Y, double Z, std::int32_t Serial,
                std::int32_t TypeNumber) {
  constexpr std::size_t kShortSymbol = 16;
  // Up to 16 symbol characters, the room is a compile-time constant, so the line is built on the
  // stack and only its real length reaches `text`.
  if (Symbol.size() <= kShortSymbol) {
    char line[AtomLineRoom(kShortSymbol)];
    const char* end = FormatAtomInto(line, settings, saveType, Symbol, X, Y, Z, Serial, TypeNumber);
    text.assign(line, static_cast<std::size_t>(end - line));
    return;
  }
  // The writer needs the full room before it starts; the later resize cuts `text` at the end it
  // returned.
  text.resize(AtomLineRoom(Symbol.size()));
  const char* end =
      FormatAtomInto(text.data(), settings, saveType, Symbol, X, Y, Z, Serial, TypeNumber);
  text.resize(static_cast<std::size_t>(end - text.data()));
}

void FormatTrailer(std::string& text, const FormatSettings& settings, SaveType saveType,
                   std::int32_t AtomCount, double CellA, double CellB) {
  RowOf(saveType).trailer(text, settings, AtomCount, CellA, CellB);
}

}  // namespace torix
