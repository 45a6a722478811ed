// PDB input, as read here:
//
//   line 1      "COMPND" in columns 1-6; Title = column 10 to the end, untrimmed
//   CRYST1      CellA = columns 8-15, CellB = columns 17-24 (the last CRYST1 wins)
//   ATOM/HETATM Symbol = columns 13-14 (untrimmed), X = 31-38, Y = 39-46, Z = 47-54
//
// Every other line is ignored. A first pass finds the cell and counts the atoms, so
// that the header can be written before the atoms of the second pass.
#include "readers/pdb_reader.h"

#include <cstdint>

#include "engine/conversion.h"

namespace torix {
namespace {

bool IsAtomRecord(std::string_view line) {
  return line.starts_with("ATOM") || line.starts_with("HETATM");
}

}  // namespace

bool IsPdbFile(TextInput& input) {
  input.Rewind();
  const bool yes = input.ReadLine().starts_with("COMPND");
  input.Rewind();
  return yes;
}

std::int32_t ConvertPdb(Conversion& c) {
  return RunReader(c, [&]() -> std::int32_t {
    const std::string Title(c.ReadLine().Field(10, kLineEnd));
    double CellA = 0, CellB = 0;
    std::int32_t AtomCount = 0;
    while (!c.input.AtEnd()) {
      const Line line = c.ReadLine();
      if (line.Text().starts_with("CRYST1")) {
        CellA = line.Real(8, 15);
        CellB = line.Real(17, 24);
      } else if (IsAtomRecord(line.Text())) {
        if (AtomCount == INT32_MAX)
          line.Fail(1, 6, line.Field(1, 6), "is one atom record too many");
        ++AtomCount;
      }
    }
    c.WriteHeader(AtomCount, 0, CellA, CellB, Title);

    c.input.Rewind();
    c.StartProgress(AtomCount);
    std::int32_t Serial = 0;
    while (!c.input.AtEnd()) {
      const Line line = c.ReadLine();
      if (!IsAtomRecord(line.Text())) continue;
      ++Serial;
      c.progress.Step();
      const double X = line.Real(31, 38);
      const double Y = line.Real(39, 46);
      const double Z = line.Real(47, 54);
      c.WriteAtom(line.Field(13, 14), X, Y, Z, Serial, 0);
    }
    c.WriteTrailer(AtomCount, CellA, CellB);
    return AtomCount;
  });
}

}  // namespace torix
