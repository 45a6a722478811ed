// TStructureView: paints a structure as shaded spheres coloured by element, seen
// through a camera the user turns (drag), zooms (wheel) and moves (right-drag or
// Shift-drag); a double-click or Home brings the first view back. Over the atoms: the
// cell's outline where the structure has a cell (cell_outline.h), an axis triad in the lower left
// corner, a legend of the elements present and a caption with the title, the kind and
// the atom count. Without a structure it shows a message saying why.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/model/structure.h"
#include "ui/preview/cell_outline.h"
#include "ui/preview/frame_renderer.h"
#include "ui/preview/preview_camera.h"

class TStructureView : public QWidget {
 public:
  explicit TStructureView(QWidget* parent = nullptr);

  // Shows `structure`. A new file is framed afresh; the same file read again with
  // other options (`keepView`) keeps the user's turn, zoom and shift.
  void SetStructure(std::shared_ptr<const torix::Structure> structure, bool keepView);
  // Shows no structure, only `text`.
  void SetMessage(const QString& text);
  const std::shared_ptr<const torix::Structure>& Structure() const { return structure_; }
  const QString& Message() const { return message_; }

  void ResetView();
  // What the view shows, at its size.
  QImage Picture();

  const preview::Camera& Camera() const { return camera_; }
  preview::Camera& Camera() { return camera_; }
  // Draws the atoms again, after the camera was changed through Camera().
  void CameraChanged() { ViewChanged(); }
  // Where atom `index` appears in the view, in pixels.
  QPointF AtomOnScreen(std::size_t index) const;
  // The tips of the triad's x, y and z arrows relative to its origin, in pixels (y
  // down): each is where that axis of the input points once the options are applied.
  std::array<QPointF, 3> TriadTips() const;
  // The cell drawn, as the atoms stand, and its edges in model space (Å); none
  // without a cell.
  const std::optional<torix::Cell>& DrawnCell() const { return drawnCell_; }
  const std::vector<preview::CellEdge>& CellEdges() const { return cellEdges_; }
  // The text of the caption drawn in the upper left corner.
  QString Caption() const;
  // The legend: one row per element present, in atomic-number order, then each text
  // that names no element; with the colour and the number of atoms.
  struct LegendEntry {
    QString name;
    QColor colour;
    std::int64_t count;
  };
  std::vector<LegendEntry> Legend() const;

  QSize sizeHint() const override { return {800, 600}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class Drag { None, Turn, Move };

  void Frame(bool keepView);
  void ViewChanged();
  void PaintCell(QPainter& painter) const;
  void PaintTriad(QPainter& painter) const;
  void PaintLegend(QPainter& painter) const;
  void PaintCaption(QPainter& painter) const;
  void PaintMessage(QPainter& painter) const;

  std::shared_ptr<const torix::Structure> structure_;
  QString message_;
  std::optional<torix::Cell> drawnCell_;
  std::vector<preview::CellEdge> cellEdges_;
  preview::Camera camera_;
  preview::FrameRenderer renderer_;
  std::int64_t drawable_ = 0;  // atoms with finite coordinates
  QImage frame_;               // the atoms as last rendered
  bool frameStale_ = true;
  Drag drag_ = Drag::None;
  QPoint dragFrom_;
};
