#include "ui/preview/preview_camera.h"

#include <algorithm>
#include <cmath>

namespace preview {
namespace {

// Radians per dragged pixel: a drag across a 600-pixel view turns about half a turn.
constexpr double kRadiansPerPixel = 0.01;
// Part of the smaller side of the view that the framed box fills.
constexpr double kFill = 0.9;

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
  return m;
}

Matrix AxisTurn(int axis, double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  switch (axis) {
    case 0: return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    case 1: return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    default: return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
  }
}

double Dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

void Camera::Frame(const Vector& low, const Vector& high, double margin, int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  Fit(low, high, margin);
  Reset();
}

void Camera::Refit(const Vector& low, const Vector& high, double margin) {
  const double zoom = scale_ / fitScale_;
  Fit(low, high, margin);
  scale_ = fitScale_ * zoom;
}

void Camera::Fit(const Vector& low, const Vector& high, double margin) {
  double radiusSquared = 0;
  for (int axis = 0; axis < 3; ++axis) {
    centre_[axis] = (low[axis] + high[axis]) / 2;
    const double half = (high[axis] - low[axis]) / 2;
    radiusSquared += half * half;
  }
  // The bounding sphere fits whatever the turn, so turning never pushes atoms out.
  radius_ = std::max(std::sqrt(radiusSquared) + std::max(margin, 0.0), 1e-6);
  fitScale_ = kFill * std::min(width_, height_) / (2 * radius_);
  if (!std::isfinite(fitScale_) || fitScale_ <= 0) fitScale_ = 1;
}

void Camera::Reset() {
  rotation_ = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  scale_ = fitScale_;
  panX_ = panY_ = 0;
}

void Camera::Resize(int width, int height) {
  const double zoom = scale_ / fitScale_;
  const double shrink =
      double(std::min(std::max(width, 1), std::max(height, 1))) / std::min(width_, height_);
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  fitScale_ = kFill * std::min(width_, height_) / (2 * radius_);
  scale_ = fitScale_ * zoom;
  panX_ *= shrink;
  panY_ *= shrink;
}

void Camera::Rotate(double dx, double dy) {
  if (dx != 0) Turn(1, dx * kRadiansPerPixel);
  if (dy != 0) Turn(0, dy * kRadiansPerPixel);
}

// View-space turns are applied after the current rotation, so a drag always turns
// about the screen's own axes whatever the structure's orientation.
void Camera::Turn(int axis, double radians) {
  rotation_ = Multiply(AxisTurn(axis, radians), rotation_);
  Orthonormalise();
}

void Camera::Zoom(double factor, double x, double y) {
  if (!(factor > 0) || !std::isfinite(factor)) return;
  const double most = std::max(std::min(fitScale_ * kMostZoom, mostScale_), fitScale_);
  const double scale = std::clamp(scale_ * factor, fitScale_ * kLeastZoom, most);
  const double applied = scale / scale_;
  // Screen point p = mid + pan + scale * v; keep p fixed for the v under (x, y).
  const double midX = width_ / 2.0 + panX_, midY = height_ / 2.0 + panY_;
  panX_ += (x - midX) * (1 - applied);
  panY_ += (y - midY) * (1 - applied);
  scale_ = scale;
}

void Camera::Pan(double dx, double dy) {
  panX_ += dx;
  panY_ += dy;
}

ScreenPoint Camera::Project(const Vector& point) const {
  const Vector d{point[0] - centre_[0], point[1] - centre_[1], point[2] - centre_[2]};
  const ScreenPoint v = ProjectDirection(d);
  return {width_ / 2.0 + panX_ + v.x, height_ / 2.0 + panY_ + v.y, v.depth / scale_};
}

Camera::Affine Camera::ScreenAffine() const {
  Affine map{};
  const double midX = width_ / 2.0 + panX_, midY = height_ / 2.0 + panY_;
  for (int i = 0; i < 3; ++i) {
    map.x[i] = scale_ * rotation_[0][i];
    map.y[i] = -scale_ * rotation_[1][i];
    map.depth[i] = scale_ * rotation_[2][i];
  }
  map.x[3] = midX - Dot(Vector{map.x[0], map.x[1], map.x[2]}, centre_);
  map.y[3] = midY - Dot(Vector{map.y[0], map.y[1], map.y[2]}, centre_);
  map.depth[3] = -Dot(Vector{map.depth[0], map.depth[1], map.depth[2]}, centre_);
  return map;
}

ScreenPoint Camera::ProjectDirection(const Vector& direction) const {
  return {scale_ * Dot(rotation_[0], direction), -scale_ * Dot(rotation_[1], direction),
          scale_ * Dot(rotation_[2], direction)};
}

// Keeps the rotation a rotation after many small turns (Gram-Schmidt on the rows).
void Camera::Orthonormalise() {
  Vector& a = rotation_[0];
  Vector& b = rotation_[1];
  Vector& c = rotation_[2];
  const double la = std::sqrt(Dot(a, a));
  for (double& v : a) v /= la;
  const double ab = Dot(a, b);
  for (int i = 0; i < 3; ++i) b[i] -= ab * a[i];
  const double lb = std::sqrt(Dot(b, b));
  for (double& v : b) v /= lb;
  c = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

}  // namespace preview
