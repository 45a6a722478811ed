// Standard PDB input, as read here:
//
//   line 1      columns 1-6 hold one of the record names of kLineOneRecords,
//               left-aligned: a shorter name is followed by blanks up to column 6,
//               a six-character one by a blank; either may end the line. HETATM may be
//               followed by anything, as its serial number begins in column 7.
//   TITLE       text = columns 11-80, trimmed; Title = the texts of all TITLE records
//               joined by one blank (empty texts left out), or, when that is empty,
//               line 1 from column 10 to the end, untrimmed (as the COMPND reader takes it)
//   CRYST1      CellA = columns 8-15, CellB = columns 17-24 (the last CRYST1 wins);
//               the whole cell (columns 7-54), where it parses, for the layouts that
//               hold one
//   ATOM/HETATM X = 31-38, Y = 39-46, Z = 47-54; Symbol = columns 77-78 when they hold
//               anything but blanks, else columns 13-14 (both untrimmed); kept when
//               column 17 (alternate location) is blank or absent, or holds the first
//               alternate location met for that atom, told by its chain (column 22),
//               residue number (23-26), insertion code (27) and name (13-16); the
//               atoms of later alternate locations are counted in a note
//   ENDMDL      ends the reading: title, cell and atoms come from the first model only
//
// Every other line is ignored. Record names are matched at column 1, case-sensitively;
// as in the COMPND reader, any line that begins with "ATOM" or "HETATM" is an atom
// record, and line 1 may be one. A first pass gathers title, cell and count, so that
// the header can be written before the atoms of the second pass.
#include "formats/pdb/pdb_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/conversion/conversion.h"
#include "formats/pdb/pdb_records.h"
#include "formats/probe_support.h"

namespace torix {
namespace {

constexpr std::size_t kRecordNameWidth = 6;

constexpr std::array<std::string_view, 26> kLineOneRecords = {
    "HEADER", "OBSLTE", "TITLE",  "SPLIT",  "CAVEAT", "SOURCE", "KEYWDS", "EXPDTA", "NUMMDL",
    "MDLTYP", "AUTHOR", "REVDAT", "SPRSDE", "JRNL",   "REMARK", "DBREF",  "SEQRES", "HET",
    "HETNAM", "FORMUL", "CRYST1", "ORIGX1", "SCALE1", "MODEL",  "ATOM",   "HETATM"};

// True when the line begins with `name` and only blanks follow it up to column `last`
// (or the line ends before).
bool NameThenBlanks(std::string_view line, std::string_view name, std::size_t last) {
  if (!line.starts_with(name)) return false;
  for (std::size_t i = name.size(); i < last && i < line.size(); ++i) {
    if (line[i] != ' ') return false;
  }
  return true;
}

bool BeginsWithLineOneRecord(std::string_view line) {
  for (const std::string_view name : kLineOneRecords) {
    if (name == "HETATM") {
      if (line.starts_with(name)) return true;
    } else if (NameThenBlanks(line, name, std::max(name.size() + 1, kRecordNameWidth))) {
      return true;
    }
  }
  return false;
}

bool IsTitleRecord(std::string_view line) { return NameThenBlanks(line, "TITLE", 6); }

bool EndsFirstModel(std::string_view line) { return line.starts_with("ENDMDL"); }

// The first alternate location met for each atom is kept, and the others left out, so
// that each atom is written once whatever its locations are named.
class FirstLocations {
 public:
  bool IsKept(const Line& line) {
    const std::string_view location = line.Field(17, 17);
    if (location.empty() || location == " ") return true;
    std::string atom(line.Field(22, 27));  // chain, residue number, insertion code
    atom += line.Field(13, 16);            // name
    const auto [first, isNew] = firstOf_.try_emplace(std::move(atom), location[0]);
    return isNew || first->second == location[0];
  }

 private:
  std::unordered_map<std::string, char> firstOf_;  // atom -> its first location
};

std::string_view SymbolOf(const Line& line) {
  const std::string_view element = line.Field(77, 78);
  if (element.find_first_not_of(' ') != std::string_view::npos) return element;
  return line.Field(13, 14);
}

void AppendTitleText(std::string& title, std::string_view text) {
  text = Trim(text);
  if (text.empty()) return;
  if (!title.empty()) title += ' ';
  title += text;
}

}  // namespace

bool IsPdbFile(TextInput& input) { return LineSays(input, 1, BeginsWithLineOneRecord); }

std::int32_t ConvertPdb(Conversion& c) {
  return RunReader(c, [&]() -> std::int32_t {
    std::string title;
    double cellA = 0, cellB = 0;
    std::optional<Cell> wholeCell;
    std::int32_t atomCount = 0;
    std::int64_t laterLocations = 0;
    FirstLocations counted;
    while (!c.input.AtEnd()) {
      const Line line = c.ReadLine();
      const std::string_view text = line.Text();
      if (pdb::IsAtomRecord(text)) {
        if (counted.IsKept(line)) {
          pdb::CountAtom(line, atomCount);
        } else {
          ++laterLocations;
        }
      } else if (pdb::IsCellRecord(text)) {
        pdb::ReadCell(line, cellA, cellB);
        wholeCell = pdb::WholeCell(line, c.DecimalSeparator());
      } else if (IsTitleRecord(text)) {
        AppendTitleText(title, line.Field(11, 80));
      } else if (EndsFirstModel(text)) {
        break;
      }
    }
    c.input.Rewind();
    if (laterLocations > 0) {
      c.AddNote(std::to_string(laterLocations) +
                (laterLocations == 1 ? " alternate-location atom" : " alternate-location atoms") +
                " dropped (kept the first altloc of each)");
    }
    // The layouts that hold a whole cell get it; the others write a and b as ever, and
    // say nothing of the rest.
    if (wholeCell) c.WriteCell(*wholeCell, /*sayWhatIsLost=*/false);
    if (title.empty()) {
      // No title text: line 1 from column 10, read again rather than kept all along.
      c.WriteHeader(atomCount, 0, cellA, cellB, c.ReadLine().Field(10, kLineEnd));
      c.input.Rewind();
    } else {
      c.WriteHeader(atomCount, 0, cellA, cellB, title);
    }

    c.StartProgress(atomCount);
    std::int32_t serial = 0;
    FirstLocations written;
    while (!c.input.AtEnd()) {
      const Line line = c.ReadLine();
      if (!pdb::IsAtomRecord(line.Text())) {
        if (EndsFirstModel(line.Text())) break;
        continue;
      }
      if (!written.IsKept(line)) continue;
      ++serial;
      c.progress.Step();
      const double x = line.Real(31, 38);
      const double y = line.Real(39, 46);
      const double z = line.Real(47, 54);
      c.WriteAtom(SymbolOf(line), x, y, z, serial, 0);
    }
    c.WriteTrailer(atomCount, cellA, cellB);
    return atomCount;
  });
}

}  // namespace torix
