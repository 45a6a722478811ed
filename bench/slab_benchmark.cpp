// The slab builder's two costs: spglib's analysis of a 1,000-atom bulk cell, and
// generating a Cu(111) slab of 10^6 atoms (--layers 50 --repeat 100,100) into the TORIX
// crystal layout's line writer. The slab is written plane by plane from one period of
// one rectangle, so the peak memory must not grow with the atoms: the same slab at
// 10^5 atoms is run first and the peak compared.
//
//   build/bench/torixcraft_slab_benchmark [OUTPUT.crs]     (default /dev/null)
//   build/bench/torixcraft_slab_benchmark --write OUTPUT.crs  (the 10^6 atoms only)
//
// bench/slab_benchmark.sh runs it and times converting its output again with
// torixcraft-convert -t crystal, side by side.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/crystal/slab.h"
#include "engine/conversion/line_layout.h"
#include "formats/crystal/crystal_layout.h"

namespace {

using namespace torix;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The peak is the process's high-water mark and never falls, so a smaller run has to be read
// before a larger one. Linux gives ru_maxrss in KiB.
long PeakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A conventional cell repeated n0 x n1 x n2 times.
BulkCrystal Supercell(const CellParameters& cell,
                      const std::vector<std::pair<std::string, Vector3>>& atoms, int n0, int n1,
                      int n2) {
  BulkCrystal bulk;
  bulk.name = "'bench'";
  // Lengths grow with the repeats while the angles stay.
  bulk.cell = CellFromParameters(
      {cell.a * n0, cell.b * n1, cell.c * n2, cell.alpha, cell.beta, cell.gamma});
  for (int i = 0; i < n0; ++i) {
    for (int j = 0; j < n1; ++j) {
      for (int k = 0; k < n2; ++k) {
        for (const auto& [species, f] : atoms) {
          // A new species gets the index it is about to occupy, since end() - begin() is the
          // current size; this must be taken before push_back, which may invalidate known. SrTiO3
          // gives Sr 0, Ti 1 and O 2 for all three oxygens.
          const auto known = std::find(bulk.species.begin(), bulk.species.end(), species);
          bulk.speciesOfAtom.push_back(static_cast<int>(known - bulk.species.begin()));
          if (known == bulk.species.end()) bulk.species.push_back(species);
          // Fractions of the small cell become fractions of the big one: f = 0.5 in copy i = 3 of
          // 5 gives 3.5 / 5 = 0.7.
          bulk.positions.push_back(
              Cartesian(bulk.cell, {(f[0] + i) / n0, (f[1] + j) / n1, (f[2] + k) / n2}));
        }
      }
    }
  }
  return bulk;
}

void TimeAnalysis(const char* what, const BulkCrystal& bulk) {
  std::vector<double> times;
  int group = 0;
  // An odd number of runs leaves a true middle value, at index 10 after sorting.
  for (int run = 0; run < 21; ++run) {
    const Clock::time_point start = Clock::now();
    group = AnalyseCrystal(bulk).spaceGroupNumber;
    times.push_back(Milliseconds(start));
  }
  std::sort(times.begin(), times.end());
  std::printf("spglib analysis, %s (%zu atoms, space group %d): median %.2f ms, fastest %.2f ms\n",
              what, bulk.positions.size(), group, times[times.size() / 2], times.front());
}

// Writes the slab as the crystal layout writes it (header, atom lines, trailer, CR LF)
// through a 1 MiB buffer; returns the milliseconds.
double WriteCrystal(const SlabPlan& plan, std::FILE* out) {
  const FormatSettings settings;
  std::vector<char> buffer(1 << 20);
  std::size_t used = 0;
  auto flush = [&] {
    std::fwrite(buffer.data(), 1, used, out);
    used = 0;
  };
  const Clock::time_point start = Clock::now();
  std::string text;
  layouts::CrystalHeader(text, settings, plan.AtomCount(), plan.SpeciesWritten(), plan.CellA(),
                         plan.CellB(), "");
  text += "\r\n";
  // Written past the buffer, which is still empty here, so the header precedes the atoms.
  std::fwrite(text.data(), 1, text.size(), out);
  plan.Generate([&](std::string_view symbol, double x, double y, double z) {
    // CrystalAtom is given no end of buffer, so the room is checked first, with 2 bytes for CR LF.
    // If 76 bytes are left and AtomLineRoom returns 75, 77 are needed and the buffer is flushed.
    if (buffer.size() - used < AtomLineRoom(symbol.size()) + 2) flush();
    char* end = layouts::CrystalAtom(buffer.data() + used, settings, symbol, x, y, z, 0, 0);
    *end++ = '\r';
    *end++ = '\n';
    used = static_cast<std::size_t>(end - buffer.data());
  });
  // The trailer goes straight to out, so the last buffered atoms must leave first.
  flush();
  layouts::CrystalTrailer(text, settings, plan.AtomCount(), plan.CellA(), plan.CellB());
  text += "\r\n";
  std::fwrite(text.data(), 1, text.size(), out);
  // Within the timing, so that bytes held by stdio are counted too.
  std::fflush(out);
  return Milliseconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const bool writeOnly = argc > 2 && std::string(argv[1]) == "--write";
  const char* output = writeOnly ? argv[2] : argc > 1 ? argv[1] : "/dev/null";

  const std::vector<std::pair<std::string, Vector3>> copper{
      {"Cu", {0, 0, 0}}, {"Cu", {0, 0.5, 0.5}}, {"Cu", {0.5, 0, 0.5}}, {"Cu", {0.5, 0.5, 0}}};
  const std::vector<std::pair<std::string, Vector3>> perovskite{{"Sr", {0, 0, 0}},
                                                                {"Ti", {0.5, 0.5, 0.5}},
                                                                {"O", {0.5, 0.5, 0}},
                                                                {"O", {0.5, 0, 0.5}},
                                                                {"O", {0, 0.5, 0.5}}};
  if (writeOnly) {
    SlabRequest request;
    request.face = ParseMillerIndices("1,1,1");
    // 50 layers of 100 x 100 rectangles are 500,000 rectangles; two atoms in each make the 10^6.
    request.layers = 50;
    request.repeatX = request.repeatY = 100;
    const SlabPlan plan(
        CrystalFace(Supercell({3.615, 3.615, 3.615, 90, 90, 90}, copper, 1, 1, 1), request),
        request);
    std::FILE* out = std::fopen(output, "wb");
    if (!out) {
      std::perror(output);
      return 1;
    }
    WriteCrystal(plan, out);
    return std::fclose(out) == 0 ? 0 : 1;
  }
  // 4 atoms in each of 250 cells here and 5 in each of 200 below: both analyses get 1,000 atoms.
  TimeAnalysis("Cu 5x5x10 conventional cells",
               Supercell({3.615, 3.615, 3.615, 90, 90, 90}, copper, 5, 5, 10));
  TimeAnalysis("SrTiO3 5x5x8 cells",
               Supercell({3.905, 3.905, 3.905, 90, 90, 90}, perovskite, 5, 5, 8));

  const BulkCrystal cu = Supercell({3.615, 3.615, 3.615, 90, 90, 90}, copper, 1, 1, 1);
  SlabRequest request;
  request.face = ParseMillerIndices("1,1,1");
  request.layers = 50;
  request.repeatX = 100;
  // A tenth of the large slab's repeats, hence 10^5 atoms.
  request.repeatY = 10;
  Clock::time_point start = Clock::now();
  const CrystalFace face(cu, request);
  const SlabPlan small(face, request);
  const double setup = Milliseconds(start);
  // The small slab goes to /dev/null whatever the arguments, so the output file holds only the
  // large one.
  std::FILE* sink = std::fopen("/dev/null", "wb");
  const double smallMs = WriteCrystal(small, sink);
  std::fclose(sink);
  // Read before the large plan exists; later the mark would include it.
  const long smallPeak = PeakKib();

  request.repeatY = 100;
  // Only repeatY differs, and the face made for the small slab serves again.
  const SlabPlan large(face, request);
  start = Clock::now();
  // Summing the coordinates and printing the result keeps the compiler from dropping the work.
  // This pass has no formatting or output, so setting its time against largeMs shows what those
  // add.
  double sum = 0;
  large.Generate([&](std::string_view, double x, double y, double z) { sum += x + y + z; });
  const double generateMs = Milliseconds(start);
  std::FILE* out = std::fopen(output, "wb");
  if (!out) {
    std::perror(output);
    return 1;
  }
  const double largeMs = WriteCrystal(large, out);
  std::fclose(out);
  // Stays close to smallPeak if memory does not grow with the atoms.
  const long largePeak = PeakKib();

  std::printf("Cu(111) face, analysis and plan: %.2f ms\n", setup);
  std::printf("Cu(111) --layers 50 --repeat 100,10: %d atoms written in %.1f ms, peak %ld KiB\n",
              small.AtomCount(), smallMs, smallPeak);
  std::printf(
      "Cu(111) --layers 50 --repeat 100,100: %d atoms generated in %.1f ms (checksum %.0f), "
      "written to %s in "
      "%.1f ms, peak %ld KiB\n",
      large.AtomCount(), generateMs, sum, output, largeMs, largePeak);
  return 0;
}
