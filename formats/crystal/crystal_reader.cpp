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
#include "formats/crystal/crystal_reader.h"

#include <string>

#include "engine/conversion/conversion.h"
#include "formats/atom_types.h"
#include "formats/probe_support.h"

namespace torix {
namespace {

constexpr int kDigitCount = 8;
constexpr std::size_t kDigitsLineLength = 2 * kDigitCount - 1;  // digits at odd positions
constexpr int kDigitSumLimit = 8;

// Line 3 of a crystal file: eight digits, every other character, whose sum is below
// the limit (the line is trimmed first).
bool IsDigitsLine(std::string_view line) {
  const std::string_view digits = Trim(line);
  if (digits.size() < kDigitsLineLength) return false;
  int sum = 0;
  for (std::size_t i = 0; i < kDigitsLineLength; i += 2) {
    const char digit = digits[i];
    if (digit < '0' || digit > '9') return false;
    sum += digit - '0';
  }
  return sum < kDigitSumLimit;
}

}  // namespace

bool IsCrystalFile(TextInput& input) { return LineSays(input, 3, IsDigitsLine); }

bool HasCrystalCounts(TextInput& input) {
  return LineSays(input, 4, [](std::string_view line) {
    return ParseInteger(Trim(Cut(line, 2, 5))).has_value() &&
           ParseInteger(Trim(Cut(line, 6, 9))).has_value();
  });
}

std::int32_t ConvertCrystal(Conversion& c) {
  return RunReader(c, [&]() -> std::int32_t {
    // Pass 1: counts and atom types.
    c.input.SkipLines(3);
    const Line countsLine = c.ReadLine();
    const std::int32_t atomCount = countsLine.TrimmedInteger(2, 5);
    const std::int32_t typeCount = countsLine.TrimmedInteger(6, 9);
    CheckTypeCount(countsLine, 6, 9, typeCount);
    for (std::int32_t type = 1; type <= typeCount; ++type) {
      c.typeElements[type] = c.ReadLine().Integer(4, 5);
    }

    // Pass 2: title, then the cell line after the atoms.
    c.input.Rewind();
    const std::string title(Trim(c.input.ReadLine()));
    c.input.SkipLines(std::int64_t{typeCount} + 5);
    c.input.SkipLines(atomCount);
    const Line cellLine = c.ReadLine();
    const double cellA = cellLine.Real(2, 9);
    const double cellB = cellLine.Real(10, 17);
    c.WriteHeader(atomCount, typeCount, cellA, cellB, title);
    c.StartProgress(atomCount);

    // Pass 3: the atoms.
    c.input.Rewind();
    c.input.SkipLines(std::int64_t{typeCount} + 6);
    for (std::int32_t serial = 1; serial <= atomCount; ++serial) {
      c.progress.Step();
      const Line line = c.ReadLine();
      const double x = line.Real(2, 9);
      const double y = line.Real(10, 17);
      const double z = line.Real(18, 25);
      const std::int32_t typeNumber = line.Integer(65, 66);
      const std::string_view symbol =
          SymbolOfType(line, 65, 66, typeNumber, typeCount, c.typeElements);
      c.WriteAtom(symbol, x, y, z, serial, typeNumber);
    }
    c.WriteTrailer(atomCount, cellA, cellB);
    return atomCount;
  });
}

}  // namespace torix
