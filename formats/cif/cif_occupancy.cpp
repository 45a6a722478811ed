/*
 * Thins partly occupied atoms that crowd one place down to a single atom, within the caller's own
 * list. KeepOneAtomPerPlace takes the atoms of occupancy below 1 by falling occupancy: each either
 * joins the nearest kept atom that has room for it, and is left out, or is kept itself. PlaceGrid
 * holds the kept atoms alone, so an atom is looked up before it is added. PartialDetails supplies
 * the disorder groups and names that SameComponent and Described need.
 */
#include "formats/cif/cif_occupancy.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace torix::cif {
namespace {

// Most bins along one axis of the search grid.
constexpr int kMostBins = 40;

Vector3 Cross(const Vector3& u, const Vector3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
double Dot(const Vector3& u, const Vector3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
double Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }

// Bins of at least kSharedPlaceDistance on a side, so that atoms nearer than that are
// in the same or a neighbouring bin: over the cell's fractional coordinates, with its
// periodic images, or over the atoms' extent where there is no cell.
class PlaceGrid {
 public:
  // Only `members` get a place here; the other entries stay at zero, so Add and ForEachNear may be
  // called for members alone.
  PlaceGrid(const std::optional<Cell>& cell, const std::vector<PlacedAtom>& atoms,
            const std::vector<std::uint32_t>& members)
      : cell_(cell), places_(atoms.size()), next_(atoms.size(), -1) {
    Vector3 low{}, high{};
    if (cell_) {
      const auto& v = cell_->vectors;
      const double volume = std::abs(Dot(v[0], Cross(v[1], v[2])));
      // The distance between opposite faces, volume over face area, not the edge length: in a
      // skewed cell the faces lie closer than the edge is long, and bins cut by the edge could be
      // thinner than kSharedPlaceDistance.
      const double widths[] = {volume / Length(Cross(v[1], v[2])),
                               volume / Length(Cross(v[2], v[0])),
                               volume / Length(Cross(v[0], v[1]))};
      for (int axis = 0; axis < 3; ++axis) span_[axis] = widths[axis];
    } else {
      for (std::size_t k = 0; k < members.size(); ++k) {
        const Vector3& p = atoms[members[k]].position;
        for (int axis = 0; axis < 3; ++axis) {
          low[axis] = k == 0 ? p[axis] : std::min(low[axis], p[axis]);
          high[axis] = k == 0 ? p[axis] : std::max(high[axis], p[axis]);
        }
      }
      low_ = low;
      for (int axis = 0; axis < 3; ++axis) span_[axis] = high[axis] - low[axis];
    }
    std::size_t binCount = 1;
    for (int axis = 0; axis < 3; ++axis) {
      // Rounding down keeps bins from being too thin: 10 Å gives 14 bins of about 0.714 Å. Above
      // 28 Å the cap makes them wider, which costs time but misses no neighbour. A flat cell can
      // give a NaN, which has no valid conversion to int, so the axis gets one bin.
      const double fit = std::floor(span_[axis] / kSharedPlaceDistance);
      bins_[axis] =
          std::isfinite(fit) ? static_cast<int>(std::clamp(fit, 1.0, 1.0 * kMostBins)) : 1;
      binCount *= static_cast<std::size_t>(bins_[axis]);
    }
    heads_.assign(binCount, -1);
    for (const std::uint32_t member : members) {
      Vector3 place = atoms[member].position;
      if (cell_) {
        place = Fractional(*cell_, place);
        for (double& f : place) f -= std::floor(f);
      }
      places_[member] = place;
    }
  }

  void Add(std::uint32_t atom) {
    const std::size_t bin = Flat(Coordinates(atom));
    // Each bin is a chain through next_, newest first, ended by -1. Add an atom only once: adding
    // the head of a bin again would link it to itself, and the walk in ForEachNear would not end.
    next_[atom] = heads_[bin];
    heads_[bin] = static_cast<std::int64_t>(atom);
  }

  // Calls `visit(other, distance)` for each atom added that may lie within
  // kSharedPlaceDistance of `atom`.
  template <typename Visit>
  void ForEachNear(std::uint32_t atom, Visit&& visit) const {
    const std::array<int, 3> home = Coordinates(atom);
    std::array<std::array<int, 3>, 3> candidates{};
    std::array<int, 3> counts{};
    for (int axis = 0; axis < 3; ++axis) {
      const int n = bins_[axis];
      for (int step = -1; step <= 1; ++step) {
        int bin = home[axis] + step;
        if (cell_) {
          // The remainder keeps its sign, so -1 % 14 is -1; adding n first gives bin 13, the
          // neighbour across the cell's face.
          bin = (bin % n + n) % n;
        } else if (bin < 0 || bin >= n) {
          continue;
        }
        auto& list = candidates[axis];
        // With one or two bins on an axis, the wrapped steps reach the same bin again; listing it
        // once keeps its atoms from being visited twice.
        if (std::find(list.begin(), list.begin() + counts[axis], bin) ==
            list.begin() + counts[axis])
          list[counts[axis]++] = bin;
      }
    }
    for (int i = 0; i < counts[0]; ++i) {
      for (int j = 0; j < counts[1]; ++j) {
        for (int k = 0; k < counts[2]; ++k) {
          const std::size_t bin = Flat({candidates[0][i], candidates[1][j], candidates[2][k]});
          for (std::int64_t other = heads_[bin]; other >= 0;
               other = next_[static_cast<std::size_t>(other)]) {
            const auto index = static_cast<std::uint32_t>(other);
            visit(index, Distance(atom, index));
          }
        }
      }
    }
  }

 private:
  std::array<int, 3> Coordinates(std::uint32_t atom) const {
    std::array<int, 3> bin{};
    for (int axis = 0; axis < 3; ++axis) {
      const double share = cell_             ? places_[atom][axis]
                           : span_[axis] > 0 ? (places_[atom][axis] - low_[axis]) / span_[axis]
                                             : 0;
      // The atom at the upper end of the extent has a share of 1, which would give the bin past
      // the last one.
      bin[axis] = std::clamp(static_cast<int>(share * bins_[axis]), 0, bins_[axis] - 1);
    }
    return bin;
  }
  std::size_t Flat(const std::array<int, 3>& bin) const {
    return (static_cast<std::size_t>(bin[0]) * static_cast<std::size_t>(bins_[1]) +
            static_cast<std::size_t>(bin[1])) *
               static_cast<std::size_t>(bins_[2]) +
           static_cast<std::size_t>(bin[2]);
  }
  double Distance(std::uint32_t a, std::uint32_t b) const {
    Vector3 d{};
    for (int axis = 0; axis < 3; ++axis) d[axis] = places_[a][axis] - places_[b][axis];
    if (!cell_) return Length(d);
    // Takes whole cells off each difference: 0.98 becomes -0.02, so atoms on either side of a face
    // count as close.
    for (double& f : d) f -= std::round(f);
    return Length(Cartesian(*cell_, d));
  }

  const std::optional<Cell>& cell_;
  std::vector<Vector3> places_;  // fractional in the cell, else Cartesian
  Vector3 low_{};
  Vector3 span_{};
  std::array<int, 3> bins_{1, 1, 1};
  std::vector<std::int64_t> heads_;
  std::vector<std::int64_t> next_;
};

std::string ShortNumber(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// The partly occupied sites' details, found by the index of their site.
class PartialDetails {
 public:
  explicit PartialDetails(const std::vector<PartialSite>& partials) : partials_(partials) {}

  const PartialSite& Of(std::size_t site) const {
    // The binary search needs `partials_` in rising order of site. Sites without an entry all get
    // the same empty none_.
    const auto found = std::lower_bound(
        partials_.begin(), partials_.end(), site,
        [](const PartialSite& partial, std::size_t index) { return partial.site < index; });
    return found != partials_.end() && found->site == site ? *found : none_;
  }

 private:
  const std::vector<PartialSite>& partials_;
  PartialSite none_;
};

std::string Described(const Site& site, const PartialSite& partial) {
  return (partial.name.empty() ? site.symbol : partial.name) + " (" + ShortNumber(site.occupancy) +
         ")";
}

// Two sites in one disorder group are one component, whose atoms are never
// alternatives of each other; a negative group (disorder about a special position) is
// made of its own symmetry copies, so it tells nothing.
bool SameComponent(const PartialSite& a, const PartialSite& b) {
  // The address test makes two copies of one site no component, so a site's own symmetry copies
  // can share a place even when it has a group, while atoms of two different sites in group 1
  // cannot.
  return &a != &b && !a.disorderGroup.empty() && a.disorderGroup == b.disorderGroup &&
         !a.disorderGroup.starts_with('-');
}

}  // namespace

SharedPlaces KeepOneAtomPerPlace(std::vector<PlacedAtom>& atoms, const std::vector<Site>& sites,
                                 const std::vector<PartialSite>& partialSites,
                                 const std::optional<Cell>& cell) {
  SharedPlaces shared;
  const PartialDetails details(partialSites);
  std::vector<std::uint32_t> partial;
  for (std::uint32_t k = 0; k < atoms.size(); ++k) {
    if (sites[atoms[k].site].occupancy < 1) partial.push_back(k);
  }
  if (partial.size() < 2) return shared;
  // The largest occupancy first, so that it keeps the place; on a tie the first listed.
  std::stable_sort(partial.begin(), partial.end(), [&](std::uint32_t a, std::uint32_t b) {
    return sites[atoms[a].site].occupancy > sites[atoms[b].site].occupancy;
  });
  PlaceGrid grid(cell, atoms, partial);
  std::vector<double> filled(atoms.size(), 0);  // of a kept atom: the occupancy of its place
  std::vector<bool> leftOut(atoms.size(), false);
  std::uint32_t firstLeftOut = 0;  // in the order of the atoms
  for (const std::uint32_t atom : partial) {
    const Site& site = sites[atoms[atom].site];
    const PartialSite& partial = details.Of(atoms[atom].site);
    std::int64_t keeper = -1;
    double nearest = kSharedPlaceDistance;
    grid.ForEachNear(atom, [&](std::uint32_t other, double distance) {
      // `filled` counts all occupancies already at the place: Na 0.5 joined by K 0.25 stands at
      // 0.75, so 0.25 more fits but 0.3 does not.
      if (distance < nearest && filled[other] + site.occupancy <= 1 + kOccupancySlack &&
          !SameComponent(partial, details.Of(atoms[other].site))) {
        nearest = distance;
        keeper = other;
      }
    });
    if (keeper < 0) {
      filled[atom] = site.occupancy;
      grid.Add(atom);
      continue;
    }
    const auto kept = static_cast<std::size_t>(keeper);
    filled[kept] += site.occupancy;
    leftOut[atom] = true;
    // Atoms come here by occupancy, so a later pass may leave out one with a lower index; the text
    // is then made anew to name the earliest in the list.
    if (shared.leftOut++ == 0 || atom < firstLeftOut) {
      firstLeftOut = atom;
      const std::size_t keptSite = atoms[kept].site;
      shared.first =
          Described(site, partial) + " beside " + Described(sites[keptSite], details.Of(keptSite));
    }
  }
  std::size_t written = 0;
  // Moves the kept atoms forward over the gaps; `written` never passes k, so no atom is
  // overwritten before it is read.
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    if (!leftOut[k]) atoms[written++] = atoms[k];
  }
  atoms.resize(written);
  return shared;
}

}  // namespace torix::cif
