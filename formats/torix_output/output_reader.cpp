// TORIX output listing, as read here (N atoms, T types; B, A and S are the lines that
// hold the three headings, each found by searching):
//
//   B       "Blocking output:"
//   B+5     AtomCount = columns 18-21, TypeCount = columns 22-25 (trimmed)
//   B+13    Title = column 16 to the next-to-last character, unchanged
//   A       "Atom-type  atomic number  atomic mass" (searched from B+14)
//   A+i     atomic number of type i = columns 20-21 (untrimmed), i = 1..T
//   A+T+2   CellA = columns 22-30
//   A+T+3   CellB = columns 22-30
//   S       "Shadowing output:" (searched from A+T+4)
//   S+6...  N atom lines, each the next line of 5 characters or more with a digit
//           in column 4: TypeNumber = columns 7-10 (trimmed), X = 11-18, Y = 20-27,
//           Z = 31-38
//
// A heading matches when the line, left-trimmed of codes 0-32, is exactly its text.
// Every search stops at the end of the input, so counts larger than the listing fail
// there instead of reading empty lines for ever. One pass; nothing after the last
// atom line is read.
#include "formats/torix_output/output_reader.h"

#include <string>

#include "engine/conversion/conversion.h"
#include "engine/io/errors.h"
#include "formats/atom_types.h"

namespace torix {
namespace {

constexpr std::string_view kProbeKey = "Angle Element 1";
constexpr std::string_view kBlockingHeading = "Blocking output:";
constexpr std::string_view kTypeTableHeading = "Atom-type  atomic number  atomic mass";
constexpr std::string_view kShadowingHeading = "Shadowing output:";

constexpr int kTitleFirstColumn = 16;
constexpr std::size_t kAtomLineMinLength = 5;
constexpr std::size_t kAtomLineDigitColumn = 4;

[[noreturn]] void FailSearch(const Conversion& c, std::int64_t firstLine, std::string_view what) {
  const std::int64_t lastLine = c.input.LineNumber();
  std::string message = lastLine <= firstLine ? "line " + std::to_string(firstLine) + ": "
                                              : "lines " + std::to_string(firstLine) + "-" +
                                                    std::to_string(lastLine) + ": ";
  message += "the input ends before ";
  message += what;
  throw LineError({firstLine}, message);
}

// Reads lines until one, left-trimmed, is exactly `heading`; fails at the end of input.
void FindHeading(Conversion& c, std::string_view heading) {
  const std::int64_t firstLine = c.input.LineNumber() + 1;
  while (!c.input.AtEnd()) {
    if (TrimLeft(c.input.ReadLine()) == heading) return;
  }
  FailSearch(c, firstLine, "the heading \"" + std::string(heading) + "\"");
}

bool IsAtomLine(std::string_view text) {
  return text.size() >= kAtomLineMinLength && text[kAtomLineDigitColumn - 1] >= '0' &&
         text[kAtomLineDigitColumn - 1] <= '9';
}

// Reads lines until an atom line; fails at the end of input.
Line FindAtomLine(Conversion& c, std::int32_t serial) {
  const std::int64_t firstLine = c.input.LineNumber() + 1;
  while (!c.input.AtEnd()) {
    const Line line = c.ReadLine();
    if (IsAtomLine(line.Text())) return line;
  }
  FailSearch(c, firstLine, "atom line " + std::to_string(serial));
}

// Column 16 up to the next-to-last character: the listing closes the title line with
// a character that is not part of the title.
std::string_view TitleOf(std::string_view titleLine) {
  if (titleLine.size() <= kTitleFirstColumn) return {};
  return titleLine.substr(kTitleFirstColumn - 1, titleLine.size() - kTitleFirstColumn);
}

}  // namespace

bool IsOutputFile(TextInput& input) {
  input.Rewind();
  input.ReadLine();  // line 1 never carries the key
  while (!input.AtEnd()) {
    if (TrimLeft(input.ReadLine()).starts_with(kProbeKey)) {
      input.Rewind();
      return true;
    }
  }
  return false;
}

std::int32_t ConvertOutput(Conversion& c) {
  return RunReader(c, [&]() -> std::int32_t {
    FindHeading(c, kBlockingHeading);
    c.input.SkipLines(4);
    const Line countLine = c.ReadLine();
    const std::int32_t atomCount = countLine.TrimmedInteger(18, 21);
    const std::int32_t typeCount = countLine.TrimmedInteger(22, 25);
    CheckTypeCount(countLine, 22, 25, typeCount);
    c.input.SkipLines(7);
    const std::string title(TitleOf(c.input.ReadLine()));

    FindHeading(c, kTypeTableHeading);
    for (std::int32_t type = 1; type <= typeCount; ++type) {
      c.typeElements[type] = c.ReadLine().Integer(20, 21);
    }
    c.input.SkipLines(1);
    const double cellA = c.ReadLine().Real(22, 30);
    const double cellB = c.ReadLine().Real(22, 30);
    c.WriteHeader(atomCount, typeCount, cellA, cellB, title);
    c.StartProgress(atomCount);

    FindHeading(c, kShadowingHeading);
    c.input.SkipLines(5);
    for (std::int32_t serial = 1; serial <= atomCount; ++serial) {
      c.progress.Step();
      const Line line = FindAtomLine(c, serial);
      const double x = line.Real(11, 18);
      const double y = line.Real(20, 27);
      const double z = line.Real(31, 38);
      const std::int32_t typeNumber = line.TrimmedInteger(7, 10);
      const std::string_view symbol =
          SymbolOfType(line, 7, 10, typeNumber, typeCount, c.typeElements);
      c.WriteAtom(symbol, x, y, z, serial, typeNumber);
    }
    c.WriteTrailer(atomCount, cellA, cellB);
    return atomCount;
  });
}

}  // namespace torix
