// What a conversion writes that the readers of its file will misread: numbers wider
// than their fields (the layout writes them whole, which pushes the rest of the line
// right), PDB serials past what five columns hold, and atom counts past what the
// program that reads the layout takes. The bytes stay as the layout says; this only
// keeps account, and composes one warning per condition at the end.
//
// The atom line is checked by its length alone (AtomLineFits, one compare); only a
// line that fails it is looked at field by field (CheckAtom, out of line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"

namespace torix {

class FieldWarnings {
 public:
  FieldWarnings(SaveType saveType, const FormatSettings& settings);

  // The header's and the trailer's numbers, and the atom count against the layout's cap.
  void CheckHeader(std::int32_t AtomCount, std::int32_t TypeCount, double CellA, double CellB);
  void CheckTrailer(std::int64_t lineNumber, std::int32_t AtomCount, double CellA, double CellB);

  // True when an atom line of `length` characters, written for a symbol of
  // `symbolLength` characters and that serial, has every number within its field.
  bool AtomLineFits(std::size_t length, std::size_t symbolLength, std::int32_t Serial) const {
    return length == FitLength(symbolLength) && Serial <= serialLimit_;
  }

  // Notes which numbers of output line `lineNumber`, an atom line of `length`
  // characters that failed AtomLineFits, took more than their field (the other
  // arguments as FormatAtom took them). The serial and the type number are integers,
  // so their share of the extra length is counted; the rest is the coordinates', which
  // are formatted again only for the first such line.
  void CheckAtom(std::int64_t lineNumber, std::size_t length, std::size_t symbolLength, double X,
                 double Y, double Z, std::int32_t Serial, std::int32_t TypeNumber);

  // One text per condition met, without the program's name: the counts past a cap
  // first, then the others by the output line where each was first met.
  std::vector<std::string> Texts() const;

 private:
  // Atom lines where one kind of field took more than its width.
  struct AtomTally {
    std::int64_t lines = 0;
    std::int64_t firstLine = 0;
    std::size_t width = 0;
    std::string name;   // "x", "serial", ...
    std::string value;  // as written
  };
  // One header or trailer line where a field took more than its width.
  struct LineNote {
    std::int64_t line;
    std::string what;  // "an atom count", "a cell length", ...
    std::size_t width;
    std::string name;
    std::string value;
  };

  std::size_t FitLength(std::size_t symbolLength) const {
    return fitLength_ + (symbolLength > symbolWidth_ ? symbolLength - symbolWidth_ : 0);
  }
  // The first line of a kind: its number, and the field and its value as written.
  [[gnu::cold, gnu::noinline]] void NameInteger(AtomTally& tally, std::int64_t lineNumber,
                                                std::size_t width, const char* name,
                                                std::int32_t value, bool asReal);
  [[gnu::cold, gnu::noinline]] void NameCoordinate(std::int64_t lineNumber, double X, double Y,
                                                   double Z);
  std::string RealText(double value) const;
  std::string CapText() const;
  static std::string TallyText(const AtomTally& tally, const std::string& what,
                               const std::string& after);
  void CheckCell(std::int64_t lineNumber, double CellA, double CellB);

  SaveType saveType_;
  const SaveTypeRow& row_;
  FormatSettings settings_;
  std::size_t fitLength_;    // an atom line's length when every field fits
  std::size_t symbolWidth_;  // the width of the symbol field
  std::int32_t serialLimit_;

  std::int32_t headerCount_ = 0;
  bool headerCountWide_ = false;
  AtomTally coordinates_, serials_, serialsPastLimit_, typeNumbers_;
  std::vector<LineNote> lineNotes_;
};

}  // namespace torix
