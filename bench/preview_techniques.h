// Drawing techniques tried for the structure preview and measured against the one it
// uses (TStructureView's depth-buffered discs), kept so the comparison can be run
// again:
//   PainterSpriteView  QPainter: atoms sorted by depth, far to near, each a cached
//                      pixmap of a shaded sphere (one per element and size); beyond
//                      kFlatFrom atoms, flat one-colour squares instead of sprites.
//   GlPointView        OpenGL through Qt: one vertex per atom in a buffer uploaded
//                      once, drawn as point sprites that a fragment shader shades as
//                      spheres, with the depth test.
// Both use the preview's camera and element table, so only the drawing differs.
#pragma once

#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QPixmap>
#include <map>
#include <memory>
#include <vector>

#include "engine/model/structure.h"
#include "ui/preview/preview_camera.h"

namespace bench {

class PainterSpriteView : public QWidget {
 public:
  static constexpr std::size_t kFlatFrom = 200000;
  PainterSpriteView(std::shared_ptr<const torix::Structure> structure, preview::Camera& camera);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  const QPixmap& Sprite(std::int32_t element, int diameter);
  std::shared_ptr<const torix::Structure> structure_;
  preview::Camera& camera_;
  std::map<std::pair<std::int32_t, int>, QPixmap> sprites_;
  struct Placed {
    float depth;
    float x, y;
    std::uint32_t symbol;
  };
  std::vector<Placed> placed_;
};

class GlPointView : public QOpenGLWidget, protected QOpenGLFunctions {
 public:
  GlPointView(std::shared_ptr<const torix::Structure> structure, preview::Camera& camera);
  ~GlPointView() override;
  QString Renderer() const { return renderer_; }

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  std::shared_ptr<const torix::Structure> structure_;
  preview::Camera& camera_;
  QOpenGLShaderProgram program_;
  QOpenGLBuffer buffer_{QOpenGLBuffer::VertexBuffer};
  QString renderer_;
};

}  // namespace bench
