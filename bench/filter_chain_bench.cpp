// SPDX-License-Identifier: GPL-3.0-or-later
// Batch filter chains over 100 photos of 24 megapixels, each side over the same files into a
// folder of its own, timed by the clock:
// - fit into 1920 x 1920 (Lanczos), unsharp mask and JPEG at quality 85: the filter queue (the
//   engine's driver program, a whole process) beside the filter dialog's "apply to all" as the
//   browser opens it (in this process, on the headless window host, from the button to the
//   dialog's end) and beside one mogrify process with the same steps;
// - a chain that changes no pixel (JPEG at quality 85 into another folder) beside djpeg piped
//   into cjpeg for every file.
// Both report files per second. Run from the optimised build: build-release/bench/filter_chain_bench.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "bench/bench_run.h"
#include "bench/bench_spawn.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/filters/driver/filter_chain_run.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_queue.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

const int kPhotos = static_cast<int>(BenchWork<int64_t>(100, 2));

// The photos, made once: one 6000 x 4000 picture with detail, copied.
const std::vector<std::string>& Photos() {
  static const std::vector<std::string> photos = [] {
    std::vector<std::string> paths;
    const fs::path folder = BenchFolder() / "photos";
    fs::create_directories(folder);
    const std::string size = BenchSmoke() ? "600x400" : "6000x4000";
    const fs::path first = folder / "photo000.jpg";
    RunQuietly({"convert", "-size", size, "gradient:navy-orange", "-attenuate", "0.6", "+noise", "Gaussian",
                "-quality", "92", first.string()});
    for (int i = 0; i < kPhotos; ++i) {
      const fs::path copy = folder / ("photo" + std::to_string(1000 + i).substr(1) + ".jpg");
      if (i > 0) fs::copy_file(first, copy, fs::copy_options::overwrite_existing);
      paths.push_back(copy.string());
    }
    return paths;
  }();
  return photos;
}

// An empty output folder for one side.
std::string FreshOutput(const std::string& name) {
  const fs::path folder = BenchFolder() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

void RunTimed(benchmark::State& state, const std::string& output, const std::function<bool(const std::string&)>& run) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = FreshOutput(output);
    state.ResumeTiming();
    if (!run(folder)) {
      state.SkipWithError("the run failed");
      return;
    }
  }
  state.counters["files_per_s"] = benchmark::Counter(kPhotos, benchmark::Counter::kIsIterationInvariantRate);
}

bool RunDriver(const std::string& chain, const std::string& folder) {
  std::vector<std::string> args{KELVO_FILTER_DRIVER, "--chain", chain + " | Path PPFolderR=1 PPFolder=" + folder};
  args.insert(args.end(), Photos().begin(), Photos().end());
  return SpawnAndWait(args, true) == 0;
}

const char kFitUnsharpJpeg[] =
    "Size PSNoCropWidth=1920 PSNoCropHeight=1920 PSIQuality=6 | Unsharp Type=1 Strength=50 Radius=20.0 "
    "Treshold=0 | Format PFPalette=90 PFJpegQuality=85";

void QueueFitUnsharpJpeg(benchmark::State& state) {
  Photos();
  RunTimed(state, "queue", [](const std::string& folder) { return RunDriver(kFitUnsharpJpeg, folder); });
}

// The filter dialog in chain mode over the photos, its last used chain the one given: "apply to
// all" is pressed once the dialog stands, and the time runs until the dialog, every photo done,
// ends itself. Negative when the run failed.
double DialogApplyToAllSeconds(const std::string& chain, const std::string& folder) {
  KdaInit();
  KbaSetRegRoot("Software\\KelvoFilterDialogBench");
  double seconds = -1;
  {
    const kp::ui::null_host::Scope host;
    HMODULE texts = nullptr;
    if (!kp::ui::RegisterStandardControlClasses() || LoadLanguageResourceDll("KLURes", &texts) != S_OK) return -1;
    AfxSetResourceHandle(texts);
    {
      CFilterQueue queue;
      if (LoadChainText(queue, kp::Utf8ToWide(chain + " | Path PPFolderR=1 PPFolder=" + folder))) {
        queue.SaveChain(L"Dialogs\\Filter2\\LastUsed");
      }
    }
    std::vector<std::wstring> paths;
    for (const std::string& photo : Photos()) paths.push_back(kp::Utf8ToWide(photo));
    std::vector<const wchar_t*> names;
    for (const std::wstring& path : paths) names.push_back(path.c_str());
    CFilterDialog2 dialog(nullptr, 0);
    dialog.AddFiles(names.data(), names.data(), static_cast<int>(names.size()));
    std::chrono::steady_clock::time_point start;
    kp::ui::null_host::WhenIdle([&] {
      start = std::chrono::steady_clock::now();
      ::PostMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(CFilterDialog2::kApplyAllId, BN_CLICKED), 0);
    });
    if (dialog.DoModal() == IDOK && dialog.Queue().GetFileList()->empty()) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(texts);
  }
  KbaDeleteRegKeyRecursiveW(L"", 0);
  KdaDone();
  return seconds;
}

void DialogApplyToAllFitUnsharpJpeg(benchmark::State& state) {
  Photos();
  for (auto _ : state) {
    const double seconds = DialogApplyToAllSeconds(kFitUnsharpJpeg, FreshOutput("dialog"));
    if (seconds < 0) {
      state.SkipWithError("the dialog's run failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["files_per_s"] = benchmark::Counter(kPhotos, benchmark::Counter::kIsIterationInvariantRate);
}

void MogrifyFitUnsharpJpeg(benchmark::State& state) {
  Photos();
  RunTimed(state, "mogrify", [](const std::string& folder) {
    std::vector<std::string> args{"mogrify", "-path",  folder,      "-filter", "Lanczos", "-resize", "1920x1920",
                                  "-unsharp", "3x2+0.5+0", "-quality", "85"};
    args.insert(args.end(), Photos().begin(), Photos().end());
    return RunQuietly(args);
  });
}

void QueuePixelsUnchangedJpeg(benchmark::State& state) {
  Photos();
  RunTimed(state, "queue_plain", [](const std::string& folder) {
    return RunDriver("Format PFPalette=90 PFJpegQuality=85", folder);
  });
}

void DjpegCjpeg(benchmark::State& state) {
  Photos();
  RunTimed(state, "djpeg", [](const std::string& folder) {
    std::vector<std::string> args{"sh", "-c",
                                  "for f in \"$@\"; do djpeg \"$f\" | cjpeg -quality 85 > \"" + folder +
                                      "/$(basename \"$f\")\" || exit 1; done",
                                  "sh"};
    args.insert(args.end(), Photos().begin(), Photos().end());
    return RunQuietly(args);
  });
}

BENCHMARK(QueueFitUnsharpJpeg)->Unit(benchmark::kSecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(DialogApplyToAllFitUnsharpJpeg)->Unit(benchmark::kSecond)->Iterations(BenchIterations(2))->UseManualTime();
BENCHMARK(MogrifyFitUnsharpJpeg)->Unit(benchmark::kSecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(QueuePixelsUnchangedJpeg)->Unit(benchmark::kSecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(DjpegCjpeg)->Unit(benchmark::kSecond)->Iterations(BenchIterations(2))->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
