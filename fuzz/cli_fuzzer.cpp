// Fuzzes the command line of torixcraft-convert: the option parser (both forms, -o and
// -j included, and the slab options of --surface), the naming rule of batch outputs
// and the batch planner's clash check.
// The input is the argument list, arguments separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cli/batch_plan.h"
#include "cli/options.h"
#include "cli/output_name.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace torix;
using namespace torix::cli;

// The loop in SplitArgs runs while at most this many arguments exist, so the 64th NUL still opens
// a 65th, empty argument, and the bytes after it are dropped.
constexpr std::size_t kMostArgs = 64;
// Neither folder exists, so the planner touches nothing and no input is a folder.
constexpr const char* kNowhere = "/nonexistent-torixcraft-fuzz/";
// It has no trailing slash because it is joined through JoinPath, while the input folder above is
// put before an argument by plain concatenation.
constexpr const char* kOutputDir = "/nonexistent-torixcraft-fuzz-out";

// The list starts with one empty argument, so empty input gives one empty argument and not an
// empty list. Neighbouring NULs keep the empty argument between them: the bytes a, NUL, NUL, b
// give "a", "" and "b".
std::vector<std::string> SplitArgs(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && args.size() <= kMostArgs; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  return args;
}

// Checks the rules between options that an accepted command line must satisfy. A set outputDir
// means a batch; without it the inputs list has to stay empty. A request for help or the version
// returns before these rules apply.
void CheckParsed(const Options& options) {
  if (options.help || options.version) return;
  FUZZ_CHECK(options.jobs >= 0 && options.jobs <= kMostJobs, std::to_string(options.jobs));
  if (options.outputDir) {
    FUZZ_CHECK(!options.outputDir->empty() && *options.outputDir != "-", *options.outputDir);
    FUZZ_CHECK(!options.inputs.empty(), "a batch without inputs");
    FUZZ_CHECK(!options.identify, "--identify in a batch");
    for (const std::string& input : options.inputs) FUZZ_CHECK(input != "-", "'-' in a batch");
  } else {
    FUZZ_CHECK(options.inputs.empty(), "inputs without -o");
    if (options.identify) FUZZ_CHECK(options.output.empty(), options.output);
  }
  // A slab option is taken only with --surface, and then the request passed its checks.
  FUZZ_CHECK(options.surface || options.slabOption.empty(), options.slabOption);
  if (options.surface) {
    FUZZ_CHECK(!options.outputDir && !options.identify && !options.write.rectangular,
               "--surface with -o, --identify or --rectangular");
    const SlabRequest& slab = options.slab;
    FUZZ_CHECK(!(slab.layers && slab.depth), "--layers with --depth");
    FUZZ_CHECK(!slab.layers || *slab.layers >= 1, std::to_string(*slab.layers));
    // A depth of 0 is allowed, while a layer count starts at 1. Both are optional, and the check
    // above lets at most one of them be set.
    FUZZ_CHECK(!slab.depth || *slab.depth >= 0, "a negative depth");
    FUZZ_CHECK(slab.repeatX >= 1 && slab.repeatY >= 1 && slab.termination >= 1,
               "a repeat or termination below 1");
    FUZZ_CHECK(slab.planeTolerance > 0, "a plane tolerance not above 0");
    const auto& hkl = slab.face.hkl;
    FUZZ_CHECK(hkl[0] != 0 || hkl[1] != 0 || hkl[2] != 0, "indices all zero");
  }
}

// Works out the expected output name separately from OutputFileName. For "dir/a.b.xyz" the base
// name is "a.b.xyz" and the stem "a.b", as only the last dot counts. A name whose last dot comes
// first, such as ".xyz", is kept whole as the stem.
void CheckName(const std::string& arg) {
  const std::string_view name = BaseName(arg);
  FUZZ_CHECK(name.find('/') == std::string_view::npos, arg);
  FUZZ_CHECK(arg.ends_with(name), arg);
  const auto dot = name.rfind('.');
  const std::string_view stem =
      dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
  for (const SaveType type : {SaveType::Alchemy, SaveType::Pdb, SaveType::Crystal}) {
    const std::string output = OutputFileName(name, type);
    FUZZ_CHECK(output == std::string(stem) + std::string(Extension(type)), output);
    // The 4 also holds the extensions of these three layouts to four characters each.
    FUZZ_CHECK(output.size() == stem.size() + 4 && output.find('/') == std::string::npos, output);
  }
}

void CheckPlan(const std::vector<std::string>& args, SaveType type) {
  std::vector<std::string> inputs;
  for (const std::string& arg : args) {
    if (!arg.empty()) inputs.push_back(kNowhere + arg);
  }
  // Counts how many inputs want each output path. Inputs "a/x.cif" and "b/x.xyz" share one path,
  // which makes a clash, and so does the same input given twice.
  std::map<std::string, int> uses;
  for (const std::string& input : inputs)
    ++uses[JoinPath(kOutputDir, OutputFileName(BaseName(input), type))];
  bool clash = false;
  for (const auto& [output, count] : uses) clash = clash || count > 1;
  try {
    const std::vector<BatchItem> items = PlanBatch(inputs, kOutputDir, type);
    FUZZ_CHECK(!clash, "a clash was not refused");
    FUZZ_CHECK(items.size() == inputs.size(), "inputs lost or added");
    for (std::size_t i = 0; i < items.size(); ++i) {
      FUZZ_CHECK(items[i].input == inputs[i], items[i].input);
      // A map holds a key at most once, so this asks whether the planned path is among the
      // expected ones, not how many inputs use it.
      FUZZ_CHECK(uses.count(items[i].output) == 1, items[i].output);
    }
  } catch (const BatchRefused& e) {
    FUZZ_CHECK(clash, e.what());
    FUZZ_CHECK(e.Status() == 2, e.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> args = SplitArgs(data, size);
  std::string error;
  const auto options = ParseOptions(args, error);
  if (options)
    CheckParsed(*options);
  else
    FUZZ_CHECK(!error.empty(), "refused without a message");
  // Names and plans are checked for refused command lines too, with the raw arguments as file
  // names and PDB as the layout.
  for (const std::string& arg : args) CheckName(arg);
  CheckPlan(args, options ? options->saveType : SaveType::Pdb);
  return 0;
}
