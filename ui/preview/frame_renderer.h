// Draws the atoms of a structure as shaded spheres into an image, with a depth
// buffer: every atom of one element has the same size on the screen (the view is
// orthographic), so each size is one cached disc of depth offsets and light values,
// stamped once per atom where it is nearer than what the pixel already shows. The
// cost follows the atoms and the pixels they cover, with no sorting, which keeps a
// million atoms within a frame's time.
#pragma once

#include <QImage>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/model/structure.h"
#include "ui/preview/preview_camera.h"

namespace preview {

class FrameRenderer {
 public:
  // Share of the covalent radius an atom is drawn with: whole radii would make the
  // atoms of most crystals overlap into one lump.
  static constexpr double kAtomScale = 0.5;
  // Distant atoms are darkened down to this share of their colour.
  static constexpr float kFarthestLight = 0.45f;

  // Draws into `image`, which must have the camera's size and Format_RGB32.
  void Render(const torix::Structure& structure, const Camera& camera, QImage& image);

  // The background of the view.
  static constexpr QRgb kBackground = 0xFF1C2027;
  // The radius in pixels an atom of `element` has at `scale` pixels per angstrom.
  static double RadiusInPixels(std::int32_t element, double scale);

 private:
  // One pixel of a disc: its offset towards the viewer, its light, and how much of
  // it the sphere covers. Edge pixels are blended into what lies behind and leave the
  // depth alone, which smooths the outline.
  struct DiscPixel {
    static constexpr std::uint8_t kWhole = 255;
    float dz;               // pixels
    std::uint16_t diffuse;  // 0-256: share of the atom's colour
    std::uint8_t specular;  // 0-255: white added
    std::uint8_t coverage;  // kWhole, or 1-254: share of the pixel covered, of 256
  };
  struct DiscRow {
    int dy, firstDx, count, offset;
  };
  struct Disc {
    int reach = 0;  // pixels from the centre to the outermost row or column
    std::vector<DiscRow> rows;
    std::vector<DiscPixel> pixels;
  };
  const Disc& DiscOf(double radius);
  static Disc MakeDisc(double radius);

  std::vector<float> depth_;
  std::map<int, Disc> discs_;  // by radius in quarter pixels
};

}  // namespace preview
