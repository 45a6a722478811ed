// The options of torixcraft-convert, one row each: its spellings, its value, its help
// and what it sets. Parsing and --help both read the rows.
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

#include "engine/conversion/save_type_row.h"
#include "engine/conversion/setting_values.h"
#include "engine/crystal/miller_indices.h"
#include "engine/crystal/slab_errors.h"
#include "engine/model/conversion_options.h"
#include "formats/input_kinds.h"
#include "formats/save_types.h"

namespace torix::cli {
namespace {

// Sets what the option means; returns why its value is refused, or nothing.
using Apply = std::string (*)(Options& options, const std::string& value, const std::string& arg);

// FindOption matches an argument against the two names, ParseOptions uses takesValue and apply,
// and OptionHelp prints the names, valueName and help. A new option therefore needs one row and an
// Apply function.
struct OptionRow {
  std::string_view shortName;  // "-t"; empty where there is none
  std::string_view longName;   // "--to"
  std::string_view valueName;  // "FORMAT", as the help names what follows it
  // Independent of valueName: --identify shows INPUT in the help but has false here, so its INPUT
  // stays an operand and is counted by CheckOperands.
  bool takesValue;             // the next argument is its value
  std::string help;            // its lines after the help column, separated by '\n'
  // Gets an empty value where takesValue is false; `arg` is the spelling the user typed, so that
  // messages can repeat it.
  Apply apply;
};

// The command-line words of the save types: "alchemy, pdb or crystal".
// One field of every save type, as a sentence lists them: "a, b or c".
std::string EverySaveType(std::string_view SaveTypeRow::*field) {
  std::string text;
  const auto rows = SaveTypes();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The last item is joined by " or " and the ones between by ", ". With three rows, i = 1 adds
    // ", " and i = 2 adds " or ", which gives "a, b or c".
    if (i > 0) text += i + 1 == rows.size() ? " or " : ", ";
    text += rows[i].*field;
  }
  return text;
}

std::string SaveTypeWords() { return EverySaveType(&SaveTypeRow::word); }

std::string ApplySaveType(Options& options, const std::string& word, const std::string&) {
  const auto type = SaveTypeByWord(word);
  if (!type) return "unknown format '" + word + "' (use " + SaveTypeWords() + ")";
  options.saveType = *type;
  // Kept apart from saveType, which has a value with or without -t; ChooseSaveTypeByName lets the
  // file name decide only while this is false.
  options.saveTypeGiven = true;
  return {};
}

std::string ApplySeparator(Options& options, const std::string& separator, const std::string&) {
  // The size counts bytes, so a character that UTF-8 encodes in two or more bytes is refused as
  // well as an empty value.
  if (separator.size() != 1) {
    return "the decimal separator must be one character, not '" + separator + "'";
  }
  // Left unset without -d, in which case main falls back to the locale's separator.
  options.decimalSeparator = separator[0];
  return {};
}

// Writes the same field as --lf, so of the two options the one given last holds.
std::string ApplyLineEnds(Options& options, const std::string& rule, const std::string&) {
  const std::optional<LineEnds> lineEnds = LineEndsByWord(rule);
  if (!lineEnds) return "unknown line-end rule '" + rule + "' (use auto, cr or any)";
  options.read.lineEnds = *lineEnds;
  return {};
}

std::string ApplyFrom(Options& options, const std::string& word, const std::string&) {
  const auto kind = KindByWord(word);
  if (!kind) return "unknown input kind '" + word + "' (use " + KindWords() + ")";
  options.read.from = *kind;
  return {};
}

// The values given as text are checked by the engine, as every interface checks them.
std::string ApplyVacuum(Options& options, const std::string& text, const std::string&) {
  const CheckedSetting<double> vacuum = VacuumFromText(text);
  // The setting changes only when the engine reports no problem. An empty problem returned from
  // here is also what tells ParseOptions that the value was accepted.
  if (vacuum.problem.empty()) options.write.vacuum = vacuum.value;
  return vacuum.problem;
}

std::string ApplySpecies(Options& options, const std::string& list, const std::string&) {
  CheckedSetting<std::vector<std::string>> species = SpeciesFromList(list);
  // Moving the list out leaves `problem` untouched, so it can still be returned below.
  if (species.problem.empty()) options.read.readerSettings.species = std::move(species.value);
  return species.problem;
}

std::string ApplyOccupancy(Options& options, const std::string& rule, const std::string&) {
  const CheckedSetting<OccupancyRule> occupancy = OccupancyFromWord(rule);
  if (occupancy.problem.empty()) options.read.readerSettings.occupancy = occupancy.value;
  return occupancy.problem;
}

std::string ApplyOutputDir(Options& options, const std::string& folder, const std::string& arg) {
  // "-" names a standard stream elsewhere on the command line, and a folder cannot be one.
  if (folder.empty() || folder == "-")
    return "option " + arg + " needs a folder, not '" + folder + "'";
  options.outputDir = folder;
  return {};
}

// Zero is refused because options.jobs uses it for "not given": CheckCompanions tests for more
// than 0, and main then takes the processor count instead.
std::string ApplyJobs(Options& options, const std::string& count, const std::string&) {
  int jobs = 0;
  const char* const end = count.data() + count.size();
  const auto [at, failure] = std::from_chars(count.data(), end, jobs);
  // from_chars stops at the first character that does not fit, so the end must be checked too:
  // "4x" parses as 4 but leaves `at` on the "x". A number too large for int comes back as a
  // failure.
  if (failure != std::errc() || at != end || count.empty() || jobs < 1 || jobs > kMostJobs) {
    return "the number of jobs must be a whole number from 1 to " + std::to_string(kMostJobs) +
           ", not '" + count + "'";
  }
  options.jobs = jobs;
  return {};
}

std::string ApplyCompress(Options& options, const std::string& suffix, const std::string&) {
  for (const Compression c : {Compression::Gzip, Compression::Xz, Compression::Zstd}) {
    // CompressionSuffix includes the dot while the option's value does not, so "gz" is compared as
    // ".gz".
    if ("." + suffix == CompressionSuffix(c)) {
      options.compress = c;
      return {};
    }
  }
  return "unknown compression '" + suffix + "' (use gz, xz or zst)";
}

// The slab options. Each parses its value; CheckSlabRequest judges the values together
// once every option is read.
template <typename Number>
bool ParseNumber(const std::string& text, Number& number) {
  // Takes the text only if the whole of it is a number. from_chars ignores the locale and skips no
  // blanks, so a fraction is written with a point whatever -d says: "2.5" is read as a double,
  // while "2,5" stops at the comma and is refused, as is " 2".
  const char* const end = text.data() + text.size();
  const auto [at, failure] = std::from_chars(text.data(), end, number);
  return failure == std::errc() && at == end && !text.empty();
}

void NoteSlabOption(Options& options, const std::string& arg) {
  // Only the first slab option is kept. CheckOperands names it in its message when --surface is
  // missing, which cannot be judged here because --surface may still follow.
  if (options.slabOption.empty()) options.slabOption = arg;
}

std::string ApplySurface(Options& options, const std::string& indices, const std::string&) {
  try {
    // A face that cannot be parsed throws, and the exception's text becomes the refusal; `surface`
    // is then not set. NoteSlabOption is not called, since --surface is the option the others
    // depend on.
    options.slab.face = ParseMillerIndices(indices);
  } catch (const SurfaceOptionError& e) {
    return e.what();
  }
  options.surface = true;
  return {};
}

// The value type of a request field, optional or not.
template <typename T>
struct ValueOf {
  using Type = T;
};
// Unwraps an optional field, because from_chars can fill a plain number but not a std::optional;
// the number is assigned to the field afterwards.
template <typename T>
struct ValueOf<std::optional<T>> {
  using Type = T;
};

// A slab option of one number: parsed into its field of the request, or refused with
// what the number must be.
template <auto Field, const char* Meaning>
std::string ApplySlabNumber(Options& options, const std::string& text, const std::string& arg) {
  // The member access is an lvalue, so decltype yields a reference; it is stripped before ValueOf
  // picks the number type, which in turn decides whether a fraction such as "1.5" can be parsed.
  typename ValueOf<std::remove_cvref_t<decltype(options.slab.*Field)>>::Type number{};
  // Only the form is checked here, not the range: "--layers 0" parses and is left to
  // CheckSlabRequest. A refusal reads like "--depth 'x': the depth is a length in Å, 0 or more".
  if (!ParseNumber(text, number)) return arg + " '" + text + "': " + Meaning;
  options.slab.*Field = number;
  NoteSlabOption(options, arg);
  return {};
}
// Named arrays instead of literals in the rows, because a string literal cannot be a template
// argument while an array with static storage can.
constexpr char kLayersMeaning[] = "the number of planes is a whole number, 1 or more";
constexpr char kDepthMeaning[] = "the depth is a length in Å, 0 or more";
constexpr char kTerminationMeaning[] = "the termination is a whole number, 1 or more";
constexpr char kToleranceMeaning[] = "the tolerance is a length in Å, more than 0";

std::string ApplyRepeat(Options& options, const std::string& pair, const std::string& arg) {
  const std::size_t comma = pair.find(',');
  int x = 0, y = 0;
  // The split is at the first comma, and each side must be a whole number in full. "2,3" gives 2
  // and 3; "2,3,4" leaves "3,4" for the second, which ParseNumber refuses. Neither repeat is
  // stored unless both parse.
  if (comma == std::string::npos || !ParseNumber(pair.substr(0, comma), x) ||
      !ParseNumber(pair.substr(comma + 1), y)) {
    return arg + " '" + pair + "': the repeats are two whole numbers NX,NY, such as 2,2";
  }
  options.slab.repeatX = x;
  options.slab.repeatY = y;
  NoteSlabOption(options, arg);
  return {};
}

std::string ApplyListTerminations(Options& options, const std::string&, const std::string& arg) {
  // Has two effects in CheckOperands: OUTPUT may be left out, and no layout is chosen from its
  // name.
  options.listTerminations = true;
  NoteSlabOption(options, arg);
  return {};
}

// Options without a value set one thing each.
template <auto Member, auto Value>
std::string Set(Options& options, const std::string&, const std::string&) {
  // Member and value are template arguments, so each instance is a plain function that fits the
  // Apply pointer without a capture.
  options.*Member = Value;
  return {};
}
// One of a settings record's fields.
template <auto Record, auto Member, auto Value>
std::string SetIn(Options& options, const std::string&, const std::string&) {
  (options.*Record).*Member = Value;
  return {};
}
template <bool ConversionOptions::*Flag>
std::string SetConversion(Options& options, const std::string&, const std::string&) {
  // There is no spelling that turns a flag off again, so giving the option twice is the same as
  // giving it once.
  options.conversion.*Flag = true;
  return {};
}

std::span<const OptionRow> OptionRows() {
  // Built once, on the first call, because some help texts are put together from the save types
  // and input kinds at run time. Static storage keeps the returned span, and the row pointers
  // FindOption hands out, valid until the program ends. The order here is the order of --help.
  static const OptionRow kRows[] = {
      {"-t", "--to", "FORMAT", true,
       SaveTypeWords() + " (default: the layout OUTPUT's extension names, else pdb)",
       ApplySaveType},
      {"", "--from", "KIND", true, "read INPUT as this kind, not by its content: " + KindWords(),
       ApplyFrom},
      {"-z", "--mirror-z", "", false, "negate z", SetConversion<&ConversionOptions::MirrorZ>},
      {"-x", "--transpose-xy", "", false, "exchange x and y",
       SetConversion<&ConversionOptions::TransposeXY>},
      {"-d", "--decimal-separator", "C", true,
       "decimal separator of every number read or written\n(default: the locale's)",
       ApplySeparator},
      {"", "--line-ends", "RULE", true,
       "how input lines end: auto (default: any when the\nfile's first line end is a lone LF, "
       "else cr), cr\n(only CR ends a line) or any (CR, CR LF, lone LF)",
       ApplyLineEnds},
      {"", "--vacuum", "A", true,
       "Å of vacuum added to the atoms' extent where a\ncell is made (default 10)", ApplyVacuum},
      {"", "--rectangular", "", false,
       "with the TORIX crystal layout, write the smallest\nrectangular supercell of a cell "
       "that is not\nrectangular",
       SetIn<&Options::write, &WriteSettings::rectangular, true>},
      {"", "--species", "LIST", true, "the species of a VASP 4 POSCAR file, such as Si,O",
       ApplySpecies},
      {"", "--surface", "H,K,L", true,
       "write the slab of face (H K L) of the bulk\ncrystal INPUT (H,K,I,L: Miller-Bravais "
       "indices)\nin spglib's conventional standard cell; the top\nplane at z = 0, z growing "
       "into the crystal; the\nsix options below go with it only",
       ApplySurface},
      {"", "--layers", "N", true,
       "the slab's N planes from the top (default: one\nperiod of the stack)",
       ApplySlabNumber<&SlabRequest::layers, kLayersMeaning>},
      {"", "--depth", "D", true, "every plane at most D Å below the top",
       ApplySlabNumber<&SlabRequest::depth, kDepthMeaning>},
      {"", "--repeat", "NX,NY", true, "NX x NY rectangular cells in the plane\n(default 1,1)",
       ApplyRepeat},
      {"", "--termination", "K", true,
       "the K-th termination as the top (default 1: the\ncut breaking fewest bonds)",
       ApplySlabNumber<&SlabRequest::termination, kTerminationMeaning>},
      {"", "--terminations", "", false,
       "list the face's terminations and exit, writing\nnothing (OUTPUT may be left out)",
       ApplyListTerminations},
      {"", "--plane-tolerance", "T", true,
       "atoms whose depths differ by less than T Å make\none plane (default 0.05)",
       ApplySlabNumber<&SlabRequest::planeTolerance, kToleranceMeaning>},
      {"", "--occupancy", "RULE", true,
       "partly occupied CIF sites that share a place:\nlargest (default: one atom, of the largest\n"
       "occupancy) or all (every site)",
       ApplyOccupancy},
      {"", "--lf", "", false, "the same as --line-ends any",
       SetIn<&Options::read, &ReadSettings::lineEnds, LineEnds::Any>},
      {"", "--pdb-elements", "", false, "write each element in columns 77-78 of PDB lines",
       SetIn<&Options::write, &WriteSettings::pdbElementColumns, true>},
      {"-o", "--output-dir", "DIR", true,
       "convert every INPUT into the folder DIR (made if\nmissing)", ApplyOutputDir},
      {"-j", "--jobs", "N", true,
       "with -o, run N conversions at once (default: one\nper processor)", ApplyJobs},
      {"", "--compress", "gz|xz|zst", true,
       "with -o, write every output compressed, its name\nending in .gz, .xz or .zst",
       ApplyCompress},
      {"", "--identify", "INPUT", false, "print the kind of INPUT and exit (3 if unknown)",
       Set<&Options::identify, true>},
      {"-q", "--quiet", "", false,
       "print nothing on success (with -o: only failures,\nwarnings and the summary)",
       Set<&Options::quiet, true>},
      {"-h", "--help", "", false, "show this help", Set<&Options::help, true>},
      {"", "--version", "", false, "show the version", Set<&Options::version, true>},
  };
  return kRows;
}

// Matches a whole argument only, so "-j4", "--jobs=4" and joined short options such as "-zx" are
// unknown. An empty argument would match the first row without a short name; ParseOptions keeps
// that from happening by treating empty arguments as operands.
const OptionRow* FindOption(std::string_view arg) {
  for (const OptionRow& row : OptionRows()) {
    if (arg == row.shortName || arg == row.longName) return &row;
  }
  return nullptr;
}

// "  -t, --to FORMAT              alchemy, pdb or crystal (default pdb)": the
// spellings from column 3, the help from column 32, its further lines under it; a
// help line too long for 80 columns goes on on the next.
std::string OptionHelp(const OptionRow& row) {
  // The number of characters before the help, which puts its first character in column 32.
  constexpr std::size_t kHelpColumn = 31;
  constexpr std::size_t kWidth = 80;
  // Six blanks take the place of "  -t, ", so the long names line up whether or not there is a
  // short one.
  std::string text = row.shortName.empty() ? "      " : "  " + std::string(row.shortName) + ", ";
  text += row.longName;
  if (!row.valueName.empty()) text += " " + std::string(row.valueName);
  // "  -t, --to FORMAT" is 17 characters long and gets 14 blanks. Spellings that reach the help
  // column still get one blank, so they never run into the help.
  text.append(text.size() < kHelpColumn ? kHelpColumn - text.size() : 1, ' ');
  // Each help line, broken at blanks where it would pass column 80.
  std::string_view help = row.help;
  // The first help line continues the line of the spellings; only those after it are indented to
  // the help column.
  bool first = true;
  while (!help.empty()) {
    std::string_view line = help.substr(0, help.find('\n'));
    // Counts the '\n' after the line as well, so that the next pass starts behind it.
    std::size_t used = line.size() + 1;
    if (kHelpColumn + line.size() > kWidth) {
      // The help has 80 - 31 = 49 characters a line. A blank at index 49 may still be the break,
      // as the text before it is then exactly 49 long. Lengths are bytes, so a line with "Å" in
      // UTF-8 may break slightly early.
      const std::size_t blank = line.rfind(' ', kWidth - kHelpColumn);
      // A line without a blank to break at is printed whole, past the width.
      if (blank != std::string_view::npos) {
        line = line.substr(0, blank);
        // Drops only the blank at the break; the rest of the line, up to its '\n', is taken by the
        // next pass.
        used = blank + 1;
      }
    }
    if (!first) text.append(kHelpColumn, ' ');
    first = false;
    text += line;
    text += '\n';
    // The last line has no '\n' to skip, so `used` can be one more than what is left, and
    // remove_prefix must not go past the end.
    help.remove_prefix(std::min(help.size(), used));
  }
  return text;
}

// The save types' extensions as the help names them: ".alc, .pdb or .crs".
std::string Extensions() { return EverySaveType(&SaveTypeRow::extension); }

// The layouts' names as the help names them: "the Alchemy, PDB or TORIX crystal layout".
std::string LayoutNames() { return EverySaveType(&SaveTypeRow::name); }

// Breaks `text` into lines of at most 80 characters at blanks.
std::string Wrapped(const std::string& text) {
  // A line is broken as soon as it holds 80 characters, at its last blank. A '\n' already in the
  // text does not restart the count, so the function is meant for one paragraph at a time.
  constexpr std::size_t kWidth = 80;
  std::string result;
  std::size_t lineStart = 0;
  std::size_t lastBlank = std::string::npos;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    result += text[i];
    if (text[i] == ' ') lastBlank = result.size() - 1;
    if (result.size() - lineStart > kWidth - 1 && lastBlank != std::string::npos) {
      // The blank is replaced in place, so the result is as long as the text and the positions
      // already worked out stay right.
      result[lastBlank] = '\n';
      lineStart = lastBlank + 1;
      // No blank follows the one just used, so the new line has none yet. Without this reset a
      // long word could make the old break be used again.
      lastBlank = std::string::npos;
    }
  }
  return result;
}

// Without -t, OUTPUT's name chooses the layout; with -t, a name that asks for another
// layout is warned about. Standard output ("-") has no name: PDB, unless -t says.
void ChooseSaveTypeByName(Options& options) {
  // saveType keeps its default or what -t set.
  if (options.output == "-") return;
  const std::optional<SaveType> named = SaveTypeByFileName(options.output);
  const std::string output = "'" + options.output + "'";
  if (!options.saveTypeGiven) {
    if (named) {
      options.saveType = *named;
    } else if (!options.quiet) {
      // Collected here and printed by ConvertSingle once the paths have been accepted, so a
      // refused path is not preceded by notes. Testing `quiet` is sound because all options have
      // been read by now.
      options.notices.push_back(
          "note: " + output + " names no layout by its extension (" + Extensions() +
          ", POSCAR, CONTCAR); it is written in the PDB layout (-t chooses another)");
    }
    return;
  }
  // With "-t pdb out.crs" the name asks for the crystal layout and -t for PDB: -t wins and the
  // user is warned. Unlike the note above, this is added under -q too.
  if (named && *named != options.saveType) {
    options.notices.push_back("warning: " + output + " is named for the " +
                              std::string(RowOf(*named).name) + " layout, but -t " +
                              std::string(RowOf(options.saveType).word) + " writes the " +
                              std::string(RowOf(options.saveType).name) + " layout into it");
  }
}

// Options that mean something only together with another are refused without it.
std::optional<Options> CheckCompanions(Options options, std::string& error) {
  // More than 0 means that -j was given, as ApplyJobs accepts nothing less than 1.
  if (options.jobs > 0 && !options.outputDir) {
    error = "-j goes with -o DIR: it sets how many of its inputs convert at once";
    return std::nullopt;
  }
  // Needs the final saveType, so CheckOperands calls this function only after the output's name
  // has had its say. With -o no name is consulted, so there --rectangular needs -t crystal.
  // --identify writes no layout and is let through.
  if (options.write.rectangular && !options.identify && options.saveType != SaveType::Crystal) {
    error =
        "--rectangular goes with the TORIX crystal layout (-t crystal, or an OUTPUT "
        "ending in .crs); the " +
        std::string(RowOf(options.saveType).name) + " layout is written without it";
    return std::nullopt;
  }
  return options;
}

// The operands once every option is read: INPUT and OUTPUT, one INPUT with
// --identify, or one INPUT or more after -o DIR.
std::optional<Options> CheckOperands(Options options, std::vector<std::string> positional,
                                     std::string& error) {
  // Tested before anything else, so that a slab option alone is reported as such and not as a
  // wrong number of operands.
  if (!options.slabOption.empty() && !options.surface) {
    error = options.slabOption + " shapes a slab and goes with --surface H,K,L";
    return std::nullopt;
  }
  if (options.surface) {
    try {
      // Can be judged only now, as the options may come in any order; a refusal is thrown and its
      // text becomes the error.
      CheckSlabRequest(options.slab);
    } catch (const SurfaceOptionError& e) {
      error = e.what();
      return std::nullopt;
    }
    if (options.identify) {
      error = "--identify and --surface cannot go together";
      return std::nullopt;
    }
    if (options.outputDir) {
      error = "--surface makes one slab: give INPUT and OUTPUT, without -o";
      return std::nullopt;
    }
    // Refused here for any layout; CheckCompanions would let the pair pass with the crystal
    // layout.
    if (options.write.rectangular) {
      error = "--rectangular and --surface cannot go together: a slab's cell is rectangular";
      return std::nullopt;
    }
    // An empty OUTPUT stands in for the one left out, so the count of two further down holds. An
    // OUTPUT that is given is accepted as well.
    if (options.listTerminations && positional.size() == 1) positional.push_back({});
  }
  // The batch form returns from inside this block, so the code after it deals only with the
  // single-input forms.
  if (options.outputDir) {
    if (options.identify) {
      error = "--identify takes one INPUT and no -o";
      return std::nullopt;
    }
    if (positional.empty()) {
      error = "expected at least one INPUT after -o DIR";
      return std::nullopt;
    }
    // Also catches a "-" that came after "--", since both arrive as operands.
    for (const std::string& input : positional) {
      if (input == "-") {
        error =
            "'-' (standard input) cannot be one of many inputs; without -o, use "
            "torixcraft-convert [OPTIONS] - OUTPUT";
        return std::nullopt;
      }
    }
    options.inputs = std::move(positional);
    return CheckCompanions(std::move(options), error);
  }
  // Reached only without -o, where OUTPUT's own ending decides the compression.
  if (options.compress != Compression::None) {
    error = "--compress goes with -o DIR; without it, end OUTPUT in .gz, .xz or .zst";
    return std::nullopt;
  }
  const std::size_t wanted = options.identify ? 1 : 2;
  // An exact count, which also makes the reads of positional[0] and, without --identify,
  // positional[1] valid.
  if (positional.size() != wanted) {
    error = options.identify             ? "--identify takes one INPUT"
            : positional.size() > wanted ? "expected INPUT and OUTPUT (to convert several "
                                           "files, name a folder for them with -o DIR)"
                                         : "expected INPUT and OUTPUT";
    return std::nullopt;
  }
  options.input = positional[0];
  // With --identify, `output` stays empty and saveType is left alone.
  if (!options.identify) {
    options.output = positional[1];
    // --terminations lists and writes nothing, so no layout is chosen for it.
    if (!options.listTerminations) ChooseSaveTypeByName(options);
  }
  return CheckCompanions(std::move(options), error);
}

}  // namespace

std::string Usage() {
  std::string text =
      "Usage: torixcraft-convert [OPTIONS] INPUT OUTPUT\n"
      "       torixcraft-convert [OPTIONS] -o DIR INPUT...\n"
      "       torixcraft-convert --identify INPUT\n"
      "\n";
  // Paragraphs that contain the save types' names or extensions are wrapped at run time, as their
  // length depends on those; the fixed texts below carry their own line breaks.
  text += Wrapped(
      "Converts an atomic-structure file (PDB, Alchemy, TORIX crystal, TORIX input, TORIX "
      "output listing, XYZ, POSCAR or CIF, recognised by its content) into the " +
      LayoutNames() +
      " layout. INPUT - reads standard input; OUTPUT - writes standard output. With -o, "
      "converts every INPUT (a folder stands for the files in it) into DIR, each named after "
      "its input with the extension " +
      Extensions() + ".");
  text += "\n\nOptions:\n";
  for (const OptionRow& row : OptionRows()) text += OptionHelp(row);
  text +=
      "\n"
      "Exit status: 0 converted; 1 I/O error; 2 usage error or nothing to do;\n"
      "3 input not recognised (the output is left empty); 4 conversion stopped at a bad\n"
      "line (the output keeps what was written). Warnings (numbers wider than their\n"
      "columns, more atoms than the layout takes) go to stderr and leave the status 0.\n"
      "With -o: 0 when every INPUT converted, else the highest status any INPUT gave.\n"
      "\n"
      "An INPUT that is not a regular file (a pipe, FIFO, /dev/stdin, <(...)) is read\n"
      "once into an unnamed temporary file in $TMPDIR (or /tmp) first. A gzip, xz or\n"
      "zstd INPUT, told by its first bytes, is read decompressed; an OUTPUT ending in\n"
      ".gz, .xz or .zst is written compressed.\n"
      "\n";
  // Wrapped adds no line end of its own, hence the "\n" after it.
  text += Wrapped("Without -t, OUTPUT's extension chooses the layout (" + Extensions() +
                  ", also the names POSCAR and CONTCAR), read before any .gz, .xz or .zst; "
                  "any other name, and - (standard output), gets PDB. An option that goes "
                  "with another (-j and --compress with -o, --rectangular with the crystal "
                  "layout) is refused without it.") +
          "\n";
  return text;
}

// Reads the arguments from left to right, so a repeated option overrides its earlier value, and
// stops at the first fault with `error` set and nothing returned. Checks that involve several
// options wait for CheckOperands, which makes the order of the options free.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  std::vector<std::string> positional;
  bool onlyPositional = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is an operand, the standard stream. After "--" everything is, so a file named
    // "-q" can be given.
    if (onlyPositional || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPositional = true;
      continue;
    }
    const OptionRow* row = FindOption(arg);
    if (row == nullptr) {
      error = "unknown option '" + arg + "'";
      return std::nullopt;
    }
    std::string value;
    if (row->takesValue) {
      if (i + 1 >= args.size()) {
        error = "option " + arg + " needs a value";
        return std::nullopt;
      }
      // Taken as it stands, even if it starts with '-', so "--surface -1,0,0" works. The price is
      // that "-o -q" takes "-q" for the folder.
      value = args[++i];
    }
    // An empty string means success, so `error` is empty again after each accepted option.
    error = row->apply(options, value, arg);
    if (!error.empty()) return std::nullopt;
  }
  // Help and version need no operands, so the checks on them are skipped. A faulty option anywhere
  // on the line is still refused first, because the loop has read them all.
  if (options.help || options.version) return options;
  return CheckOperands(std::move(options), std::move(positional), error);
}

}  // namespace torix::cli
