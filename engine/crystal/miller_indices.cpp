/*
 * Turns the --surface text into three checked indices and back into message text.
 * ParseMillerIndices splits at commas, has ParseIndex read each field, then checks the set as a
 * whole; the first failure throws through Refuse, which quotes the entire option. The redundant
 * third index is checked but not stored, and FaceText computes it again.
 */
#include "engine/crystal/miller_indices.h"

#include <charconv>
#include <vector>

#include "engine/crystal/slab_errors.h"

namespace torix {

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

[[noreturn]] void Refuse(std::string_view text, const std::string& reason) {
  throw SurfaceOptionError("--surface '" + std::string(text) + "': " + reason);
}

int ParseIndex(std::string_view whole, std::string_view field) {
  std::string_view digits = Trimmed(field);
  // std::from_chars takes a leading minus but no plus, so the plus is dropped here.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // An end short of the field's end catches "1.5" or "2x", which would otherwise read as 1 or 2.
  // Too many digits still reach the end, so they get the range message below.
  if (digits.empty() || error == std::errc::invalid_argument ||
      end != digits.data() + digits.size()) {
    Refuse(whole, "'" + std::string(Trimmed(field)) + "' is not a whole number");
  }
  if (error == std::errc::result_out_of_range || value < -kMostMillerIndex ||
      value > kMostMillerIndex) {
    Refuse(whole, "each index must lie from " + std::to_string(-kMostMillerIndex) + " to " +
                      std::to_string(kMostMillerIndex));
  }
  return static_cast<int>(value);
}

}  // namespace

MillerIndices ParseMillerIndices(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // For the last field the count is npos, which takes the rest. A trailing comma leaves an empty
    // field, so "1,1," has three fields and fails in ParseIndex, not at the count.
    fields.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (fields.size() != 3 && fields.size() != 4) {
    Refuse(text, "give three indices H,K,L or four H,K,I,L");
  }
  std::vector<int> values;
  for (std::string_view field : fields) values.push_back(ParseIndex(text, field));

  MillerIndices face;
  if (values.size() == 4) {
    face.bravais = true;
    face.hkl = {values[0], values[1], values[3]};
    // With "1,1,-2,0" this is -2 and the face is (1 1 0). ParseIndex has bounded both terms, so
    // the sum cannot overflow.
    const int expected = -(values[0] + values[1]);
    if (values[2] != expected) {
      Refuse(text, "the third of four indices must be -(H+K), here " + std::to_string(expected));
    }
  } else {
    face.hkl = {values[0], values[1], values[2]};
  }
  if (face.hkl[0] == 0 && face.hkl[1] == 0 && face.hkl[2] == 0) {
    Refuse(text, "the indices are all zero, which names no face");
  }
  return face;
}

std::string FaceText(const MillerIndices& face) {
  std::string text = "(" + std::to_string(face.hkl[0]) + " " + std::to_string(face.hkl[1]);
  if (face.bravais) text += " " + std::to_string(-(face.hkl[0] + face.hkl[1]));
  return text + " " + std::to_string(face.hkl[2]) + ")";
}

}  // namespace torix
