// SPDX-License-Identifier: GPL-3.0-or-later
// Scrolling a batch's thumbnail column of 1,000 and 10,000 files row by row on the headless
// host, beside Qt's QListView in list mode with as many 80 x 60 icons, painted off screen, in
// the same run. One frame is one scroll step painted to the end, the column letting go of the
// items scrolled out of view; the benchmarks report the median and the 99th percentile frame.
// A step's cost must not grow faster than the number of files.
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/frame_times.h"
#include "bench/qt_peer.h"
#include "klu/controls/batch/ext_bitmap_view.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/host_null.h"
#include "platform/ui/scroll.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr int kWidth = 110, kHeight = 800;
constexpr int kFrames = 200;

// Arguments: the number of files.
void BitmapViewScroll(benchmark::State& state) {
  kp::ui::null_host::Scope host;
  kp::ui::RegisterStandardControlClasses();
  theThemeManager.Initialize(0, 0, 100, 0);
  const int count = static_cast<int>(state.range(0));
  std::vector<std::wstring> paths;
  for (int i = 0; i < count; ++i) paths.push_back(L"/photos/IMG_" + std::to_wstring(i) + L".jpg");
  std::vector<const wchar_t*> names;
  for (const std::wstring& path : paths) names.push_back(path.c_str());
  CWnd frame;
  frame.CreateEx(0, nullptr, L"Bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
  {
    CExtBitmapView view;
    view.Create(L"View", WS_CHILD | WS_VISIBLE, RECT{0, 0, kWidth, kHeight}, &frame, 1);
    view.SetFiles(nullptr, names.data(), names.data(), count);
    view.UpdateWindow();
    FrameTimes times;
    for (auto _ : state) {
      for (int step = 0; step < kFrames; ++step) {
        times.Time([&] {
          if (view.GetFirstVisible() + view.GetPage() >= count) {
            view.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0));
          }
          view.SendMessage(WM_VSCROLL, SB_LINEDOWN);
        });
      }
    }
    times.Report(state);
    view.DestroyWindow();
  }
  frame.DestroyWindow();
  theThemeManager.Release();
}

void QtListViewScroll(benchmark::State& state) {
  QtPeerApplication();
  QImage picture(80, 60, QImage::Format_RGB32);
  picture.fill(qRgb(90, 140, 200));
  const QIcon icon(QPixmap::fromImage(picture));
  QStandardItemModel model;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) model.appendRow(new QStandardItem(icon, QString()));
  QListView view;
  view.setViewMode(QListView::ListMode);
  view.setIconSize(QSize(80, 60));
  view.setUniformItemSizes(true);
  view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view.setModel(&model);
  view.resize(kWidth, kHeight);
  view.show();
  QApplication::processEvents();
  QScrollBar* bar = view.verticalScrollBar();
  FrameTimes times;
  for (auto _ : state) {
    for (int step = 0; step < kFrames; ++step) {
      times.Time([&] {
        if (bar->value() >= bar->maximum()) bar->setValue(0);
        bar->setValue(bar->value() + 1);  // one row
        QApplication::processEvents();
      });
    }
  }
  times.Report(state);
}

void Arguments(benchmark::internal::Benchmark* bench) {
  bench->Arg(1000)->Arg(10000)->ArgNames({"files"})->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);
}
BENCHMARK(BitmapViewScroll)->Apply(Arguments);
BENCHMARK(QtListViewScroll)->Apply(Arguments);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarksOffScreen(argc, argv); }
