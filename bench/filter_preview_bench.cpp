// SPDX-License-Identifier: GPL-3.0-or-later
// The filter dialog's preview of a 24-megapixel photo (6000 x 4000) on the headless window
// host, for the simple and the Gaussian blur, levels, the unsharp mask and the colour
// temperature: timed from a setting page's change (CommitChange) until the dialog's result half
// has drawn the new result, with the setting moved between two values each round. Beside it, in the same run,
// libvips' gaussblur and sharpen over a picture of the preview's own size (the same pixels the
// dialog filters), each a whole vips process reading and writing its native format. Prints
// the time per change and the preview's size; the goal is under 100 ms a change. Run from the
// optimised build: build-release/bench/filter_preview_bench.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_corpus.h"
#include "bench/filter_bench_page.h"
#include "bench/bench_run.h"
#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "kba/kim_loading.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/filters/double_preview.h"
#include "klu/filters/filter_dialog.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

const int kChanges = static_cast<int>(BenchWork<int64_t>(20, 2));

// The photo, made once.
const std::string& Photo() {
  static const std::string photo = [] {
    const fs::path path = BenchFolder() / "photo.png";
    RunQuietly({"convert", "-size", BenchSmoke() ? "600x400" : "6000x4000", "plasma:", "-seed", "7", path.string()});
    return path.string();
  }();
  return photo;
}

// Acts once `ready` holds, asking whenever the dialog's loop is idle.
void WhenReady(std::function<bool()> ready, std::function<void()> act) {
  null_host::WhenIdle([ready, act] {
    if (ready()) {
      act();
    } else {
      WhenReady(ready, act);
    }
  });
}

struct PreviewRun {
  std::vector<double> seconds;  // one a change
  int width = 0, height = 0;    // the preview's picture
};

// The dialog over the photo; once its first result is drawn, `kChanges` changes of the page,
// each waiting for the result half to draw its result, then Cancel.
PreviewRun RunPreview(const BenchFilter& filter) {
  PreviewRun run;
  KdaInit();
  KbaSetRegRoot("Software\\KelvoFilterPreviewBench");
  {
    const null_host::Scope host;
    HMODULE texts = nullptr;
    if (!kp::ui::RegisterStandardControlClasses() || LoadLanguageResourceDll("KLURes", &texts) != S_OK) return run;
    AfxSetResourceHandle(texts);
    const HIMAGE photo = KIMLoadImageW(nullptr, kp::Utf8ToWide(Photo()).c_str(), nullptr, 0, 0);
    BenchPage::filter = &filter;
    BenchPage::made = nullptr;
    CFilterDialog2::SetPageMaker(BenchPage::Make);
    {
      CFilterDialog2 dialog(nullptr, filter.page);
      dialog.AddImages(&photo, nullptr, nullptr, 1, 0, 0);
      std::chrono::steady_clock::time_point start;
      int results = 0, renders = 0;
      std::function<void()> change = [&] {
        BenchPage& page = *BenchPage::made;
        CImagePreview2& shown = dialog.GetPreview()->Second();
        if (static_cast<int>(run.seconds.size()) == kChanges) {
          shown.GetImageSize(&run.width, &run.height);
          ::PostMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
          return;
        }
        results = page.results;
        renders = shown.GetRenderCount();
        ++page.round;
        start = std::chrono::steady_clock::now();
        page.CommitChange(0);
        WhenReady([&] { return page.results > results && shown.GetRenderCount() > renders; },
                  [&] {
                    run.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                    change();
                  });
      };
      WhenReady([&] {
        return BenchPage::made != nullptr && BenchPage::made->results > 0 &&
               dialog.GetPreview()->Second().GetRenderCount() > 0;
      }, change);
      dialog.DoModal();
    }
    CFilterDialog2::SetPageMaker(nullptr);
    KIMDeleteImage(photo);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(texts);
  }
  KbaDeleteRegKeyRecursiveW(L"", 0);
  KdaDone();
  return run;
}

// The preview's size of the last dialog run, for the peers.
std::pair<int, int>& PreviewSize() {
  static std::pair<int, int> size{0, 0};
  return size;
}

void DialogPreview(benchmark::State& state, const BenchFilter& filter) {
  Photo();
  const PreviewRun run = RunPreview(filter);
  if (static_cast<int>(run.seconds.size()) != kChanges) {
    state.SkipWithError("the dialog showed no result");
    return;
  }
  PreviewSize() = {run.width, run.height};
  size_t next = 0;
  for (auto _ : state) state.SetIterationTime(run.seconds[next++ % run.seconds.size()]);
  state.counters["preview_width"] = run.width;
  state.counters["preview_height"] = run.height;
}

// The photo at the preview's size in libvips' format, made once.
const std::string& PreviewSizedPicture() {
  static const std::string picture = [] {
    const fs::path path = BenchFolder() / "preview.v";
    const auto [w, h] = PreviewSize();
    const std::string size = std::to_string(w) + "x" + std::to_string(h) + "!";
    const fs::path png = BenchFolder() / "preview.png";
    RunQuietly({"convert", Photo(), "-resize", size, png.string()});
    RunQuietly({"vips", "copy", png.string(), path.string()});
    return path.string();
  }();
  return picture;
}

void VipsOnPreview(benchmark::State& state, std::vector<std::string> operation) {
  if (PreviewSize().first == 0) {
    state.SkipWithError("no preview size: the dialog's benchmark did not run");
    return;
  }
  const std::string in = PreviewSizedPicture(), out = (BenchFolder() / "vips_out.v").string();
  operation.insert(operation.begin() + 2, {in, out});
  for (auto _ : state) {
    if (!RunQuietly(operation)) {
      state.SkipWithError("vips failed");
      return;
    }
  }
}

// The Gaussian blur moves between sigma 3 and 4; the unsharp mask's default radius is 7.
void RegisterAll() {
  for (const BenchFilter& filter : kBenchFilters) {
    benchmark::RegisterBenchmark((std::string("DialogPreview/") + filter.name).c_str(),
                                 [&filter](benchmark::State& state) { DialogPreview(state, filter); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kChanges)
        ->UseManualTime();
  }
  benchmark::RegisterBenchmark("VipsOnPreview/gaussblur",
                               [](benchmark::State& state) { VipsOnPreview(state, {"vips", "gaussblur", "3"}); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(BenchIterations(10))
      ->UseRealTime();
  benchmark::RegisterBenchmark("VipsOnPreview/sharpen",
                               [](benchmark::State& state) { VipsOnPreview(state, {"vips", "sharpen", "--sigma=7"}); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(BenchIterations(10))
      ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
