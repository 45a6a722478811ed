// A crystal's atoms from its sites and its symmetry: every site copied by every
// operation, and the copies of a site that fall on one another (a site on a special
// position) taken as one atom.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/model/cell.h"
#include "formats/cif/cif_block.h"
#include "formats/cif/cif_symmetry.h"

namespace torix::cif {

// Copies of one site closer than this (Å) are one atom. Distinct atoms are never
// nearer than about half an ångström, while a special position written with four
// decimals gives copies a few thousandths of an ångström apart in cells of tens of
// ångströms.
inline constexpr double kMergeDistance = 0.01;

struct PlacedAtom {
  std::uint32_t site;  // its index in the sites
  Vector3 position;    // Cartesian
};

// The atoms of `sites` (fractional coordinates when `fractional`, else Cartesian), site
// by site, each site's copies in the order of `operations`. The copy made by the
// identity keeps the coordinates the site gives; every other copy is placed in the cell
// (fractional coordinates from 0 up to 1). A copy closer than kMergeDistance to an
// earlier copy of the same site, through the periodic images, is left out, except that
// the identity's copy takes the place of the one it meets. Without a cell (Cartesian
// sites in P 1), the sites as given.
std::vector<PlacedAtom> ExpandSites(const std::vector<Site>& sites, bool fractional,
                                    const std::optional<Cell>& cell,
                                    const std::vector<SymmetryOperation>& operations);

}  // namespace torix::cif
