// SPDX-License-Identifier: GPL-3.0-or-later
// The first rows of a folder of 1,000 small photos, ready to look at: the wizards' image-
// selection page beside the browser's thumbnail listing of the same folder, both in this
// process on the headless window host, in alternating rounds of the same run.
// - The page: the folder opened and listed as the browser hands it to a wizard, then a wizard
//   holding the image-selection page runs until every row in the page's view has its
//   thumbnail (the page making its window, filling its list with the folder's photos, laying
//   it out, painting it and asking for the thumbnails of the rows it paints).
// - The browser: the same folder opened and listed the same way, then the browser's thumbnail
//   control, as large as the page's list, attached to it until every item in its view has its
//   thumbnail.
// Both wait in the same loop (the media context's calls and events, the window messages, the
// view painted) and every round starts on a new media context without a disk cache, so both
// decode each thumbnail from its file; the files themselves are in the kernel's cache after
// the first, uncounted round. The medians of both sides and their ratio end the run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "bench/median_times.h"
#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/registry.h"
#include "kba/thread_calls.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/language_loader.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "klu/wizards/image_selection/image_select_page.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;
using Clock = std::chrono::steady_clock;

const int kPhotos = BenchWork(1000, 12);
const int kRounds = BenchWork(9, 1);
constexpr int kDistinctPhotos = 12;
constexpr wchar_t kWizardKey[] = L"Dialogs\\ImagePageRowsBench";
constexpr UINT kWizardCaption = 31099;
constexpr UINT kWizardOptions = 0x07;
constexpr auto kPatience = std::chrono::seconds(120);
constexpr char kPage[] = "image page", kBrowser[] = "browser listing";

// The folder of photos: a few distinct pictures by ImageMagick, copied under every name.
fs::path MakePhotos() {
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
  for (int i = 0; i < kPhotos; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "IMG_%04d.jpg", i + 1);
    fs::copy_file(pictures / ("p" + std::to_string(i % kDistinctPhotos) + ".jpg"), photos / name);
  }
  return photos;
}

// Runs the media context's calls and events and the window messages, painting `view`, until
// `ready` says so; false when the patience ran out.
bool WaitUntil(HWND view, const std::function<bool()>& ready) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    ::UpdateWindow(view);
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    tcProcessCalls(0);
    KdaCheckForEvents(0);
    host::PumpMessages();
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

// ---- The image-selection page ----

class BenchImagePage : public CExtImageSelectPage {
 public:
  BenchImagePage() {
    m_strHistoryName = L"ImagePageRowsBenchFolder";
    SetRegistryKey(kWizardKey);
  }
};

class BenchWizard : public CExtWizard {
 public:
  BenchWizard(tagKdaContext* context, IKdaFolder* folder)
      : CExtWizard(kWizardCaption, nullptr, 0, kWizardKey, kWizardOptions) {
    m_pContext = context;
    m_pSourceFolder = folder;
    AddPage(&page);
  }
  BenchImagePage page;
};

// Every row in the page's view has its thumbnail, and every photo is a row.
bool PageRowsReady(CImageSelectListCtrl& list, int* rows) {
  if (list.GetItemCount() != kPhotos) return false;
  const int top = list.GetTopIndex(), last = std::min(list.GetLastVisibleIndex(), list.GetItemCount() - 1);
  if (last < top) return false;
  for (int i = top; i <= last; ++i) {
    if (list.GetItem(i)->thumbnail == 0) return false;
  }
  *rows = last - top + 1;
  return true;
}

Side PageRows(const fs::path& photos) {
  Side side;
  NewContext context;
  const Clock::time_point start = Clock::now();
  ListedFolder folder(context.Get(), photos);
  if (folder.Get() == nullptr) return side;
  BenchWizard wizard(context.Get(), folder.Get());
  host::WhenIdle([&] {
    CImageSelectListCtrl& list = wizard.page.List();
    if (WaitUntil(list.m_hWnd, [&] { return PageRowsReady(list, &side.rows); })) {
      side.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    RECT client{};
    ::GetClientRect(list.m_hWnd, &client);
    side.view = SIZE{client.right, client.bottom};
    wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  wizard.DoModal();
  return side;
}

// ---- The browser's thumbnail listing ----

// Every item of the folder that the control shows has its thumbnail, and every photo is listed.
bool BrowserRowsReady(IKdaFolder* folder, int* rows) {
  int32_t count = 0;
  folder->GetItemCount(&count, KDA_LIST_ITEMS);
  if (count != kPhotos) return false;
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

Side BrowserRows(const fs::path& photos, SIZE view) {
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
    if (WaitUntil(control.m_hWnd, [&] { return BrowserRowsReady(folder.Get(), &side.rows); })) {
      side.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    control.DetachFolder(FALSE);  // before the folder goes
    control.DestroyWindow();
  }
  parent.DestroyWindow();
  return side;
}

// ---- The run ----

// The suite's texts, controls, theme and options, as the wizards find them in the application.
class Application {
 public:
  Application() {
    KbaSetRegRoot("Software\\KelvoImagePageRowsBench");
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

// Keeps the side's time and its rows in view under `counter` ("page", "browser").
void Record(const char* name, const char* counter, const Side& side, benchmark::State& state, bool* late) {
  if (side.seconds < 0) {
    *late = true;
    return;
  }
  SideTimes(name).push_back(side.seconds);
  state.counters[std::string(counter) + "_rows"] = side.rows;
}

// One uncounted round fills the kernel's cache and measures the page's list, which the
// browser's control then takes; the counted rounds alternate which side goes first.
void FirstRowsOfThePhotos(benchmark::State& state) {
  host::Scope scope;
  Application application;
  if (!application.Usable()) return state.SkipWithError("the application's texts are missing");
  if (KdaInit() != 1) return state.SkipWithError("the media layer did not start");
  const fs::path photos = MakePhotos();
  if (photos.empty()) {
    KdaDone();
    return state.SkipWithError("ImageMagick could not make the photos");
  }
  const Side first = PageRows(photos);
  BrowserRows(photos, first.view);
  bool late = false;
  int round = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i, ++round) {
      if (round % 2 == 0) Record(kPage, "page", PageRows(photos), state, &late);
      Record(kBrowser, "browser", BrowserRows(photos, first.view), state, &late);
      if (round % 2 == 1) Record(kPage, "page", PageRows(photos), state, &late);
    }
  }
  KdaDone();
  if (late) return state.SkipWithError("the rows of a round did not become ready in time");
  state.counters["page_ms"] = MedianMs(kPage);
  state.counters["browser_ms"] = MedianMs(kBrowser);
  state.counters["view_width"] = first.view.cx;
  state.counters["view_height"] = first.view.cy;
}
BENCHMARK(FirstRowsOfThePhotos)->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintRatio() {
  PrintMedianRatio("first rows of the photos with their thumbnails", kPage, kBrowser);
}

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, nullptr, &PrintRatio); }
