/*
 * Works out a crystal face completely in the constructor, where each step feeds the next: checks,
 * symmetry, in-plane lattice, rectangle, plane stack. A step that fails throws, so an existing
 * object holds all the results. Terminations computes its list from the stored stack and rectangle
 * on each call and changes nothing.
 */
#include "engine/crystal/crystal_face.h"

#include <cmath>
#include <numbers>

#include "engine/crystal/number_text.h"
#include "engine/crystal/slab_errors.h"

namespace torix {

std::string SpaceGroupText(const CrystalSymmetry& symmetry) {
  return symmetry.internationalSymbol + " (" + std::to_string(symmetry.spaceGroupNumber) + ")";
}

namespace {

std::string NoRectangleText(const std::string& subject, const NearestRectangle& nearest) {
  const std::string limit = ShortestText(kMostCellSide) + " Å";
  if (!nearest.found) {
    return subject + " has no lattice vector in the plane of " + limit + " or less";
  }
  const double deviation = 90 - nearest.angleDegrees;
  // The strain is the tangent of the angle's distance from 90 degrees: a nearest cell at 89
  // degrees gives tan(1 degree), printed as 0.017455.
  const double shear = std::tan(deviation * std::numbers::pi / 180);
  return subject + " has no rectangular cell with sides up to " + limit + "; the nearest is " +
         FixedText(nearest.lengthA, 3) + " x " + FixedText(nearest.lengthB, 3) + " Å at " +
         FixedText(nearest.angleDegrees, 4) + " degrees, which would take a shear strain of " +
         FixedText(shear, 6) + " to make rectangular";
}

}  // namespace

CrystalFace::CrystalFace(const BulkCrystal& bulk, const SlabRequest& request)
    : name_(CrystalName(bulk)), face_(request.face), species_(bulk.species) {
  CheckSlabRequest(request);
  CheckBulkCrystal(bulk);
  symmetry_ = AnalyseCrystal(bulk, request.symmetryTolerance);
  const std::string subject =
      "the " + FaceText(face_) + " face of " + name_ + ", " + SpaceGroupText(symmetry_) + ",";
  // This has to wait for the analysis, since the space group found there decides whether four
  // indices make sense.
  if (face_.bravais && !HasHexagonalAxes(symmetry_)) {
    throw SlabNotPossible("--surface " + FaceText(face_) + ": four indices H,K,I,L are for a " +
                          "crystal with hexagonal axes, and " + name_ + " is " +
                          SpaceGroupText(symmetry_) + ": give three, H,K,L");
  }
  lattice_ = SurfaceLatticeOf(symmetry_.idealVectors, symmetry_.centering, face_.hkl);
  // The search gets the same ideal vectors the lattice was made from. With the file's rounded
  // vectors, a right angle the symmetry requires could be missed.
  const RectangleSearch search = FindSurfaceRectangle(symmetry_.idealVectors, lattice_);
  if (!search.rectangle) throw SlabNotPossible(NoRectangleText(subject, search.nearest));
  rectangle_ = *search.rectangle;
  // The stack's own message does not say which face of which crystal failed, so it is thrown again
  // behind the subject. Other exceptions pass through unchanged.
  try {
    stack_ = BuildPlaneStack(symmetry_, species_, lattice_, rectangle_, request.planeTolerance);
  } catch (const SlabNotPossible& e) {
    throw SlabNotPossible(subject + " cannot be cut into planes: " + e.what());
  }
}

std::vector<Termination> CrystalFace::Terminations() const {
  const std::size_t q = stack_.planes.size();
  const double area = rectangle_.lengthA * rectangle_.lengthB;
  std::vector<Termination> terminations;
  for (std::size_t k = 0; k < stack_.terminationTops.size(); ++k) {
    const std::size_t index = stack_.terminationTops[k];
    const StackPlane& plane = stack_.planes[index];
    // Planes run from the top down, and below the last one comes the first plane of the next
    // period. With heights 0 and -1.5 and a period of 4, the last plane's neighbour lies at 0 - 4
    // = -4, a spacing of 2.5. A single plane gets the whole period.
    const double nextHeight = index + 1 < q ? stack_.planes[index + 1].meanHeight
                                            : stack_.planes[0].meanHeight - stack_.period;
    Termination termination;
    // The number counts the distinct tops from 1, not the planes: `index` can skip planes where
    // `k` does not.
    termination.number = static_cast<int>(k + 1);
    termination.composition = plane.composition;
    termination.atoms = static_cast<std::int64_t>(plane.atoms.size());
    termination.atomsPerArea = static_cast<double>(plane.atoms.size()) / area;
    termination.spacingBelow = plane.meanHeight - nextHeight;
    termination.bondsCut = plane.bondsCutAbove;
    terminations.push_back(termination);
  }
  return terminations;
}

}  // namespace torix
