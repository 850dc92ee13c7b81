// SPDX-License-Identifier: GPL-3.0-or-later
// One drag frame of the shape tools on a real page document and view of the headless host,
// beside cairo in the same run. Ours is a whole pointer move through the tool host: the star
// tool's corner handle dragged, which hides the rubber band (the star's outline of 24 arms drawn
// in exclusive-or through the view's mapper on the view window's device context), takes the
// pointer through the document's snapping and the frame's resize rule and draws the band again.
// Cairo strokes the same outline, one pixel wide without anti-aliasing, on a 32-bit image
// surface of the view's size, twice a frame as the tool draws it. Run from the optimised build:
// build-release/bench/shape_tool_drag_bench.
#include <cairo.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_main.h"
#include "kba/vector/geometry/star_outlines.h"
#include "kba/vector/tools/star_shape_tool.h"
#include "kba/vector/tools/tests/shape_edit_fixture.h"

namespace {

using kelvo::test::DocPoint;
using kelvo::test::ViewPoint;

constexpr int kArms = 24;
// The star's frame, in view pixels: most of the 400 by 300 view.
constexpr POINT kFrame[4] = {{40 * 254, 20 * 254}, {360 * 254, 20 * 254}, {360 * 254, 280 * 254}, {40 * 254, 280 * 254}};

std::vector<uint8_t> StarRecord() { return kelvo::test::StarRecordBytes(81280, 66040, kFrame, kArms, 0.4f, {}); }

// The real document, view and tool host of the shape tools' tests, run here without a test.
class DragScene final : public kelvo::test::ShapeEditTest {
 public:
  DragScene() { SetUp(); }
  ~DragScene() override { TearDown(); }
  void TestBody() override {}
  void Open() {
    tool_made = Edit<CStarShapeTool>(CLSID_StarObj, StarRecord()) != nullptr;
    // The corner handle P3 pressed and moved past the drag threshold.
    Mouse(kToolLeftDown, ViewPoint(360, 280));
    Mouse(kToolMouseMove, ViewPoint(366, 286));
  }
  void Move(int step) { Mouse(kToolMouseMove, ViewPoint(340 + step % 40, 260 + step % 30)); }
  void Close() { Mouse(kToolLeftUp, ViewPoint(366, 286)); }
  bool tool_made = false;
};

void OursStarDragFrame(benchmark::State& state) {
  DragScene scene;
  scene.Open();
  if (!scene.tool_made) state.SkipWithError("the star tool did not start");
  int step = 0;
  for (auto _ : state) scene.Move(step++);
  scene.Close();
  state.SetItemsProcessed(state.iterations());
}

// The same star outline, in view pixels, as the tool's rubber band draws it.
std::vector<tagFPOINT> StarPixels() {
  const std::vector<uint8_t> record = StarRecord();
  const auto count = kelvo::test::ValueAt<int32_t>(record, 80);
  std::vector<tagFPOINT> points(static_cast<size_t>(count));
  std::vector<int32_t> kinds(static_cast<size_t>(count));
  std::memcpy(points.data(), record.data() + 100, 8 * points.size());
  std::memcpy(kinds.data(), record.data() + 100 + 8 * points.size(), 4 * kinds.size());
  tagFMEGAPLINE_RT profile{points.data(), kinds.data(), count, 0};
  POINT c[4] = {kFrame[0], kFrame[1], kFrame[2], kFrame[3]};
  std::vector<tagFPOINT> pixels;
  std::unique_ptr<tagMEGAPPLINE_RT, void (*)(tagMEGAPPLINE_RT*)> star(
      CreateMegaPPLineAsStar(&c[0], &c[1], &c[2], &c[3], &profile, kArms), DestroyMegaPPLine);
  if (!star || star->count < 1) return pixels;
  for (int32_t i = 0; i < star->lines[0].count; ++i) {
    const POINT p = star->lines[0].points[i];
    pixels.push_back({p.x / 254.0f, p.y / 254.0f});
  }
  return pixels;
}

void CairoStarStroke(benchmark::State& state) {
  const std::vector<tagFPOINT> star = StarPixels();
  if (star.empty()) state.SkipWithError("no star outline");
  state.counters["points"] = static_cast<double>(star.size());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kelvo::test::kViewWidth,
                                                        kelvo::test::kViewHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_set_line_width(cr, 1);
  int step = 0;
  for (auto _ : state) {
    // The band at the last position taken away, then drawn at the new one.
    for (int pass = 0; pass < 2; ++pass) {
      const double dx = (step + pass) % 40 * 0.5;
      cairo_move_to(cr, star[0].x + dx, star[0].y);
      for (size_t k = 1; k < star.size(); ++k) cairo_line_to(cr, star[k].x + dx, star[k].y);
      cairo_close_path(cr);
      cairo_stroke(cr);
    }
    ++step;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(OursStarDragFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(BenchMinTime(0.5));
BENCHMARK(CairoStarStroke)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(BenchMinTime(0.5));

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
