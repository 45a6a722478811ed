// Micro-benchmarks of the per-line and per-atom paths: line splitting, field cutting,
// number parsing, real formatting, the shortest text of a double and one whole atom
// line per layout.
//
//   build-bench/bench/torixcraft_micro_benchmarks --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/conversion/field_warnings.h"
#include "engine/conversion/line_layout.h"
#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/io/text_input.h"
#include "engine/io/text_output.h"
#include "engine/text/fields.h"
#include "engine/text/line.h"
#include "engine/text/number_format.h"
#include "engine/text/shortest_number.h"

namespace {

using namespace torix;

constexpr int kValues = 4096;  // values cycled through, so branch predictors cannot learn one

// Coordinates as a PDB file holds them: three decimals, -999.999 to 999.999.
std::vector<double> Coordinates() {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> thousandths(-999999, 999999);
  std::vector<double> values(kValues);
  for (double& v : values) v = thousandths(rng) / 1000.0;
  return values;
}

std::vector<std::string> RealFields() {
  std::vector<std::string> fields;
  for (double v : Coordinates()) fields.push_back(FormatReal(v, 8, 3));
  return fields;
}

std::string PdbLine(int serial, double x, double y, double z) {
  char line[96];
  std::snprintf(line, sizeof line,
                "HETATM%5d SI1  MOL A   1    %8.3f%8.3f%8.3f  1.00  0.00          SI", serial, x, y,
                z);
  return line;
}

// A file of 10^5 PDB atom lines, each followed by `lineEnd`.
std::string WritePdbFile(const char* name, std::string_view lineEnd) {
  const auto file = std::filesystem::temp_directory_path() / name;
  std::FILE* out = std::fopen(file.c_str(), "wb");
  const auto values = Coordinates();
  for (int i = 0; i < 100000; ++i) {
    std::string line = PdbLine(i % 100000, values[i % kValues], values[(i + 1) % kValues],
                               values[(i + 2) % kValues]);
    line += lineEnd;
    std::fwrite(line.data(), 1, line.size(), out);
  }
  std::fclose(out);
  return file.string();
}

const std::string& PdbFile() {
  static const std::string path = WritePdbFile("torixcraft-micro-bench.pdb", "\r\n");
  return path;
}

const std::string& LfPdbFile() {
  static const std::string path = WritePdbFile("torixcraft-micro-bench-lf.pdb", "\n");
  return path;
}

// Lines split by the default rule: CR LF lines (the CR rule, decided on line 1) and
// LF lines (the any rule).
void ReadLines(benchmark::State& state, const std::string& path, std::int64_t lineEndSize) {
  TextInput input(path);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    input.Rewind();
    while (!input.AtEnd()) {
      const std::string_view line = input.ReadLine();
      benchmark::DoNotOptimize(line.data());
      bytes += static_cast<std::int64_t>(line.size()) + lineEndSize;
    }
  }
  state.SetBytesProcessed(bytes);
}

void BM_ReadLines(benchmark::State& state) { ReadLines(state, PdbFile(), 2); }
BENCHMARK(BM_ReadLines);

void BM_ReadLinesLf(benchmark::State& state) { ReadLines(state, LfPdbFile(), 1); }
BENCHMARK(BM_ReadLinesLf);

void BM_CutFields(benchmark::State& state) {
  const std::string text = PdbLine(1, 1.5, -2.25, 300.125);
  for (auto _ : state) {
    const Line line(text, 1, '.');
    benchmark::DoNotOptimize(line.Field(13, 14));
    benchmark::DoNotOptimize(line.Field(31, 38));
    benchmark::DoNotOptimize(line.Field(39, 46));
    benchmark::DoNotOptimize(line.Field(47, 54));
  }
  state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_CutFields);

void BM_ParseInteger(benchmark::State& state) {
  std::vector<std::string> fields;
  for (int i = 0; i < kValues; ++i) fields.push_back(std::to_string(i * 37 % 99999));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseInteger(fields[i++ % kValues]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseInteger);

void BM_ParseReal(benchmark::State& state) {
  const auto fields = RealFields();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseReal(fields[i++ % kValues], '.'));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseReal);

// Reals with many digits, which leave any short-field path.
void BM_ParseRealLong(benchmark::State& state) {
  std::vector<std::string> fields;
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> any(-1e6, 1e6);
  for (int i = 0; i < kValues; ++i) fields.push_back(std::to_string(any(rng)) + "123456789e-3");
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseReal(fields[i++ % kValues], '.'));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseRealLong);

// Formatting under the rounding rule, with 3 (PDB, crystal) or 4 (Alchemy) decimals.
void BM_AppendReal(benchmark::State& state) {
  const auto values = Coordinates();
  const int decimals = static_cast<int>(state.range(0));
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    AppendReal(out, values[i++ % kValues], 8, decimals, '.');
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendReal)->Arg(3)->Arg(4);

// Arbitrary doubles (full 17-digit mantissas), which stress the rounding decision.
void BM_AppendRealRandomBits(benchmark::State& state) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> any(-5000, 5000);
  std::vector<double> values(kValues);
  for (double& v : values) v = any(rng);
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    AppendReal(out, values[i++ % kValues], 8, 3, '.');
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendRealRandomBits);

// The shortest text that reads back, for fractional coordinates as the CIF layout
// writes them (16 or 17 digits): the engine's writer (0) against std::to_chars (1).
void BM_ShortestFraction(benchmark::State& state) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> any(0, 5.43);
  std::vector<double> values(kValues);
  for (double& v : values) v = std::round(any(rng) * 1000) / 1000 / 5.43;
  char text[kMaxShortest];
  std::size_t i = 0;
  for (auto _ : state) {
    const double value = values[i++ % kValues];
    char* end = state.range(0) == 0 ? PutShortestByDragonbox(text, value)
                                    : std::to_chars(text, text + sizeof text, value).ptr;
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShortestFraction)->Arg(0)->Arg(1);

// One atom line per layout: Alchemy (0), PDB (1), crystal (2).
void BM_FormatAtom(benchmark::State& state) {
  const auto values = Coordinates();
  const auto saveType = static_cast<SaveType>(state.range(0));
  const FormatSettings settings{};
  char line[AtomLineRoom(2)];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatAtomInto(line, settings, saveType, "Si", values[i % kValues],
                                            values[(i + 1) % kValues], values[(i + 2) % kValues],
                                            static_cast<std::int32_t>(i % 100000), 3));
    benchmark::ClobberMemory();
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatAtom)->Arg(0)->Arg(1)->Arg(2);

// A whole PDB atom line through the engine: cut and parse its fields, format it in the
// chosen layout straight into the output buffer (written to /dev/null) and check its
// length for a widened number, as Conversion::WriteAtom does.
void BM_PdbAtomLine(benchmark::State& state) {
  const auto values = Coordinates();
  std::vector<std::string> lines;
  for (int i = 0; i < kValues; ++i) {
    lines.push_back(PdbLine(i, values[i], values[(i + 1) % kValues], values[(i + 2) % kValues]));
  }
  const auto saveType = static_cast<SaveType>(state.range(0));
  const FormatSettings settings{};
  FieldWarnings warnings(saveType, settings);
  TextOutput output("/dev/null");
  output.Create();
  std::int32_t serial = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::string& raw = lines[static_cast<std::size_t>(serial) % kValues];
    const Line line(raw, serial, '.');
    ++serial;
    const double x = line.Real(31, 38), y = line.Real(39, 46), z = line.Real(47, 54);
    const std::string_view symbol = line.Field(13, 14);
    output.WriteLineWith(AtomLineRoom(symbol.size()), [&](char* at) {
      char* const end = FormatAtomInto(at, settings, saveType, symbol, x, y, z, serial, 0);
      const auto length = static_cast<std::size_t>(end - at);
      if (!warnings.AtomLineFits(length, symbol.size(), serial)) [[unlikely]] {
        warnings.CheckAtom(serial, length, symbol.size(), x, y, z, serial, 0);
      }
      return end;
    });
    bytes += static_cast<std::int64_t>(raw.size()) + 2;
  }
  output.Close();
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PdbAtomLine)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
