// SPDX-License-Identifier: GPL-3.0-or-later
// The image editor's drawing on the headless host, each beside its peer in the same run:
// a full-HD view repainted from ready zoomed tiles (every tile drawn again into the back
// buffer and the frame copied to the window) beside one full-HD BitBlt onto the same window
// (goal: the repaint under 8 ms); and the outline of a view-filling selection traced again
// beside OpenCV's findContours over the same mask at 128 (goal: under 30 ms).
// Run from the optimised build: build-rel/bench/editor_render_bench.
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "bench/bench_images.h"
#include "bench/bench_main.h"
#include "bench/bench_surface.h"
#include "kba/kim.h"
#include "kba/tie_document.h"
#include "klu/editor/selection_outline.h"
#include "klu/editor/view_renderer.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

constexpr RECT kView{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// A full-HD document of smooth colours with a view-filling soft selection.
class Document {
 public:
  Document() : pixels_(static_cast<size_t>(kScreenWidth) * kScreenHeight * 3), mask_(kScreenWidth * kScreenHeight) {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        uint8_t* p = &pixels_[(static_cast<size_t>(y) * kScreenWidth + x) * 3];
        p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y);
        const double v = std::sin(x * 0.013) * std::cos(y * 0.017) + std::sin((x + y) * 0.004);
        mask_[static_cast<size_t>(y) * kScreenWidth + x] = uint8_t(std::clamp(128 + v * 110, 0.0, 255.0));
      }
    }
    std::filesystem::create_directories(BenchFolder() / "tie");
    document_ = CTIEDocument::New((BenchFolder() / "tie").wstring().c_str(), L"Bench\\Editor", 1);
    STIEImageDataBufferEx image = PackedBuffer(pixels_.data(), kScreenWidth, kScreenHeight, TIEImageBufferType_BGR8);
    document_->Document_Open(&image, nullptr);
    STIEImageDataBufferEx selection = PackedBuffer(mask_.data(), kScreenWidth, kScreenHeight, TIEImageBufferType_Gray8);
    document_->Selection_Operation(&selection, static_cast<ETIESelectionOperation>(0));
  }
  ~Document() {
    document_->Document_Close();
    document_->Release();
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  CTIEDocument* Get() const { return document_; }
  const std::vector<uint8_t>& Mask() const { return mask_; }

 private:
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> mask_;
  CTIEDocument* document_ = nullptr;
};

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A full-screen window of the headless host.
class View {
 public:
  View() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = L"EditorRenderBench";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, kScreenWidth, kScreenHeight,
                            nullptr, nullptr, nullptr, nullptr);
  }
  ~View() { DestroyWindow(hwnd_); }
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  HWND Hwnd() const { return hwnd_; }

 private:
  kp::ui::null_host::Scope host_;
  HWND hwnd_ = nullptr;
};

void RendererRepaintFromReadyTiles(benchmark::State& state) {
  const Document document;
  const View view;
  IrViewRenderer renderer;
  renderer.AttachSurface(view.Hwnd(), CreateGdiSurface(SIrSurfaceColours{}));
  renderer.SetDocument(document.Get(), kView, kView);
  renderer.OnZoomedImageReady(SIZE{kScreenWidth, kScreenHeight}, document.Get(), kView, kView);
  renderer.Paint(kView, nullptr);
  for (auto _ : state) {
    renderer.MarkAllDirty();
    renderer.Paint(kView, nullptr);
  }
  renderer.Detach();
}

// The copy a frame ends with: a 24-bit full-HD image onto the window.
void WindowBitBlt(benchmark::State& state) {
  const View view;
  const HIMAGE frame = KIMCreateImage(kScreenWidth, kScreenHeight, 24);
  {
    const kp::gdi::BitmapDC source(KIMGetBitmap(frame));
    const HDC window = GetDC(view.Hwnd());
    for (auto _ : state) BitBlt(window, 0, 0, kScreenWidth, kScreenHeight, source.Get(), 0, 0, SRCCOPY);
    ReleaseDC(view.Hwnd(), window);
  }
  KIMDeleteImage(frame);
}

void SelectionOutlineTrace(benchmark::State& state) {
  const Document document;
  IrOutlineMask mask;
  mask.Init();
  for (auto _ : state) {
    mask.Invalidate();
    DrawSelectionOutline(mask, document.Get(), nullptr, kView, kView, 1.0, false);
  }
  mask.Free();
}

void OpenCvFindContours(benchmark::State& state) {
  const Document document;
  cv::Mat mask(kScreenHeight, kScreenWidth, CV_8UC1, const_cast<uint8_t*>(document.Mask().data()));
  cv::Mat selected;
  std::vector<std::vector<cv::Point>> contours;
  for (auto _ : state) {
    cv::threshold(mask, selected, 127, 255, cv::THRESH_BINARY);
    cv::findContours(selected, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
    benchmark::DoNotOptimize(contours.data());
  }
}

}  // namespace

BENCHMARK(RendererRepaintFromReadyTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowBitBlt)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectionOutlineTrace)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCvFindContours)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
