// Partly occupied sites that share a place: a mixed site written as several sites
// (Na 0.75 and K 0.25 at one point), or the alternatives of a disordered group (a few
// tenths of an ångström apart). Written as they are, they put atoms on top of one
// another, which no simulation survives; one atom stands for each such place instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/cell.h"
#include "formats/cif/cif_block.h"
#include "formats/cif/cif_expansion.h"

namespace torix::cif {

// Atoms nearer than this (Å) can share a place. Alternatives of one disordered atom
// lie from 0 to well under an ångström apart; the shortest bonds an X-ray structure
// gives (O-H 0.82, N-H 0.86, C-H 0.93-0.96 Å) are longer, so that two partly occupied
// atoms of one component, bonded to each other, are never taken for alternatives.
inline constexpr double kSharedPlaceDistance = 0.7;

// Occupancies that add up to no more than 1 within this can share a place (two
// thirds written as 0.667 and a third as 0.334).
inline constexpr double kOccupancySlack = 0.002;

struct SharedPlaces {
  std::int64_t leftOut = 0;  // atoms left out
  std::string first;         // the first of them: "K1 (0.25) for Na1 (0.75)"
};

// Leaves out of `atoms` every atom of a partly occupied site that shares a place with
// an atom of larger occupancy (on a tie, the one listed first): two atoms share a place
// when both occupancies are below 1 and add up (with those already sharing it) to no
// more than 1, they are nearer than kSharedPlaceDistance through the periodic images
// of `cell`, and they are not of two sites in the same disorder group (`partialSites`
// gives the groups and names of the partly occupied `sites`). Atoms of full occupancy
// are never left out. The order of the atoms kept is unchanged.
SharedPlaces KeepOneAtomPerPlace(std::vector<PlacedAtom>& atoms, const std::vector<Site>& sites,
                                 const std::vector<PartialSite>& partialSites,
                                 const std::optional<Cell>& cell);

}  // namespace torix::cif
