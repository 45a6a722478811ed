// The command line of torixcraft-convert.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/crystal/slab_request.h"
#include "engine/io/compression.h"
#include "engine/model/conversion_options.h"

namespace torix::cli {

// The most conversions a batch runs at once.
inline constexpr int kMostJobs = 1024;

struct Options {
  SaveType saveType = SaveType::Pdb;
  bool saveTypeGiven = false;  // -t was given; otherwise OUTPUT's name chooses
  ConversionOptions conversion;
  // What the conversions are told, as every interface tells them; the decimal
  // separator is kept apart, since without -d it is the locale's.
  ReadSettings read;
  WriteSettings write;
  std::optional<char> decimalSeparator;  // none: the locale's
  bool quiet = false;
  bool identify = false;
  bool help = false;
  bool version = false;
  // The two-path form and --identify; "-" is standard input or output.
  std::string input;
  std::string output;
  // The batch form, -o DIR INPUT...: the folder and every INPUT as given.
  std::optional<std::string> outputDir;
  std::vector<std::string> inputs;
  int jobs = 0;  // conversions at once in a batch; 0: one per processor
  // --compress: every output of a batch is written compressed, its name suffixed.
  Compression compress = Compression::None;
  // --surface: the output is the slab of that face of the bulk crystal INPUT, shaped
  // by --layers, --depth, --repeat, --termination and --plane-tolerance.
  bool surface = false;
  SlabRequest slab;
  bool listTerminations = false;  // --terminations: list them, write nothing
  std::string slabOption;         // the first slab option given, refused without --surface
  // What the command line itself has to say before converting (the layout OUTPUT's
  // name chose or contradicts), each a line for stderr with its "note: " or
  // "warning: ".
  std::vector<std::string> notices;
};

// Parses the arguments (without the program name). On a usage error returns nothing
// and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

// The text of --help.
std::string Usage();

}  // namespace torix::cli
