// Times rotation frames of the structure preview: the camera turns a little, the view
// repaints and the picture reaches the X server (a round trip after each frame), as
// when the user drags. Run it under a real X server such as Xvfb:
//
//   xvfb-run -s "-screen 0 1280x1024x24" build-bench/bench/torixcraft_preview_frames
//       [--technique depth|painter|opengl] [--atoms N] [--layout lattice|random]
//       [--frames K] [--size WxH] [--zoom F] [--cell none|ab|abc] [--save PICTURE.png]
//
// depth is the preview's own view (TStructureView); painter and opengl are the
// techniques it was measured against (bench/preview_techniques.h). Layouts: lattice
// is a rock-salt crystal of N atoms 2.82 angstroms apart (every atom a visible
// sphere); random is N atoms of six elements scattered over a 2,000-angstrom cube,
// as in the benchmark inputs of bench/generate_inputs.py (most atoms a pixel or two).
// --cell gives the structure a cell around the atoms: none (the default), ab (the a and
// b lengths only: 4 edges drawn) or abc (a slanted cell repeating along c: 12 edges).
// Prints the median, mean, 90th percentile and extremes of the frame times in ms.
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QSurfaceFormat>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/preview_techniques.h"
#include "engine/model/structure.h"
#include "ui/preview/frame_renderer.h"
#include "ui/preview/structure_view.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
  std::string technique = "depth";
  long atoms = 10000;
  std::string layout = "lattice";
  int frames = 40;
  int width = 800, height = 600;
  double zoom = 1;
  std::string cell = "none";
  std::string save;
};

std::shared_ptr<torix::Structure> MakeStructure(const Settings& settings) {
  torix::StructureBuilder builder({}, 0);
  // Of the atoms' size: the lattice's side, or the random cube's.
  const double extent = settings.layout == "lattice"
                            ? 2.82 * std::ceil(std::cbrt(double(settings.atoms)) - 1e-9)
                            : 1998;
  const double cellLength = settings.cell == "none" ? 0 : extent;
  if (settings.cell == "abc") {
    const double e = extent;
    builder.SetCell({{{{e, 0, 0}, {e / 2, e * 0.866, 0}, {e / 4, e / 4, e}}}, {true, true, true}});
  }
  builder.Header(std::int32_t(settings.atoms), 0, cellLength, cellLength, "BENCHMARK");
  if (settings.layout == "lattice") {
    const long side = long(std::ceil(std::cbrt(double(settings.atoms)) - 1e-9));
    long made = 0;
    for (long i = 0; i < side && made < settings.atoms; ++i)
      for (long j = 0; j < side && made < settings.atoms; ++j)
        for (long k = 0; k < side && made < settings.atoms; ++k, ++made)
          builder.Atom((i + j + k) % 2 ? "Cl" : "Na", 2.82 * i, 2.82 * j, 2.82 * k);
  } else {
    // The elements and weights of bench/generate_inputs.py.
    const char* const symbols[] = {"SI", "SI", "SI", " O", " O", " O", " O",
                                   " O", " O", "AL", "NA", "CA", " H", " H"};
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> coordinate(-999, 999);
    std::uniform_int_distribution<int> pick(0, 13);
    for (long n = 0; n < settings.atoms; ++n) {
      builder.Atom(symbols[pick(random)], coordinate(random), coordinate(random),
                   coordinate(random));
    }
  }
  builder.Trailer(std::int32_t(settings.atoms), cellLength, cellLength);
  return std::make_shared<torix::Structure>(builder.Take());
}

// Counts the paint events of the watched widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Waits until the X server has handled every request sent so far.
void RoundTrip() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return;
  xcb_connection_t* connection = x11->connection();
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

bool Parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (option == "--technique")
      s.technique = value;
    else if (option == "--atoms")
      s.atoms = std::atol(value);
    else if (option == "--layout")
      s.layout = value;
    else if (option == "--frames")
      s.frames = std::atoi(value);
    else if (option == "--zoom")
      s.zoom = std::atof(value);
    else if (option == "--cell")
      s.cell = value;
    else if (option == "--save")
      s.save = value;
    else if (option == "--size") {
      if (std::sscanf(value, "%dx%d", &s.width, &s.height) != 2) return false;
    } else {
      return false;
    }
  }
  return s.atoms > 0 && s.frames > 0 &&
         (s.technique == "depth" || s.technique == "painter" || s.technique == "opengl") &&
         (s.layout == "lattice" || s.layout == "random") &&
         (s.cell == "none" || s.cell == "ab" || s.cell == "abc");
}

}  // namespace

int main(int argc, char** argv) {
  // No waiting for a display refresh: the frame's own cost is measured.
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setSwapInterval(0);
  format.setDepthBufferSize(24);
  QSurfaceFormat::setDefaultFormat(format);
  QApplication application(argc, argv);
  Settings settings;
  if (!Parse(argc, argv, settings)) {
    std::fprintf(stderr,
                 "usage: %s [--technique depth|painter|opengl] [--atoms N] "
                 "[--layout lattice|random] [--frames K] [--size WxH] [--zoom F] "
                 "[--cell none|ab|abc] [--save PICTURE.png]\n",
                 argv[0]);
    return 2;
  }
  const std::shared_ptr<const torix::Structure> structure = MakeStructure(settings);

  // The preview's view frames the structure; the other techniques share its camera.
  TStructureView view;
  view.resize(settings.width, settings.height);
  view.SetStructure(structure, false);
  preview::Camera& camera = view.Camera();
  std::unique_ptr<QWidget> other;
  QWidget* shown = &view;
  bench::GlPointView* gl = nullptr;
  if (settings.technique == "painter") {
    other = std::make_unique<bench::PainterSpriteView>(structure, camera);
  } else if (settings.technique == "opengl") {
    other = std::make_unique<bench::GlPointView>(structure, camera);
    gl = static_cast<bench::GlPointView*>(other.get());
  }
  if (other) shown = other.get();
  shown->setFixedSize(settings.width, settings.height);
  shown->show();
  if (!QTest::qWaitForWindowExposed(shown)) {
    std::fprintf(stderr, "the window was not shown (no X server?)\n");
    return 1;
  }
  camera.Zoom(settings.zoom, settings.width / 2.0, settings.height / 2.0);

  // A frame ends when the widget has painted (for OpenGL: swapped its frame) and the
  // X server has taken the picture.
  PaintCounter counter;
  shown->installEventFilter(&counter);
  int swapped = 0;
  if (gl) QObject::connect(gl, &QOpenGLWidget::frameSwapped, [&] { ++swapped; });
  std::vector<double> times;
  constexpr int kWarmUp = 3;
  for (int frame = 0; frame < settings.frames + kWarmUp; ++frame) {
    const auto start = Clock::now();
    camera.Rotate(4, 2);
    view.CameraChanged();
    const int paintsBefore = counter.paints, swapsBefore = swapped;
    shown->update();
    while (gl ? swapped == swapsBefore : counter.paints == paintsBefore) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 5);
    }
    RoundTrip();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (frame >= kWarmUp) times.push_back(ms);
  }
  if (!settings.save.empty()) {
    const QImage picture = gl ? gl->grabFramebuffer() : shown->grab().toImage();
    picture.save(QString::fromStdString(settings.save));
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double t : times) sum += t;
  std::printf(
      "%s %s %ld atoms %dx%d zoom %.2f%s%s: median %.1f ms, mean %.1f, p90 %.1f, "
      "min %.1f, max %.1f (%d frames)\n",
      settings.technique.c_str(), settings.layout.c_str(), settings.atoms, settings.width,
      settings.height, settings.zoom, gl ? " on " : "",
      gl ? gl->Renderer().toStdString().c_str() : "", sorted[sorted.size() / 2],
      sum / double(times.size()), sorted[sorted.size() * 9 / 10], sorted.front(), sorted.back(),
      settings.frames);
  return 0;
}
