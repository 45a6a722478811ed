// TORIX crystal input, as read here (N atoms, T types):
//
//   line 1               Title = the whole line, trimmed
//   line 2               not read
//   line 3               digits line: trimmed, positions 1,3,...,15 hold eight digits
//                        whose sum is below 8 (the probe's test)
//   line 4               AtomCount = columns 2-5, TypeCount = columns 6-9 (trimmed)
//   lines 5..T+4         atomic number of type i = columns 4-5 (untrimmed)
//   lines T+5, T+6       not read
//   lines T+7..T+N+6     X = columns 2-9, Y = 10-17, Z = 18-25,
//                        TypeNumber = columns 65-66 (untrimmed)
//   line T+N+7           CellA = columns 2-9, CellB = columns 10-17
//
// Lines are counted, never searched. The header needs the cell, which follows the
// atoms, so the file is read in three passes: counts and types, then title and cell,
// then the atoms.
#include "readers/crystal_reader.h"

#include <string>

#include "engine/conversion.h"
#include "readers/atom_types.h"

namespace torix {
namespace {

constexpr int kDigitCount = 8;
constexpr std::size_t kDigitsLineLength = 2 * kDigitCount - 1;  // digits at odd positions
constexpr int kDigitSumLimit = 8;

}  // namespace

bool IsCrystalFile(TextInput& input) {
  input.Rewind();
  input.SkipLines(2);
  const std::string_view digits = Trim(input.ReadLine());
  bool yes = digits.size() >= kDigitsLineLength;
  int sum = 0;
  for (std::size_t i = 0; yes && i < kDigitsLineLength; i += 2) {
    const char digit = digits[i];
    yes = digit >= '0' && digit <= '9';
    sum += digit - '0';
  }
  yes = yes && sum < kDigitSumLimit;
  input.Rewind();
  return yes;
}

std::int32_t ConvertCrystal(Conversion& c) {
  return RunReader(c, [&]() -> std::int32_t {
    // Pass 1: counts and atom types.
    c.input.SkipLines(3);
    const Line countsLine = c.ReadLine();
    const std::int32_t AtomCount = countsLine.TrimmedInteger(2, 5);
    const std::int32_t TypeCount = countsLine.TrimmedInteger(6, 9);
    CheckTypeCount(countsLine, 6, 9, TypeCount);
    for (std::int32_t type = 1; type <= TypeCount; ++type) {
      c.typeElements[type] = c.ReadLine().Integer(4, 5);
    }

    // Pass 2: title, then the cell line after the atoms.
    c.input.Rewind();
    const std::string Title(Trim(c.input.ReadLine()));
    c.input.SkipLines(std::int64_t{TypeCount} + 5);
    c.input.SkipLines(AtomCount);
    const Line cellLine = c.ReadLine();
    const double CellA = cellLine.Real(2, 9);
    const double CellB = cellLine.Real(10, 17);
    c.WriteHeader(AtomCount, TypeCount, CellA, CellB, Title);
    c.StartProgress(AtomCount);

    // Pass 3: the atoms.
    c.input.Rewind();
    c.input.SkipLines(std::int64_t{TypeCount} + 6);
    for (std::int32_t Serial = 1; Serial <= AtomCount; ++Serial) {
      c.progress.Step();
      const Line line = c.ReadLine();
      const double X = line.Real(2, 9);
      const double Y = line.Real(10, 17);
      const double Z = line.Real(18, 25);
      const std::int32_t TypeNumber = line.Integer(65, 66);
      const std::string_view Symbol =
          SymbolOfType(line, 65, 66, TypeNumber, TypeCount, c.typeElements);
      c.WriteAtom(Symbol, X, Y, Z, Serial, TypeNumber);
    }
    c.WriteTrailer(AtomCount, CellA, CellB);
    return AtomCount;
  });
}

}  // namespace torix
