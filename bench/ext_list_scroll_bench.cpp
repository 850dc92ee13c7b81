// SPDX-License-Identifier: GPL-3.0-or-later
// Scrolling a grid of 10,000 thumbnails at 1920x1080, row by row and page by page: the
// extended list on the headless host beside Qt's QListView in icon mode on the same
// thumbnails, painted off screen, in the same run. One frame is one scroll step painted to the
// end; the benchmarks report the median and the 99th percentile frame. Each side runs twice:
// scrolling as it does by itself (the pixels move, the uncovered rows are painted), and with
// the whole visible area painted again at every step. The goal: a median at most 1.5 times
// Qt's, and a 99th percentile under 16.7 ms.
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_main.h"
#include "bench/frame_times.h"
#include "bench/qt_peer.h"
#include "kba/kim.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/scroll.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr int kItems = 10000;
constexpr int kPictures = 50;  // distinct thumbnails, shared by the items in turn
constexpr int kThumbWidth = 160, kThumbHeight = 120;
constexpr int kCellWidth = 166, kCellHeight = 126;  // image boxes of 160 x 120
constexpr int kGap = 3;
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kFrames = 400;

// A thumbnail with the look of a photograph: smooth colour ramps and a soft disc.
void FillPicture(int index, int x, int y, BYTE* blue, BYTE* green, BYTE* red) {
  const int dx = x - kThumbWidth / 2 - index % 20, dy = y - kThumbHeight / 2 + index % 15;
  const int disc = std::max(0, 90 - (dx * dx + dy * dy) / 40);
  *blue = static_cast<BYTE>((x * 255 / kThumbWidth + index * 37) % 256);
  *green = static_cast<BYTE>(std::min(255, y * 200 / kThumbHeight + disc));
  *red = static_cast<BYTE>(std::min(255, (index * 71) % 200 + disc / 2));
}

HIMAGE OurPicture(int index) {
  const HIMAGE image = KIMCreateImage(kThumbWidth, kThumbHeight, 24);
  for (int y = 0; y < kThumbHeight; ++y) {
    BYTE* row = KIMGetBits(image) + (kThumbHeight - 1 - y) * KIMGetScanBytes(image);
    for (int x = 0; x < kThumbWidth; ++x) FillPicture(index, x, y, &row[3 * x], &row[3 * x + 1], &row[3 * x + 2]);
  }
  KimChangeBitmapType(image, 1);  // as the list keeps arrived thumbnails
  return image;
}

QPixmap QtPicture(int index) {
  QImage image(kThumbWidth, kThumbHeight, QImage::Format_RGB32);
  for (int y = 0; y < kThumbHeight; ++y) {
    for (int x = 0; x < kThumbWidth; ++x) {
      BYTE b = 0, g = 0, r = 0;
      FillPicture(index, x, y, &b, &g, &r);
      image.setPixel(x, y, qRgb(r, g, b));
    }
  }
  return QPixmap::fromImage(image);
}

// ---- The extended list ----

// The list in grid mode with every item holding a thumbnail, as a derived list that supplies
// its own thumbnails keeps them.
class OurGrid {
 public:
  OurGrid() {
    kp::ui::RegisterStandardControlClasses();
    theThemeManager.Initialize(3, 0, 100, 0);
    for (int i = 0; i < kPictures; ++i) pictures_.push_back(OurPicture(i));
    frame_.CreateEx(0, nullptr, L"Bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
    list_.useScheme = TRUE;
    list_.SetViewMode(kExtListGrid);
    list_.SetItemSize(kCellWidth, kCellHeight);
    list_.imagesWithoutMedia = TRUE;
    list_.Create(RECT{0, 0, kWidth, kHeight}, &frame_, 1, FALSE);
    for (int i = 0; i < kItems; ++i) {
      ExtListItem* item = NewExtListItem(L"");
      item->thumbnail = pictures_[i % kPictures];
      list_.AddItem(item, FALSE, FALSE);
    }
    list_.RecalcLayout();
    list_.UpdateWindow();
  }
  ~OurGrid() {
    for (int i = 0; i < list_.GetItemCount(); ++i) list_.GetItem(i)->thumbnail = 0;  // shared: freed below
    list_.DestroyWindow();
    frame_.DestroyWindow();
    for (const HIMAGE picture : pictures_) KIMDeleteImage(picture);
    theThemeManager.Release();
  }
  // One scroll step, painted at once; with `whole` the whole list is invalid beforehand, so
  // that the step paints all of it again.
  void Scroll(int code, bool whole) {
    if (list_.GetLastVisibleIndex() >= list_.GetItemCount() - 1) {
      list_.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0));
    }
    if (whole) list_.InvalidateRect(nullptr, FALSE);
    list_.SendMessage(WM_VSCROLL, static_cast<WPARAM>(code));
  }

 private:
  CWnd frame_;
  CExtListCtrl list_;
  std::vector<HIMAGE> pictures_;
};

// Arguments: the scroll code, and 1 to paint the whole list at every step.
void ExtListScroll(benchmark::State& state) {
  kp::ui::null_host::Scope host;
  OurGrid grid;
  const int code = static_cast<int>(state.range(0));
  const bool whole = state.range(1) != 0;
  FrameTimes times;
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) times.Time([&] { grid.Scroll(code, whole); });
  }
  times.Report(state);
}

// ---- Qt ----

void QtListViewScroll(benchmark::State& state) {
  QtPeerApplication();
  QStandardItemModel model;
  std::vector<QIcon> icons;
  for (int i = 0; i < kPictures; ++i) icons.emplace_back(QtPicture(i));
  for (int i = 0; i < kItems; ++i) model.appendRow(new QStandardItem(icons[i % kPictures], QString()));
  QListView view;
  ShowIconView(view, &model, QSize(kThumbWidth, kThumbHeight), QSize(kCellWidth + kGap, kCellHeight + kGap),
               QSize(kWidth, kHeight));
  QImage target(view.viewport()->size(), QImage::Format_RGB32);
  QScrollBar* bar = view.verticalScrollBar();
  const bool pages = state.range(0) == SB_PAGEDOWN;
  const bool whole = state.range(1) != 0;
  FrameTimes times;
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      times.Time([&] {
        if (bar->value() >= bar->maximum()) bar->setValue(0);
        bar->setValue(bar->value() + (pages ? bar->pageStep() : kCellHeight + kGap));
        if (whole) {
          view.viewport()->render(&target);
        } else {
          QApplication::processEvents();  // the moved backing store gets its uncovered rows
        }
      });
    }
  }
  times.Report(state);
}

void Arguments(benchmark::internal::Benchmark* bench) {
  for (const int whole : {0, 1}) {
    for (const int code : {SB_LINEDOWN, SB_PAGEDOWN}) bench->Args({code, whole});
  }
  bench->ArgNames({"code", "whole"})->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);
}
BENCHMARK(ExtListScroll)->Apply(Arguments);
BENCHMARK(QtListViewScroll)->Apply(Arguments);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarksOffScreen(argc, argv); }
