// The structure preview's pieces offscreen: the camera, the sphere renderer (against
// a golden picture, with a tolerance), the view driven by mouse and keys, and the
// preview window's picture saving.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <deque>
#include <limits>

#include "engine/model/structure.h"
#include "ui/preview/element_looks.h"
#include "ui/preview/frame_renderer.h"
#include "ui/preview/preview_camera.h"
#include "ui/preview/preview_window.h"
#include "ui/preview/structure_view.h"

namespace {

// Used where a test needs an exact angle: half a turn to look from behind, and a quarter turn, pi
// / 2 / 0.01 or about 157.08 pixels of drag.
constexpr double kPi = 3.14159265358979323846;

struct Placed {
  const char* symbol;
  double x, y, z;
};

// Builds a fixture by feeding the atoms through StructureBuilder, so the options act on it in the
// builder and not in the view. Header and Trailer both get the real atom count and the same cell
// sides, so the two agree. The sides default to 0, which the view takes as no cell and so draws no
// edges.
std::shared_ptr<torix::Structure> Make(std::initializer_list<Placed> atoms,
                                       torix::ConversionOptions options = {}, double cellA = 0,
                                       double cellB = 0, const char* title = "FIXTURE") {
  torix::StructureBuilder builder(options, 0);
  builder.Header(std::int32_t(atoms.size()), 0, cellA, cellB, title);
  for (const Placed& a : atoms) builder.Atom(a.symbol, a.x, a.y, a.z);
  builder.Trailer(std::int32_t(atoms.size()), cellA, cellB);
  auto structure = std::make_shared<torix::Structure>(builder.Take());
  // Set by hand after Take, because no file was read; the caption test expects the words "TORIX
  // crystal" from it.
  structure->kind = torix::InputKind::Crystal;
  return structure;
}

// The eight atoms of examples/rocksalt.crs: two layers of a rock-salt cell.
std::shared_ptr<torix::Structure> RockSalt(torix::ConversionOptions options = {}) {
  return Make({{"Na", 0, 0, 0},
               {"Na", 2.82, 2.82, 0},
               {"Cl", 2.82, 0, 0},
               {"Cl", 0, 2.82, 0},
               {"Cl", 0, 0, 2.82},
               {"Cl", 2.82, 2.82, 2.82},
               {"Na", 2.82, 0, 2.82},
               {"Na", 0, 2.82, 2.82}},
              options, 5.64, 5.64, "NaCl rock salt, two layers");
}

// Which element colour a pixel shows: sodium violet, chlorine green, oxygen red.
enum class Hue { Background, Violet, Green, Red, Other };

// Sorts a pixel by how far its channels lie apart, testing in a fixed order. The pixel (200, 60,
// 95) meets both the red and the violet condition and counts as Red because that one is tried
// first. The violet and green margins are absolute, so deep shading loses the hue: (150, 80, 210)
// is Violet, but a third of it, (50, 27, 70), is Other. The tests therefore sample near the middle
// of an atom.
Hue HueOf(QRgb pixel) {
  if (pixel == preview::FrameRenderer::kBackground) return Hue::Background;
  const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
  if (g > r + 40 && g > b + 40) return Hue::Green;
  if (r > 2 * g && r > 2 * b) return Hue::Red;
  if (r > g + 30 && b > g + 30) return Hue::Violet;
  return Hue::Other;
}

// Lets GoogleTest print a hue by name when an expectation fails. The names are indexed by the
// enum's value, so the array has to keep the order of Hue.
std::ostream& operator<<(std::ostream& out, Hue hue) {
  const char* names[] = {"background", "violet", "green", "red", "other"};
  return out << names[int(hue)];
}

// The number of separate patches of non-background pixels (4-connected).
int CountBlobs(const QImage& image) {
  // Flood fill with one flag per pixel, stored row by row: pixel (x, y) is at y * width + x. Each
  // unvisited foreground pixel found by the scan starts a new patch, and the queue then marks the
  // whole of it. Spheres that overlap on the screen merge into one patch, while two pixels that
  // touch at a corner count as two.
  std::vector<char> seen(std::size_t(image.width() * image.height()), 0);
  int blobs = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const std::size_t at = std::size_t(y * image.width() + x);
      if (seen[at] || image.pixel(x, y) == preview::FrameRenderer::kBackground) continue;
      ++blobs;
      std::deque<QPoint> open{{x, y}};
      seen[at] = 1;
      while (!open.empty()) {
        const QPoint p = open.front();
        open.pop_front();
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
          const QPoint q = p + d;
          if (q.x() < 0 || q.y() < 0 || q.x() >= image.width() || q.y() >= image.height()) continue;
          const std::size_t i = std::size_t(q.y() * image.width() + q.x());
          if (seen[i] || image.pixel(q) == preview::FrameRenderer::kBackground) continue;
          // Marked when queued, not when taken out; otherwise a pixel with several queued
          // neighbours would enter the queue more than once.
          seen[i] = 1;
          open.push_back(q);
        }
      }
    }
  }
  return blobs;
}

// The width in pixels of the patch through (x, y) along its row.
int RunWidth(const QImage& image, QPoint at) {
  // Walks outwards from the given pixel both ways until it meets background or the image's border.
  // With columns 10 to 14 filled and a start at 12, it ends at left 10 and right 14 and returns 5.
  // The start must lie inside the image and on the patch: it is counted without being tested, so
  // the result is at least 1.
  int left = at.x(), right = at.x();
  while (left > 0 && image.pixel(left - 1, at.y()) != preview::FrameRenderer::kBackground) --left;
  while (right + 1 < image.width() &&
         image.pixel(right + 1, at.y()) != preview::FrameRenderer::kBackground)
    ++right;
  return right - left + 1;
}

// Gives the pixel that contains the point, so it rounds down and not to the nearest: 99.7 lies in
// column 99. Floor also matters left of zero, where -0.3 becomes -1, outside the image, while a
// plain cast would make it 0.
QPoint Rounded(const preview::ScreenPoint& p) {
  return {int(std::floor(p.x)), int(std::floor(p.y))};
}

// Frames the structure's bounds with a radius of 1 added, since the bounds cover atom centres and
// the spheres reach beyond them.
preview::Camera Framed(const torix::Structure& s, int width, int height) {
  const torix::StructureBounds b = torix::BoundsOf(s);
  preview::Camera camera;
  camera.Frame({b.low[0], b.low[1], b.low[2]}, {b.high[0], b.high[1], b.high[2]}, 1, width, height);
  return camera;
}

// The picture takes its size from the camera, so projected points can be used as pixel positions
// in it. A new QImage holds undefined pixels, so the background the tests look for has to be
// painted by Render. The renderer is new for each call, and nothing carries over from one picture
// to the next.
QImage Rendered(const torix::Structure& s, const preview::Camera& camera) {
  QImage image(camera.Width(), camera.Height(), QImage::Format_RGB32);
  preview::FrameRenderer renderer;
  renderer.Render(s, camera, image);
  return image;
}

// ---------------------------------------------------------------------------------
// The elements' colours and radii.

TEST(ElementLooks, FollowTheUsualColoursAndHavePlausibleRadii) {
  const preview::ElementLook& unknown = preview::LookOf(0);
  EXPECT_TRUE(unknown.red == unknown.green && unknown.green == unknown.blue) << "grey";
  // Addresses are compared, not colours: a number outside the table must give the very entry that
  // 0 gives, on the negative side as well as the high one.
  EXPECT_EQ(&preview::LookOf(93), &unknown);
  EXPECT_EQ(&preview::LookOf(-1), &unknown);
  const preview::ElementLook& hydrogen = preview::LookOf(1);
  EXPECT_EQ(hydrogen.red + hydrogen.green + hydrogen.blue, 3 * 255) << "hydrogen is white";
  const preview::ElementLook& oxygen = preview::LookOf(8);
  // The same factor of two that HueOf asks of a red pixel, so oxygen's unshaded colour is sure to
  // be read as Red by the picture tests.
  EXPECT_GT(oxygen.red, 2 * std::max(oxygen.green, oxygen.blue)) << "oxygen is red";
  const preview::ElementLook& nitrogen = preview::LookOf(7);
  EXPECT_GT(nitrogen.blue, 2 * std::max(nitrogen.red, nitrogen.green)) << "nitrogen is blue";
  const preview::ElementLook& chlorine = preview::LookOf(17);
  EXPECT_GT(chlorine.green, 2 * std::max(chlorine.red, chlorine.blue)) << "chlorine is green";
  for (std::int32_t z = 1; z <= torix::kElementCount; ++z) {
    EXPECT_GT(preview::LookOf(z).radius, 0.2f) << z;
    EXPECT_LT(preview::LookOf(z).radius, 3.0f) << z;
  }
  EXPECT_LT(preview::LookOf(1).radius, preview::LookOf(6).radius) << "hydrogen is the smaller atom";
  EXPECT_LT(preview::LookOf(6).radius, preview::LookOf(55).radius) << "caesium the larger";
}

// ---------------------------------------------------------------------------------
// The camera.

TEST(PreviewCamera, AtRestLooksDownZWithXRightAndYUp) {
  preview::Camera camera;
  camera.Frame({-1, -1, -1}, {1, 1, 1}, 0, 200, 100);
  // The box's half diagonal is the square root of 3, so its sphere is 3.464 across. It gets 90 %
  // of the shorter side, 90 of 100 pixels, which makes the scale about 25.98 pixels per unit. The
  // sphere is used and not the box so that the structure still fits however it is turned.
  EXPECT_NEAR(camera.Scale(), 0.9 * 100 / (2 * std::sqrt(3.0)), 1e-9) << "the sphere fits";
  const preview::ScreenPoint centre = camera.Project({0, 0, 0});
  EXPECT_DOUBLE_EQ(centre.x, 100);
  EXPECT_DOUBLE_EQ(centre.y, 50);
  const preview::ScreenPoint x = camera.Project({1, 0, 0});
  EXPECT_NEAR(x.x - 100, camera.Scale(), 1e-9);
  EXPECT_NEAR(x.y, 50, 1e-9);
  const preview::ScreenPoint y = camera.Project({0, 1, 0});
  EXPECT_NEAR(y.y - 50, -camera.Scale(), 1e-9) << "up on the screen";
  const preview::ScreenPoint z = camera.Project({0, 0, 1});
  EXPECT_NEAR(z.x, 100, 1e-9);
  EXPECT_NEAR(z.y, 50, 1e-9);
  // Depth from Project is in the structure's units, not in pixels: the point one unit nearer has
  // depth 1 whatever the scale.
  EXPECT_NEAR(z.depth, 1, 1e-9) << "towards the viewer";
}

TEST(PreviewCamera, DragTurnsTheNearSideWithTheMouse) {
  struct Case {
    double dx, dy;
    double expectX, expectY;  // where the near point (0, 0, 1) goes, in scale units
  };
  // 0.01 radians per pixel: a drag of 157 pixels is a quarter turn.
  const double quarter = kPi / 2 / 0.01;
  // Screen y grows downwards, so a drag down (positive dy) expects +1 in y. After a quarter turn
  // the near point lies at the side of the sphere, exactly one scale unit from the centre.
  const Case cases[] = {
      {quarter, 0, 1, 0}, {-quarter, 0, -1, 0}, {0, quarter, 0, 1}, {0, -quarter, 0, -1}};
  for (const Case& c : cases) {
    // A new camera for each case, because turns add up.
    preview::Camera camera;
    camera.Frame({-1, -1, -1}, {1, 1, 1}, 0, 300, 300);
    camera.Rotate(c.dx, c.dy);
    const preview::ScreenPoint near = camera.Project({0, 0, 1});
    EXPECT_NEAR((near.x - 150) / camera.Scale(), c.expectX, 1e-6) << c.dx << "," << c.dy;
    EXPECT_NEAR((near.y - 150) / camera.Scale(), c.expectY, 1e-6) << c.dx << "," << c.dy;
  }
}

TEST(PreviewCamera, ZoomKeepsThePointUnderTheMouseAndStaysInItsLimits) {
  preview::Camera camera;
  camera.Frame({0, 0, 0}, {10, 10, 0}, 0, 400, 300);
  const preview::ScreenPoint before = camera.Project({8, 2, 0});
  const double fit = camera.Scale();
  camera.Zoom(3, before.x, before.y);
  const preview::ScreenPoint after = camera.Project({8, 2, 0});
  EXPECT_NEAR(camera.Scale(), 3 * fit, 1e-9);
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);
  // The limits are relative to the fitting scale, not to the current one: coming from three times
  // the fit, a huge factor ends at fit * kMostZoom, and the tiny one after it at fit * kLeastZoom.
  camera.Zoom(1e9, 0, 0);
  EXPECT_NEAR(camera.Scale(), fit * preview::Camera::kMostZoom, 1e-6);
  camera.Zoom(1e-12, 0, 0);
  EXPECT_NEAR(camera.Scale(), fit * preview::Camera::kLeastZoom, 1e-12);
  // Unlike the two zoom limits, this one is an absolute scale in pixels per unit, and it takes
  // over when it is the lower: the next zoom stops at 2 * fit.
  camera.SetMostScale(2 * fit);
  camera.Zoom(1e6, 0, 0);
  EXPECT_NEAR(camera.Scale(), 2 * fit, 1e-9) << "no atoms too large to draw";
  // Factors that are zero, negative or not finite must leave the scale alone. NaN is the awkward
  // one: every ordering comparison with it is false, so it can slip through a limit written as
  // comparisons and would then spoil each later scale.
  for (double bad : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    camera.Zoom(bad, 0, 0);
    EXPECT_NEAR(camera.Scale(), 2 * fit, 1e-9) << bad;
  }
}

TEST(PreviewCamera, ScreenAffineAgreesWithProjectAfterAnyTurnZoomAndShift) {
  preview::Camera camera;
  camera.Frame({-3, 1, 2}, {7, 4, 9}, 0.5, 640, 480);
  // Every kind of movement is applied first, so that a turn, zoom or shift left out of the affine
  // map would show. The origin among the points tests the constant terms by themselves, as its
  // products are all zero.
  camera.Rotate(37, -81);
  camera.Turn(2, 0.3);
  camera.Zoom(1.7, 100, 400);
  camera.Pan(-13, 27);
  const preview::Camera::Affine map = camera.ScreenAffine();
  for (const preview::Vector& p : {preview::Vector{0, 0, 0}, {1, 2, 3}, {-5, 8, 0.25}, {7, 4, 9}}) {
    const preview::ScreenPoint s = camera.Project(p);
    EXPECT_NEAR(map.x[0] * p[0] + map.x[1] * p[1] + map.x[2] * p[2] + map.x[3], s.x, 1e-9);
    EXPECT_NEAR(map.y[0] * p[0] + map.y[1] * p[1] + map.y[2] * p[2] + map.y[3], s.y, 1e-9);
    // The map's depth is Project's depth times the scale, so all three of its outputs are in
    // pixels. Code that mixes the two must convert.
    EXPECT_NEAR(map.depth[0] * p[0] + map.depth[1] * p[1] + map.depth[2] * p[2] + map.depth[3],
                s.depth * camera.Scale(), 1e-9);
  }
}

TEST(PreviewCamera, StaysARotationAfterManySmallTurns) {
  preview::Camera camera;
  camera.Frame({0, 0, 0}, {1, 1, 1}, 0, 100, 100);
  // Each product of matrices adds rounding errors near 1e-16. Over 20000 turns these could add up
  // to about 2e-12 if they all went the same way, more than the 1e-12 allowed below, so the matrix
  // has to be kept orthonormal along the way.
  for (int i = 0; i < 20000; ++i) camera.Rotate(1.3, -0.7);
  const preview::Matrix& r = camera.Rotation();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double dot = r[i][0] * r[j][0] + r[i][1] * r[j][1] + r[i][2] * r[j][2];
      EXPECT_NEAR(dot, i == j ? 1 : 0, 1e-12) << i << "," << j;
    }
  }
  // The dot products above would also accept a reflection, whose rows are just as orthonormal; the
  // sign of the determinant tells the two apart.
  const double determinant = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                             r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                             r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
  EXPECT_NEAR(determinant, 1, 1e-12) << "never a mirror image";
}

TEST(PreviewCamera, ResetRefitAndResizeKeepWhatTheyShould) {
  preview::Camera camera;
  camera.Frame({0, 0, 0}, {2, 2, 2}, 0, 200, 200);
  const double fit = camera.Scale();
  camera.Rotate(50, 20);
  camera.Zoom(2, 100, 100);
  camera.Pan(10, -5);
  const preview::Matrix turned = camera.Rotation();

  // A changed structure: the turn and the zoom relative to the fit stay.
  camera.Refit({0, 0, -2}, {2, 2, 0}, 0);
  // The new box has the size of the old one, so the fit is the same and the twofold zoom still
  // gives 2 * fit. The centre follows the box, from z = 1 to z = -1.
  EXPECT_EQ(camera.Rotation(), turned);
  EXPECT_NEAR(camera.Scale(), 2 * fit, 1e-9);
  EXPECT_EQ(camera.Centre(), (preview::Vector{1, 1, -1}));

  // A view twice the size: the picture twice the size, the turn kept.
  camera.Resize(400, 400);
  // Doubling the view doubles the fitting scale, and the zoom of 2 is kept on top: 2 * 2 * fit.
  EXPECT_NEAR(camera.Scale(), 4 * fit, 1e-9);
  EXPECT_EQ(camera.Rotation(), turned);

  camera.Reset();
  EXPECT_EQ(camera.Rotation(), (preview::Matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  // Reset drops the zoom of 2 but keeps the new view size, so what remains is the doubled fit. The
  // shift is gone too, as the centre projects to (200, 200) again.
  EXPECT_NEAR(camera.Scale(), 2 * fit, 1e-9) << "the fitting zoom of the larger view";
  const preview::ScreenPoint centre = camera.Project({1, 1, -1});
  EXPECT_DOUBLE_EQ(centre.x, 200);
  EXPECT_DOUBLE_EQ(centre.y, 200);
}

TEST(PreviewCamera, FramesASingleAtomOrAFlatBoxWithoutDividingByZero) {
  preview::Camera camera;
  camera.Frame({3, 3, 3}, {3, 3, 3}, 0, 100, 100);
  // A single point with no radius has a sphere of size zero, and dividing the view's side by it
  // would give an infinite scale.
  EXPECT_TRUE(std::isfinite(camera.Scale()));
  EXPECT_GT(camera.Scale(), 0);
  camera.Frame({3, 3, 3}, {3, 3, 3}, 0.8, 100, 100);
  EXPECT_NEAR(camera.Scale(), 0.9 * 100 / (2 * 0.8), 1e-9) << "the atom's radius fits";
}

// ---------------------------------------------------------------------------------
// The renderer.

TEST(FrameRenderer, DrawsEachAtomInItsElementsColourWhereTheCameraProjectsIt) {
  // The symbols are spelled on purpose in capitals and with a leading blank, so the colours also
  // show that such spellings find their element.
  const auto s = Make({{"Na", 3, 0, 0}, {"CL", -3, 0, 0}, {" O", 0, 3, 0}});
  const preview::Camera camera = Framed(*s, 240, 200);
  const QImage image = Rendered(*s, camera);
  EXPECT_EQ(CountBlobs(image), 3) << "three separate spheres";
  EXPECT_EQ(HueOf(image.pixel(Rounded(camera.Project({3, 0, 0})))), Hue::Violet);
  EXPECT_EQ(HueOf(image.pixel(Rounded(camera.Project({-3, 0, 0})))), Hue::Green);
  EXPECT_EQ(HueOf(image.pixel(Rounded(camera.Project({0, 3, 0})))), Hue::Red);
  EXPECT_EQ(HueOf(image.pixel(Rounded(camera.Project({0, -3, 0})))), Hue::Background);
  EXPECT_EQ(image.pixel(0, 0), preview::FrameRenderer::kBackground);
}

TEST(FrameRenderer, SizesAtomsByTheirElementsRadius) {
  const auto s = Make({{"Cs", -4, 0, 0}, {"H", 4, 0, 0}});
  const preview::Camera camera = Framed(*s, 300, 200);
  const QImage image = Rendered(*s, camera);
  // The run goes through the row of the atom's centre, where the disc is widest, so it measures
  // the diameter.
  const int caesium = RunWidth(image, Rounded(camera.Project({-4, 0, 0})));
  const int hydrogen = RunWidth(image, Rounded(camera.Project({4, 0, 0})));
  // Whole pixels: a diameter is drawn to within a pixel on either side.
  EXPECT_NEAR(caesium, 2 * preview::FrameRenderer::RadiusInPixels(55, camera.Scale()), 2);
  EXPECT_NEAR(hydrogen, 2 * preview::FrameRenderer::RadiusInPixels(1, camera.Scale()), 2);
  EXPECT_GT(caesium, 5 * hydrogen);
}

TEST(FrameRenderer, TheNearerAtomHidesTheFartherWhateverTheirOrder) {
  for (const bool sodiumFirst : {true, false}) {
    const auto s = sodiumFirst ? Make({{"Na", 0, 0, 1}, {"Cl", 0, 0, -1}})
                               : Make({{"Cl", 0, 0, -1}, {"Na", 0, 0, 1}});
    // Both atoms lie on the line of sight, with the middle of their box at the origin. Half a turn
    // about y therefore swaps near and far without moving the middle pixel, and the same point can
    // be sampled twice.
    preview::Camera camera = Framed(*s, 160, 160);
    const QPoint middle = Rounded(camera.Project({0, 0, 0}));
    EXPECT_EQ(HueOf(Rendered(*s, camera).pixel(middle)), Hue::Violet) << "sodium is nearer";
    camera.Turn(1, kPi);  // seen from behind
    EXPECT_EQ(HueOf(Rendered(*s, camera).pixel(middle)), Hue::Green) << "now chlorine is";
  }
}

TEST(FrameRenderer, SkipsAtomsBeyondTheRangeAndAtomsOffTheView) {
  const double inf = std::numeric_limits<double>::infinity();
  const auto plain = Make({{"Na", 0, 0, 0}, {"Cl", 2, 0, 0}});
  // An infinite coordinate times a zero of the rotation gives NaN, and times anything else an
  // infinity. The resting camera has many zeros and the turned one fewer, so the renderer meets
  // both kinds of bad position. The camera is framed on the plain structure, so the two pictures
  // must match pixel for pixel.
  const auto withFar = Make(
      {{"Na", 0, 0, 0}, {"O", inf, 0, 0}, {"O", 0, -inf, 0}, {"O", 0, 0, inf}, {"Cl", 2, 0, 0}});
  preview::Camera camera = Framed(*plain, 120, 90);
  EXPECT_EQ(Rendered(*withFar, camera), Rendered(*plain, camera));
  camera.Turn(0, 0.4);
  camera.Turn(1, 0.7);
  EXPECT_EQ(Rendered(*withFar, camera), Rendered(*plain, camera)) << "also when turned";
  camera.Pan(-1000, 0);  // everything off the left edge
  const QImage empty = Rendered(*plain, camera);
  EXPECT_EQ(CountBlobs(empty), 0);
  const preview::ScreenPoint sodium = camera.Project({0, 0, 0});
  // Shifts by whole pixels to bring the atom's centre into column 0: from x = -958.4 the floor is
  // -959, and moving by 959 gives 0.6. Half of the sphere is then outside the view and the other
  // half must still be drawn.
  camera.Pan(-std::floor(sodium.x), 0);  // the view's left edge through the sodium atom
  EXPECT_EQ(HueOf(Rendered(*plain, camera).pixel(0, int(sodium.y))), Hue::Violet)
      << "clipped, not lost";
}

// The rock-salt cell turned, drawn once and kept as tests/ui/data/rocksalt-turned.png.
// Set TORIXCRAFT_UPDATE_GOLDEN=1 to write it again after a deliberate change of look.
TEST(FrameRenderer, RockSaltCellMatchesItsGoldenPicture) {
  const auto s = RockSalt();
  preview::Camera camera = Framed(*s, 320, 240);
  camera.Rotate(40, -30);
  const QImage image = Rendered(*s, camera);
  const QString golden = QStringLiteral(TORIXCRAFT_UI_TEST_DATA "/rocksalt-turned.png");
  // When updating, the new picture is saved first and then read back and compared like any other,
  // so such a run also checks that the file can be loaded.
  if (qEnvironmentVariableIsSet("TORIXCRAFT_UPDATE_GOLDEN")) {
    ASSERT_TRUE(image.save(golden));
  }
  const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(expected.isNull()) << golden.toStdString();
  ASSERT_EQ(expected.size(), image.size());
  // A pixel's difference is that of its worst channel, and up to 12 levels are ignored. Of the 320
  // x 240 = 76800 pixels, 384 may differ by more. A small sphere could vanish within that
  // allowance, so the patches are counted as well.
  int different = 0, worst = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb a = image.pixel(x, y), b = expected.pixel(x, y);
      const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
      worst = std::max(worst, d);
      if (d > 12) ++different;
    }
  }
  // Rounding may move a sphere's edge by a pixel; anything more is a change of look.
  EXPECT_LE(different, image.width() * image.height() / 200) << "worst difference " << worst;
  EXPECT_EQ(CountBlobs(image), CountBlobs(expected));
}

// ---------------------------------------------------------------------------------
// The view.

class View : public ::testing::Test {
 protected:
  // Waits until the window is really exposed, so that the view has its size of 400 x 300 before a
  // test frames a structure in it.
  void SetUp() override {
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  QPoint At(std::size_t atom) const { return view.AtomOnScreen(atom).toPoint(); }
  // Reads the picture at the atom's centre, so it gives the colour of whichever atom is in front
  // there, not necessarily of the one asked for. Screen positions can index the picture because it
  // has the size of the view.
  Hue HueAt(std::size_t atom) { return HueOf(view.Picture().pixel(At(atom))); }

  TStructureView view;
};

TEST_F(View, ShowsTheAtomsWhereTheOptionsPutThem) {
  // Input: sodium 2 along x from oxygen, chlorine 2 along y.
  const std::initializer_list<Placed> atoms = {{"O", 0, 0, 0}, {"Na", 2, 0, 0}, {"Cl", 0, 2, 0}};
  struct Case {
    torix::ConversionOptions options;
    QPoint sodiumFromOxygen, chlorineFromOxygen;  // unit steps on the screen (y down)
  };
  // The first flag mirrors z, the second exchanges x and y. All atoms have z = 0, so the mirror
  // changes nothing here. With the exchange sodium goes from (2, 0) to (0, 2), which is up on the
  // screen and so -1 in y.
  const Case cases[] = {{{false, false}, {1, 0}, {0, -1}},
                        {{true, false}, {1, 0}, {0, -1}},
                        {{false, true}, {0, -1}, {1, 0}},
                        {{true, true}, {0, -1}, {1, 0}}};
  for (const Case& c : cases) {
    view.SetStructure(Make(atoms, c.options), false);
    // The atoms are 2 units apart, so dividing by twice the scale turns the pixels into steps of
    // length 1.
    const QPointF step =
        (view.AtomOnScreen(1) - view.AtomOnScreen(0)) / (2 * view.Camera().Scale());
    const QPointF other =
        (view.AtomOnScreen(2) - view.AtomOnScreen(0)) / (2 * view.Camera().Scale());
    EXPECT_NEAR(step.x(), c.sodiumFromOxygen.x(), 1e-6) << c.options.TransposeXY;
    EXPECT_NEAR(step.y(), c.sodiumFromOxygen.y(), 1e-6) << c.options.TransposeXY;
    EXPECT_NEAR(other.x(), c.chlorineFromOxygen.x(), 1e-6) << c.options.TransposeXY;
    EXPECT_NEAR(other.y(), c.chlorineFromOxygen.y(), 1e-6) << c.options.TransposeXY;
    EXPECT_EQ(HueAt(0), Hue::Red);
    EXPECT_EQ(HueAt(1), Hue::Violet);
    EXPECT_EQ(HueAt(2), Hue::Green);
  }
}

TEST_F(View, MirrorZBringsTheOtherLayerToTheFront) {
  // Sodium above chlorine (input z): seen from +z, sodium covers chlorine until the
  // mirror puts it below.
  const std::initializer_list<Placed> atoms = {{"Na", 0, 0, 1.5}, {"Cl", 0, 0, -1.5}};
  view.SetStructure(Make(atoms), false);
  EXPECT_EQ(HueAt(0), Hue::Violet);
  // Passing true keeps the camera as it is instead of starting a fresh view. After the mirror
  // sodium is at z = -1.5 and chlorine at 1.5, so chlorine covers it.
  view.SetStructure(Make(atoms, {true, false}), true);
  EXPECT_EQ(HueAt(1), Hue::Green);
  EXPECT_EQ(view.AtomOnScreen(0), view.AtomOnScreen(1)) << "one behind the other";
}

TEST_F(View, TriadShowsWhereTheInputsAxesGoOnceTheOptionsApply) {
  view.SetStructure(RockSalt(), false);
  // Forty pixels are 0.4 radians. The z arrow, a mere point at rest, then rises by sin 0.4, about
  // 0.39 of its length, while y keeps cos 0.4, about 0.92. Without the tilt a flipped z axis could
  // not be seen.
  view.Camera().Rotate(0, -40);  // a drag up tilts the near side up, so z shows
  const std::array<QPointF, 3> plain = view.TriadTips();
  EXPECT_GT(plain[0].x(), 25) << "x to the right";
  EXPECT_LT(plain[1].y(), -15) << "y up";
  EXPECT_LT(plain[2].y(), -5) << "z, towards the viewer, now points up the screen";

  // The turn made above has to survive the new structure, since the tips are compared with the
  // earlier ones. Tips are measured from the triad's own origin, so a reversed axis changes the
  // sign of both coordinates.
  view.SetStructure(RockSalt({true, false}), true);
  const std::array<QPointF, 3> mirrored = view.TriadTips();
  EXPECT_EQ(mirrored[0], plain[0]);
  EXPECT_EQ(mirrored[1], plain[1]);
  EXPECT_NEAR(mirrored[2].x(), -plain[2].x(), 1e-9);
  EXPECT_NEAR(mirrored[2].y(), -plain[2].y(), 1e-9) << "the z axis flips";

  view.SetStructure(RockSalt({false, true}), true);
  const std::array<QPointF, 3> exchanged = view.TriadTips();
  EXPECT_EQ(exchanged[0], plain[1]) << "x goes where y was";
  EXPECT_EQ(exchanged[1], plain[0]);
  EXPECT_EQ(exchanged[2], plain[2]);
}

TEST_F(View, DragTurnsRightOrShiftDragMovesWheelZoomsDoubleClickAndHomeReset) {
  view.SetStructure(RockSalt(), false);
  const QPoint centre(200, 150);
  const QPointF origin = view.AtomOnScreen(0);

  // Right-drag and Shift-drag move the picture by the drag.
  QTest::mousePress(&view, Qt::RightButton, {}, centre);
  QTest::mouseMove(&view, centre + QPoint(30, -20));
  QTest::mouseRelease(&view, Qt::RightButton, {}, centre + QPoint(30, -20));
  // QPointF compares with a small tolerance, so equality holds in spite of rounding in the
  // projection.
  EXPECT_EQ(view.AtomOnScreen(0), origin + QPointF(30, -20));
  QTest::mousePress(&view, Qt::LeftButton, Qt::ShiftModifier, centre);
  QTest::mouseMove(&view, centre + QPoint(-10, 5));
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::ShiftModifier, centre + QPoint(-10, 5));
  // The two moves add up: 30 - 10 and -20 + 5.
  EXPECT_EQ(view.AtomOnScreen(0), origin + QPointF(20, -15));
  EXPECT_EQ(view.Camera().Rotation()[2][2], 1) << "moving does not turn";

  // A plain drag turns: to the right, the near layer moves right of the far one.
  QTest::mousePress(&view, Qt::LeftButton, {}, centre);
  QTest::mouseMove(&view, centre + QPoint(60, 0));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, centre + QPoint(60, 0));
  // Atoms 0 and 4 differ in z alone and so start at the same screen point; any gap comes from the
  // turn. Sixty pixels are 0.6 radians, which moves the near one right by 2.82 * sin 0.6, about
  // 1.59 units, against the far one.
  const double near = view.AtomOnScreen(4).x();  // Cl at z = 2.82 above Na at the origin
  EXPECT_GT(near, view.AtomOnScreen(0).x() + 10);

  // The wheel zooms about the mouse.
  const double scale = view.Camera().Scale();
  const QPointF under = view.AtomOnScreen(3);
  // An angle delta of 120 is one notch of an ordinary wheel. It multiplies the scale by the fourth
  // root of 2, about 1.19, so four notches double it. The event is placed on atom 3, which must
  // therefore stay where it is.
  QWheelEvent wheel(under, view.mapToGlobal(under), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  EXPECT_NEAR(view.Camera().Scale(), scale * std::pow(2, 0.25), 1e-9);
  EXPECT_NEAR(view.AtomOnScreen(3).x(), under.x(), 1e-6);
  EXPECT_NEAR(view.AtomOnScreen(3).y(), under.y(), 1e-6);

  QTest::mouseDClick(&view, Qt::LeftButton, {}, centre);
  EXPECT_EQ(view.AtomOnScreen(0), origin) << "double-click: the first view";
  // Moves away from the first view again, so that Home has something to undo after the
  // double-click has already reset it.
  QTest::keyClick(&view, Qt::Key_Right);
  QTest::keyClick(&view, Qt::Key_Plus);
  EXPECT_NE(view.AtomOnScreen(0), origin);
  QTest::keyClick(&view, Qt::Key_Home);
  EXPECT_EQ(view.AtomOnScreen(0), origin) << "Home: the first view";
}

TEST_F(View, CaptionAndLegendNameWhatIsShown) {
  auto s = Make({{"Na", 0, 0, 0},
                 {"NA", 1, 0, 0},
                 {"Cl", 2, 0, 0},
                 {"Xx", 3, 0, 0},
                 {"  ", 4, 0, 0},
                 {" O", 5, 0, 0}});
  view.SetStructure(s, false);
  EXPECT_EQ(view.Caption(), "FIXTURE\nTORIX crystal, 6 atoms");
  const std::vector<TStructureView::LegendEntry> legend = view.Legend();
  ASSERT_EQ(legend.size(), 5u);
  // The legend is ordered by atomic number (8, 11, 17) and not by the order in the file, where
  // oxygen comes last. Texts that name no element follow, each with an entry of its own in the
  // grey of LookOf(0).
  EXPECT_EQ(legend[0].name, "O");
  EXPECT_EQ(legend[1].name, "Na");
  EXPECT_EQ(legend[1].count, 2) << "both spellings of sodium";
  EXPECT_EQ(legend[2].name, "Cl");
  EXPECT_EQ(legend[3].name, "\"Xx\"") << "a text that names no element, as read";
  EXPECT_EQ(legend[4].name, "(blank)");
  const preview::ElementLook& grey = preview::LookOf(0);
  EXPECT_EQ(legend[3].colour, QColor(grey.red, grey.green, grey.blue));
  EXPECT_EQ(legend[4].colour, QColor(grey.red, grey.green, grey.blue));

  s->stopReason = "line 9, columns 31-38: 'x' is not a number";
  // The atom at infinity is counted among the 7 but cannot be drawn, hence the number in brackets.
  // With the title cleared, the caption loses its first line instead of starting with an empty
  // one.
  s->atoms.push_back({std::numeric_limits<float>::infinity(), 0, 0, 0});
  s->title.clear();
  view.SetStructure(s, true);
  EXPECT_EQ(view.Caption(),
            "TORIX crystal, 7 atoms before a bad line (1 beyond the drawable range)");
}

TEST_F(View, DrawsTheCellEdgesWhereTheStructureHasACell) {
  // Atoms on three corners, so the middle of edge a is in view and clear of atoms.
  for (const double cell : {0.0, 10.0}) {
    view.SetStructure(Make({{"H", 0, 10, 0}, {"H", 10, 10, 0}, {"H", 10, 0, 0}}, {}, cell, cell),
                      false);
    // The middle of the edge from (0, 0, 0) to (10, 0, 0). The corner at the origin carries no
    // atom, and the hydrogen at the other end is 5 units away.
    const preview::ScreenPoint p = view.Camera().Project({5, 0, 0});
    const QRgb pixel = view.Picture().pixel(int(p.x), int(std::lround(p.y)));
    if (cell > 0) {
      EXPECT_GT(qGray(pixel), qGray(preview::FrameRenderer::kBackground) + 40) << "an edge";
    } else {
      EXPECT_EQ(pixel, preview::FrameRenderer::kBackground) << "no cell, no edge";
    }
  }
}

TEST_F(View, SaysWhyThereIsNothingToShow) {
  // A structure is shown first, so the checks prove that the message removes it along with its
  // caption.
  view.SetStructure(RockSalt(), false);
  view.SetMessage("No such file: /nowhere/model.crs");
  EXPECT_EQ(view.Structure(), nullptr);
  EXPECT_EQ(view.Message(), "No such file: /nowhere/model.crs");
  EXPECT_TRUE(view.Caption().isEmpty());
  const QImage picture = view.Picture();
  EXPECT_EQ(picture.size(), view.size());
  EXPECT_EQ(picture.pixel(5, 5), preview::FrameRenderer::kBackground);
}

// ---------------------------------------------------------------------------------
// The window.

class PreviewWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The callbacks take the place of the dialogs, so a test runs without anyone to answer them.
    // Each suggested path is recorded and the reply is whatever the test put in answer; an empty
    // one means the user cancelled.
    window.AskPicturePath = [this](const QString& suggested) {
      suggestions << suggested;
      return answer;
    };
    window.ShowError = [this](const QString& message) { errors << message; };
    window.OnClose = [this] { ++closes; };
    window.resize(500, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  QTemporaryDir dir;
  TPreviewWindow window;
  QString answer;
  QStringList suggestions, errors;
  int closes = 0;
};

TEST_F(PreviewWindow, SavePictureWritesAPngOfTheViewsSize) {
  // The path only names the structure; no such file is written. The suggested picture name is
  // derived from it.
  window.ShowStructure(RockSalt(), dir.filePath("rocksalt.crs"), false);
  answer = dir.filePath("picture");  // no extension: ".png" is added
  QTest::mouseClick(window.btnSavePicture, Qt::LeftButton);
  ASSERT_EQ(suggestions.size(), 1);
  EXPECT_EQ(suggestions[0], dir.filePath("rocksalt.png")) << "named after the input";
  const QImage saved(dir.filePath("picture.png"), "PNG");
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), window.View->size());
  // Images of different formats do not compare equal, and a PNG may load in another format than
  // the view paints in, so both are converted first.
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
            window.View->Picture().convertToFormat(QImage::Format_RGB32));
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PreviewWindow, CancelledSaveWritesNothingAndAFailedOneSaysSo) {
  window.ShowStructure(RockSalt(), dir.filePath("rocksalt.crs"), false);
  answer.clear();
  window.btnSavePicture->click();
  // The folder started empty and the input was never written there, so any file at all would come
  // from the cancelled save.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(errors.isEmpty());
  answer = dir.filePath("no such folder/picture.png");
  window.btnSavePicture->click();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(answer)) << errors[0].toStdString();
}

TEST_F(PreviewWindow, StatusSaysWhatIsShownOrWhyNot) {
  auto s = RockSalt();
  window.ShowStructure(s, "/data/rocksalt.crs", false);
  EXPECT_EQ(window.StatusText(), "8 atoms.");
  EXPECT_EQ(window.windowTitle(), "rocksalt.crs - Structure preview");

  auto stopped = RockSalt();
  // Imitates a reading that broke off: the atoms before the bad line stay and the reason is set.
  // The window must still show them and add the full stop that the reason lacks.
  stopped->atoms.resize(3);
  stopped->stopReason = "line 12, columns 2-9: 'x' is not a number";
  window.ShowStructure(stopped, "/data/rocksalt.crs", true);
  EXPECT_EQ(window.StatusText(),
            "Reading stopped: line 12, columns 2-9: 'x' is not a number. "
            "The 3 atoms read before it are shown.");
  EXPECT_EQ(window.View->Structure(), stopped);

  window.ShowNothing("No such file.");
  EXPECT_EQ(window.StatusText(), "No such file.");
  EXPECT_EQ(window.View->Message(), "No such file.");
  EXPECT_EQ(window.windowTitle(), "Structure preview");
}

TEST_F(PreviewWindow, ResetViewButtonAndClosing) {
  window.ShowStructure(RockSalt(), "rocksalt.crs", false);
  const QPointF first = window.View->AtomOnScreen(5);
  window.View->Camera().Rotate(33, 12);
  // The camera was changed directly, behind the view's back, so the view has to be told.
  window.View->CameraChanged();
  EXPECT_NE(window.View->AtomOnScreen(5), first);
  QTest::mouseClick(window.btnResetView, Qt::LeftButton);
  EXPECT_EQ(window.View->AtomOnScreen(5), first);
  window.close();
  EXPECT_EQ(closes, 1);
}

}  // namespace
