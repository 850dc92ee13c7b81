// SPDX-License-Identifier: GPL-3.0-or-later
// A vector document's A4 page of 5,000 filled rectangles and ellipses, placed and coloured at
// random (the same every run):
// - a view's painter drawing the page on its worker thread into a 794 x 1123 buffer on the
//   headless host's window: the time from the request to the first copy on the window (made
//   every half second of drawing, else at the end of the pass) and to the end of the pass;
// - the page rendered into a 24-bit bitmap of 794 x 1123 pixels (RenderPageToBitmaps), beside
//   librsvg rendering the same shapes, from an SVG this program writes, into a cairo RGB24
//   image of the same size: both in process, the document and the parsed SVG ready before the
//   timing, each iteration one whole page; ours with plain edges (output mode 4) and with
//   smooth edges (mode 6), librsvg's smooth;
// - an array copy of 1,000 selected objects into two columns (1,000 copies), and its undo.
// Run from the optimised build: build-release/bench/vexport_page_render_bench.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "bench/bench_main.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/win/sync.h"
#include "vexport/model/document.h"
#include "vexport/model/page.h"
#include "vexport/model/server.h"
#include "vexport/model/tests/document_bytes.h"
#include "vexport/view/doc_mapper.h"
#include "vexport/view/draw_position.h"
#include "vexport/view/output_device.h"
#include "vexport/view/page_render.h"
#include "vexport/view/tests/page_fixture.h"
#include "vexport/view/view_marks.h"

namespace {

using namespace vexport;
using namespace vexport::view;
using view::test::kMm;

constexpr int kWidth = 794, kHeight = 1123;  // A4 at 96 DPI
const int kPageObjects = BenchWork(5000, 20);
const int kCopied = BenchWork(1000, 10);

// The rendering tests' document made an A4 page of one layer, and its shapes as an SVG page.
struct PageDocument : view::test::PageDocument {
  PageDocument() {
    document->GetAttachedData()->width = 210 * kMm;
    document->GetAttachedData()->height = 297 * kMm;
    document->GetAttachedData()->page = {0, 0, 210 * kMm, 297 * kMm};
    document->FindLayer(page, "A", &layer);
  }
  CNode* layer = nullptr;

  // Rectangles and ellipses of 2 to 20 mm, every third an ellipse.
  void AddShapes(int count) {
    std::mt19937 random(105);
    std::uniform_int_distribution<int> x(0, 190), y(0, 277), size(2, 20), channel(0, 255);
    for (int i = 0; i < count; ++i) {
      const int left = x(random), top = y(random);
      const RECT mm{left, top, left + size(random), top + size(random)};
      const COLORREF colour = RGB(channel(random), channel(random), channel(random));
      if (i % 3 == 2)
        Add<CCircle>("A", mm, colour);
      else
        Add("A", mm, colour);
    }
  }

  std::string Page() const {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(kWidth) + "' height='" +
           std::to_string(kHeight) + "' viewBox='0 0 210 297'>" + svg + "</svg>";
  }
};

PageDocument& FullPage() {
  static PageDocument* document = [] {
    auto* made = new PageDocument;
    made->AddShapes(kPageObjects);
    return made;
  }();
  return *document;
}

uint64_t SteadyMilliseconds() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// When the first copy reached the window and when the pass ended, since the request. A copy
// every half second is told by two calls before the flush, the copy at the end of the pass by
// one before and one after: the second call is the copy done.
struct PassTimes final : IDrawListener {
  std::atomic<int64_t> start{0}, first_copy{0};
  bool flushing = false;  // the worker's alone
  HANDLE pass_done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ~PassTimes() { CloseHandle(pass_done); }
  static int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  void OnInvalidated(HRGN) override {}
  void OnInvalidatedWhileDrawing(HRGN) override {}
  void OnStopped() override {}
  void OnResumed() override {}
  void OnBeforeUpdate(HRGN) override {}
  void OnAfterUpdate(HRGN) override {}
  void OnBeforeFlush(HRGN) override {
    if (flushing) Copied();
    flushing = !flushing;
  }
  void OnAfterFlush(HRGN) override {
    Copied();
    flushing = false;
  }
  void Copied() {
    int64_t none = 0;
    first_copy.compare_exchange_strong(none, Now());
  }
  void OnWorkerStopped() override {}
  void OnWorkerResumed() override {}
  void OnPassComplete(HRGN) override { SetEvent(pass_done); }
};

// The painter of a view of the full page on a window of the headless host, its worker running.
struct PageView {
  kp::ui::null_host::Scope host;
  HWND window = nullptr;
  CScrMapper* mapper = nullptr;
  CBmpScrDevice* device = new CBmpScrDevice;
  CViewMarks* marks = new CViewMarks;
  CDrawPosition* painter = new CDrawPosition(0);
  PassTimes times;
  std::thread worker;
  bool ready = false;

  PageView() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = L"VexportPageRenderBench";
    RegisterClassExW(&window_class);
    window = CreateWindowExW(0, L"VexportPageRenderBench", L"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                             nullptr, nullptr, nullptr);
    PageDocument& page = FullPage();
    const RECT client{0, 0, kWidth, kHeight};
    const RECT sheet{0, 0, 210 * kMm, 297 * kMm};
    mapper = CreateDocMapper(page.document, &client, &sheet);
    const SIZE size{kWidth, kHeight};
    SetPainterClock(&SteadyMilliseconds);
    ready = window != nullptr && device->Init(mapper, window, &size) == 1 &&
            painter->Init(page.document->GetMainList(), device, marks, page.document, nullptr) == 1;
    painter->SetListener(&times);
    CStdServer* page_layers = PageOf(page.page)->GetLayerList();
    CStdServer* master_layers = PageOf(page.document->GetPage(0))->GetLayerList();
    ready = ready && painter->BuildList(page_layers, master_layers) == 1;
    if (ready) worker = std::thread([this] { painter->Run(); });
  }
  ~PageView() {
    if (worker.joinable()) {
      painter->SendCommand(kCommandExit);
      worker.join();
    }
    painter->Release();
    marks->Release();
    device->Release();
    mapper->Release();
    DestroyWindow(window);
    SetPainterClock(nullptr);
  }
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  // One whole pass: the seconds to the first copy and to the end, or none when it did not end.
  bool Pass(double* first_copy, double* end) {
    device->ClearBuffer(RGB(255, 255, 255), nullptr);
    times.first_copy = 0;
    times.start = PassTimes::Now();
    if (painter->Invalidate(nullptr, nullptr, nullptr, 0) != 1) return false;
    if (WaitForSingleObject(times.pass_done, 60000) != WAIT_OBJECT_0) return false;
    const int64_t ended = PassTimes::Now();
    const double tick = std::chrono::steady_clock::period::num / double(std::chrono::steady_clock::period::den);
    *first_copy = double(times.first_copy - times.start) * tick;
    *end = double(ended - times.start) * tick;
    return true;
  }
};

void PainterPass(benchmark::State& state, bool to_first_copy) {
  PageView view;
  if (!view.ready) {
    state.SkipWithError("the view could not be made");
    return;
  }
  for (auto _ : state) {
    double first_copy = 0, end = 0;
    if (!view.Pass(&first_copy, &end)) {
      state.SkipWithError("the pass did not end");
      return;
    }
    state.SetIterationTime(to_first_copy ? first_copy : end);
  }
}

void OursPainterFirstCopy(benchmark::State& state) { PainterPass(state, true); }
void OursPainterWholePass(benchmark::State& state) { PainterPass(state, false); }

void OursRenderPageToBitmaps(benchmark::State& state) {
  PageDocument& page = FullPage();
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const RECT client{0, 0, kWidth, kHeight};
  CScrMapper* mapper = CreateDocMapper(page.document, &client, nullptr);
  const tagFCRECT whole{0, 210, 0, 297};
  for (auto _ : state) {
    DeviceType type{2, 1, 1, 1, static_cast<int32_t>(state.range(0))};
    if (RenderPageToBitmaps(page.document, nullptr, target, nullptr, &client, 1, mapper, &whole, nullptr, nullptr,
                            &type, 0, 0, nullptr, nullptr) < 0) {
      state.SkipWithError("the page did not render");
      break;
    }
  }

  mapper->Release();
  DeleteObject(target);
}

void RsvgPage(benchmark::State& state) {
  const std::string svg = FullPage().Page();
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), static_cast<gsize>(svg.size()), &error);
  if (handle == nullptr) {
    state.SkipWithError(error != nullptr ? error->message : "librsvg refused the page");
    if (error != nullptr) g_error_free(error);
    return;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  const RsvgRectangle viewport{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (!rsvg_handle_render_document(handle, cr, &viewport, nullptr)) state.SkipWithError("librsvg did not render");
    cairo_destroy(cr);
  }
  cairo_surface_destroy(surface);
  g_object_unref(handle);
}

// The 1,000 objects selected and copied one column to the right; timed: the copy, or its undo.
void ArrayCopy(benchmark::State& state, bool time_undo) {
  PageDocument page;
  page.AddShapes(kCopied);
  page.document->SelectAll(page.page, 0);
  for (auto _ : state) {
    if (time_undo) state.PauseTiming();
    page.document->ArrayCopy(page.page, 2, 1, 20 * kMm, 0, 0, 0);
    if (time_undo) state.ResumeTiming();
    else state.PauseTiming();
    vexport::test::UndoLastStep(page.document);
    if (time_undo) state.PauseTiming();
    // The applied step leaves the list's step count behind; emptied, the next step is the only one.
    page.document->ClearUndo();
    state.ResumeTiming();
  }
  if (srvGetCount(LayerOf(page.layer)->GetObjectList()) != static_cast<uint32_t>(kCopied))
    state.SkipWithError("the undo left copies behind");
}

void OursArrayCopy(benchmark::State& state) { ArrayCopy(state, false); }
void OursArrayCopyUndo(benchmark::State& state) { ArrayCopy(state, true); }

}  // namespace

BENCHMARK(OursPainterFirstCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(BenchMinTime(1.0));
BENCHMARK(OursPainterWholePass)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(BenchMinTime(1.0));
// Output mode 4 draws the shapes with plain edges, mode 6 with smooth edges as librsvg does.
BENCHMARK(OursRenderPageToBitmaps)
    ->ArgName("mode")
    ->Arg(4)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(BenchMinTime(1.0));
BENCHMARK(RsvgPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(1.0));
BENCHMARK(OursArrayCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(1.0));
BENCHMARK(OursArrayCopyUndo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(1.0));

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
