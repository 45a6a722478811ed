// The slab the preview's Surface strip asks for: the fields as typed turned into the
// slab builder's request, the slab built from the crystal the file holds (for the view
// and for export), and the limits that keep the preview responsive. No Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "converter/converter.h"
#include "engine/crystal/slab_request.h"
#include "engine/model/structure.h"

namespace preview {

// What the strip holds. A blank face means the strip is off.
struct SurfaceFields {
  std::string face;         // "1,1,1" or "1,1,-2,0"
  std::int64_t layers = 0;  // 0: the planes of one period
  int repeatX = 1, repeatY = 1;
  int termination = 1;
};

bool IsOff(const SurfaceFields& fields);

// A crystal of more atoms than this is not analysed: spglib's time grows with it.
inline constexpr std::size_t kMostCrystalAtoms = 5000;
// A slab of more atoms than this is not shown: it would take seconds per change.
inline constexpr std::int64_t kMostSlabAtoms = 2'000'000;

// The request of the fields. Raises torix::SurfaceOptionError in the command line's
// words for a face that is no set of indices and for values out of range.
torix::SlabRequest RequestOf(const SurfaceFields& fields);

// The crystal in `path` as the slab builder takes it: read by the converter's rules
// with no options, so the coordinates are the file's. Raises torix::SlabNotPossible
// when it cannot be read or holds more than kMostCrystalAtoms atoms.
torix::PreciseStructure ReadCrystal(const torix::Converter& settings, const std::string& path);

struct SurfaceSlab {
  std::shared_ptr<const torix::Structure> structure;  // with the options applied
  std::string summary;  // "(1 1 1) face of 'Cu.cif', Fm-3m (225): cell 5.112 x ..."
};

// The slab of `fields` cut from `crystal` (`name` as messages quote it, "'Cu.cif'"),
// with its whole cell (c = deepest z + `vacuum`, not repeating), as the view shows
// it: `options` applied as a conversion applies them. Raises
// torix::SurfaceOptionError, torix::SlabNotPossible (also for a slab of more than
// kMostSlabAtoms atoms).
SurfaceSlab MakeSurfaceSlab(const torix::PreciseStructure& crystal, const std::string& name,
                            const SurfaceFields& fields, torix::ConversionOptions options,
                            double vacuum);

// Writes that slab into `path` as torixcraft-convert --surface writes it with the same
// settings and `options`: the same bytes (`inputPath` is the crystal's file, which the
// output must not be). Raises as MakeSurfaceSlab, and IoError.
torix::ConvertOutcome WriteSurfaceSlab(const torix::PreciseStructure& crystal,
                                       const std::string& name, const SurfaceFields& fields,
                                       const torix::Converter& settings,
                                       torix::ConversionOptions options,
                                       const std::string& inputPath, const std::string& path,
                                       torix::SaveType saveType);

}  // namespace preview
