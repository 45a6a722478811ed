// Extended XYZ, as ASE and OVITO read it (lines end in LF):
//
//   line 1   the atom count
//   line 2   Lattice="ax ay az bx by bz cx cy cz" Properties=species:S:1:pos:R:3
//            pbc="T T F" title="..."   (no Lattice where there is no cell)
//   then     species x y z             (one line per atom)
//
// Numbers are the shortest texts that read back to the same double, always with a
// point: nothing is clipped.
#include "formats/xyz/xyz_layout.h"

#include <memory>

#include "engine/conversion/line_layout.h"
#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/conversion/whole_structure_writer.h"

namespace torix {
namespace {

// `text` as a quoted value of the comment line: quotes and backslashes escaped.
void AppendQuoted(std::string& line, std::string_view text) {
  line += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') line += '\\';
    line += c;
  }
  line += '"';
}

class XyzWriter final : public WholeStructureWriter {
 public:
  using WholeStructureWriter::WholeStructureWriter;

 private:
  void Write(const WholeStructure& s) override {
    std::string text = std::to_string(s.atoms.AtomCount()) + "\n";
    if (s.cell) {
      text += "Lattice=\"";
      for (int vector = 0; vector < 3; ++vector) {
        for (int axis = 0; axis < 3; ++axis) {
          if (vector + axis > 0) text += ' ';
          AppendShortest(text, s.cell->vectors[vector][axis]);
        }
      }
      text += "\" ";
    }
    text += "Properties=species:S:1:pos:R:3 pbc=\"";
    for (int axis = 0; axis < 3; ++axis) {
      if (axis > 0) text += ' ';
      text += s.cell && s.cell->periodic[axis] ? 'T' : 'F';
    }
    text += "\" title=";
    AppendQuoted(text, s.title);
    text += '\n';
    output_.Write(text);

    s.atoms.ForEach([&](const SpooledAtom& atom) {
      const std::string& name = s.NameOf(atom);
      output_.WriteWith(name.size() + kThreeShortestRoom, [&](char* at) {
        return PutThreeShortest(layouts::Put(at, name), atom.x, atom.y, atom.z);
      });
    });
  }
};

}  // namespace

std::unique_ptr<WholeStructureWriter> MakeXyzWriter(TextOutput& output,
                                                    const FormatSettings& settings,
                                                    const SaveTypeRow& row) {
  return std::make_unique<XyzWriter>(output, settings, row);
}

}  // namespace torix
