// The command line of torixcraft-convert.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/conversion/save_type_row.h"
#include "engine/crystal/slab_request.h"
#include "engine/io/compression.h"
#include "engine/io/text_input.h"
#include "engine/model/conversion_options.h"
#include "engine/model/input_kind.h"
#include "engine/model/made_cell.h"

namespace torix::cli {

// The most conversions a batch runs at once.
inline constexpr int kMostJobs = 1024;

struct Options {
  SaveType saveType = SaveType::Pdb;
  bool saveTypeGiven = false;  // -t was given; otherwise OUTPUT's name chooses
  ConversionOptions conversion;
  std::optional<char> decimalSeparator;  // none: the locale's
  LineEnds lineEnds = LineEnds::Auto;
  bool pdbElements = false;             // element symbols in columns 77-78 of PDB atom lines
  InputKind from = InputKind::Unknown;  // Unknown: recognise the kind by the content
  double vacuum = kDefaultVacuum;       // Å added to the atoms' extent where a cell is made
  bool rectangular = false;             // a TORIX crystal of the rectangular supercell
  std::vector<std::string> species;     // of a VASP 4 POSCAR file that does not name them
  OccupancyRule occupancy = OccupancyRule::Largest;  // partly occupied CIF sites sharing a place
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
