/*
 * Stamps atoms into an image from precomputed shaded discs. For each symbol, Render picks a colour
 * and a disc, then maps the atoms' centres to the screen with one affine map and tests each disc
 * pixel against depth_. The lighting is worked out in MakeDisc, once per disc, so the loop over
 * the atoms is left with integer colour arithmetic. DiscOf finds discs by radius rounded to
 * quarter pixels. Both depth_ and discs_ belong to the renderer and are rewritten by Render, so
 * one renderer draws one frame at a time.
 */
#include "ui/preview/frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/preview/element_looks.h"

namespace preview {
namespace {

// The light comes from the upper left, in front (view coordinates, y up).
constexpr double kLight[3] = {-0.45, 0.55, 0.70};
// Share of its colour an unlit pixel keeps; the light adds the rest, so diffuse runs from 0.3 to
// 1, stored as 77 to 256.
constexpr double kAmbient = 0.3;
constexpr double kShininess = 40;
constexpr double kSpecular = 0.55;
// Discs smaller than this are one pixel.
constexpr double kSmallestRadius = 0.5;
// Discs of this radius and more have a soft edge.
constexpr double kSmoothFrom = 2;

struct Unit {
  double x, y, z;
};

// The vector must not have length zero. Both calls in MakeDisc meet this: kLight is not zero, and
// the second has a z above 1.
Unit Normalised(double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  return {x / length, y / length, z / length};
}

}  // namespace

double FrameRenderer::RadiusInPixels(std::int32_t element, double scale) {
  return scale * LookOf(element).radius * kAtomScale;
}

// Lights a sphere at every pixel centre within reach. The pixels of all rows lie in one vector,
// and each row records where its own begin.
FrameRenderer::Disc FrameRenderer::MakeDisc(double radius) {
  const Unit light = Normalised(kLight[0], kLight[1], kLight[2]);
  const Unit half = Normalised(light.x, light.y, light.z + 1);  // halfway to the viewer
  Disc disc;
  radius = std::max(radius, kSmallestRadius);
  // Small discs are whole pixels out to the radius; larger ones get a soft edge, the
  // pixels whose centres lie within half a pixel of the outline.
  const bool smooth = radius >= kSmoothFrom;
  // Radius 3 gives outer 3.5, inner 2.5 and reach 3; a pixel at distance 3 is half covered, 128 of
  // 256. Radius 1 has no edge band and yields five whole pixels in a plus.
  const double outer = smooth ? radius + 0.5 : radius;
  const double inner = smooth ? radius - 0.5 : radius;
  const int reach = static_cast<int>(std::floor(outer));
  disc.reach = reach;
  for (int dy = -reach; dy <= reach; ++dy) {
    DiscRow row{dy, 0, 0, static_cast<int>(disc.pixels.size())};
    const double width = std::sqrt(std::max(outer * outer - double(dy) * dy, 0.0));
    const int dxReach = static_cast<int>(std::floor(width));
    row.firstDx = -dxReach;
    for (int dx = -dxReach; dx <= dxReach; ++dx) {
      const double distance = std::sqrt(double(dx) * dx + double(dy) * dy);
      std::uint8_t coverage = DiscPixel::kWhole;
      if (distance > inner) {
        const double share = std::clamp(outer - distance, 0.0, 1.0);
        // Kept within 1-254, since 255 is kWhole and would make Render treat an edge pixel as
        // solid and write its depth.
        coverage = static_cast<std::uint8_t>(std::clamp(std::lround(256 * share), 1L, 254L));
      }
      // The sphere's normal at this pixel (at the outline for edge pixels outside
      // it); screen y points down, view y up.
      const double onSphere = distance > radius ? radius / distance : 1;
      const double nx = dx * onSphere / radius, ny = -dy * onSphere / radius;
      // Rounding at the outline can push the difference just below zero, where the square root
      // would be NaN.
      const double nz = std::sqrt(std::max(1 - nx * nx - ny * ny, 0.0));
      const double lambert = std::max(0.0, nx * light.x + ny * light.y + nz * light.z);
      const double shine = std::max(0.0, nx * half.x + ny * half.y + nz * half.z);
      const double diffuse = kAmbient + (1 - kAmbient) * lambert;
      const double specular = kSpecular * std::pow(shine, kShininess);
      disc.pixels.push_back({static_cast<float>(nz * radius),
                             static_cast<std::uint16_t>(std::lround(256 * diffuse)),
                             static_cast<std::uint8_t>(std::lround(255 * specular)), coverage});
    }
    row.count = static_cast<int>(disc.pixels.size()) - row.offset;
    disc.rows.push_back(row);
  }
  return disc;
}

// Radius 3.1 gives key 12 and so the disc for 3.0. The reference stays valid while other sizes are
// added, because a std::map does not move its entries; Render keeps pointers relying on this.
const FrameRenderer::Disc& FrameRenderer::DiscOf(double radius) {
  const int key = static_cast<int>(std::lround(std::max(radius, kSmallestRadius) * 4));
  auto found = discs_.find(key);
  if (found == discs_.end()) found = discs_.emplace(key, MakeDisc(key / 4.0)).first;
  return found->second;
}

void FrameRenderer::Render(const torix::Structure& structure, const Camera& camera, QImage& image) {
  const int width = image.width(), height = image.height();
  image.fill(kBackground);
  // Starting at minus infinity lets the first atom at any finite depth win the pixel.
  depth_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                -std::numeric_limits<float>::infinity());

  // Per symbol: its colour and its disc. Discs not used by this frame are dropped, so
  // the cache holds one disc per element size of the current zoom.
  struct SymbolDraw {
    float red, green, blue;
    const Disc* disc;
  };
  std::map<int, Disc> previous;
  previous.swap(discs_);
  std::vector<SymbolDraw> symbols;
  symbols.reserve(structure.symbols.size());
  for (const torix::StructureSymbol& symbol : structure.symbols) {
    const ElementLook& look = LookOf(symbol.element);
    const double radius = RadiusInPixels(symbol.element, camera.Scale());
    // Must be worked out exactly as in DiscOf, or a kept disc would be filed under a key DiscOf
    // does not look up and be built again.
    const int key = static_cast<int>(std::lround(std::max(radius, kSmallestRadius) * 4));
    if (!discs_.count(key)) {
      auto kept = previous.find(key);
      if (kept != previous.end()) discs_.emplace(key, std::move(kept->second));
    }
    symbols.push_back({float(look.red), float(look.green), float(look.blue), &DiscOf(radius)});
  }

  const Camera::Affine map = camera.ScreenAffine();
  const float ax = float(map.x[0]), bx = float(map.x[1]), cx = float(map.x[2]),
              dx = float(map.x[3]);
  const float ay = float(map.y[0]), by = float(map.y[1]), cy = float(map.y[2]),
              dy = float(map.y[3]);
  const float az = float(map.depth[0]), bz = float(map.depth[1]), cz = float(map.depth[2]),
              dz = float(map.depth[3]);
  // Depths of the framing sphere, for darkening the far side.
  const float nearest = float(camera.Radius() * camera.Scale());
  // Light rises from 0.45 at the sphere's far side to 1 at its near side; an atom level with the
  // centre gets 0.725.
  const float fogScale = nearest > 0 ? (1 - kFarthestLight) / (2 * nearest) : 0;

  auto* const pixels = reinterpret_cast<QRgb*>(image.bits());
  // Image rows are stepped by the image's own stride, which may exceed the width; depth rows are
  // exactly width long.
  const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
  float* const depth = depth_.data();
  for (const torix::StructureAtom& atom : structure.atoms) {
    const SymbolDraw& symbol = symbols[atom.symbol];
    const Disc& disc = *symbol.disc;
    const float sx = ax * atom.x + bx * atom.y + cx * atom.z + dx;
    const float sy = ay * atom.x + by * atom.y + cy * atom.z + dy;
    const float reach = float(disc.reach + 1);
    // Written so that a NaN (from an infinite coordinate) fails too.
    if (!(sx > -reach && sx < float(width) + reach && sy > -reach && sy < float(height) + reach))
      continue;
    const float z = az * atom.x + bz * atom.y + cz * atom.z + dz;
    const float light = std::clamp(kFarthestLight + (z + nearest) * fogScale, kFarthestLight, 1.f);
    const auto red = static_cast<unsigned>(symbol.red * light);
    const auto green = static_cast<unsigned>(symbol.green * light);
    const auto blue = static_cast<unsigned>(symbol.blue * light);
    // Floor, not truncation: a centre at -0.5 belongs to column -1, while truncation would put it
    // in column 0. The test above also keeps the value within the range of int.
    const int centreX = static_cast<int>(std::floor(sx));
    const int centreY = static_cast<int>(std::floor(sy));
    for (const DiscRow& row : disc.rows) {
      const int y = centreY + row.dy;
      if (y < 0 || y >= height) continue;
      const int firstX = centreX + row.firstDx;
      // Clips the row to the image: firstX -3 starts at i = 3, and firstX 98 in a width of 100
      // ends before i = 2.
      const int begin = std::max(0, -firstX);
      const int end = std::min(row.count, width - firstX);
      const DiscPixel* const rowPixels = disc.pixels.data() + row.offset;
      float* const depthRow = depth + std::size_t(y) * std::size_t(width);
      QRgb* const colourRow = pixels + y * stride;
      for (int i = begin; i < end; ++i) {
        const DiscPixel& p = rowPixels[i];
        const float pixelDepth = z + p.dz;
        const int x = firstX + i;
        if (pixelDepth <= depthRow[x]) continue;
        // Fixed point: red 200 with diffuse 128 gives 100, plus specular 30 makes 130. The cap
        // keeps a bright channel from spilling into its neighbour.
        unsigned r = std::min(255u, ((red * p.diffuse) >> 8) + p.specular);
        unsigned g = std::min(255u, ((green * p.diffuse) >> 8) + p.specular);
        unsigned b = std::min(255u, ((blue * p.diffuse) >> 8) + p.specular);
        if (p.coverage == DiscPixel::kWhole) [[likely]] {
          depthRow[x] = pixelDepth;
        } else {
          const QRgb behind = colourRow[x];
          const unsigned a = p.coverage, rest = 256 - a;
          r = (r * a + qRed(behind) * rest) >> 8;
          g = (g * a + qGreen(behind) * rest) >> 8;
          b = (b * a + qBlue(behind) * rest) >> 8;
        }
        colourRow[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
      }
    }
  }
}

}  // namespace preview
