// SPDX-License-Identifier: GPL-3.0-or-later
// Request to ready of the preview image cache: a camera-like 24-megapixel JPEG (grain, quality
// 90, 4:2:0 chroma, EXIF) requested by a fresh cache on the headless host's 1920x1080 screen
// until its window hears that the image is ready, at the request kinds of a preview and of the
// slide show, beside vipsthumbnail reducing the same file to 1920 pixels (and into the same
// 1920x1080 box) in a process of its own. Best of several rounds, the file in the page cache
// for both. The held size is printed: what each kind delivers is the media layer's choice.
// Last, the next photo prefetched while the first shows is asked for, as a key would: its
// request to ready against the 16.7 ms of one frame at 60 Hz; then that photo, now current,
// asked for again as each selection of it does: the time of one such hit.
//
// One run; prints the milliseconds and the ratios. Run from the optimised build:
// build-rel/bench/preview_cache_bench.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_images.h"
#include "bench/bench_run.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/media_loader.h"
#include "kba/runtime/cross_thread_calls.h"
#include "klu/viewer/preview_image_cache.h"
#include "platform/ui/host_null.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;  // 24 megapixels
const int kRounds = BenchWork(7, 1);
const int kHits = BenchWork(2000, 2);

// Remembers that the current entry's image is there.
class ReadyWindow : public CKluPreviewImageCache::Customize {
 public:
  void OnSelect(CKluPreviewImageCache::Entry*) override {}
  void OnImageReady(CKluPreviewImageCache::Entry* entry) override { ready = entry; }
  void OnClear(BOOL) override {}
  CKluPreviewImageCache::Entry* ready = nullptr;
};

}  // namespace

int main() {
  const fs::path& folder = BenchFolder();
  const fs::path ppm = folder / "photo.ppm", source = folder / "photo.jpg";
  WritePhotoPpm(ppm, kWidth, kHeight);
  if (!RunReference({"cjpeg", "-quality", "90", "-sample", "2x2", "-outfile", source.string(), ppm.string()}) ||
      !RunReference({"exiftool", "-q", "-overwrite_original", "-Make=Bench", "-Model=Grain 24", source.string()})) {
    std::fprintf(stderr, "cannot make the source file\n");
    return 1;
  }
  fs::remove(ppm);

  const kp::ui::null_host::Scope host;
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  CKluCoordinator coordinator;
  // The kind a preview asks with by default, and the slide show's.
  struct Timed {
    int kind;
    SIZE held;
    double ms;
  };
  Timed timed[] = {{CKluPreviewImageCache::kDefaultRequestKind, {}, 0}, {KDA_LOAD_LARGE_PREVIEW, {}, 0}};
  for (Timed& run : timed) {
    run.ms = BestOfMs(kRounds, [&] {
      CKluPreviewImageCache cache;
      ReadyWindow window;
      cache.Init(context, &coordinator, 3, 0);
      cache.SetRequestKind(run.kind);
      cache.AddCustomize(&window);
      cache.RequestFile(source.wstring().c_str());
      while (!window.ready) {
        tcWaitForCall(5);
        KdaCheckForEvents(0);
      }
      run.held = SIZE{KIMWidth(window.ready->image), KIMHeight(window.ready->image)};
      cache.Release();
    });
  }
  // The next photo prefetched while the current one shows, then asked for as a key would.
  const fs::path next = folder / "next.jpg";
  fs::copy_file(source, next);
  SIZE nextHeld{};
  double servedMs = 1e30, hitUs = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    CKluPreviewImageCache cache;
    ReadyWindow window;
    cache.Init(context, &coordinator, 3, 0);
    cache.AddCustomize(&window);
    cache.RequestFile(source.wstring().c_str());
    kp::ComPtr<IKluPath> nextPath;
    KluCreateShellPathFromPath(next.wstring().c_str(), nextPath.Put());
    cache.Prefetch(nextPath.Get(), 0);
    while (window.ready == nullptr || cache.GetEntry(1)->pending || cache.GetEntry(0)->pending) {
      tcWaitForCall(5);
      KdaCheckForEvents(0);
    }
    window.ready = nullptr;
    servedMs = std::min(servedMs, BestOfMs(1, [&] { cache.Request(nextPath.Get(), 0); }));
    if (window.ready) nextHeld = SIZE{KIMWidth(window.ready->image), KIMHeight(window.ready->image)};
    const double hitsMs = BestOfMs(1, [&] {
      for (int hit = 0; hit < kHits; ++hit) cache.Request(nextPath.Get(), 0);
    });
    hitUs = std::min(hitUs, hitsMs * 1000 / kHits);
    cache.Release();
  }
  KdaContextClose(context);
  KdaDone();

  const std::string out = (folder / "vips.jpg").string();
  const double vips = BestOfMs(kRounds, [&] { RunReference({"vipsthumbnail", source.string(), "-s", "1920", "-o", out}); });
  const double vipsBox =
      BestOfMs(kRounds, [&] { RunReference({"vipsthumbnail", source.string(), "-s", "1920x1080", "-o", out}); });

  std::printf("%dx%d JPEG, best of %d\n", kWidth, kHeight, kRounds);
  std::printf("vipsthumbnail -s 1920                  %8.1f ms\n", vips);
  std::printf("vipsthumbnail -s 1920x1080             %8.1f ms\n", vipsBox);
  std::printf("prefetched next photo, request to ready (%ldx%ld) %8.3f ms  (one frame at 60 Hz: 16.7 ms)\n",
              static_cast<long>(nextHeld.cx), static_cast<long>(nextHeld.cy), servedMs);
  std::printf("the current photo asked for again, one hit  %8.2f us\n", hitUs);
  for (const Timed& run : timed) {
    std::printf("ours, kind %d, request to ready (%ldx%ld) %8.1f ms  (ours / vips -s 1920: %.2f, / 1920x1080: %.2f)\n",
                run.kind, static_cast<long>(run.held.cx), static_cast<long>(run.held.cy), run.ms, run.ms / vips,
                run.ms / vipsBox);
  }
  return 0;
}
