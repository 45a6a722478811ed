/*
 * Turns a CrystalFace, and for the summary a SlabPlan, into text for the user. The summary and the
 * listing open with the same words from FaceOf, while the symmetry note builds its own line.
 * Nothing is written out here: each function returns its string.
 */
#include "engine/crystal/slab_text.h"

#include <algorithm>

#include "engine/crystal/number_text.h"

namespace torix {

namespace {

// Fills on the right only, and returns longer text uncut. The width counts bytes, so a letter such
// as Å would count as two.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string FaceOf(const CrystalFace& face) {
  return FaceText(face.Face()) + " face of " + face.Name() + ", " + SpaceGroupText(face.Symmetry());
}

}  // namespace

std::string SymmetryNote(const CrystalFace& face) {
  const CellParameters p = ParametersOf(face.Symmetry().conventionalCell);
  return face.Name() + ": space group " + SpaceGroupText(face.Symmetry()) + ", conventional cell " +
         FixedText(p.a, 4) + " x " + FixedText(p.b, 4) + " x " + FixedText(p.c, 4) + " Å, " +
         FixedText(p.alpha, 3) + " x " + FixedText(p.beta, 3) + " x " + FixedText(p.gamma, 3) +
         " degrees";
}

// The counts and depth were fixed when the plan was built, so no atom has to be generated first.
std::string SlabSummaryText(const CrystalFace& face, const SlabPlan& plan) {
  return FaceOf(face) + ": cell " + FixedText(plan.CellA(), 3) + " x " +
         FixedText(plan.CellB(), 3) + " Å, " + std::to_string(plan.PlaneCount()) +
         (plan.PlaneCount() == 1 ? " plane, " : " planes, ") + std::to_string(plan.AtomCount()) +
         (plan.AtomCount() == 1 ? " atom, " : " atoms, ") + FixedText(plan.DeepestZ(), 3) +
         " Å deep";
}

std::string TerminationsText(const CrystalFace& face) {
  const std::vector<Termination> terminations = face.Terminations();
  const SurfaceRectangle& cell = face.Rectangle();
  std::string text = FaceOf(face) + ": " + std::to_string(terminations.size()) +
                     (terminations.size() == 1 ? " termination" : " terminations") + " in a " +
                     FixedText(cell.lengthA, 3) + " x " + FixedText(cell.lengthB, 3) + " Å cell\n";
  // 9 is the length of the heading "top plane"; a longer composition widens the column for every
  // row.
  std::size_t compositionWidth = 9;
  for (const Termination& t : terminations) {
    compositionWidth = std::max(compositionWidth, t.composition.size());
  }
  // The rows' widths 8 and 17 are the lengths of "atoms/Å²" and "spacing below (Å)" in characters
  // as shown, not bytes.
  text += "  K  " + Padded("top plane", compositionWidth) +
          "  atoms/Å²  spacing below (Å)  bonds cut per cell\n";
  for (const Termination& t : terminations) {
    // Right-aligns K to two digits: 7 gives "  7" and 12 gives " 12", while 100 takes four
    // characters and pushes its row one to the right.
    text += Padded(std::string(t.number < 10 ? "  " : " ") + std::to_string(t.number), 3) + "  " +
            Padded(t.composition, compositionWidth) + "  " +
            Padded(FixedText(t.atomsPerArea, 4), 8) + "  " +
            Padded(FixedText(t.spacingBelow, 3), 17) + "  " + std::to_string(t.bondsCut) + "\n";
  }
  return text;
}

}  // namespace torix
