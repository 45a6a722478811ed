// POSCAR, VASP 5 with the species line, Cartesian coordinates (lines end in LF):
//
//   line 1   the title
//   line 2   1.0                        (the scale)
//   3-5      the cell's vectors a, b, c
//   6        the species, in the order of their first atom
//   7        how many atoms of each
//   8        Cartesian
//   then     x y z                      (the atoms of each species together)
//
// VASP needs the atoms of one species together, so they are written species by
// species, each time reading the kept atoms again: memory stays constant.
#include "formats/poscar/poscar_layout.h"

#include <memory>

#include "engine/conversion/whole_structure_writer.h"

namespace torix {
namespace {

class PoscarWriter final : public WholeStructureWriter {
 public:
  using WholeStructureWriter::WholeStructureWriter;

 private:
  bool NeedsCell() const override { return true; }

  void Write(const WholeStructure& s) override {
    std::string text;
    for (const char c : s.title) text += c == '\n' || c == '\r' ? ' ' : c;
    text += "\n1.0\n";
    for (const Vector3& vector : s.cell->vectors) {
      for (const double value : vector) {
        text += ' ';
        AppendShortest(text, value);
      }
      text += '\n';
    }
    for (const std::string& name : s.names) text += ' ' + name;
    text += '\n';
    for (const std::int64_t count : s.counts) text += ' ' + std::to_string(count);
    text += "\nCartesian\n";
    output_.Write(text);

    for (std::uint32_t species = 0; species < s.names.size(); ++species) {
      s.atoms.ForEach([&](const SpooledAtom& atom) {
        if (s.speciesOf[atom.symbol] != species) return;
        output_.WriteWith(kThreeShortestRoom,
                          [&](char* at) { return PutThreeShortest(at, atom.x, atom.y, atom.z); });
      });
    }
  }
};

}  // namespace

std::unique_ptr<WholeStructureWriter> MakePoscarWriter(TextOutput& output,
                                                       const FormatSettings& settings,
                                                       const SaveTypeRow& row) {
  return std::make_unique<PoscarWriter>(output, settings, row);
}

}  // namespace torix
