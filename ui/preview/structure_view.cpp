/*
 * Draws one structure as a turnable picture with texts laid over it, and turns mouse, wheel and
 * key input into camera moves. SetStructure works out the cell's outline, frames the scene in the
 * camera and marks the rendered frame stale; SetMessage drops the structure, so that paintEvent
 * shows a text instead. Input handlers change the camera and then call ViewChanged, which
 * schedules a repaint. paintEvent renders the atoms into a cached image when that image is stale
 * or of the wrong size, then draws cell, triad, legend and caption over it. Caption relies on the
 * count of drawable atoms that Frame stored.
 */
#include "ui/preview/structure_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <map>

#include "converter/converter.h"
#include "ui/preview/cell_outline.h"
#include "ui/preview/element_looks.h"

namespace {

// An atom drawn larger than this many pixels across would not fit any view.
constexpr double kLargestAtomPixels = 1000;
// A cell more than this many times the atoms' extent is not framed: the atoms would
// shrink to dots in one corner of it.
constexpr double kLargestFramedCell = 10;
// A wheel notch (120) zooms by 2^(1/4), about 1.19.
constexpr double kWheelStepsPerDoubling = 480;
// Five degrees in radians, so 18 presses of an arrow key make a quarter turn.
constexpr double kKeyTurnRadians = 5 * 3.14159265358979323846 / 180;
constexpr double kKeyZoom = 1.25;

// Leaves the triad's backing clear of the window's edge: it reaches 30 + 12 pixels from the origin
// and PaintBacking adds 5 at the sides, 47 in all.
constexpr int kTriadMargin = 54;  // from the lower left corner to the triad's origin
constexpr int kTriadLength = 30;
// The triad, in pixels: its backing reaches this far beyond the axes' length, and
// the notes stand this far right of it (inside a backing this much wider).
constexpr double kTriadBackingPad = 12;
constexpr int kTriadNotesGap = 8;
constexpr double kTriadNoteIndent = 4;
constexpr double kAxisPenWidth = 2;
// An axis shorter than this on screen points (nearly) at or away from the viewer and
// is drawn end-on: a circle with a dot or a cross, its name up and right of it.
constexpr double kEndOnLength = 0.3 * kTriadLength;
constexpr double kEndOnRadius = 6;
constexpr double kEndOnDotRadius = 1.5;
constexpr double kEndOnCrossHalf = 4;
// Screen y grows downwards, so a negative y moves the name up.
const QPointF kEndOnLabelShift(8, -8);
// Any other axis is an arrow, its name beyond the tip.
constexpr double kArrowHeadLength = 7;
constexpr double kArrowHeadHalfWidth = 3.5;
constexpr double kArrowLabelGap = 9;
const QPointF kArrowLabelShift(-3, 4);
constexpr int kLegendRows = 12;
constexpr int kTextMargin = 8;

const QColor kOverlayText(225, 228, 235);
const QColor kOverlayBacking(20, 23, 29, 175);  // keeps texts readable over atoms
const QColor kCellColour(255, 255, 255, 150);
const QColor kAxisColours[3] = {QColor(235, 85, 75), QColor(95, 205, 95), QColor(85, 150, 240)};
const char* const kAxisNames[3] = {"x", "y", "z"};
const char* const kCellNames[3] = {"a", "b", "c"};

// Where an axis of the input points in the written file: the atom-line formatter's
// mirror, then its exchange.
preview::Vector InputAxisAsWritten(int axis, torix::ConversionOptions options) {
  // Sends a unit vector through the same ApplyOptions as the coordinates, so the triad cannot
  // disagree with the written atoms. With x and y exchanged, input x (1, 0, 0) comes out as (0, 1,
  // 0).
  preview::Vector direction{0, 0, 0};
  direction[axis] = 1;
  torix::ApplyOptions(options, direction[0], direction[1], direction[2]);
  return direction;
}

QColor ColourOf(std::int32_t element) {
  const preview::ElementLook& look = preview::LookOf(element);
  return QColor(look.red, look.green, look.blue);
}

// The symbol as the legend shows it: the element's own spelling, or the text read.
QString LegendName(const torix::StructureSymbol& symbol) {
  if (symbol.element > 0) {
    return QString::fromLatin1(torix::ElementSymbol(symbol.element)).trimmed();
  }
  // The length is passed along because the text is not taken to end in a null character. Latin-1
  // gives each byte a character of its own, so odd bytes in a file still show as something.
  const QString text = QString::fromLatin1(symbol.text.data(), qsizetype(symbol.text.size()));
  return text.trimmed().isEmpty() ? QStringLiteral("(blank)") : u'"' + text.trimmed() + u'"';
}

// Grows the area by 5 pixels left and right and 3 above and below. It leaves the painter without a
// pen and with the backing's brush, so callers must set their own pen before they draw text.
void PaintBacking(QPainter& painter, const QRectF& area) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(kOverlayBacking);
  painter.drawRoundedRect(area.adjusted(-5, -3, 5, 3), 4, 4);
}

// What the triad's notes say beside it: the options that turned the input's axes.
QStringList TriadNotes(torix::ConversionOptions options) {
  QStringList notes;
  // The notes stand in the order in which the options are applied, mirror first.
  if (options.MirrorZ) notes << QStringLiteral("z mirrored");
  if (options.TransposeXY) notes << QStringLiteral("x and y exchanged");
  return notes;
}

// Gives 0 for an empty list, which PaintTriad takes as the sign that no room for notes is needed.
int WidestText(const QStringList& texts, const QFontMetrics& metrics) {
  int widest = 0;
  for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
  return widest;
}

// The notes one under the other, starting at `left`, centred on its height.
void PaintTriadNotes(QPainter& painter, const QStringList& notes, const QPointF& left) {
  const QFontMetrics metrics = painter.fontMetrics();
  painter.setPen(kOverlayText);
  for (int i = 0; i < notes.size(); ++i) {
    // Rows are counted from the middle: a single note gets 0, two notes get -0.5 and +0.5.
    const double row = i - (notes.size() - 1) / 2.0;
    // drawText takes the baseline, not the top, so half the ascent is added to centre the letters
    // on the row.
    painter.drawText(QPointF(left.x(), left.y() + metrics.ascent() / 2.0 + row * metrics.height()),
                     notes[i]);
  }
}

// An axis that points almost straight at the viewer (`towardViewer`) is a dot in a
// circle, one that points away a cross in a circle.
void PaintAxisEndOn(QPainter& painter, const QPointF& end, bool towardViewer,
                    const QColor& colour) {
  // Relies on the caller's coloured pen and empty brush; the brush is filled only afterwards, for
  // the dot, or the circle would become a disc.
  painter.drawEllipse(end, kEndOnRadius, kEndOnRadius);
  if (towardViewer) {
    painter.setBrush(colour);
    painter.drawEllipse(end, kEndOnDotRadius, kEndOnDotRadius);
  } else {
    // The two diagonals of the cross. Each arm ends about 5.7 pixels from the centre (4 across and
    // 4 down), just inside the circle's radius of 6.
    const QPointF down(kEndOnCrossHalf, kEndOnCrossHalf), up(-kEndOnCrossHalf, kEndOnCrossHalf);
    painter.drawLine(end - down, end + down);
    painter.drawLine(end + up, end - up);
  }
}

// A line from the origin to the tip, ending in a filled arrowhead along `unit`.
void PaintArrow(QPainter& painter, const QPointF& origin, const QPointF& tip, const QPointF& unit,
                const QColor& colour) {
  painter.drawLine(origin, tip);
  // The direction turned by a right angle. `unit` must have length 1, or the head's 7 pixels of
  // length and 3.5 to each side would scale with it.
  const QPointF side(-unit.y(), unit.x());
  QPainterPath head;
  head.moveTo(tip);
  head.lineTo(tip - unit * kArrowHeadLength + side * kArrowHeadHalfWidth);
  head.lineTo(tip - unit * kArrowHeadLength - side * kArrowHeadHalfWidth);
  head.closeSubpath();
  painter.fillPath(head, colour);
}

// One axis of the triad, `offset` from the origin on screen, with its name.
void PaintTriadAxis(QPainter& painter, const QPointF& origin, const QPointF& offset,
                    bool towardViewer, int axis) {
  const QPointF tip = origin + offset;
  const QColor colour = kAxisColours[axis];
  const double length = std::hypot(offset.x(), offset.y());
  const bool endOn = length < kEndOnLength;
  painter.setPen(QPen(colour, kAxisPenWidth, Qt::SolidLine, Qt::RoundCap));
  // Clears the brush that PaintBacking or the dot of an axis drawn before has left, which would
  // fill an end-on circle.
  painter.setBrush(Qt::NoBrush);
  QPointF label;
  if (endOn) {
    PaintAxisEndOn(painter, tip, towardViewer, colour);
    label = tip + kEndOnLabelShift;
  } else {
    // The end-on branch has taken the short offsets, a length of 0 among them, so this divides by
    // 9 pixels or more.
    const QPointF unit = offset / length;
    PaintArrow(painter, origin, tip, unit, colour);
    label = tip + unit * kArrowLabelGap + kArrowLabelShift;
  }
  painter.setPen(colour);
  painter.drawText(label, QString::fromLatin1(kAxisNames[axis]));
}

}  // namespace

TStructureView::TStructureView(QWidget* parent) : QWidget(parent) {
  // Lets the view take the keyboard focus by Tab and by click; without focus keyPressEvent would
  // not be called.
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(160, 120);
  // Qt no longer clears the widget before painting, so paintEvent has to cover every pixel itself,
  // with the frame or with a plain fill.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Shares ownership of the structure. Null is accepted and leaves an empty background without a
// message. The cell must be worked out before Frame, which reads it to decide what has to fit.
void TStructureView::SetStructure(std::shared_ptr<const torix::Structure> structure,
                                  bool keepView) {
  structure_ = std::move(structure);
  message_.clear();
  drawnCell_ = structure_ ? preview::DrawnCell(*structure_) : std::nullopt;
  cellEdges_ = drawnCell_ ? preview::CellEdgesOf(*drawnCell_) : std::vector<preview::CellEdge>{};
  // Asks the member, not the parameter, which was moved from above. Without a structure there is
  // nothing to keep a view for.
  Frame(keepView && structure_ != nullptr);
  ViewChanged();
}

// Leaves the camera alone, so a later SetStructure with keepView still starts from the user's turn
// and zoom.
void TStructureView::SetMessage(const QString& text) {
  structure_.reset();
  drawnCell_.reset();
  cellEdges_.clear();
  message_ = text;
  ViewChanged();
}

void TStructureView::ResetView() {
  camera_.Reset();
  ViewChanged();
}

// Grabbing the widget runs paintEvent, so the picture has the widget's size and includes the
// overlays as they are on screen.
QImage TStructureView::Picture() { return grab().toImage(); }

// Frames the atoms with finite coordinates, and the cell where it is of a size with
// them, with room for the largest atom all around.
void TStructureView::Frame(bool keepView) {
  // Without a structure both corners stay at the origin and the radius at 0, and the camera frames
  // that single point.
  preview::Vector low{0, 0, 0}, high{0, 0, 0};
  double largestRadius = 0;
  if (structure_) {
    const torix::StructureBounds bounds = torix::BoundsOf(*structure_);
    // Kept for Caption, which tells from it how many atoms lie beyond the drawable range.
    drawable_ = bounds.drawable;
    // Starts at 1 so that a single atom, whose extent is 0, still allows a cell: vectors up to 10
    // long are framed then. Atoms spanning 20 allow vectors up to 200.
    double extent = 1;
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = bounds.low[axis];
      high[axis] = bounds.high[axis];
      extent = std::max(extent, high[axis] - low[axis]);
    }
    if (drawnCell_) {
      // The corners spanned by the outlined vectors of a size with the atoms.
      const std::array<bool, 3> outlined = preview::OutlinedVectors(*drawnCell_);
      std::array<bool, 3> framed{};
      for (int i = 0; i < 3; ++i) {
        // With no drawable atom there is nothing the cell could dwarf, so its outlined vectors are
        // framed whatever their length.
        framed[i] = outlined[i] && (bounds.drawable == 0 || torix::Length(drawnCell_->vectors[i]) <=
                                                                kLargestFramedCell * extent);
      }
      for (int corner = 0; corner < 8; ++corner) {
        // Bit i of `corner` says whether vector i is added: corner 5 (binary 101) is the sum of
        // vectors 0 and 2. Corner 0 uses no vector, so the origin is framed whenever there is a
        // cell. A corner that needs an unframed vector is skipped.
        preview::Vector at{0, 0, 0};
        bool spanned = true;
        for (int i = 0; i < 3; ++i) {
          if (!((corner >> i) & 1)) continue;
          spanned = spanned && framed[i];
          for (int axis = 0; axis < 3; ++axis) at[axis] += drawnCell_->vectors[i][axis];
        }
        if (!spanned) continue;
        for (int axis = 0; axis < 3; ++axis) {
          low[axis] = std::min(low[axis], at[axis]);
          high[axis] = std::max(high[axis], at[axis]);
        }
      }
    }
    for (const torix::StructureSymbol& symbol : structure_->symbols) {
      // At a scale of 1 the radius in pixels equals the radius in the structure's own units, which
      // is what the camera needs to leave room.
      largestRadius =
          std::max(largestRadius, preview::FrameRenderer::RadiusInPixels(symbol.element, 1.0));
    }
  }
  if (keepView) {
    camera_.Refit(low, high, largestRadius);
  } else {
    camera_.Frame(low, high, largestRadius, width(), height());
  }
  // Turns the limit on an atom's diameter into a limit on the scale: a largest radius of 2 gives
  // 1000 / 4 = 250 pixels per unit. With no radius to go by, 1e300 amounts to no limit.
  camera_.SetMostScale(largestRadius > 0 ? kLargestAtomPixels / (2 * largestRadius) : 1e300);
}

void TStructureView::ViewChanged() {
  // update() only schedules a paint, so several changes before the next one cost a single
  // rendering.
  frameStale_ = true;
  update();
}

QPointF TStructureView::AtomOnScreen(std::size_t index) const {
  // Needs a structure, as the pointer is not checked; an index past the last atom throws
  // std::out_of_range.
  const torix::StructureAtom& atom = structure_->atoms.at(index);
  const preview::ScreenPoint point = camera_.Project({atom.x, atom.y, atom.z});
  return {point.x, point.y};
}

std::array<QPointF, 3> TStructureView::TriadTips() const {
  const torix::ConversionOptions options =
      structure_ ? structure_->options : torix::ConversionOptions{};
  std::array<QPointF, 3> tips;
  for (int axis = 0; axis < 3; ++axis) {
    const preview::ScreenPoint tip = camera_.ProjectDirection(InputAxisAsWritten(axis, options));
    // Divides the camera's scale out again, so zooming the structure leaves the triad at its 30
    // pixels. The tips are offsets from the triad's origin, not places in the window.
    const double toLength = kTriadLength / camera_.Scale();
    tips[axis] = {tip.x * toLength, tip.y * toLength};
  }
  return tips;
}

QString TStructureView::Caption() const {
  if (!structure_) return {};
  const torix::Structure& s = *structure_;
  const std::string_view kind = torix::KindName(s.kind);
  QString caption = QString::fromLatin1(s.title.data(), qsizetype(s.title.size())).trimmed();
  if (!caption.isEmpty()) caption += u'\n';
  caption += QString::fromLatin1(kind.data(), qsizetype(kind.size()));
  // The number is filled into this piece alone, before it joins the caption, so a "%1" inside a
  // title is left as it is.
  caption += QStringLiteral(", %1 atoms").arg(s.atoms.size());
  if (!s.stopReason.empty()) caption += QStringLiteral(" before a bad line");
  // Converted to a signed type before subtracting. 1200 atoms of which 1197 are drawable give 3
  // hidden ones.
  const auto hidden = static_cast<std::int64_t>(s.atoms.size()) - drawable_;
  if (hidden > 0) caption += QStringLiteral(" (%1 beyond the drawable range)").arg(hidden);
  return caption;
}

void TStructureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!structure_) {
    painter.fillRect(rect(), QColor::fromRgb(preview::FrameRenderer::kBackground));
    PaintMessage(painter);
    return;
  }
  // Rendering the atoms is kept apart from painting: a repaint for another reason, such as the
  // window being uncovered, reuses the image. The overlays are drawn afresh each time and do not
  // become part of it.
  if (frameStale_ || frame_.size() != size()) {
    if (frame_.size() != size()) frame_ = QImage(size(), QImage::Format_RGB32);
    renderer_.Render(*structure_, camera_, frame_);
    frameStale_ = false;
  }
  painter.drawImage(0, 0, frame_);
  painter.setRenderHint(QPainter::Antialiasing);
  PaintCell(painter);
  PaintTriad(painter);
  PaintLegend(painter);
  PaintCaption(painter);
}

void TStructureView::resizeEvent(QResizeEvent* event) {
  // The camera has to learn the new size before the next paint projects atoms and overlays with
  // it.
  camera_.Resize(width(), height());
  frameStale_ = true;
  QWidget::resizeEvent(event);
}

// The cell's outline (cell_outline.h), and the names a, b, c beside the middle of the
// edges from the origin.
void TStructureView::PaintCell(QPainter& painter) const {
  // Also guards the use of `drawnCell_` below: edges exist only while it holds a value.
  if (cellEdges_.empty()) return;
  auto at = [this](const torix::Vector3& r) {
    const preview::ScreenPoint p = camera_.Project({r[0], r[1], r[2]});
    return QPointF(p.x, p.y);
  };
  painter.setPen(QPen(kCellColour, 1.5));
  for (const preview::CellEdge& edge : cellEdges_) painter.drawLine(at(edge.from), at(edge.to));
  painter.setPen(kOverlayText);
  const std::array<bool, 3> outlined = preview::OutlinedVectors(*drawnCell_);
  const QPointF origin = at({0, 0, 0});
  for (int i = 0; i < 3; ++i) {
    if (!outlined[i]) continue;
    const torix::Vector3& v = drawnCell_->vectors[i];
    const QPointF middle = at({v[0] / 2, v[1] / 2, v[2] / 2});
    // Beside the edge, away from the origin's side of it.
    QPointF along = middle - origin;
    const double length = std::hypot(along.x(), along.y());
    // A right angle to the edge on screen. An edge running right, with its middle at (30, 0) from
    // the origin, gives (0, -1), so the name goes 10 pixels above it. An edge seen end-on has no
    // direction, and its name goes below. The last shift roughly centres the letter, which
    // drawText places by its left end and baseline.
    const QPointF side = length > 0 ? QPointF(along.y(), -along.x()) / length : QPointF(0, 1);
    painter.drawText(middle + side * 10 + QPointF(-3, 4), QString::fromLatin1(kCellNames[i]));
  }
}

// Axes nearer the viewer are drawn last, each over the ones behind it.
void TStructureView::PaintTriad(QPainter& painter) const {
  const QPointF origin(kTriadMargin, height() - kTriadMargin);
  const std::array<QPointF, 3> tips = TriadTips();
  const torix::ConversionOptions options =
      structure_ ? structure_->options : torix::ConversionOptions{};
  std::array<double, 3> depth{};
  for (int axis = 0; axis < 3; ++axis) {
    depth[axis] = camera_.ProjectDirection(InputAxisAsWritten(axis, options)).depth;
  }
  const QStringList notes = TriadNotes(options);
  const int notesWidth = WidestText(notes, painter.fontMetrics());
  const double reach = kTriadLength + kTriadBackingPad;
  // Notes widen the backing by their width plus 8 pixels; they begin 4 pixels in, which leaves 4
  // free on the right.
  PaintBacking(painter,
               QRectF(origin.x() - reach, origin.y() - reach,
                      2 * reach + (notesWidth > 0 ? notesWidth + kTriadNotesGap : 0), 2 * reach));
  std::array<int, 3> order{0, 1, 2};
  // Greater depth is nearer the viewer, so ascending order paints the farthest first: depths 0.9,
  // -0.2 and 0.1 for x, y and z are drawn as y, z, x.
  std::sort(order.begin(), order.end(), [&](int l, int r) { return depth[l] < depth[r]; });
  for (int axis : order) {
    PaintTriadAxis(painter, origin, tips[axis], depth[axis] > 0, axis);
  }
  PaintTriadNotes(painter, notes, QPointF(origin.x() + reach + kTriadNoteIndent, origin.y()));
}

std::vector<TStructureView::LegendEntry> TStructureView::Legend() const {
  // The map both merges and sorts. Symbols of one element share a key, so 40 and 2 atoms become
  // one row of 42, and rows follow the element's number.
  std::map<std::pair<std::int32_t, QString>, std::int64_t> counted;
  if (structure_) {
    for (const torix::StructureSymbol& symbol : structure_->symbols) {
      // Symbols without an element get a number past the last one, which puts them at the end,
      // ordered by name among themselves.
      const std::int32_t order = symbol.element > 0 ? symbol.element : torix::kElementCount + 1;
      counted[{order, LegendName(symbol)}] += symbol.atomCount;
    }
  }
  std::vector<LegendEntry> rows;
  for (const auto& [key, count] : counted) {
    const std::int32_t element = key.first > torix::kElementCount ? 0 : key.first;
    if (count > 0) rows.push_back({key.second, ColourOf(element), count});
  }
  return rows;
}

void TStructureView::PaintLegend(QPainter& painter) const {
  const std::vector<LegendEntry> rows = Legend();
  if (rows.empty()) return;
  const QFontMetrics metrics = painter.fontMetrics();
  const int lineHeight = metrics.height() + 2;
  const int shown = std::min<int>(int(rows.size()), kLegendRows);
  int textWidth = 0;
  for (int i = 0; i < shown; ++i) {
    // Measures the same string that is drawn below; the two must stay alike or the text would not
    // fit its backing.
    textWidth = std::max(textWidth, metrics.horizontalAdvance(rows[i].name + QStringLiteral("  ") +
                                                              QString::number(rows[i].count)));
  }
  const int swatch = metrics.height() - 4;
  const int left = width() - kTextMargin - textWidth - swatch - 6;
  // One more line for the rest: 15 rows show 12 and "and 3 more", on a backing 13 lines high.
  const int more = int(rows.size()) > shown ? 1 : 0;
  PaintBacking(painter, QRectF(left, kTextMargin, width() - kTextMargin - left,
                               (shown + more) * lineHeight));
  // Declared outside the loop because the line for the remaining rows goes where the loop leaves
  // it, under the last one shown.
  int top = kTextMargin;
  for (int i = 0; i < shown; ++i, top += lineHeight) {
    const LegendEntry& row = rows[i];
    painter.setPen(Qt::NoPen);
    painter.setBrush(row.colour);
    painter.drawEllipse(QRectF(left, top + 2, swatch, swatch));
    painter.setPen(kOverlayText);
    painter.drawText(QPointF(left + swatch + 6, top + metrics.ascent()),
                     row.name + QStringLiteral("  ") + QString::number(row.count));
  }
  if (int(rows.size()) > shown) {
    painter.drawText(QPointF(left, top + metrics.ascent()),
                     QStringLiteral("and %1 more").arg(rows.size() - std::size_t(shown)));
  }
}

void TStructureView::PaintCaption(QPainter& painter) const {
  // Keeps the caption to the left two thirds of the width, wrapping long titles there.
  const QRect area(kTextMargin, kTextMargin, width() * 2 / 3, height() / 3);
  constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  const QString caption = Caption();
  // Measured with the same area and flags as the drawing below, so the backing matches the wrapped
  // text.
  PaintBacking(painter, painter.boundingRect(area, kFlags, caption));
  painter.setPen(kOverlayText);
  painter.drawText(area, kFlags, caption);
}

void TStructureView::PaintMessage(QPainter& painter) const {
  painter.setPen(kOverlayText);
  painter.drawText(rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap, message_);
}

void TStructureView::mousePressEvent(QMouseEvent* event) {
  // The right or middle button, or the left one with Shift, moves the picture; the left one alone
  // turns it. Any other button sets no drag, and a second press during a drag replaces its kind.
  const bool move =
      event->button() == Qt::RightButton || event->button() == Qt::MiddleButton ||
      (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ShiftModifier));
  drag_ = move ? Drag::Move : event->button() == Qt::LeftButton ? Drag::Turn : Drag::None;
  dragFrom_ = event->position().toPoint();
  event->accept();
}

void TStructureView::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ == Drag::None) return QWidget::mouseMoveEvent(event);
  const QPoint at = event->position().toPoint();
  const QPoint delta = at - dragFrom_;
  // Moved along with each event, since the camera takes steps, not the distance from the press.
  // Measuring from the rounded point also keeps rounding errors from adding up.
  dragFrom_ = at;
  if (delta.isNull()) return;
  if (drag_ == Drag::Turn) {
    camera_.Rotate(delta.x(), delta.y());
  } else {
    camera_.Pan(delta.x(), delta.y());
  }
  ViewChanged();
}

void TStructureView::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing any button ends the drag, even if another is still held.
  drag_ = Drag::None;
  event->accept();
}

void TStructureView::mouseDoubleClickEvent(QMouseEvent* event) {
  drag_ = Drag::None;
  ResetView();
  event->accept();
}

void TStructureView::wheelEvent(QWheelEvent* event) {
  // The vertical wheel comes first; the horizontal one counts only when there is no vertical
  // movement.
  const int steps =
      event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  if (steps == 0) return QWidget::wheelEvent(event);
  const QPointF at = event->position();
  // A power, so that steps add up evenly: 480 doubles the scale, -480 halves it, and four notches
  // of 120 equal one step of 480. The pointer's position is passed as the point to zoom about.
  camera_.Zoom(std::pow(2.0, steps / kWheelStepsPerDoubling), at.x(), at.y());
  ViewChanged();
  event->accept();
}

void TStructureView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // Returns at once because ResetView already calls ViewChanged.
    case Qt::Key_Home: ResetView(); return;
    case Qt::Key_Left: camera_.Turn(1, -kKeyTurnRadians); break;
    case Qt::Key_Right: camera_.Turn(1, kKeyTurnRadians); break;
    case Qt::Key_Up: camera_.Turn(0, -kKeyTurnRadians); break;
    case Qt::Key_Down: camera_.Turn(0, kKeyTurnRadians); break;
    case Qt::Key_Plus:
    // The "=" key zooms in as well, since on many keyboards it carries the plus sign and would
    // otherwise need Shift. Keys zoom about the middle of the view, having no pointer to go by.
    case Qt::Key_Equal: camera_.Zoom(kKeyZoom, width() / 2.0, height() / 2.0); break;
    case Qt::Key_Minus: camera_.Zoom(1 / kKeyZoom, width() / 2.0, height() / 2.0); break;
    // Unused keys go to QWidget, which ignores the event so that the parent can have it, and
    // nothing is rendered again.
    default: return QWidget::keyPressEvent(event);
  }
  ViewChanged();
}
