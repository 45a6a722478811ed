// The first data block of a CIF that has atom sites, as the COMCIFS CIF API parses it:
// the items the reader uses, each value with its place, and nothing else kept.
#pragma once

#include <array>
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

struct Site {
  std::string symbol;     // its element
  Vector3 coordinates{};  // fractional or Cartesian, as the block gives them
  Position at;
};

struct Block {
  std::string title;                       // the block's name, after "data_"
  std::array<Value, kFieldCount> scalars;  // items outside a loop: the first value of each
  std::vector<Value> operations;           // the first list of symmetry operations
  std::vector<Site> sites;                 // never empty
  bool fractional = true;                  // the sites give fractional coordinates
  std::int64_t partialCount = 0;           // sites with an occupancy below 1
  std::string firstPartial;                // the first of them: "name, occupancy"
  std::int64_t recoveredCount = 0;         // problems the parser read past
  std::string firstRecovered;              // the first of them, as a message

  const Value& Scalar(Field field) const { return scalars[field]; }
};

// Parses `input` from line 1 to the end of the first data block with atom sites (the
// rest is not read). Raises a ConversionError for a syntax error, a site that cannot be
// used, or when no block has atom sites; an error of the input itself goes through.
Block ReadSiteBlock(TextInput& input);

}  // namespace cif
}  // namespace torix
