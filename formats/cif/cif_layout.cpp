// CIF in P 1, in the syntax of CIF 1.1 that CIF 2.0 readers also take (lines end in
// LF):
//
//   data_<title>                         (blanks and other bytes a block code cannot
//                                         hold become '_')
//   _cell_length_a ... _cell_angle_gamma
//   _symmetry_space_group_name_H-M 'P 1' and _space_group_name_H-M_alt 'P 1'
//   _symmetry_Int_Tables_number 1 and _space_group_IT_number 1
//   loop_ _space_group_symop_operation_xyz 'x, y, z'
//   loop_ _atom_site_label _atom_site_type_symbol _atom_site_fract_x _y _z
//         Si1 Si 0.1 0.2 0.3             (labels: the symbol and a running number of
//                                         its own, so each is unique)
//
// Coordinates are fractional, at full precision: never Cartesian under a fractional
// name.
#include "formats/cif/cif_layout.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/conversion/whole_structure_writer.h"
#include "engine/text/fields.h"
#include "engine/text/shortest_number.h"

namespace torix {
namespace {

constexpr std::size_t kLongestBlockName = 70;  // a CIF 1.1 line holds 80 characters

// The data block's name: the title's printable characters without blanks.
std::string BlockName(std::string_view title) {
  title = Trim(title);
  std::string name;
  for (const char c : title) {
    if (name.size() == kLongestBlockName) break;
    const auto code = static_cast<unsigned char>(c);
    name += code > ' ' && code < 127 ? c : '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "torixcraft" : name;
}

// A value as CIF 1.1 takes it: bare where it can stand so, else in quotes.
std::string CifValue(const std::string& text) {
  bool bare = !text.empty();
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code <= ' ' || code >= 127) bare = false;
  }
  if (bare) {
    const char first = text[0];
    bare = first != '_' && first != '#' && first != '$' && first != '\'' && first != '"' &&
           first != '[' && first != ']' && first != ';' && text != "." && text != "?";
  }
  if (bare) return text;
  std::string quoted = "'";
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    quoted += code < ' ' || code >= 127 ? '_' : c;
  }
  // A quote followed by a blank would end the value early.
  for (std::size_t at = quoted.find("' ", 1); at != std::string::npos;
       at = quoted.find("' ", at + 1)) {
    quoted[at] = '`';
  }
  return quoted + "'";
}

// The start of an atom's line: its label, a stem and a running number of its own that
// is counted up in place as text (Si9, then Si10), and its type ("Si10 Si"). The text
// sits in a buffer with room to spare, so that a short one is copied with one move of
// kRoom bytes.
class LineStart {
 public:
  static constexpr std::size_t kRoom = 32;

  LineStart(std::string_view stem, std::string_view type)
      : text_(std::string(stem) + ' ' + std::string(type)),
        size_(text_.size()),
        stemSize_(stem.size()),
        numberEnd_(stem.size()) {
    if (text_.size() < kRoom) text_.resize(kRoom);
  }

  // The next atom's line start.
  void Next() {
    std::size_t at = numberEnd_;
    while (at > stemSize_ && text_[at - 1] == '9') text_[--at] = '0';
    if (at == stemSize_) {  // the first number, or 99 becoming 100
      text_.insert(at, 1, '1');
      ++numberEnd_;
      ++size_;
    } else {
      ++text_[at - 1];
    }
  }

  std::size_t Room() const { return size_ > kRoom ? size_ : kRoom; }

  char* Put(char* at) const {
    if (size_ <= kRoom) {
      std::memcpy(at, text_.data(), kRoom);  // a fixed size: moved inline, no call
    } else {
      std::memcpy(at, text_.data(), size_);
    }
    return at + size_;
  }

 private:
  std::string text_;  // the text, then unused room up to kRoom at least
  std::size_t size_;
  std::size_t stemSize_;
  std::size_t numberEnd_;
};

class CifWriter final : public WholeStructureWriter {
 public:
  using WholeStructureWriter::WholeStructureWriter;

 private:
  bool NeedsCell() const override { return true; }

  void Write(const WholeStructure& s) override {
    const Cell& cell = *s.cell;
    // Lengths and angles come back from the vectors through square roots and arc
    // cosines; ten decimals drop the crumbs (120, not 119.99999999999999).
    CellParameters parameters = ParametersOf(cell);
    for (double* value : {&parameters.a, &parameters.b, &parameters.c, &parameters.alpha,
                          &parameters.beta, &parameters.gamma}) {
      *value = std::round(*value * 1e10) / 1e10;
    }
    std::string text = "data_" + BlockName(s.title) + "\n";
    auto item = [&](std::string_view name, double value) {
      text += name;
      text += ' ';
      AppendShortest(text, value);
      text += '\n';
    };
    item("_cell_length_a", parameters.a);
    item("_cell_length_b", parameters.b);
    item("_cell_length_c", parameters.c);
    item("_cell_angle_alpha", parameters.alpha);
    item("_cell_angle_beta", parameters.beta);
    item("_cell_angle_gamma", parameters.gamma);
    text +=
        "_symmetry_space_group_name_H-M 'P 1'\n"
        "_space_group_name_H-M_alt 'P 1'\n"
        "_symmetry_Int_Tables_number 1\n"
        "_space_group_IT_number 1\n"
        "loop_\n"
        "_space_group_symop_operation_xyz\n"
        "'x, y, z'\n"
        "loop_\n"
        "_atom_site_label\n"
        "_atom_site_type_symbol\n"
        "_atom_site_fract_x\n"
        "_atom_site_fract_y\n"
        "_atom_site_fract_z\n";
    output_.Write(text);

    // Each symbol's label stem and type.
    std::vector<LineStart> starts;
    for (const std::string& name : s.names) {
      std::string stem;
      for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        stem += code > ' ' && code < 127 && c != '\'' && c != '"' ? c : '_';
      }
      // A label may not begin as a data name, a comment, a quote or a bracket does.
      if (stem.empty() || std::string_view("_#$[];").find(stem[0]) != std::string_view::npos) {
        stem.insert(0, "X");
      }
      starts.emplace_back(stem, CifValue(name.empty() ? "?" : name));
    }
    const FractionalMap fractional(cell);
    s.atoms.ForEach([&](const SpooledAtom& atom) {
      const Vector3 f = fractional({atom.x, atom.y, atom.z});
      LineStart& start = starts[s.speciesOf[atom.symbol]];
      start.Next();
      output_.WriteWith(start.Room() + kThreeShortestRoom + 1, [&](char* at) {
        // Fractions seldom have few decimals: straight to the round-trip form.
        return PutThreeShortest<PutShortestByDragonbox>(start.Put(at), f[0], f[1], f[2]);
      });
    });
  }
};

}  // namespace

std::unique_ptr<WholeStructureWriter> MakeCifWriter(TextOutput& output,
                                                    const FormatSettings& settings,
                                                    const SaveTypeRow& row) {
  return std::make_unique<CifWriter>(output, settings, row);
}

}  // namespace torix
