// SPDX-License-Identifier: GPL-3.0-or-later
// What the benchmarks that time a page's rows of photos until they show their thumbnails share
// with the browser's thumbnail listing of the same folder, both in one process on the headless
// window host: the folder of small photos, the wait loop, a round's media context without a disk
// cache, the folder as the browser lists it, the browser's side itself and the application's
// texts, controls, theme and options, each round's record and the run itself.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "bench/median_times.h"
#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/registry.h"
#include "kba/thread_calls.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/language_loader.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace thumbnail_rows {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(120);
constexpr int kDistinctPhotos = 12;

// The folder of `count` photos named IMG_0001.jpg on: a few distinct 640 x 480 pictures by
// ImageMagick, copied under every name; empty when ImageMagick failed.
inline fs::path MakePhotos(int count) {
  const fs::path pictures = BenchFolder() / "pictures", photos = BenchFolder() / "photos";
  fs::create_directories(pictures);
  fs::create_directories(photos);
  for (int i = 0; i < kDistinctPhotos; ++i) {
    const std::string picture = (pictures / ("p" + std::to_string(i) + ".jpg")).string();
    if (!RunReference(
            {"convert", "-size", "640x480", "-seed", std::to_string(i + 1), "plasma:", "-quality", "90", picture})) {
      return {};
    }
  }
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "IMG_%04d.jpg", i + 1);
    fs::copy_file(pictures / ("p" + std::to_string(i % kDistinctPhotos) + ".jpg"), photos / name);
  }
  return photos;
}

// Runs the media context's calls and events and the window messages, painting `view`, until
// `ready` says so; false when the patience ran out.
inline bool WaitUntil(HWND view, const std::function<bool()>& ready) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    ::UpdateWindow(view);
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    tcProcessCalls(0);
    KdaCheckForEvents(0);
    kp::ui::null_host::PumpMessages();
  }
  return false;
}

// The folder as the browser holds it: opened, read and sorted by name.
class ListedFolder {
 public:
  ListedFolder(tagKdaContext* context, const fs::path& path)
      : handle_(KdaFolderOpenFromPathW(context, path.wstring().c_str())) {
    if (handle_ == nullptr) return;
    KdaFolderForceRescan(handle_);
    handle_->QueryInterface(IID_IKdaFolder, folder_.PutVoid());
    if (!folder_) return;
    folder_->CheckForEvents();
    folder_->SetSortMode(2);
  }
  ~ListedFolder() {
    folder_.Reset();
    if (handle_ != nullptr) KdaFolderClose(handle_);
  }
  IKdaFolder* Get() const { return folder_.Get(); }

 private:
  IUnknown* handle_;
  kp::ComPtr<IKdaFolder> folder_;
};

// A round's media context, without a disk cache of thumbnails.
class NewContext {
 public:
  NewContext() : context_(KdaContextCreate_V6W(0, 0)) {}
  ~NewContext() {
    if (context_ != nullptr) KdaContextClose(context_);
  }
  tagKdaContext* Get() const { return context_; }

 private:
  tagKdaContext* context_;
};

struct Side {
  double seconds = -1;  // -1: the rows did not become ready
  int rows = 0;         // rows (items) in view
  SIZE view{};          // the size of the view
};

// Every row in the list's view has its thumbnail, and all `photos` are rows.
inline bool ListRowsReady(CExtListCtrl& list, int photos, int* rows) {
  if (list.GetItemCount() != photos) return false;
  const int top = list.GetTopIndex(), last = std::min(list.GetLastVisibleIndex(), list.GetItemCount() - 1);
  if (last < top) return false;
  for (int i = top; i <= last; ++i) {
    if (list.GetItem(i)->thumbnail == 0) return false;
  }
  *rows = last - top + 1;
  return true;
}

// Every item of the folder that the control shows has its thumbnail, and all `photos` are
// listed.
inline bool BrowserRowsReady(IKdaFolder* folder, int photos, int* rows) {
  int32_t count = 0;
  folder->GetItemCount(&count, KDA_LIST_ITEMS);
  if (count != photos) return false;
  int shown = 0;
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  while (folder->GetNextItem(&item, &position, KDA_LIST_ITEM_DATA) == S_OK && item) {
    HIMAGE thumbnail = 0;
    if (folder->GetItemThumbnail(item, &thumbnail) != S_OK || !thumbnail) return false;
    ++shown;
  }
  *rows = shown;
  return shown > 0;
}

// The browser's thumbnail control, `view` large, showing the folder of `count` photos: from the
// folder's opening until every item in its view has its thumbnail.
inline Side BrowserRows(const fs::path& photos, int count, SIZE view) {
  Side side;
  side.view = view;
  NewContext context;
  CWnd parent;
  parent.CreateEx(0, nullptr, L"Bench", WS_POPUP | WS_VISIBLE, 0, 0, view.cx, view.cy, nullptr, nullptr);
  CKluBrowserThumbCtrl control;
  const Clock::time_point start = Clock::now();
  ListedFolder folder(context.Get(), photos);
  if (folder.Get() != nullptr) {
    control.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 0, 0, view.cx, view.cy, parent.m_hWnd,
                     reinterpret_cast<HMENU>(1));
    control.AttachBrowser(context.Get(), nullptr);
    control.AttachFolder(folder.Get());
    if (WaitUntil(control.m_hWnd, [&] { return BrowserRowsReady(folder.Get(), count, &side.rows); })) {
      side.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    control.DetachFolder(FALSE);  // before the folder goes
    control.DestroyWindow();
  }
  parent.DestroyWindow();
  return side;
}

// The suite's texts, controls, theme and options, as the pages find them in the programs, under
// the registry root `root` (emptied before and after).
class Application {
 public:
  explicit Application(const char* root) {
    KbaSetRegRoot(root);
    KbaDeleteRegKeyW(nullptr, nullptr);
    kp::ui::RegisterStandardControlClasses();
    if (LoadLanguageResourceDll("KLURes", &texts_) != S_OK) return;
    AfxSetResourceHandle(texts_);
    theThemeManager.Initialize(0, 0, 100, 0);
    SetShellObjects({.coordinator = &options_});
  }
  ~Application() {
    if (texts_ == nullptr) return;
    SetShellObjects({});
    theThemeManager.Release();
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(texts_);
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  bool Usable() const { return texts_ != nullptr; }

 private:
  HMODULE texts_ = nullptr;
  CKluCoordinator options_;
};

// Keeps the side's time and its rows in view under `counter` ("page", "browser"); a side
// whose rows did not become ready marks the run late.
inline void Record(const char* name, const char* counter, const Side& side, benchmark::State& state, bool* late) {
  if (side.seconds < 0) {
    *late = true;
    return;
  }
  SideTimes(name).push_back(side.seconds);
  state.counters[std::string(counter) + "_rows"] = side.rows;
}

constexpr char kBrowserSide[] = "browser listing";

// The run of a page's side (`page`, named `page_name`) beside the browser's on a folder of
// `count` photos, under the registry root `root`: one uncounted round fills the kernel's cache
// and measures the page's view, which the browser's control then takes; the counted rounds
// (`rounds` of each side) alternate which side goes first. `page` is told whether its round
// counts. The medians and the size of the view become the run's counters.
inline void RunBesideTheBrowser(benchmark::State& state, const char* root, int count, int rounds, const char* page_name,
                                const std::function<Side(const fs::path& photos, bool counted)>& page) {
  kp::ui::null_host::Scope scope;
  Application application(root);
  if (!application.Usable()) return state.SkipWithError("the application's texts are missing");
  if (KdaInit() != 1) return state.SkipWithError("the media layer did not start");
  const fs::path photos = MakePhotos(count);
  if (photos.empty()) {
    KdaDone();
    return state.SkipWithError("ImageMagick could not make the photos");
  }
  const Side first = page(photos, false);
  BrowserRows(photos, count, first.view);
  bool late = false;
  int round = 0;
  for (auto _ : state) {
    for (int i = 0; i < rounds; ++i, ++round) {
      if (round % 2 == 0) Record(page_name, "page", page(photos, true), state, &late);
      Record(kBrowserSide, "browser", BrowserRows(photos, count, first.view), state, &late);
      if (round % 2 == 1) Record(page_name, "page", page(photos, true), state, &late);
    }
  }
  KdaDone();
  if (late) return state.SkipWithError("the rows of a round did not become ready in time");
  state.counters["page_ms"] = MedianMs(page_name);
  state.counters["browser_ms"] = MedianMs(kBrowserSide);
  state.counters["view_width"] = first.view.cx;
  state.counters["view_height"] = first.view.cy;
}

}  // namespace thumbnail_rows
