#include "ui/preview/companion_place.h"

#include <algorithm>
#include <array>

namespace preview {
namespace {

// `start` moved as little as it takes to fit `length` into [low, high), or `low` when
// nothing would make it fit.
int Fit(int start, int length, int low, int high) {
  return std::max(low, std::min(start, high - length));
}

struct Side {
  int room;    // pixels free between the anchor (and the gap) and the screen's edge
  bool along;  // true: beside (left or right), the width is limited; false: above or below
  QRect (*place)(const QRect& anchor, const QSize& size, const QRect& available);
};

QRect Right(const QRect& anchor, const QSize& size, const QRect& available) {
  return {anchor.right() + 1 + kCompanionGap,
          Fit(anchor.top(), size.height(), available.top(), available.bottom() + 1), size.width(),
          size.height()};
}

QRect Left(const QRect& anchor, const QSize& size, const QRect& available) {
  return {anchor.left() - kCompanionGap - size.width(),
          Fit(anchor.top(), size.height(), available.top(), available.bottom() + 1), size.width(),
          size.height()};
}

QRect Below(const QRect& anchor, const QSize& size, const QRect& available) {
  return {Fit(anchor.left(), size.width(), available.left(), available.right() + 1),
          anchor.bottom() + 1 + kCompanionGap, size.width(), size.height()};
}

QRect Above(const QRect& anchor, const QSize& size, const QRect& available) {
  return {Fit(anchor.left(), size.width(), available.left(), available.right() + 1),
          anchor.top() - kCompanionGap - size.height(), size.width(), size.height()};
}

}  // namespace

QRect CompanionPlace(const QRect& anchor, const QSize& frameSize, const QRect& available) {
  const std::array<Side, 4> sides{{
      {available.right() - anchor.right() - kCompanionGap, true, Right},
      {anchor.left() - available.left() - kCompanionGap, true, Left},
      {available.bottom() - anchor.bottom() - kCompanionGap, false, Below},
      {anchor.top() - available.top() - kCompanionGap, false, Above},
  }};
  for (const Side& side : sides) {
    const int needed = side.along ? frameSize.width() : frameSize.height();
    if (side.room >= needed) return side.place(anchor, frameSize, available);
  }
  const Side& roomiest = *std::max_element(
      sides.begin(), sides.end(), [](const Side& l, const Side& r) { return l.room < r.room; });
  QSize smaller = frameSize.boundedTo(available.size());
  if (roomiest.along) {
    smaller.setWidth(std::max(1, roomiest.room));
  } else {
    smaller.setHeight(std::max(1, roomiest.room));
  }
  return roomiest.place(anchor, smaller, available);
}

}  // namespace preview
