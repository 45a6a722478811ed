// Where a companion window goes beside the window it belongs to: to its right where
// the screen has room, else to its left, else below, else above; failing all four,
// on the side with the most room, made smaller to fit there. Never over it.
#pragma once

#include <QRect>
#include <QSize>

namespace preview {

// Pixels between the two windows' frames.
inline constexpr int kCompanionGap = 8;

// The frame rectangle for a companion whose frame is `frameSize`, beside the frame
// `anchor`, on the screen's `available` area. On a side the companion lines up with
// the anchor's top (or left), moved in as far as the screen needs.
QRect CompanionPlace(const QRect& anchor, const QSize& frameSize, const QRect& available);

}  // namespace preview
