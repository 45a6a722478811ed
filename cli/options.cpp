#include "cli/options.h"

#include <charconv>

namespace torix::cli {

const char* const kUsage =
    "Usage: torixcraft-convert [OPTIONS] INPUT OUTPUT\n"
    "       torixcraft-convert [OPTIONS] -o DIR INPUT...\n"
    "       torixcraft-convert --identify INPUT\n"
    "\n"
    "Converts an atomic-structure file (PDB, Alchemy, TORIX crystal, TORIX input or\n"
    "TORIX output listing, recognised by its content) into the Alchemy, PDB or TORIX\n"
    "crystal layout. INPUT - reads standard input; OUTPUT - writes standard output.\n"
    "With -o, converts every INPUT (a folder stands for the files in it) into DIR,\n"
    "each named after its input with the extension .alc, .pdb or .crs.\n"
    "\n"
    "Options:\n"
    "  -t, --to FORMAT              alchemy, pdb or crystal (default pdb)\n"
    "  -z, --mirror-z               negate z\n"
    "  -x, --transpose-xy           exchange x and y\n"
    "  -d, --decimal-separator C    decimal separator of every number read or written\n"
    "                               (default: the locale's)\n"
    "      --line-ends RULE         how input lines end: auto (default: any when the\n"
    "                               file's first line end is a lone LF, else cr), cr\n"
    "                               (only CR ends a line) or any (CR, CR LF, lone LF)\n"
    "      --lf                     the same as --line-ends any\n"
    "      --pdb-elements           write each element in columns 77-78 of PDB lines\n"
    "  -o, --output-dir DIR         convert every INPUT into the folder DIR (made if\n"
    "                               missing)\n"
    "  -j, --jobs N                 with -o, run N conversions at once (default: one\n"
    "                               per processor)\n"
    "      --compress gz|xz|zst     with -o, write every output compressed, its name\n"
    "                               ending in .gz, .xz or .zst\n"
    "      --identify INPUT         print the kind of INPUT and exit (3 if unknown)\n"
    "  -q, --quiet                  print nothing on success (with -o: only failures,\n"
    "                               warnings and the summary)\n"
    "  -h, --help                   show this help\n"
    "      --version                show the version\n"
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
    ".gz, .xz or .zst is written compressed.\n";

namespace {

std::optional<int> ParseJobs(const std::string& text) {
  int jobs = 0;
  const char* const end = text.data() + text.size();
  const auto [at, failure] = std::from_chars(text.data(), end, jobs);
  if (failure != std::errc() || at != end || text.empty() || jobs < 1 || jobs > kMostJobs)
    return std::nullopt;
  return jobs;
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  std::vector<std::string> positional;
  auto value = [&](std::size_t& i, const std::string& name) -> std::optional<std::string> {
    if (i + 1 >= args.size()) {
      error = "option " + name + " needs a value";
      return std::nullopt;
    }
    return args[++i];
  };
  bool onlyPositional = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (onlyPositional || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
    } else if (arg == "--") {
      onlyPositional = true;
    } else if (arg == "-t" || arg == "--to") {
      auto format = value(i, arg);
      if (!format) return std::nullopt;
      if (*format == "alchemy")
        options.saveType = SaveType::Alchemy;
      else if (*format == "pdb")
        options.saveType = SaveType::Pdb;
      else if (*format == "crystal")
        options.saveType = SaveType::Crystal;
      else {
        error = "unknown format '" + *format + "' (use alchemy, pdb or crystal)";
        return std::nullopt;
      }
    } else if (arg == "-z" || arg == "--mirror-z") {
      options.conversion.MirrorZ = true;
    } else if (arg == "-x" || arg == "--transpose-xy") {
      options.conversion.TransposeXY = true;
    } else if (arg == "-d" || arg == "--decimal-separator") {
      auto separator = value(i, arg);
      if (!separator) return std::nullopt;
      if (separator->size() != 1) {
        error = "the decimal separator must be one character, not '" + *separator + "'";
        return std::nullopt;
      }
      options.decimalSeparator = (*separator)[0];
    } else if (arg == "--line-ends") {
      auto rule = value(i, arg);
      if (!rule) return std::nullopt;
      if (*rule == "auto")
        options.lineEnds = LineEnds::Auto;
      else if (*rule == "cr")
        options.lineEnds = LineEnds::Cr;
      else if (*rule == "any")
        options.lineEnds = LineEnds::Any;
      else {
        error = "unknown line-end rule '" + *rule + "' (use auto, cr or any)";
        return std::nullopt;
      }
    } else if (arg == "--lf") {
      options.lineEnds = LineEnds::Any;
    } else if (arg == "--pdb-elements") {
      options.pdbElements = true;
    } else if (arg == "-o" || arg == "--output-dir") {
      auto folder = value(i, arg);
      if (!folder) return std::nullopt;
      if (folder->empty() || *folder == "-") {
        error = "option " + arg + " needs a folder, not '" + *folder + "'";
        return std::nullopt;
      }
      options.outputDir = *folder;
    } else if (arg == "-j" || arg == "--jobs") {
      auto count = value(i, arg);
      if (!count) return std::nullopt;
      const auto jobs = ParseJobs(*count);
      if (!jobs) {
        error = "the number of jobs must be a whole number from 1 to " + std::to_string(kMostJobs) +
                ", not '" + *count + "'";
        return std::nullopt;
      }
      options.jobs = *jobs;
    } else if (arg == "--compress") {
      auto suffix = value(i, arg);
      if (!suffix) return std::nullopt;
      options.compress = Compression::None;
      for (const Compression c : {Compression::Gzip, Compression::Xz, Compression::Zstd}) {
        if ("." + *suffix == CompressionSuffix(c)) options.compress = c;
      }
      if (options.compress == Compression::None) {
        error = "unknown compression '" + *suffix + "' (use gz, xz or zst)";
        return std::nullopt;
      }
    } else if (arg == "--identify") {
      options.identify = true;
    } else if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      error = "unknown option '" + arg + "'";
      return std::nullopt;
    }
  }
  if (options.help || options.version) return options;
  if (options.outputDir) {
    if (options.identify) {
      error = "--identify takes one INPUT and no -o";
      return std::nullopt;
    }
    if (positional.empty()) {
      error = "expected at least one INPUT after -o DIR";
      return std::nullopt;
    }
    for (const std::string& input : positional) {
      if (input == "-") {
        error =
            "'-' (standard input) cannot be one of many inputs; without -o, use "
            "torixcraft-convert [OPTIONS] - OUTPUT";
        return std::nullopt;
      }
    }
    options.inputs = std::move(positional);
    return options;
  }
  if (options.compress != Compression::None) {
    error = "--compress goes with -o DIR; without it, end OUTPUT in .gz, .xz or .zst";
    return std::nullopt;
  }
  const std::size_t wanted = options.identify ? 1 : 2;
  if (positional.size() != wanted) {
    error = options.identify             ? "--identify takes one INPUT"
            : positional.size() > wanted ? "expected INPUT and OUTPUT (to convert several "
                                           "files, name a folder for them with -o DIR)"
                                         : "expected INPUT and OUTPUT";
    return std::nullopt;
  }
  options.input = positional[0];
  if (!options.identify) options.output = positional[1];
  return options;
}

}  // namespace torix::cli
