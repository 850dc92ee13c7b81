// SPDX-License-Identifier: GPL-3.0-or-later
// Scrolling the browser's thumbnail view of 10,000 camera-size photos at 1920x1080, row by row,
// page by page and in jumps between its two ends, with warm thumbnails: the thumbnail control
// on the headless host, its folder read by the folder model with the thumbnail cache kept
// under the build tree (filled by the first run), beside Qt's QListView in icon mode with the
// same pictures and names, painted off screen, in the same run. One frame is one scroll step
// painted to the end; after each step the thumbnails that came into view are waited for
// outside the timing, and the whole view is then rendered once more with them all (the "full"
// frames: the control's costliest). The benchmarks report the median, the 99th percentile and
// the worst frame; the goal is a 99th percentile under 16.7 ms.
#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QListView>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_main.h"
#include "bench/browser_photos.h"
#include "bench/frame_times.h"
#include "bench/qt_peer.h"
#include "kba/cache_manager.h"
#include "kba/folder_api.h"
#include "kba/media/media_context.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/thread_calls.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1920, kHeight = 1080;
const int kRowFrames = BenchWork(300, 3);
const int kPageFrames = BenchWork(150, 2);  // about the whole folder once
constexpr int kThumbWidth = 160, kThumbHeight = 120;
constexpr auto kThumbnailPatience = std::chrono::seconds(30);

enum Step { kRow = 0, kPage = 1, kJump = 2 };

// The frames a run of the step takes.
int FramesOf(Step step) { return step == kRow ? kRowFrames : kPageFrames; }

// The scroll position after one step down from `position` (a row or a page further, or a jump
// to the end), back to the top from the end; `last` is the largest position.
int NextPosition(Step step, int position, int last, int row, int page) {
  if (position >= last) return 0;
  return step == kJump ? last : std::min(position + (step == kRow ? row : page), last);
}

fs::path BenchBin() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// ---- The browser's thumbnail control ----

class OurView {
 public:
  explicit OurView(const fs::path& photos) {
    KdaInit();
    context_ = KdaContextCreate_V6W(0, 0);
    const fs::path cache = BenchBin() / "browser-photos-cache";
    fs::create_directories(cache);
    KdaContextCacheManager(context_)->Open(cache.wstring().c_str(), FALSE, kBrowserPhotos + 1000);
    theThemeManager.Initialize(0, 0, 100, 0);
    module_ = LoadLibraryW(L"KLURes.res");
    AfxSetResourceHandle(module_);
    parent_.CreateEx(0, nullptr, L"Bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
    control_.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight, parent_.m_hWnd,
                      reinterpret_cast<HMENU>(1));
    control_.AttachBrowser(context_, nullptr);
    handle_ = KdaFolderOpenFromPathW(context_, photos.wstring().c_str());
    if (!handle_) return;
    KdaFolderForceRescan(handle_);
    handle_->QueryInterface(IID_IKdaFolder, folder_.PutVoid());
    folder_->CheckForEvents();
    folder_->SetSortMode(2);
    control_.AttachFolder(folder_.Get());
    WaitForThumbnails();
  }
  ~OurView() {
    control_.DetachFolder(FALSE);  // before the folder goes
    control_.DestroyWindow();
    folder_.Reset();
    if (handle_) KdaFolderClose(handle_);
    parent_.DestroyWindow();
    AfxSetResourceHandle(nullptr);
    if (module_) FreeLibrary(module_);
    theThemeManager.Release();
    KdaContextClose(context_);
    KdaDone();
  }
  bool Usable() const { return folder_ && control_.GetItemClass(); }
  int Count() {
    int32_t count = 0;
    folder_->GetItemCount(&count, KDA_LIST_ITEMS);
    return count;
  }

  // One step down, painted at once; back to the top at the end of the folder. A jump goes from
  // one end of the folder to the other.
  void Scroll(Step step) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(control_.m_hWnd, SB_VERT, &info);
    const klu::browser::CKluBrowserItem* cells = control_.GetItemClass();
    const RECT view = control_.GetViewRect();
    const int last = info.nMax - static_cast<int>(info.nPage) + 1;
    control_.ScrollTo(-1,
                      NextPosition(step, info.nPos, last, cells->GetItemHeight() + cells->GetSpacingY(),
                                   view.bottom - view.top),
                      TRUE);
    control_.UpdateWindow();
  }
  // The whole view rendered again and painted.
  void RenderAll() {
    control_.Redraw(TRUE);
    control_.UpdateWindow();
  }
  // Waits until every item in view has its thumbnail; false when one did not come in time.
  bool WaitForThumbnails() {
    const auto deadline = std::chrono::steady_clock::now() + kThumbnailPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (AllInViewHaveThumbnails()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      tcProcessCalls(0);
      KdaCheckForEvents(0);
      kp::ui::null_host::PumpMessages();
    }
    return false;
  }

 private:
  bool AllInViewHaveThumbnails() {
    KDAITEM item = nullptr;
    KDAPOSITION position = nullptr;
    while (folder_->GetNextItem(&item, &position, KDA_LIST_ITEM_DATA) == S_OK && item) {
      HIMAGE thumbnail = 0;
      if (folder_->GetItemThumbnail(item, &thumbnail) != S_OK || !thumbnail) return false;
    }
    return true;
  }

  tagKdaContext* context_ = nullptr;
  HMODULE module_ = nullptr;
  CWnd parent_;
  CKluBrowserThumbCtrl control_;
  IUnknown* handle_ = nullptr;
  kp::ComPtr<IKdaFolder> folder_;
};

void ThumbCtrlScroll(benchmark::State& state) {
  kp::ui::null_host::Scope host;
  const fs::path photos = BrowserPhotoFolder();
  if (photos.empty()) return state.SkipWithError("ImageMagick or exiftool could not make the photos");
  OurView view(photos);
  if (!view.Usable()) return state.SkipWithError("the folder or the thumbnail layout could not be opened");
  const Step step = static_cast<Step>(state.range(0));
  FrameTimes steps, full;
  int late = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < FramesOf(step); ++frame) {
      steps.Time([&] { view.Scroll(step); });
      if (!view.WaitForThumbnails()) ++late;
      full.Time([&] { view.RenderAll(); });
    }
  }
  steps.Report(state);
  full.Report(state, "full_");
  state.counters["items"] = view.Count();
  state.counters["late_pages"] = late;
}

// ---- Qt ----

// The distinct pictures of the folder at thumbnail size, as Qt decodes them.
std::vector<QIcon> QtPictures(const fs::path& photos) {
  std::vector<QIcon> icons;
  for (int i = 0; i < kBrowserDistinctPhotos; ++i) {
    QImageReader reader(QString::fromStdString(BrowserPhotoPath(photos, i).string()));
    reader.setScaledSize(QSize(kThumbWidth, kThumbHeight));
    icons.emplace_back(QPixmap::fromImage(reader.read()));
  }
  return icons;
}

void QtListViewScroll(benchmark::State& state) {
  QtPeerApplication();
  const fs::path photos = BrowserPhotoFolder();
  if (photos.empty()) return state.SkipWithError("ImageMagick or exiftool could not make the photos");
  const std::vector<QIcon> icons = QtPictures(photos);
  QStandardItemModel model;
  for (int i = 0; i < kBrowserPhotos; ++i) {
    const QString name = QString::fromStdString(BrowserPhotoPath(photos, i).filename().string());
    model.appendRow(new QStandardItem(icons[static_cast<size_t>(i % kBrowserDistinctPhotos)], name));
  }
  QListView view;
  // About the browser's default cell: the picture with its frame and the name below, 2 pixels apart.
  const QSize grid(kThumbWidth + 10, kThumbHeight + 30);
  ShowIconView(view, &model, QSize(kThumbWidth, kThumbHeight), grid, QSize(kWidth, kHeight));
  QImage target(view.viewport()->size(), QImage::Format_RGB32);
  QScrollBar* bar = view.verticalScrollBar();
  const Step step = static_cast<Step>(state.range(0));
  FrameTimes steps, full;
  for (auto _ : state) {
    for (int frame = 0; frame < FramesOf(step); ++frame) {
      steps.Time([&] {
        bar->setValue(NextPosition(step, bar->value(), bar->maximum(), grid.height(), bar->pageStep()));
        QApplication::processEvents();  // the moved backing store gets its uncovered rows
      });
      full.Time([&] { view.viewport()->render(&target); });
    }
  }
  steps.Report(state);
  full.Report(state, "full_");
}

void Arguments(benchmark::internal::Benchmark* bench) {
  bench->Arg(kRow)->Arg(kPage)->Arg(kJump)->ArgName("step")->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);
}
BENCHMARK(ThumbCtrlScroll)->Apply(Arguments);
BENCHMARK(QtListViewScroll)->Apply(Arguments);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarksOffScreen(argc, argv); }
