// The first data block of a CIF that has atom sites, as the COMCIFS CIF API parses it:
// the items the reader uses, each value with its place, and nothing else kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/cell.h"
#include "formats/cif/cif_values.h"

namespace torix {

class TextInput;

namespace cif {

// The items the reader uses. Names are compared in lower case with "." read as "_", so
// that the DDLm and mmCIF spellings (_cell.length_a) are the same items.
enum Field : int {
  kLabel,
  kTypeSymbol,
  kFractX,
  kFractY,
  kFractZ,
  kCartnX,
  kCartnY,
  kCartnZ,
  kOccupancy,
  kDisorderGroup,
  // An mmCIF atom: its alternate location, and what tells one atom from another.
  kAltId,
  kAsymId,
  kSeqId,
  kInsCode,
  kAtomId,
  kModel,
  kOperation,
  kCellA,
  kCellB,
  kCellC,
  kAlpha,
  kBeta,
  kGamma,
  kHmSymbol,
  kHallSymbol,
  kGroupNumber,
  kFieldCount,
  kNoField = kFieldCount
};

// The CIF name of a field, for messages ("_cell_length_a").
std::string_view NameOf(Field field);

// One is kept for every site of the file until the block ends, so it holds only what
// every site needs; what only a partly occupied site needs is in PartialSite.
struct Site {
  std::string symbol;     // its element
  Vector3 coordinates{};  // fractional or Cartesian, as the block gives them
  double occupancy = 1;   // 1 when not given
  Position at;
};

// A site with an occupancy below 1: what telling which atoms share a place needs.
struct PartialSite {
  std::size_t site = 0;       // its index in Block::sites
  std::string name;           // its label, else its type symbol, for messages
  std::string disorderGroup;  // as written; empty when not given
};

// A label read as an element, told once per label where letters of it were left.
struct LabelReading {
  std::string label;
  std::string symbol;
};

struct Block {
  std::string title;                        // the block's name, after "data_"
  std::array<Value, kFieldCount> scalars;   // items outside a loop: the first value of each
  std::vector<Value> operations;            // the first list of symmetry operations
  std::vector<Site> sites;                  // never empty
  std::vector<PartialSite> partialSites;    // in the order of their sites
  bool fractional = true;                   // the sites give fractional coordinates
  std::int64_t partialCount = 0;            // sites with an occupancy below 1
  std::string firstPartial;                 // the first of them: "name, occupancy"
  std::int64_t recoveredCount = 0;          // problems the parser read past
  std::string firstRecovered;               // the first of them, as a message
  std::int64_t mixedCount = 0;              // sites whose type symbol lists a mixture
  std::string firstMixed;                   // the first of them: "name 'type' as element"
  std::vector<LabelReading> labelReadings;  // labels whose letters were cut, each once
  std::int64_t labelReadingCount = 0;       // all such labels, also those not kept
  std::int64_t droppedAltlocs = 0;          // mmCIF atoms of a later alternate location
  std::int64_t laterModelAtoms = 0;         // mmCIF atoms of models after the first
  std::string firstModel;                   // the model kept

  const Value& Scalar(Field field) const { return scalars[field]; }
};

// Parses `input` from line 1 to the end of the first data block with atom sites (the
// rest is not read). Raises a ConversionError for a syntax error, a site that cannot be
// used, or when no block has atom sites; an error of the input itself goes through.
Block ReadSiteBlock(TextInput& input);

}  // namespace cif
}  // namespace torix
