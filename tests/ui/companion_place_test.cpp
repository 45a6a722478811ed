// Where the preview goes beside the main window: right where the screen has room,
// else left, else below, else above, else on the roomiest side made smaller; never
// over the main window, always on the screen.
#include "ui/preview/companion_place.h"

#include <gtest/gtest.h>

namespace {

using preview::CompanionPlace;
using preview::kCompanionGap;

const QRect kScreen(0, 0, 1280, 1024);
const QSize kMainFrame(395, 185);
const QSize kPreviewFrame(812, 640);

void ExpectBesideAndOnScreen(const QRect& anchor, const QRect& place, const QRect& screen) {
  EXPECT_FALSE(place.intersects(anchor)) << "over the main window";
  EXPECT_TRUE(screen.contains(place)) << "off the screen";
}

TEST(CompanionPlace, RightOfTheWindowWhereTheScreenHasRoom) {
  const QRect anchor(QPoint(0, 0), kMainFrame);
  const QRect place = CompanionPlace(anchor, kPreviewFrame, kScreen);
  EXPECT_EQ(place, QRect(QPoint(395 + kCompanionGap, 0), kPreviewFrame));
  ExpectBesideAndOnScreen(anchor, place, kScreen);
}

TEST(CompanionPlace, MovedUpWhereTheWindowSitsLow) {
  const QRect anchor(QPoint(0, 900), kMainFrame);
  const QRect place = CompanionPlace(anchor, kPreviewFrame, kScreen);
  EXPECT_EQ(place.left(), 395 + kCompanionGap);
  EXPECT_EQ(place.bottom(), kScreen.bottom());
  ExpectBesideAndOnScreen(anchor, place, kScreen);
}

TEST(CompanionPlace, LeftWhenTheWindowSitsAtTheScreensRightEdge) {
  const QRect anchor(QPoint(1280 - 395, 100), kMainFrame);
  const QRect place = CompanionPlace(anchor, kPreviewFrame, kScreen);
  EXPECT_EQ(place, QRect(QPoint(1280 - 395 - kCompanionGap - 812, 100), kPreviewFrame));
  ExpectBesideAndOnScreen(anchor, place, kScreen);
}

TEST(CompanionPlace, BelowOrAboveWhenNeitherSideHasRoom) {
  const QRect screen(0, 0, 1000, 1024);
  const QRect high(QPoint(300, 0), kMainFrame);
  const QRect below = CompanionPlace(high, kPreviewFrame, screen);
  EXPECT_EQ(below.top(), 185 + kCompanionGap);
  EXPECT_EQ(below.right(), screen.right()) << "moved in from the screen's edge";
  ExpectBesideAndOnScreen(high, below, screen);

  const QRect low(QPoint(300, 1024 - 185), kMainFrame);
  const QRect above = CompanionPlace(low, kPreviewFrame, screen);
  EXPECT_EQ(above.bottom(), 1024 - 185 - kCompanionGap - 1);
  ExpectBesideAndOnScreen(low, above, screen);
}

TEST(CompanionPlace, SmallerOnTheRoomiestSideWhenNoSideHasRoomEnough) {
  const QRect screen(0, 0, 800, 600);  // the offscreen platform's screen
  const QRect anchor(QPoint(0, 0), kMainFrame);
  const QRect place = CompanionPlace(anchor, kPreviewFrame, screen);
  // The right has 397 columns free, below 407 rows: below it goes, as high as there is room.
  EXPECT_EQ(place, QRect(0, 185 + kCompanionGap, 800, 600 - 185 - kCompanionGap));
  ExpectBesideAndOnScreen(anchor, place, screen);

  const QRect tall(QPoint(350, 0), QSize(200, 600));
  const QRect left = CompanionPlace(tall, kPreviewFrame, screen);
  EXPECT_EQ(left, QRect(0, 0, 350 - kCompanionGap, 600)) << "the left has more room";
  ExpectBesideAndOnScreen(tall, left, screen);
}

TEST(CompanionPlace, ScreensThatDoNotStartAtZero) {
  const QRect second(1280, 24, 1280, 1000);  // a second screen below a top panel
  const QRect anchor(QPoint(1280 + 1280 - 395, 24), kMainFrame);
  const QRect place = CompanionPlace(anchor, kPreviewFrame, second);
  EXPECT_EQ(place.topLeft(), QPoint(1280 + 1280 - 395 - kCompanionGap - 812, 24));
  ExpectBesideAndOnScreen(anchor, place, second);
}

}  // namespace
