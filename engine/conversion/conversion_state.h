// The values a conversion shares between the driver, the readers and the formatters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torix {

// Output layout: the three of the window's save-type choices, in their order, then the
// layouts the preview exports too.
enum class SaveType : std::uint8_t {
  Alchemy = 0,
  Pdb = 1,
  Crystal = 2,
  Xyz = 3,
  Poscar = 4,
  Cif = 5
};

// Name used in the status text ("Converted 3 atoms to PDB format.").
std::string_view DisplayName(SaveType type);
// The file-name extension of the layout, with its dot: ".alc", ".pdb" or ".crs".
std::string_view Extension(SaveType type);

struct ConversionOptions {
  bool MirrorZ = false;      // negate z
  bool TransposeXY = false;  // exchange x and y
};

// What a reader may be told beyond the file itself.
struct ReaderSettings {
  // The species of a VASP 4 POSCAR file that does not name them, in the order of its
  // counts ("Si", "O").
  std::vector<std::string> species;
};

// Where a conversion reports its progress. Readers set the maximum, reset and step;
// the driver sends Finished once, before the files are closed.
class ConversionProgress {
 public:
  virtual ~ConversionProgress() = default;
  // Throws ProgressRefused for a negative count, before the sink sees it.
  void SetMaximum(std::int32_t count);
  virtual void Reset() = 0;
  virtual void Step() = 0;
  virtual void Finished(std::int32_t atomCount, std::string_view statusText) = 0;

 protected:
  virtual void OnSetMaximum(std::int32_t count) = 0;
};

// A sink that shows nothing, for callers that only want the result.
class SilentProgress final : public ConversionProgress {
 public:
  void Reset() override {}
  void Step() override {}
  void Finished(std::int32_t, std::string_view) override {}

 protected:
  void OnSetMaximum(std::int32_t) override {}
};

// Atomic number of each atom type 1..10 of the file being read. It lives as long as
// the program's converter and is never cleared: a file only owns the entries it wrote.
class TypeElementTable {
 public:
  static constexpr int kSize = 10;
  std::int32_t& operator[](int type) { return entries_[type - 1]; }  // type in 1..10
  std::int32_t operator[](int type) const { return entries_[type - 1]; }

 private:
  std::array<std::int32_t, kSize> entries_{};
};

}  // namespace torix
