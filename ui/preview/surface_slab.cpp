/*
 * Turns the typed surface fields into a slab of a crystal, either as a structure to draw or as a
 * file on disk. ReadCrystal supplies the crystal; MakeSurfaceSlab and WriteSurfaceSlab then both
 * go through PlanOf, so the view and the export obey the same limits and cut the same plan.
 * Nothing is kept between calls: each one parses the fields and plans anew. Refusals leave as
 * exceptions whose text is worded for the user.
 */
#include "ui/preview/surface_slab.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "converter/surface_conversion.h"
#include "engine/conversion/progress.h"
#include "engine/crystal/bulk_crystal.h"
#include "engine/crystal/crystal_face.h"
#include "engine/crystal/miller_indices.h"
#include "engine/crystal/slab.h"
#include "engine/crystal/slab_errors.h"
#include "engine/crystal/slab_text.h"
#include "engine/io/errors.h"

namespace preview {

namespace {

// Empty text counts as blank too, because all_of is true for an empty range.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The plan of the fields, refused when it would hold more atoms than the preview shows.
struct Planned {
  torix::CrystalFace face;
  torix::SlabPlan plan;
};

// The crystal's size is tested before BulkCrystalOf, so an oversized one never reaches the
// analysis. Exactly kMostCrystalAtoms, 5000, still passes; 5001 is refused.
Planned PlanOf(const torix::PreciseStructure& crystal, const std::string& name,
               const SurfaceFields& fields) {
  if (crystal.AtomCount() > kMostCrystalAtoms) {
    throw torix::SlabNotPossible(name + " holds " + std::to_string(crystal.AtomCount()) +
                                 " atoms; the preview cuts slabs from crystals of at most " +
                                 std::to_string(kMostCrystalAtoms));
  }
  const torix::SlabRequest request = RequestOf(fields);
  torix::CrystalFace face(torix::BulkCrystalOf(crystal, name), request);
  torix::SlabPlan plan(face, request);
  // The plan knows its atom count before any atom is fed to a builder or a file, so a huge repeat
  // is refused cheaply.
  if (plan.AtomCount() > kMostSlabAtoms) {
    throw torix::SlabNotPossible("the slab would hold " + std::to_string(plan.AtomCount()) +
                                 " atoms; the preview shows at most " +
                                 std::to_string(kMostSlabAtoms));
  }
  return {std::move(face), std::move(plan)};
}

std::string TitleOf(const std::string& name, const torix::SlabRequest& request) {
  return torix::FaceText(request.face) + " face of " + name;
}

}  // namespace

bool IsOff(const SurfaceFields& fields) { return IsBlank(fields.face); }

torix::SlabRequest RequestOf(const SurfaceFields& fields) {
  torix::SlabRequest request;
  request.face = torix::ParseMillerIndices(fields.face);
  // Zero leaves request.layers as SlabRequest starts it, which stands for the planes of one
  // period.
  if (fields.layers > 0) request.layers = fields.layers;
  request.repeatX = fields.repeatX;
  request.repeatY = fields.repeatY;
  request.termination = fields.termination;
  torix::CheckSlabRequest(request);
  return request;
}

torix::PreciseStructure ReadCrystal(const torix::Converter& settings, const std::string& path) {
  const std::string quoted = "'" + path + "'";
  torix::BulkRead read;
  try {
    // Only IoError is reworded here; any other exception passes through unchanged.
    read = torix::ReadBulk(settings, path);
  } catch (const torix::IoError& e) {
    throw torix::SlabNotPossible(quoted + " cannot be read: " + e.what());
  }
  if (!read.outcome.ran || read.outcome.kind == torix::InputKind::Unknown) {
    throw torix::SlabNotPossible(quoted + " holds no structure TORIXcraft reads");
  }
  // Atoms before the bad line may have been read, but a slab repeats the cell, so an atom lost
  // there would be missing from each copy.
  if (!read.outcome.stopReason.empty()) {
    throw torix::SlabNotPossible(quoted + " stops at a bad line: " + read.outcome.stopReason);
  }
  // The structure is a member of read, not a local of its own, so without std::move it would be
  // copied.
  return std::move(read.structure);
}

SurfaceSlab MakeSurfaceSlab(const torix::PreciseStructure& crystal, const std::string& name,
                            const SurfaceFields& fields, torix::ConversionOptions options,
                            double vacuum) {
  const Planned planned = PlanOf(crystal, name, fields);
  torix::StructureBuilder builder(options, 0);
  torix::FeedSlab(planned.plan, builder, TitleOf(name, RequestOf(fields)), vacuum);
  auto structure = std::make_shared<torix::Structure>(builder.Take());
  // FeedSlab gets only the plan, a title and the vacuum, so the crystal's kind has to be carried
  // over here.
  structure->kind = crystal.kind;
  return {std::move(structure), torix::SlabSummaryText(planned.face, planned.plan)};
}

torix::ConvertOutcome WriteSurfaceSlab(const torix::PreciseStructure& crystal,
                                       const std::string& name, const SurfaceFields& fields,
                                       const torix::Converter& settings,
                                       torix::ConversionOptions options,
                                       const std::string& inputPath, const std::string& path,
                                       torix::SaveType saveType) {
  const Planned planned = PlanOf(crystal, name, fields);
  torix::SilentProgress progress;
  return torix::WriteSlab(settings, planned.plan, torix::SlabTitle(planned.face), inputPath, path,
                          -1, saveType, options, progress);
}

}  // namespace preview
