// PDB input, as read here:
//
//   line 1      "COMPND" in columns 1-6; Title = column 10 to the end, untrimmed
//   CRYST1      CellA = columns 8-15, CellB = columns 17-24 (the last CRYST1 wins)
//   ATOM/HETATM Symbol = columns 13-14 (untrimmed), X = 31-38, Y = 39-46, Z = 47-54
//
// Every other line is ignored. A first pass finds the cell and counts the atoms, so
// that the header can be written before the atoms of the second pass.
#include "formats/pdb/pdb_compnd_first_reader.h"

#include <cstdint>

#include "engine/conversion/conversion.h"
#include "formats/pdb/pdb_records.h"
#include "formats/probe_support.h"

namespace torix {

bool IsPdbCompndFirstFile(TextInput& input) {
  return LineSays(input, 1, [](std::string_view line) { return line.starts_with("COMPND"); });
}

std::int32_t ConvertPdbCompndFirst(Conversion& c) {
  return RunReader(c, [&]() -> std::int32_t {
    const std::string title(c.ReadLine().Field(10, kLineEnd));
    double cellA = 0, cellB = 0;
    std::int32_t atomCount = 0;
    while (!c.input.AtEnd()) {
      const Line line = c.ReadLine();
      if (pdb::IsCellRecord(line.Text())) {
        pdb::ReadCell(line, cellA, cellB);
      } else if (pdb::IsAtomRecord(line.Text())) {
        pdb::CountAtom(line, atomCount);
      }
    }
    c.WriteHeader(atomCount, 0, cellA, cellB, title);

    c.input.Rewind();
    c.StartProgress(atomCount);
    std::int32_t serial = 0;
    while (!c.input.AtEnd()) {
      const Line line = c.ReadLine();
      if (!pdb::IsAtomRecord(line.Text())) continue;
      ++serial;
      c.progress.Step();
      const double x = line.Real(31, 38);
      const double y = line.Real(39, 46);
      const double z = line.Real(47, 54);
      c.WriteAtom(line.Field(13, 14), x, y, z, serial, 0);
    }
    c.WriteTrailer(atomCount, cellA, cellB);
    return atomCount;
  });
}

}  // namespace torix
