// SPDX-License-Identifier: GPL-3.0-or-later
// Bulk thumbnails: 256 camera-like 24-megapixel JPEGs (grain, quality 90, 4:2:0 chroma, EXIF)
// made into 256-pixel thumbnails, 32 at a time. The references run in 32 processes at once:
// vipsthumbnail, and ImageMagick's -thumbnail with and without -define jpeg:size. Ours runs
// in 32 threads of this process through the loader's thumbnail path (reduced-size decoding,
// then the resize) into the disk cache, cold (empty cache) and warm (every thumbnail cached),
// beside libvips in 32 threads of this process, each making a thumbnail as vipsthumbnail does
// (shrink on load, resize, JPEG written), one file to a thread as ours. Last, the media worker
// serves all 256 requests against one vipsthumbnail process at a time. One run; prints the
// seconds and the ratios. Run from the optimised build: build-release/bench/thumbnail_bench.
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

#include <vips/vips.h>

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

// libvips' thumbnail of the file, written as a JPEG as vipsthumbnail writes it; false on failure.
bool VipsThumbnail(const fs::path& file, const fs::path& out) {
  VipsImage* thumbnail = nullptr;
  if (vips_thumbnail(file.c_str(), &thumbnail, kThumbnail, nullptr) != 0) return false;
  const bool saved = vips_jpegsave(thumbnail, out.c_str(), nullptr) == 0;
  g_object_unref(thumbnail);
  return saved;
}

}  // namespace

int main(int, char** argv) {
  if (VIPS_INIT(argv[0])) return 1;
  // Each thread makes one thumbnail at a time, as ours, and nothing is served from a cache.
  vips_concurrency_set(1);
  vips_cache_set_max(0);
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
  std::atomic<int> vipsFailed{0};
  const double vipsThreads = SecondsOf([&] {
    InParallel(kParallel, [&](int i) {
      if (!VipsThumbnail(files[i], out / ("t" + std::to_string(i) + ".jpg"))) ++vipsFailed;
    });
  });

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
  vips_shutdown();
  if (vipsFailed > 0) std::fprintf(stderr, "libvips failed on %d files\n", vipsFailed.load());

  std::printf("%d files of %dx%d to %d px, %d at a time\n", kFiles, kWidth, kHeight, kThumbnail, kParallel);
  std::printf("vipsthumbnail, 32 processes        %8.2f s\n", vips);
  std::printf("convert -thumbnail, 32 processes   %8.2f s\n", magick);
  std::printf("  with -define jpeg:size            %8.2f s\n", magickSized);
  std::printf("ours, 32 threads, cold cache       %8.2f s  (vipsthumbnail / ours: %.2f)\n", cold, vips / cold);
  std::printf("ours, 32 threads, warm cache       %8.2f s  (cold / warm: %.1f)\n", warm, cold / warm);
  std::printf("libvips, 32 threads, in process    %8.2f s  (ours / libvips, cold: %.2f)\n", vipsThreads, cold / vipsThreads);
  std::printf("media worker, one thread            %8.2f s\n", worker);
  std::printf("vipsthumbnail, one process at once %8.2f s  (vipsthumbnail / worker: %.2f)\n", vipsOne, vipsOne / worker);
  return 0;
}
