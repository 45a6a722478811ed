// TORIX input file, as read here (N atoms):
//
//   line 1          AtomCount = the whole line (integer, untrimmed: no blank or tab
//                   after the digits); the probe trims it before testing it
//   lines 2..N+1    X = columns 1-8, Y = 11-18, Z = 22-29, Symbol = 32-34 (untrimmed)
//   line N+2        CellA = columns 2-9, CellB = columns 10-17
//
// The file has no title and no types: Title is "TORIX model", TypeNumber 0. The header
// needs the cell, which follows the atoms, so the reader skips to the cell line by
// counting, then rewinds to stream the atoms.
#include "readers/input_reader.h"

#include "engine/conversion.h"

namespace torix {
namespace {

constexpr std::string_view kModelTitle = "TORIX model";

}  // namespace

bool IsInputFile(TextInput& input) {
  input.Rewind();
  const bool yes = ParseInteger(Trim(input.ReadLine())).has_value();
  input.Rewind();
  return yes;
}

std::int32_t ConvertInput(Conversion& c) {
  return RunReader(c, [&]() -> std::int32_t {
    const std::int32_t AtomCount = c.ReadLine().WholeLineInteger();
    c.input.SkipLines(AtomCount);
    const Line cellLine = c.ReadLine();
    const double CellA = cellLine.Real(2, 9);
    const double CellB = cellLine.Real(10, 17);

    c.input.Rewind();
    c.input.SkipLines(1);
    c.WriteHeader(AtomCount, 0, CellA, CellB, kModelTitle);
    c.StartProgress(AtomCount);
    for (std::int32_t Serial = 1; Serial <= AtomCount; ++Serial) {
      c.progress.Step();
      const Line line = c.ReadLine();
      const double X = line.Real(1, 8);
      const double Y = line.Real(11, 18);
      const double Z = line.Real(22, 29);
      c.WriteAtom(line.Field(32, 34), X, Y, Z, Serial, 0);
    }
    c.WriteTrailer(AtomCount, CellA, CellB);
    return AtomCount;
  });
}

}  // namespace torix
