// SPDX-License-Identifier: GPL-3.0-or-later
// Bulk thumbnails: 256 camera-like 24-megapixel JPEGs (grain, quality 90, 4:2:0 chroma, EXIF)
// made into 256-pixel thumbnails, 32 at a time. The references run in 32 processes at once:
// vipsthumbnail, and ImageMagick's -thumbnail with and without -define jpeg:size. Ours runs
// in 32 threads through the loader's thumbnail path (reduced-size decoding, then the resize)
// into the disk cache, cold (empty cache) and warm (every thumbnail cached). Last, the media
// worker (one thread) serves all 256 requests against one vipsthumbnail process at a time.
// One run; prints the seconds and the ratios. Run from the optimised build:
// build-release/bench/thumbnail_bench.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_images.h"
#include "bench/bench_run.h"
#include "kba/cache_manager.h"
#include "kba/media/image_requests.h"
#include "kba/media/media_context.h"
#include "kba/media/notify.h"
#include "kba/media/shell_item.h"
#include "kba/media_events.h"
#include "kba/runtime/cross_thread_calls.h"
#include "kba/thread_calls.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;  // 24 megapixels
const int kFiles = BenchWork(256, 2);
constexpr int kParallel = 32;
constexpr int kThumbnail = 256;

using Clock = std::chrono::steady_clock;

double SecondsOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs job(i) for every file, `parallel` at a time.
void InParallel(int parallel, const std::function<void(int)>& job) {
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < parallel; ++t) {
    threads.emplace_back([&] {
      for (int i = next++; i < kFiles; i = next++) job(i);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

struct Delivered {
  int count = 0;
};

HRESULT CountThumbnail(void* user, tagKdaContext*, int32_t, KdaOperation*, void* data) {
  ++static_cast<Delivered*>(user)->count;
  KIMDeleteImage(reinterpret_cast<HIMAGE>(data));
  return S_OK;
}

}  // namespace

int main() {
  // The run's folder starts the support library, so the media layer starts after it, as in the programs.
  const fs::path& folder = BenchFolder();
  const fs::path out = folder / "out";
  fs::create_directories(out);
  KdaInit();

  // One camera-like file, its EXIF added, seen under 256 names.
  const fs::path ppm = folder / "photo.ppm";
  const fs::path source = folder / "photo.jpg";
  WritePhotoPpm(ppm, kWidth, kHeight);
  if (!RunReference({"cjpeg", "-quality", "90", "-sample", "2x2", "-outfile", source.string(), ppm.string()}) ||
      !RunReference({"exiftool", "-q", "-overwrite_original", "-Make=Bench", "-Model=Grain 24", "-DateTimeOriginal=2024:05:06 07:08:09",
           source.string()})) {
    std::fprintf(stderr, "cannot make the source file\n");
    return 1;
  }
  fs::remove(ppm);
  std::vector<fs::path> files;
  for (int i = 0; i < kFiles; ++i) {
    files.push_back(folder / ("photo" + std::to_string(i) + ".jpg"));
    fs::create_hard_link(source, files.back());
  }
  const std::string size = std::to_string(kThumbnail);

  const double vips = SecondsOf([&] {
    InParallel(kParallel, [&](int i) {
      RunReference({"vipsthumbnail", files[i].string(), "-s", size, "-o", (out / ("v" + std::to_string(i) + ".jpg")).string()});
    });
  });
  const double magick = SecondsOf([&] {
    InParallel(kParallel, [&](int i) {
      RunReference({"convert", files[i].string(), "-thumbnail", size + "x" + size, (out / ("m" + std::to_string(i) + ".jpg")).string()});
    });
  });
  const double magickSized = SecondsOf([&] {
    InParallel(kParallel, [&](int i) {
      RunReference({"convert", "-define", "jpeg:size=" + std::to_string(2 * kThumbnail) + "x" + std::to_string(2 * kThumbnail),
           files[i].string(), "-thumbnail", size + "x" + size, (out / ("s" + std::to_string(i) + ".jpg")).string()});
    });
  });

  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  KdaContextSetThumbnailSizes(context, kThumbnail, kThumbnail);
  IKluCacheManager* cache = KdaContextCacheManager(context);
  cache->Open((folder / "cache").wstring().c_str(), TRUE, 2000);
  const auto ours = [&] {
    InParallel(kParallel, [&](int i) {
      // Each thread loads on a context of its own that shares the cache.
      tagKdaContext* own = KdaContextCreate_ThreadTransfer(context);
      IKdaItem* item = KdaCreateShellItem(nullptr, files[i].wstring().c_str(), KDA_ITEM_OPTIONS_FOLDER);
      KdaLoadedImage record{};
      if (item) item->LoadImage(own, KDA_LOAD_THUMBNAIL, &record);
      if (item) item->Release();
      KdaFreeLoadedImage(&record);
      KdaContextRelease(own);
    });
  };
  const double cold = SecondsOf(ours);
  const double warm = SecondsOf(ours);

  // The worker, one thread, against one vipsthumbnail process at a time.
  cache->Open((folder / "cache2").wstring().c_str(), TRUE, 2000);
  Delivered delivered;
  KdaNotify* notify = KdaNotifyCreateFromCallback(context, CountThumbnail, &delivered);
  const double worker = SecondsOf([&] {
    for (const fs::path& file : files) {
      IKdaItem* item = KdaCreateShellItem(context, file.wstring().c_str(), KDA_ITEM_OPTIONS_FOLDER);
      KdaOperation* operation = nullptr;
      if (item) item->RequestImage(context, KDA_LOAD_THUMBNAIL, notify, &operation);
      if (item) item->Release();
    }
    while (delivered.count < kFiles) {
      tcWaitForCall(100);
      KdaCheckForEvents(0);
    }
  });
  const double vipsOne = SecondsOf([&] {
    InParallel(1, [&](int i) {
      RunReference({"vipsthumbnail", files[i].string(), "-s", size, "-o", (out / ("w" + std::to_string(i) + ".jpg")).string()});
    });
  });
  KdaNotifyClose(notify);
  cache->Close();
  KdaContextClose(context);
  KdaDone();

  std::printf("%d files of %dx%d to %d px, %d at a time\n", kFiles, kWidth, kHeight, kThumbnail, kParallel);
  std::printf("vipsthumbnail, 32 processes        %8.2f s\n", vips);
  std::printf("convert -thumbnail, 32 processes   %8.2f s\n", magick);
  std::printf("  with -define jpeg:size            %8.2f s\n", magickSized);
  std::printf("ours, 32 threads, cold cache       %8.2f s  (vipsthumbnail / ours: %.2f)\n", cold, vips / cold);
  std::printf("ours, 32 threads, warm cache       %8.2f s  (cold / warm: %.1f)\n", warm, cold / warm);
  std::printf("media worker, one thread            %8.2f s\n", worker);
  std::printf("vipsthumbnail, one process at once %8.2f s  (vipsthumbnail / worker: %.2f)\n", vipsOne, vipsOne / worker);
  return 0;
}
