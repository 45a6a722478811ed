// Alchemy input, as read here:
//
//   line 1           AtomCount = columns 1-5 (integer, untrimmed: right-aligned)
//                    Title = column 42 to the end, untrimmed
//   lines 2..N+1     Symbol = columns 7-8 (untrimmed), X = 12-19, Y = 21-28, Z = 30-37
//   after the atoms  bond lines, never read
//
// The coordinate fields start one column left of where the Alchemy layout writes
// them, so a file in that layout reads back with each coordinate cut to 3 decimals.
// An Alchemy file has no cell and no types: CellA, CellB and TypeNumber are 0.
#include "formats/alchemy/alchemy_reader.h"

#include "engine/conversion/conversion.h"
#include "formats/probe_support.h"

namespace torix {

bool IsAlchemyFile(TextInput& input) {
  return LineSays(input, 1, [](std::string_view line) {
    return line.find("ATOMS") != std::string_view::npos &&
           line.find("BONDS") != std::string_view::npos &&
           line.find("CHARGES") != std::string_view::npos;
  });
}

std::int32_t ConvertAlchemy(Conversion& c) {
  return RunReader(c, [&]() -> std::int32_t {
    const Line countLine = c.ReadLine();
    const std::int32_t atomCount = countLine.Integer(1, 5);
    c.WriteHeader(atomCount, 0, 0, 0, countLine.Field(42, kLineEnd));
    c.StartProgress(atomCount);
    for (std::int32_t serial = 1; serial <= atomCount; ++serial) {
      c.progress.Step();
      const Line line = c.ReadLine();
      const double x = line.Real(12, 19);
      const double y = line.Real(21, 28);
      const double z = line.Real(30, 37);
      c.WriteAtom(line.Field(7, 8), x, y, z, serial, 0);
    }
    c.WriteTrailer(atomCount, 0, 0);
    return atomCount;
  });
}

}  // namespace torix
