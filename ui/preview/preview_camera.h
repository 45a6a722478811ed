// The preview's camera: an orthographic view of the structure, turned about its
// centre, zoomed and moved across the screen. Screen coordinates are pixels with y
// down; view coordinates have x to the right, y up and z towards the viewer, so a
// larger depth is nearer. At rest the camera looks down the z axis: x points right and
// y up.
#pragma once

#include <array>

namespace preview {

using Vector = std::array<double, 3>;
using Matrix = std::array<Vector, 3>;  // rows

struct ScreenPoint {
  double x, y;   // pixels from the top-left corner
  double depth;  // angstroms along the view axis, larger is nearer
};

class Camera {
 public:
  // Looks at the box low..high (angstroms) in a view of width x height pixels, and
  // zooms so that the box with a margin of `margin` angstroms around it fits the view.
  void Frame(const Vector& low, const Vector& high, double margin, int width, int height);
  // Looks at a new box, keeping the turn, the shift and the zoom relative to the
  // fitting one: the picture of a changed structure stays where the user left it.
  void Refit(const Vector& low, const Vector& high, double margin);
  // The zoom never goes beyond this many pixels per angstrom (nor beyond kMostZoom
  // times the fitting zoom), so that atoms stay a size that can be drawn.
  void SetMostScale(double scale) { mostScale_ = scale; }
  // Back to the framed view: no turn, no shift, the fitting zoom.
  void Reset();
  // The view changed size: the picture grows or shrinks with it, keeping its turn.
  void Resize(int width, int height);

  // Turns by a drag of (dx, dy) pixels: a drag to the right turns the near side to the
  // right, a drag down turns it down.
  void Rotate(double dx, double dy);
  // Turns by `radians` about the view axis `axis` (0 x, 1 y, 2 z).
  void Turn(int axis, double radians);
  // Zooms by `factor`, keeping the point under (x, y) where it is on the screen.
  void Zoom(double factor, double x, double y);
  // Moves the picture by (dx, dy) pixels.
  void Pan(double dx, double dy);

  ScreenPoint Project(const Vector& point) const;
  // Project as one affine map of (x, y, z): screen x = x[0] x + x[1] y + x[2] z + x[3],
  // likewise screen y, and depth in pixels (scale times angstroms).
  struct Affine {
    double x[4], y[4], depth[4];
  };
  Affine ScreenAffine() const;
  // A direction of the structure as seen on the screen (pixels per angstrom; no shift).
  ScreenPoint ProjectDirection(const Vector& direction) const;

  const Matrix& Rotation() const { return rotation_; }
  double Scale() const { return scale_; }            // pixels per angstrom
  double FittingScale() const { return fitScale_; }  // the scale at rest
  double Radius() const { return radius_; }          // of the sphere around the framed box
  const Vector& Centre() const { return centre_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The zoom stays within these multiples of the fitting zoom.
  static constexpr double kLeastZoom = 1.0 / 64;
  static constexpr double kMostZoom = 4096;

 private:
  void Fit(const Vector& low, const Vector& high, double margin);
  void Orthonormalise();

  Matrix rotation_{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Vector centre_{0, 0, 0};
  double scale_ = 1, fitScale_ = 1, radius_ = 1;
  double mostScale_ = 1e300;
  double panX_ = 0, panY_ = 0;
  int width_ = 1, height_ = 1;
};

}  // namespace preview
