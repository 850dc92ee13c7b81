// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of 10,000 files: bound and listed by the folder model (KdaFolderOpenFromPathW, a
// full listing), listed again warm, listed again with the browser's filter of the known formats'
// extensions, and sorted by name, modification time and size, against
// `ls -l -v` on the same folder (its output thrown away). Then a folder of 80 JPEGs of 24
// megapixels: the time from opening it until the thumbnails of the first 60 items arrived,
// with an empty thumbnail cache (cold) and again from the cache (warm), against vipsthumbnail
// making the same 60 thumbnails. One run; prints milliseconds (the listing steps best of five)
// and the ratios to the peers. Run from the optimised build: build-rel/bench/folder_bench.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "kba/cache_manager.h"
#include "kba/folder_api.h"
#include "kba/folder_filter.h"
#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_saving.h"
#include "kba/media/media_context.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/media_formats.h"
#include "kba/runtime/cross_thread_calls.h"

namespace {

namespace fs = std::filesystem;

const int kFiles = BenchWork(10000, 100);
const int kRounds = BenchWork(5, 1);
constexpr int kPhotos = 80;
constexpr int kVisible = 60;
constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
constexpr int32_t kThumbnailArrived = 203;

using Clock = std::chrono::steady_clock;

double BestMs(const std::function<void()>& work) { return BestOfMs(kRounds, work); }

// Files of varied names, sizes and times, as a camera folder has them.
void MakeFolder(const fs::path& folder) {
  fs::create_directories(folder);
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < kFiles; ++i) {
    const fs::path file = folder / ("IMG_" + std::to_string((i * 7919) % kFiles) + (i % 5 ? ".jpg" : ".png"));
    std::ofstream(file) << std::string(static_cast<size_t>(i % 97) + 1, 'x');
    fs::last_write_time(file, now - std::chrono::minutes((i * 31) % 5000));
  }
}

// The folder's own filter limited, as the browser limits it when only the known formats show,
// to files of every kind whose extension is one of the formats' extensions.
void ShowKnownFormatsOnly(IKdaFolder* folder) {
  KdaExtFilter* list = KdaFormatCreateExtFilter();
  for (int index = 0; list; ++index) {
    const wchar_t* extensions = KdaFormatGetInfoW(index, nullptr);
    if (!extensions) break;
    if (KdaExtFilter* longer = KdaFormatAddExtensionW(list, extensions)) list = longer;
  }
  kp::ComPtr<IKdaFilter> filter;
  folder->GetFilter(filter.Put());
  filter->SetImageTypeMask(62);
  filter->SetExtFilter(list);
  filter->Prepare();
  KdaFormatDeleteExtFilter(list);
}

void ListAgain(IUnknown* folder) {
  KdaFolderForceRescan(folder);
  kp::ComPtr<IKdaFolder> object;
  folder->QueryInterface(IID_IKdaFolder, object.PutVoid());
  object->CheckForEvents();
}

// 24-megapixel JPEGs with texture, one picture copied under every name.
std::vector<fs::path> MakePhotos(const fs::path& folder) {
  fs::create_directories(folder);
  const HIMAGE image = KIMCreateImage(kPhotoWidth, kPhotoHeight, 24);
  BYTE* bits = KIMGetBits(image);
  const int stride = KIMGetScanBytes(image);
  uint32_t noise = 12345;
  for (int y = 0; y < kPhotoHeight; ++y) {
    for (int x = 0; x < kPhotoWidth * 3; ++x) {
      noise = noise * 1664525u + 1013904223u;
      bits[y * stride + x] = static_cast<BYTE>((x / 3 + y) / 40 + (noise >> 28));
    }
  }
  std::vector<fs::path> photos;
  const tagKbaFormatInfo jpeg{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
  const fs::path first = folder / "DSC_0000.jpg";
  KimSaveImageToFileW(first.wstring().c_str(), image, &jpeg, nullptr, nullptr, nullptr);
  KIMDeleteImage(image);
  photos.push_back(first);
  for (int i = 1; i < kPhotos; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "DSC_%04d.jpg", i);
    fs::copy_file(first, folder / name);
    photos.push_back(folder / name);
  }
  return photos;
}

int CountThumbnails(void* user, tagKdaContext*, int32_t code, KdaOperation*, void*) {
  if (code == kThumbnailArrived) ++*static_cast<int*>(user);
  return S_OK;
}

// Milliseconds from opening the folder until the thumbnails of its first kVisible items (by
// name) arrived, as a browser window asks for them; -1 when they did not within two minutes.
double FirstThumbnailsMs(tagKdaContext* context, const std::wstring& path) {
  int arrived = 0;
  KdaNotify* sink = KdaNotifyCreateFromCallback(context, &CountThumbnails, &arrived);
  const auto start = Clock::now();
  IUnknown* opened = KdaFolderOpenFromPathW(context, path.c_str());
  KdaFolderAdvise(opened, sink);
  ListAgain(opened);
  kp::ComPtr<IKdaFolder> object;
  opened->QueryInterface(IID_IKdaFolder, object.PutVoid());
  object->SetSortMode(2);
  KDAITEM node = KdaFolderGetNextItem(opened, nullptr);
  for (int i = 0; i < kVisible && node; ++i, node = KdaFolderGetNextItem(opened, node)) {
    KdaFolderSetItemVisible(opened, node, TRUE);
  }
  const auto deadline = start + std::chrono::minutes(2);
  while (arrived < kVisible && Clock::now() < deadline) {
    tcWaitForCall(2);
    KdaCheckForEvents(0);
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  object.Reset();
  KdaFolderClose(opened);
  KdaNotifyClose(sink);
  return arrived >= kVisible ? ms : -1;
}

}  // namespace

int main() {
  // The run's folder starts the support library, so the media layer starts after it, as in the programs.
  const fs::path folder = BenchFolder() / "photos";
  MakeFolder(folder);
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  const std::wstring path = folder.wstring();

  const double ls = BestMs([&] { RunReference({"sh", "-c", "ls -l -v '" + folder.string() + "' > /dev/null"}); });
  const double bind = BestMs([&] {
    IUnknown* opened = KdaFolderOpenFromPathW(context, path.c_str());
    ListAgain(opened);
    KdaFolderClose(opened);
  });
  IUnknown* opened = KdaFolderOpenFromPathW(context, path.c_str());
  ListAgain(opened);
  const double warm = BestMs([&] { ListAgain(opened); });
  kp::ComPtr<IKdaFolder> object;
  opened->QueryInterface(IID_IKdaFolder, object.PutVoid());
  auto sortMs = [&](int32_t mode) {
    return BestMs([&] {
      object->SetSortMode(0);
      object->SetSortMode(mode);
    });
  };
  const double byName = sortMs(2);
  const double byDate = sortMs(6);
  const double bySize = sortMs(3);
  const int count = KdaFolderGetItemCount(opened);
  ShowKnownFormatsOnly(object.Get());
  const double knownFormats = BestMs([&] { ListAgain(opened); });
  object.Reset();
  KdaFolderClose(opened);

  const fs::path photoFolder = BenchFolder() / "camera";
  const std::vector<fs::path> photos = MakePhotos(photoFolder);
  const fs::path cacheFolder = BenchFolder() / "cache";
  fs::create_directories(cacheFolder);
  KdaContextCacheManager(context)->Open((cacheFolder / "thumbnails").wstring().c_str(), FALSE, 1000);
  int width = 0;
  int height = 0;
  KdaContextGetThumbnailSize(context, &width, &height);
  const double cold = FirstThumbnailsMs(context, photoFolder.wstring());
  const double warmThumbnails = FirstThumbnailsMs(context, photoFolder.wstring());
  const fs::path peerOut = BenchFolder() / "vips";
  fs::create_directories(peerOut);
  std::vector<std::string> vips = {"vipsthumbnail", "-s", std::to_string(width) + "x" + std::to_string(height), "-o",
                                   (peerOut / "%s.jpg").string()};
  for (int i = 0; i < kVisible; ++i) vips.push_back(photos[static_cast<size_t>(i)].string());
  const auto peerStart = Clock::now();
  const bool peerRan = RunReference(vips);
  const double peer = std::chrono::duration<double, std::milli>(Clock::now() - peerStart).count();
  KdaContextClose(context);
  KdaDone();

  std::printf("folder of %d files (%d listed), best of %d, milliseconds\n", kFiles, count, kRounds);
  std::printf("  ls -l -v                 %8.1f\n", ls);
  std::printf("  bind and list            %8.1f  (%.2f x ls)\n", bind, bind / ls);
  std::printf("  list again (warm)        %8.1f  (%.2f x ls)\n", warm, warm / ls);
  std::printf("  list again, formats only %8.1f  (%.2f x ls)\n", knownFormats, knownFormats / ls);
  std::printf("  sort by name             %8.1f  (%.2f x ls)\n", byName, byName / ls);
  std::printf("  sort by modification     %8.1f  (%.2f x ls)\n", byDate, byDate / ls);
  std::printf("  sort by size             %8.1f  (%.2f x ls)\n", bySize, bySize / ls);
  std::printf("first %d thumbnails (%dx%d) of %d JPEGs of %dx%d, one run, milliseconds\n", kVisible, width, height,
              kPhotos, kPhotoWidth, kPhotoHeight);
  std::printf("  vipsthumbnail            %8.1f%s\n", peer, peerRan ? "" : "  (failed)");
  std::printf("  cold (empty cache)       %8.1f  (%.2f x vipsthumbnail)\n", cold, cold / peer);
  std::printf("  warm (from the cache)    %8.1f  (%.2f x vipsthumbnail)\n", warmThumbnails, warmThumbnails / peer);
  return 0;
}
