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
#include "formats/torix_input/input_reader.h"

#include "engine/conversion/conversion.h"
#include "formats/probe_support.h"

namespace torix {
namespace {

constexpr std::string_view kModelTitle = "TORIX model";

}  // namespace

bool IsInputFile(TextInput& input) {
  return LineSays(input, 1,
                  [](std::string_view line) { return ParseInteger(Trim(line)).has_value(); });
}

std::int32_t ConvertInput(Conversion& c) {
  return RunReader(c, [&]() -> std::int32_t {
    const std::int32_t atomCount = c.ReadLine().WholeLineInteger();
    c.input.SkipLines(atomCount);
    const Line cellLine = c.ReadLine();
    const double cellA = cellLine.Real(2, 9);
    const double cellB = cellLine.Real(10, 17);

    c.input.Rewind();
    c.input.SkipLines(1);
    c.WriteHeader(atomCount, 0, cellA, cellB, kModelTitle);
    c.StartProgress(atomCount);
    for (std::int32_t serial = 1; serial <= atomCount; ++serial) {
      c.progress.Step();
      const Line line = c.ReadLine();
      const double x = line.Real(1, 8);
      const double y = line.Real(11, 18);
      const double z = line.Real(22, 29);
      c.WriteAtom(line.Field(32, 34), x, y, z, serial, 0);
    }
    c.WriteTrailer(atomCount, cellA, cellB);
    return atomCount;
  });
}

}  // namespace torix
