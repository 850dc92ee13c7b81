// SPDX-License-Identifier: GPL-3.0-or-later
// One paint of the slide show's thumbnail strip on the headless host, over shows of 500 to
// 8,000 photos with the strip scrolled to the middle. The photos have no files behind them, so
// no thumbnail is asked for: the time is the strip's own walk of its cells, tips and entries.
// The goal: the time grows no faster than the number of photos (the fitted complexity is
// printed with the figures).
#include <string>

#include "bench/bench_main.h"
#include "kba/media_context.h"
#include "klu/viewer/slide_show_thumb_list.h"
#include "klu/viewer/viewer_image_list.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr int kStripWidth = 1920, kStripHeight = 120;

void BM_ThumbStripPaint(benchmark::State& state) {
  const int photos = static_cast<int>(state.range(0));
  kp::ui::null_host::Scope host;
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  {
    ViewerImageList list;
    for (int i = 0; i < photos; ++i) {
      ViewerImageEntry entry;
      const std::wstring path = L"/nowhere/photo" + std::to_wstring(i) + L".jpg";
      path.copy(entry.path, MAX_PATH - 1);
      list.Append(entry);
    }
    CWnd show;
    show.CreateEx(0, nullptr, L"Show", WS_POPUP | WS_VISIBLE, 0, 0, kStripWidth, 600, nullptr, nullptr);
    CKluSlideShowThumbList strip;
    strip.Create(WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, RECT{0, 0, kStripWidth, kStripHeight}, &show, 0);
    strip.Attach(context, &list);
    strip.Fill();
    strip.Scroll(SIZE{photos / 2 * thumb_strip::kDefaultColumnWidth, 0});
    for (auto _ : state) ::RedrawWindow(strip.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    state.SetComplexityN(photos);
    strip.DestroyWindow();
    show.DestroyWindow();
    list.RemoveAll();
  }
  KdaContextClose(context);
  KdaDone();
}
BENCHMARK(BM_ThumbStripPaint)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
