// SPDX-License-Identifier: GPL-3.0-or-later
// A page document's view on a 1920 x 1080 window of the headless host:
// - a full repaint of a page of 10,000 solid rectangles and 1,000 eight-point polylines, from
//   the request to the buffer's last flush to the window, beside cairo filling the same
//   rectangles and stroking the same polylines one pixel wide at the same pixel coordinates
//   into an image surface of the same size;
// - the time a request to the render worker (a pause) takes to be served while the worker is in
//   the middle of that repaint, beside the same request to a worker with nothing to draw.
// Run from the optimised build: build-release/bench/view_repaint_bench.
#include <cairo.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_main.h"
#include "bench/page_documents.h"
#include "kba/style_create.h"
#include "kba/thread_calls.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/render/paint.h"
#include "kba/vector/render/tests/view_scene.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kBoxes = 10000, kPolylines = 1000, kPolylinePoints = 8;
const std::vector<COLORREF> kColours{RGB(200, 30, 40), RGB(20, 140, 60), RGB(30, 60, 200), RGB(240, 200, 0)};

// The scene's geometry in document units, and a document and a view that show it.
struct Scene {
  std::vector<RECT> boxes;
  std::vector<std::vector<POINT>> lines;
  IOrvDocument* document = nullptr;
  IOrvViewServer* server = nullptr;
  IOrvView* view = nullptr;
  IOrvView* idle_view = nullptr;
  HWND window = nullptr;
  HWND idle_window = nullptr;
};

std::unique_ptr<kp::ui::null_host::Scope> g_host;
page_bench::Engine g_engine;
Scene g_scene;

void Prepare() {
  g_host = std::make_unique<kp::ui::null_host::Scope>();
  g_engine.Start();
  Scene& scene = g_scene;
  scene.document = page_bench::NewDocument();
  CKWDoc* data = KvdGetKWDocFromIUnknownNR(scene.document);
  RECT area = *data->GetPageRect();
  InflateRect(&area, -10000, -10000);
  const std::vector<uint32_t> fills = kelvo::test::SolidFills(scene.document, kColours);
  uint32_t pen = 0;
  styleCreateSimpleSolidPen(&pen, scene.document, 0, RGB(0, 0, 0), 0);
  scene.boxes = kelvo::test::BoxRects(kBoxes, area, 5);
  kelvo::test::AddBoxes(scene.document, kBoxes, area, fills, 5);
  scene.lines = kelvo::test::PolylinePoints(kPolylines, kPolylinePoints, area, 6);
  for (const std::vector<POINT>& line : scene.lines) {
    kelvo::test::Insert(scene.document, kelvo::test::Polyline(scene.document, line, pen));
  }
  scene.document->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&scene.server));
  scene.window = page_bench::NewViewWindow(kWidth, kHeight);
  scene.view = page_bench::ShowFirstPage(scene.server, scene.window);
  // A view of an empty second page, whose worker has nothing to draw.
  data->AddPage(data->GetLastPage(), 1);
  scene.idle_window = page_bench::NewViewWindow(kWidth, kHeight);
  IOrvView* idle = nullptr;
  if (scene.server->CreateView(&idle, scene.idle_window, 0) == S_OK) {
    idle->SetCurrentPage(2);
    idle->Synchronize();
  }
  scene.idle_view = idle;
}

void Finish() {
  Scene& scene = g_scene;
  if (scene.view) scene.view->Release();
  if (scene.idle_view) scene.idle_view->Release();
  if (scene.server) scene.server->Release();
  DestroyWindow(scene.window);
  DestroyWindow(scene.idle_window);
  if (scene.document) scene.document->Release();
  g_engine.Stop();
  g_host.reset();
}

// The view, or null with the benchmark skipped when the scene has none.
IOrvView* ViewOrSkip(benchmark::State& state, IOrvView* view) {
  if (!view) state.SkipWithError("no view");
  return view;
}

void BM_ViewFullRepaint(benchmark::State& state) {
  IOrvView* view = ViewOrSkip(state, g_scene.view);
  if (!view) return;
  for (auto _ : state) {
    view->DrawDocument(nullptr);
    view->Synchronize();
  }
  state.SetItemsProcessed(state.iterations() * (kBoxes + kPolylines));
}
BENCHMARK(BM_ViewFullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scene in the view's pixel coordinates, filled and stroked by cairo.
void BM_CairoSameScene(benchmark::State& state) {
  auto* view = static_cast<CPaint::XOrvView*>(ViewOrSkip(state, g_scene.view));
  if (!view) return;
  CMapper* mapper = view->Owner()->GetMapper();
  std::vector<RECT> boxes = g_scene.boxes;
  for (RECT& box : boxes) mapper->DBtoVW(&box);
  std::vector<std::vector<POINT>> lines = g_scene.lines;
  for (std::vector<POINT>& line : lines) {
    for (POINT& p : line) mapper->DBtoVW(&p);
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, 1);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (size_t i = 0; i < boxes.size(); ++i) {
      const COLORREF c = kColours[i % kColours.size()];
      cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
      const RECT& b = boxes[i];
      cairo_rectangle(cr, b.left, b.top, b.right - b.left, b.bottom - b.top);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const std::vector<POINT>& line : lines) {
      cairo_move_to(cr, line[0].x + 0.5, line[0].y + 0.5);
      for (size_t i = 1; i < line.size(); ++i) cairo_line_to(cr, line[i].x + 0.5, line[i].y + 0.5);
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * (kBoxes + kPolylines));
}
BENCHMARK(BM_CairoSameScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pause asked of a worker: seconds from the call to its answer.
double PauseSeconds(IOrvView* view) {
  const auto start = std::chrono::steady_clock::now();
  view->Command(kViewPause, nullptr);
  const auto served = std::chrono::steady_clock::now();
  view->Command(kViewResume, nullptr);
  return std::chrono::duration<double>(served - start).count();
}

void BM_RequestDuringLongPass(benchmark::State& state) {
  IOrvView* view = ViewOrSkip(state, g_scene.view);
  if (!view) return;
  for (auto _ : state) {
    view->DrawDocument(nullptr);
    // Well inside the pass's objects.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    state.SetIterationTime(PauseSeconds(view));
  }
  view->Synchronize();
}
BENCHMARK(BM_RequestDuringLongPass)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

void BM_RequestToIdleWorker(benchmark::State& state) {
  IOrvView* view = ViewOrSkip(state, g_scene.idle_view);
  if (!view) return;
  for (auto _ : state) state.SetIterationTime(PauseSeconds(view));
}
BENCHMARK(BM_RequestToIdleWorker)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, Prepare, Finish); }
