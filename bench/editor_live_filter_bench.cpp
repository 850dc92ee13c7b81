// SPDX-License-Identifier: GPL-3.0-or-later
// The image editor's live filter dialog over a 24-megapixel photo (6000 x 4000) shown at fit in
// a 1920 x 1080 view on the headless window host, for the simple and the Gaussian blur, levels,
// the unsharp mask and the colour temperature: timed from a setting page's change
// (CommitChange) until the view has painted the new result, with the setting moved between two
// values each change. Beside it, in the same run, libvips' gaussblur and sharpen over the same
// photo, each a whole vips process reading and writing its native format. Prints the median
// and slowest change in milliseconds; the goal is under 200 ms a change. Run from the optimised
// build: build-release/bench/editor_live_filter_bench.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_run.h"
#include "bench/filter_bench_page.h"
#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_view.h"
#include "klu/filters/filter_dialog.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

const int kWidth = BenchWork(6000, 600);
const int kHeight = BenchWork(4000, 400);
const int kChanges = BenchWork(10, 2);
const int kPeerRounds = BenchWork(5, 1);
// The option bar's Cancel of the layer, which ends the live dialog without a step.
constexpr UINT kLayerCancelCommand = 10211;

// Pumps the messages until the state holds; false after a minute.
bool PumpUntil(const std::function<bool()>& state) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!state()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    null_host::PumpMessages();
  }
  return true;
}

// The times of the changes in milliseconds, shortest first; empty when the dialog failed.
std::vector<double> LiveChanges(CWnd& top, const std::wstring& photo, const BenchFilter& filter) {
  auto view = std::make_unique<CKluEditorView>(nullptr, nullptr, nullptr, nullptr);
  if (!view->CreateView(&top, RECT{0, 0, 1920, 1080}, 100) || FAILED(view->OpenFile(photo.c_str()))) return {};
  BenchPage::filter = &filter;
  BenchPage::made = nullptr;
  view->OnCmdMsg(filter.command, 0, nullptr, nullptr);
  const HWND window = view->GetSafeHwnd();
  std::vector<double> times;
  if (view->IsFilterDialogOpen() && PumpUntil([] { return BenchPage::made != nullptr && BenchPage::made->results > 0; })) {
    BenchPage& page = *BenchPage::made;
    for (int change = 0; change < kChanges; ++change) {
      const int before = page.results;
      ++page.round;
      const auto start = std::chrono::steady_clock::now();
      page.CommitChange(0);
      if (!PumpUntil([&] { return page.results > before; })) return {};
      ::UpdateWindow(window);
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    view->OnCmdMsg(kLayerCancelCommand, 0, nullptr, nullptr);
    PumpUntil([&] { return !view->IsFilterDialogOpen(); });
  }
  std::sort(times.begin(), times.end());
  return times;
}

void Report(const char* what, const std::vector<double>& times, double goal) {
  if (times.empty()) {
    std::printf("%-34s failed\n", what);
    return;
  }
  std::printf("%-34s median %8.1f ms  slowest %8.1f ms%s\n", what, times[times.size() / 2], times.back(),
              goal > 0 ? (times[times.size() / 2] < goal ? "  (goal met)" : "  (goal missed)") : "");
}

}  // namespace

int main() {
  const fs::path folder = BenchFolder();
  const std::string photo = (folder / "photo24.png").string(), native = (folder / "photo24.v").string();
  if (!RunReference({"convert", "-seed", "3", "-size", std::to_string(kWidth / 4) + "x" + std::to_string(kHeight / 4),
                     "plasma:fractal", "-resize", std::to_string(kWidth) + "x" + std::to_string(kHeight) + "!",
                     "-depth", "8", photo}) ||
      !RunReference({"vips", "copy", photo, native})) {
    std::fprintf(stderr, "the photo was not made\n");
    return 1;
  }
  KdaInit();
  KbaSetRegRoot("Software\\KelvoEditorLiveFilterBench");
  KbaSaveRegBOOLW(L"Preferences", L"EditorModalFilterDlg11", 0, 0);
  {
    null_host::Scope host;
    HMODULE texts = nullptr;
    if (!kp::ui::RegisterStandardControlClasses() || LoadLanguageResourceDll("KLURes", &texts) != S_OK) return 1;
    AfxSetResourceHandle(texts);
    theThemeManager.Initialize(1, 0, 100, 0);
    CFilterDialog2::SetPageMaker(BenchPage::Make);
    CWnd top;
    top.CreateEx(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 1080, nullptr, nullptr);
    const std::wstring path = kp::Utf8ToWide(photo);
    std::printf("live filter in the editor, %d x %d at fit, %d changes each:\n", kWidth, kHeight, kChanges);
    for (const BenchFilter& filter : kBenchFilters) Report(filter.name, LiveChanges(top, path, filter), 200);
    top.DestroyWindow();
    CFilterDialog2::SetPageMaker(nullptr);
    theThemeManager.Release();
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(texts);
  }
  KbaDeleteRegKeyRecursiveW(L"", 0);
  KdaDone();
  const std::string out = (folder / "vips_out.v").string();
  const auto vips = [&](std::vector<std::string> args) {
    return SortedTimesMs(kPeerRounds, [&] {
      if (SpawnAndWait(args, true) != 0) std::exit(1);
    });
  };
  Report("vips gaussblur (sigma 3)", vips({"vips", "gaussblur", native, out, "3"}), 0);
  Report("vips sharpen (sigma 7)", vips({"vips", "sharpen", native, out, "--sigma=7"}), 0);
  return 0;
}
