/*
 * Draws a structure's atoms with QPainter or with OpenGL, both through the affine map of a camera
 * that the caller owns and turns between frames. The painter view projects, culls and sorts the
 * atoms on the CPU at every paint. The OpenGL view copies positions, colours and radii into a
 * buffer once, in initializeGL, so a later frame sends only a matrix and two scale uniforms. Both
 * keep a reference to the camera, which must outlive them, and a camera change shows only at the
 * next paint.
 */
#include "bench/preview_techniques.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "ui/preview/element_looks.h"
#include "ui/preview/frame_renderer.h"

namespace bench {
namespace {

QColor ColourOf(std::int32_t element) {
  const preview::ElementLook& look = preview::LookOf(element);
  return QColor(look.red, look.green, look.blue);
}

}  // namespace

PainterSpriteView::PainterSpriteView(std::shared_ptr<const torix::Structure> structure,
                                     preview::Camera& camera)
    : structure_(std::move(structure)), camera_(camera) {
  // Qt no longer erases the widget first, so paintEvent has to cover the whole rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Sprites are made on first use and kept under element and whole-pixel diameter. The diameter must
// be at least 1, which paintEvent ensures. std::map nodes stay put, so the returned reference
// survives later insertions.
const QPixmap& PainterSpriteView::Sprite(std::int32_t element, int diameter) {
  auto found = sprites_.find({element, diameter});
  if (found != sprites_.end()) return found->second;
  QPixmap sprite(diameter, diameter);
  sprite.fill(Qt::transparent);
  QPainter painter(&sprite);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = ColourOf(element);
  QRadialGradient light(diameter * 0.35, diameter * 0.3, diameter * 0.75);
  light.setColorAt(0, colour.lighter(170));
  light.setColorAt(0.45, colour);
  light.setColorAt(1, colour.darker(300));
  painter.setPen(Qt::NoPen);
  painter.setBrush(light);
  painter.drawEllipse(QRectF(0, 0, diameter, diameter));
  painter.end();
  return sprites_.emplace(std::make_pair(element, diameter), sprite).first->second;
}

void PainterSpriteView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgb(preview::FrameRenderer::kBackground));
  const preview::Camera::Affine map = camera_.ScreenAffine();
  const torix::Structure& s = *structure_;
  std::vector<float> radius;
  std::vector<QColor> colour;
  for (const torix::StructureSymbol& symbol : s.symbols) {
    radius.push_back(
        float(preview::FrameRenderer::RadiusInPixels(symbol.element, camera_.Scale())));
    colour.push_back(ColourOf(symbol.element));
  }
  placed_.clear();
  const float w = float(width()), h = float(height());
  for (const torix::StructureAtom& a : s.atoms) {
    const float r = radius[a.symbol];
    const float x = float(map.x[0] * a.x + map.x[1] * a.y + map.x[2] * a.z + map.x[3]);
    const float y = float(map.y[0] * a.x + map.y[1] * a.y + map.y[2] * a.z + map.y[3]);
    // Keeps an atom whose disc still reaches into the view: with w = 800 and r = 5, x = 803 stays
    // and x = 806 goes. Written as a negation so that NaN positions, which fail these comparisons,
    // are dropped too.
    if (!(x > -r && x < w + r && y > -r && y < h + r)) continue;
    const float depth =
        float(map.depth[0] * a.x + map.depth[1] * a.y + map.depth[2] * a.z + map.depth[3]);
    placed_.push_back({depth, x, y, a.symbol});
  }
  // A larger depth is nearer the viewer, so ascending order lets near atoms paint over far ones.
  std::sort(placed_.begin(), placed_.end(),
            [](const Placed& l, const Placed& r) { return l.depth < r.depth; });
  if (s.atoms.size() < kFlatFrom) {
    for (const Placed& p : placed_) {
      // Rounding limits how many sprites are needed: a radius of 3.3 gives 7 pixels, while 0.2
      // rounds to 0 and is raised to 1.
      const int diameter = std::max(1, int(std::lround(2 * radius[p.symbol])));
      painter.drawPixmap(int(p.x) - diameter / 2, int(p.y) - diameter / 2,
                         Sprite(s.symbols[p.symbol].element, diameter));
    }
    return;
  }
  for (const Placed& p : placed_) {
    const float r = std::max(radius[p.symbol], 0.5f);
    painter.fillRect(QRectF(p.x - r, p.y - r, 2 * r, 2 * r), colour[p.symbol]);
  }
}

namespace {

// The attribute and uniform names must match the strings in paintGL. A radius of 0.5 at 20 pixels
// per angstrom gives a 20-pixel point and a depth reach of 10 pixels' worth.
constexpr char kVertexShader[] = R"(
#version 120
attribute vec3 position;
attribute vec3 colour;
attribute float radius;
uniform mat4 toClip;
uniform float pixelsPerAngstrom;
uniform float depthPerPixel;
varying vec3 vColour;
varying float vDepthReach;
void main() {
  gl_Position = toClip * vec4(position, 1.0);
  float pixels = max(1.0, 2.0 * radius * pixelsPerAngstrom);
  gl_PointSize = pixels;
  vColour = colour;
  vDepthReach = 0.5 * pixels * depthPerPixel;  // the sphere's radius in depth units
}
)";

// gl_PointCoord grows downwards, so y is flipped to keep the light above. Depth is written per
// fragment so that overlapping spheres meet along a curve: at c = (0.6, 0) n.z is 0.8, and the
// fragment moves 0.8 of the reach nearer.
constexpr char kFragmentShader[] = R"(
#version 120
varying vec3 vColour;
varying float vDepthReach;
void main() {
  vec2 c = gl_PointCoord * 2.0 - 1.0;
  c.y = -c.y;
  float d2 = dot(c, c);
  if (d2 > 1.0) discard;
  vec3 n = vec3(c, sqrt(1.0 - d2));
  vec3 l = normalize(vec3(-0.45, 0.55, 0.70));
  vec3 h = normalize(l + vec3(0.0, 0.0, 1.0));
  float diffuse = 0.3 + 0.7 * max(dot(n, l), 0.0);
  float specular = 0.55 * pow(max(dot(n, h), 0.0), 40.0);
  gl_FragColor = vec4(vColour * diffuse + vec3(specular), 1.0);
  gl_FragDepth = gl_FragCoord.z - n.z * vDepthReach;
}
)";

struct GlVertex {
  float x, y, z;
  float red, green, blue;
  float radius;
};

}  // namespace

GlPointView::GlPointView(std::shared_ptr<const torix::Structure> structure, preview::Camera& camera)
    : structure_(std::move(structure)), camera_(camera) {}

GlPointView::~GlPointView() {
  makeCurrent();
  buffer_.destroy();
  doneCurrent();
}

void GlPointView::initializeGL() {
  initializeOpenGLFunctions();
  renderer_ = QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  program_.addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
  program_.addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
  program_.link();
  std::vector<GlVertex> vertices;
  vertices.reserve(structure_->atoms.size());
  for (const torix::StructureAtom& a : structure_->atoms) {
    const std::int32_t element = structure_->symbols[a.symbol].element;
    const preview::ElementLook& look = preview::LookOf(element);
    vertices.push_back({a.x, a.y, a.z, look.red / 255.f, look.green / 255.f, look.blue / 255.f,
                        float(look.radius * preview::FrameRenderer::kAtomScale)});
  }
  buffer_.create();
  buffer_.bind();
  buffer_.allocate(vertices.data(), int(vertices.size() * sizeof(GlVertex)));
  buffer_.release();
}

void GlPointView::paintGL() {
  const QColor background = QColor::fromRgb(preview::FrameRenderer::kBackground);
  glClearColor(background.redF(), background.greenF(), background.blueF(), 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  // Without the first switch a compatibility context ignores gl_PointSize from the shader; without
  // the second gl_PointCoord is not generated.
  glEnable(0x8642);  // GL_VERTEX_PROGRAM_POINT_SIZE
  glEnable(0x8861);  // GL_POINT_SPRITE
  const preview::Camera::Affine map = camera_.ScreenAffine();
  const float w = float(camera_.Width()), h = float(camera_.Height());
  // The added 1 keeps the divisor above zero when the radius is 0.
  const float depthRange = float(2 * camera_.Radius() * camera_.Scale() + 1);
  QMatrix4x4 toClip;
  for (int i = 0; i < 4; ++i) {
    // Maps pixels to clip space: with w = 800, x = 0, 400 and 800 become -1, 0 and 1 once the
    // constant below is taken off. y is negated because pixels count downwards, depth because
    // smaller values pass the depth test.
    toClip(0, i) = float(2 * map.x[i] / w);
    toClip(1, i) = float(-2 * map.y[i] / h);
    toClip(2, i) = float(-map.depth[i] / depthRange);
    toClip(3, i) = 0;
  }
  toClip(0, 3) -= 1;
  toClip(1, 3) += 1;
  toClip(3, 3) = 1;
  program_.bind();
  program_.setUniformValue("toClip", toClip);
  program_.setUniformValue("pixelsPerAngstrom", float(camera_.Scale()));
  // Window depth is (clip z + 1) / 2, so a pixel of depth is half of 1 / depthRange.
  program_.setUniformValue("depthPerPixel", 0.5f / depthRange);
  buffer_.bind();
  const int stride = sizeof(GlVertex);
  program_.enableAttributeArray("position");
  program_.setAttributeBuffer("position", GL_FLOAT, offsetof(GlVertex, x), 3, stride);
  program_.enableAttributeArray("colour");
  program_.setAttributeBuffer("colour", GL_FLOAT, offsetof(GlVertex, red), 3, stride);
  program_.enableAttributeArray("radius");
  program_.setAttributeBuffer("radius", GL_FLOAT, offsetof(GlVertex, radius), 1, stride);
  glDrawArrays(GL_POINTS, 0, GLsizei(structure_->atoms.size()));
  buffer_.release();
  program_.release();
}

}  // namespace bench
