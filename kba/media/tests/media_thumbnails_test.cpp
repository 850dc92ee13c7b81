// SPDX-License-Identifier: GPL-3.0-or-later
// Thumbnails of a folder of real files through the media worker and the disk cache.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kba/cache_manager.h"
#include "kba/file_previews.h"
#include "kba/folder_previews.h"
#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_png.h"
#include "kba/kim_saving.h"
#include "kba/kim_transparency.h"
#include "kba/media/image_requests.h"
#include "kba/media/media_context.h"
#include "kba/media/media_loader.h"
#include "kba/media/media_worker.h"
#include "kba/media/notify.h"
#include "kba/media/shell_item.h"
#include "kba/runtime/cross_thread_calls.h"
#include "kba/thread_calls.h"
#include "platform/win/file_handles.h"
#include "platform/win/sync.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Thumbnail {
  HIMAGE image = 0;
  uint32_t flags = 0;
  int count = 0;
};

HRESULT Collect(void* user, tagKdaContext*, int32_t code, KdaOperation* operation, void* data) {
  auto& received = *static_cast<std::map<KdaOperation*, Thumbnail>*>(user);
  EXPECT_EQ(code, KDA_EVENT_THUMBNAIL);
  Thumbnail& thumbnail = received[operation];
  thumbnail.image = reinterpret_cast<HIMAGE>(data);
  thumbnail.flags = operation->flags;
  ++thumbnail.count;
  return S_OK;
}

// A smooth picture: gradients and a soft disc.
HIMAGE SmoothPicture(int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  BYTE* bits = KIMGetBits(image);
  const int stride = KIMGetScanBytes(image);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = x - width * 0.6, dy = y - height * 0.4;
      const double disc = 120.0 * std::exp(-(dx * dx + dy * dy) / (2.0 * (width / 6.0) * (width / 6.0)));
      BYTE* pixel = bits + y * stride + x * 3;
      pixel[0] = static_cast<BYTE>(std::min(255.0, 40 + 150.0 * x / width));
      pixel[1] = static_cast<BYTE>(std::min(255.0, 30 + 100.0 * y / height + disc));
      pixel[2] = static_cast<BYTE>(std::min(255.0, 200 - 120.0 * (x + y) / (width + height) + disc / 2));
    }
  }
  return image;
}

void SavePicture(const fs::path& path, UINT format, int width, int height) {
  const HIMAGE image = SmoothPicture(width, height);
  const tagKbaFormatInfo settings{format, 0, 90, 0, 0, 0, 0};
  ASSERT_TRUE(KimSaveImageToFileW(path.wstring().c_str(), image, &settings, nullptr, nullptr, nullptr)) << path;
  KIMDeleteImage(image);
}

class MediaThumbnails : public StartedMedia {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartedMedia::SetUp());
    ASSERT_EQ(KdaContextCacheManager(context_)->Open((dir_ / "cache").wstring().c_str(), FALSE, 100), S_OK);
    notify_ = KdaNotifyCreateFromCallback(context_, Collect, &received_);
  }
  void TearDown() override {
    for (auto& [operation, thumbnail] : received_) KIMDeleteImage(thumbnail.image);
    KdaNotifyClose(notify_);
    StartedMedia::TearDown();
  }
  // A thumbnail request of the file's item, as a folder makes it.
  KdaOperation* Request(const fs::path& path, int32_t kind = KDA_LOAD_THUMBNAIL) {
    IKdaItem* item = KdaCreateShellItem(context_, path.wstring().c_str(), KDA_ITEM_OPTIONS_FOLDER);
    EXPECT_NE(item, nullptr) << path;
    KdaOperation* operation = nullptr;
    if (item) item->RequestImage(context_, kind, notify_, &operation);
    if (item) item->Release();
    return operation;
  }
  void WaitFor(size_t count) {
    for (int round = 0; round < 300 && received_.size() < count; ++round) {
      tcWaitForCall(100);
      KdaCheckForEvents(0);
    }
    ASSERT_EQ(received_.size(), count);
  }
  void Forget() {
    for (auto& [operation, thumbnail] : received_) KIMDeleteImage(thumbnail.image);
    received_.clear();
  }
  // The file's thumbnail from the worker, or with the worker paused from the cache at
  // submission; 0 when none came (a failure is recorded).
  HIMAGE FreshOrCached(const fs::path& path, bool cached) {
    Forget();
    if (cached) KdaThreadPause(TRUE, FALSE);
    EXPECT_NE(Request(path), nullptr);
    if (cached) {
      KdaCheckForEvents(0);
      KdaThreadPause(FALSE, TRUE);
      EXPECT_EQ(received_.size(), 1u) << "the thumbnail is cached";
    } else {
      WaitFor(1);
    }
    return received_.empty() ? 0 : received_.begin()->second.image;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("media_thumbnails");
  KdaNotify* notify_ = nullptr;
  std::map<KdaOperation*, Thumbnail> received_;
};

TEST_F(MediaThumbnails, FolderThroughTheWorkerThenFromTheCache) {
  const fs::path photos = dir_ / "photos";
  fs::create_directories(photos);
  const std::vector<fs::path> pictures = {photos / "a.jpg", photos / "b.jpg", photos / "c.png", photos / "d.jpg"};
  for (size_t i = 0; i < pictures.size(); ++i) {
    SavePicture(pictures[i], pictures[i].extension() == ".png" ? kKimFormatPNG : kKimFormatJPEG, 640 + 32 * static_cast<int>(i), 480);
  }
  const fs::path busy = photos / "busy.jpg";
  SavePicture(busy, kKimFormatJPEG, 400, 300);
  kelvo::test::WriteFileBytes(photos / "notes.txt", "not a picture");

  // Another writer holds the file: every attempt finds it busy.
  const HANDLE writer = CreateFileW(busy.wstring().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  std::map<fs::path, KdaOperation*> operations;
  for (const fs::path& path : pictures) operations[path] = Request(path);
  operations[busy] = Request(busy);
  operations[photos / "notes.txt"] = Request(photos / "notes.txt");
  WaitFor(operations.size());
  CloseHandle(writer);

  for (const fs::path& path : pictures) {
    const Thumbnail& thumbnail = received_[operations[path]];
    ASSERT_NE(thumbnail.image, 0u) << path;
    EXPECT_EQ(KIMWidth(thumbnail.image), 160) << path;
    EXPECT_LE(KIMHeight(thumbnail.image), 120) << path;
    EXPECT_EQ(thumbnail.flags, 0u) << path;
  }
  const Thumbnail& gaveUp = received_[operations[busy]];
  EXPECT_EQ(gaveUp.image, 0u);
  EXPECT_EQ(gaveUp.flags & (KDA_OPERATION_GAVE_UP | KDA_OPERATION_BUSY_RETRY),
            KDA_OPERATION_GAVE_UP | KDA_OPERATION_BUSY_RETRY);
  const Thumbnail& text = received_[operations[photos / "notes.txt"]];
  EXPECT_EQ(text.image, 0u);
  EXPECT_EQ(text.flags, 0u);
  int used = 0;
  KdaContextCacheManager(context_)->GetCounts(nullptr, &used);
  EXPECT_EQ(used, static_cast<int>(pictures.size()));

  // Second run, the worker paused: the thumbnails come from the cache at submission.
  Forget();
  KdaThreadPause(TRUE, FALSE);
  for (const fs::path& path : pictures) operations[path] = Request(path);
  KdaCheckForEvents(0);
  ASSERT_EQ(received_.size(), pictures.size());
  for (const fs::path& path : pictures) EXPECT_EQ(KIMWidth(received_[operations[path]].image), 160) << path;
  KdaThreadPause(FALSE, TRUE);
}

// A paint checks its cells against the cache in one batch and hands the thumbnails it misses
// to the worker, whose work checks the cache again: the batch lets the cache go with each
// request, so the worker serves it while the batch lasts.
TEST_F(MediaThumbnails, ARequestMadeInsideACacheBatchIsServedBeforeTheBatchEnds) {
  const fs::path photo = dir_ / "photo.jpg";
  SavePicture(photo, kKimFormatJPEG, 320, 240);
  const KluCacheBatch batch(KdaContextCacheManager(context_));
  ASSERT_NE(Request(photo), nullptr);
  WaitFor(1);
  EXPECT_EQ(KIMWidth(received_.begin()->second.image), 160);
}

TEST_F(MediaThumbnails, CacheOnlyRequestForAnUncachedFileGivesNothing) {
  const fs::path photo = dir_ / "photo.jpg";
  SavePicture(photo, kKimFormatJPEG, 320, 240);
  EXPECT_EQ(Request(photo, KDA_LOAD_CACHED_THUMBNAIL), nullptr);
  KdaCheckForEvents(0);
  EXPECT_TRUE(received_.empty());
}

TEST_F(MediaThumbnails, ChangedFileIsDecodedAgain) {
  const fs::path photo = dir_ / "photo.jpg";
  SavePicture(photo, kKimFormatJPEG, 320, 240);
  Request(photo);
  WaitFor(1);
  Forget();
  SavePicture(photo, kKimFormatJPEG, 240, 320);  // another size: the cached entry no longer fits the file
  Request(photo);
  WaitFor(1);
  EXPECT_EQ(KIMHeight(received_.begin()->second.image), 120);
  EXPECT_EQ(KIMWidth(received_.begin()->second.image), 90);
}

TEST_F(MediaThumbnails, PrefetchFillsTheCacheOnTheCallingThread) {
  const fs::path photo = dir_ / "photo.jpg";
  const fs::path other = dir_ / "other.png";
  const fs::path text = dir_ / "notes.txt";
  SavePicture(photo, kKimFormatJPEG, 640, 480);
  SavePicture(other, kKimFormatPNG, 480, 640);
  kelvo::test::WriteFileBytes(text, "not a picture");

  HIMAGE thumbnail = 0;
  ASSERT_EQ(KdaCachePrefetchImage(context_, photo.wstring().c_str(), &thumbnail), S_OK);
  ASSERT_NE(thumbnail, 0u);
  EXPECT_EQ(KIMWidth(thumbnail), 160);
  KIMDeleteImage(thumbnail);
  EXPECT_EQ(KdaCachePrefetchImage(context_, other.wstring().c_str(), nullptr), S_OK);
  EXPECT_EQ(KdaCachePrefetchImage(context_, text.wstring().c_str(), &thumbnail), S_OK);
  EXPECT_EQ(thumbnail, 0u);
  int used = 0;
  KdaContextCacheManager(context_)->GetCounts(nullptr, &used);
  EXPECT_EQ(used, 2);
  // Both are served from the cache alone now.
  EXPECT_NE(Request(photo, KDA_LOAD_CACHED_THUMBNAIL), nullptr);
  EXPECT_NE(Request(other, KDA_LOAD_CACHED_THUMBNAIL), nullptr);
  KdaCheckForEvents(0);
  EXPECT_EQ(received_.size(), 2u);

  EXPECT_EQ(KdaCachePrefetchImage(nullptr, photo.wstring().c_str(), &thumbnail), E_INVALIDARG);
  EXPECT_EQ(KdaCachePrefetchImage(context_, L"", &thumbnail), E_INVALIDARG);
  EXPECT_EQ(KdaCachePrefetch(context_, nullptr, &thumbnail), E_INVALIDARG);
}

// The picture's opacity, rows of width bytes, from the top or the bottom as the image keeps them.
std::string OpacityOf(HIMAGE image) {
  int owned = 0;
  const HIMAGE alpha = KimGetTransparencyAsAlpha(image, 0, &owned);
  std::string bytes;
  for (int y = 0; alpha && y < KIMHeight(alpha); ++y)
    bytes.append(reinterpret_cast<const char*>(KIMGetBits(alpha)) + y * KIMGetScanBytes(alpha), KIMWidth(alpha));
  if (owned) KIMDeleteImage(alpha);
  return bytes;
}

// A PNG file with transparent, half-transparent and opaque columns (the same on every row) keeps
// its opacity in the thumbnail from the file and in the one the cache gives back: ImageMagick's
// alpha values, and a picture the cells draw through its transparency.
TEST_F(MediaThumbnails, ATransparentPngsThumbnailKeepsItsAlphaThroughTheCache) {
  const fs::path png = dir_ / "clear.png";
  const auto made = kelvo::test::RunProgram(
      "/usr/bin/convert", {"-size", "60x40", "xc:none", "-fill", "rgba(200,40,40,0.5)", "-draw", "rectangle 20,0 39,39",
                           "-fill", "rgb(40,40,200)", "-draw", "rectangle 40,0 59,39", png.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%A", png.string()}).out, "True");
  const auto extracted =
      kelvo::test::RunProgram("/usr/bin/convert", {png.string(), "-alpha", "extract", "-depth", "8", "gray:-"});
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  const std::string& theirs = extracted.out;
  ASSERT_EQ(theirs.size(), 60u * 40u);
  ASSERT_EQ(theirs.front(), '\0');
  ASSERT_EQ(static_cast<BYTE>(theirs.back()), 255);

  // The second time the worker is paused: the thumbnail comes from the cache at submission.
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "from the cache" : "from the file");
    const HIMAGE thumbnail = FreshOrCached(png, cached);
    ASSERT_NE(thumbnail, 0u);
    EXPECT_EQ(KIMWidth(thumbnail), 60);
    EXPECT_TRUE(KIMIsImageTransparent(thumbnail));
    const std::string ours = OpacityOf(thumbnail);
    EXPECT_TRUE(ours == theirs) << ours.size() << " opacity bytes, not ImageMagick's " << theirs.size();
  }
}

// The picture composed onto white as ImageMagick composes it, at the thumbnail's size: rows of
// blue, green, red bytes.
std::string ComposedByImageMagick(const fs::path& png, int width, int height) {
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/convert", {png.string(), "-background", "white", "-flatten", "-resize",
                           std::to_string(width) + "x" + std::to_string(height) + "!", "-depth", "8", "bgr:-"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

// The thumbnail composed onto white by its transparency, in the same byte order.
std::string ComposedOntoWhite(HIMAGE thumbnail) {
  const HIMAGE flat = FlattenImageTransparency(thumbnail, RGB(255, 255, 255));
  std::string bytes;
  for (int y = 0; flat && y < KIMHeight(flat); ++y)
    bytes.append(reinterpret_cast<const char*>(KIMGetBits(flat)) + y * KIMGetScanBytes(flat), KIMWidth(flat) * 3);
  if (flat) KIMDeleteImage(flat);
  return bytes;
}

double MeanDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 255.0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<BYTE>(a[i]) - static_cast<BYTE>(b[i]));
  return sum / static_cast<double>(a.size());
}

// Pictures whose hidden colour is black under a transparent left half (the same on every row):
// colour-keyed PNG and GIF files, a grey+alpha PNG, reduced or not, and a PNG whose alpha is
// opaque everywhere. The thumbnail from the file and the one from the cache both show
// ImageMagick's composition onto white; they stay transparent except where a grey picture is
// reduced (composed onto white first) or nothing is transparent; and the file preview that
// consumers copy without blending is already opaque and shows the same.
TEST_F(MediaThumbnails, TransparentPicturesThumbnailsShowWhatImageMagickComposesOntoWhite) {
  struct Case {
    const char* name;
    std::vector<std::string> draw;  // ImageMagick's arguments before the file name
    const char* coder;              // written before the file name
    int width, height;              // of the thumbnail
    bool transparent;
  };
  const std::vector<Case> cases = {
      {"keyed.png",
       {"-size", "60x40", "xc:black", "-fill", "rgb(200,40,40)", "-draw", "rectangle 30,0 59,39", "-transparent",
        "black"},
       "PNG8:", 60, 40, true},
      {"keyed_rgb.png",
       {"-size", "60x40", "xc:black", "-fill", "rgb(200,40,40)", "-draw", "rectangle 30,0 59,39", "-transparent",
        "black", "-define", "png:color-type=2"},
       "", 60, 40, true},
      {"keyed_grey.png",
       {"-size", "60x40", "xc:black", "-fill", "gray(60%)", "-draw", "rectangle 30,0 59,39", "-transparent", "black",
        "-define", "png:color-type=0", "-define", "png:bit-depth=8"},
       "", 60, 40, true},
      {"keyed.gif",
       {"-size", "60x40", "xc:black", "-fill", "rgb(200,40,40)", "-draw", "rectangle 30,0 59,39", "-transparent",
        "black"},
       "", 60, 40, true},
      {"keyed_reduced.png",
       {"-size", "800x600", "xc:black", "-fill", "rgb(200,40,40)", "-draw", "rectangle 400,0 799,599", "-transparent",
        "black"},
       "PNG8:", 160, 120, true},
      {"grey_alpha_reduced.png",
       {"-size", "800x600", "xc:none", "-fill", "graya(60%,1)", "-draw", "rectangle 400,0 799,599", "-define",
        "png:color-type=4"},
       "", 160, 120, false},
      {"opaque_alpha.png", {"-size", "60x40", "xc:rgb(40,40,200)", "-alpha", "on", "-define", "png:color-type=6"}, "",
       60, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path png = dir_ / c.name;
    std::vector<std::string> args = c.draw;
    args.push_back(c.coder + png.string());
    const auto made = kelvo::test::RunProgram("/usr/bin/convert", args);
    ASSERT_EQ(made.exit_code, 0) << made.err;
    const std::string theirs = ComposedByImageMagick(png, c.width, c.height);
    ASSERT_EQ(theirs.size(), static_cast<size_t>(c.width) * c.height * 3);
    for (const bool cached : {false, true}) {
      SCOPED_TRACE(cached ? "from the cache" : "from the file");
      const HIMAGE thumbnail = FreshOrCached(png, cached);
      ASSERT_NE(thumbnail, 0u);
      ASSERT_EQ(KIMWidth(thumbnail), c.width);
      ASSERT_EQ(KIMHeight(thumbnail), c.height);
      EXPECT_EQ(KIMIsImageTransparent(thumbnail) != 0, c.transparent);
      EXPECT_LE(MeanDifference(ComposedOntoWhite(thumbnail), theirs), 6.0);
    }
    const HIMAGE preview = KdaGetFilePreviewW(context_, png.wstring().c_str());
    ASSERT_NE(preview, 0u);
    EXPECT_FALSE(KIMIsImageTransparent(preview));
    EXPECT_LE(MeanDifference(ComposedOntoWhite(preview), theirs), 6.0);
    KIMDeleteImage(preview);
  }
}

TEST(MediaLoader, ClassifiesFilesByName) {
  struct Case {
    const wchar_t* path;
    KdaMediaClass expected;
  };
  for (const Case c : {Case{L"/a/clip.MP4", KdaMediaClass::kVideo}, Case{L"/a/tune.mid", KdaMediaClass::kAudio},
                       Case{L"/a/film.mpeg", KdaMediaClass::kVideo}, Case{L"/a/odd.mpx", KdaMediaClass::kNone},
                       Case{L"/a/anim.FLC", KdaMediaClass::kAnimation}, Case{L"/a/photo.jpg", KdaMediaClass::kRaster},
                       Case{L"/a/noextension", KdaMediaClass::kNone}}) {
    EXPECT_EQ(KdaClassifyMediaFileW(c.path), c.expected) << c.path;
  }
}

TEST(MediaLoader, RootsAndEmptyFilesLoadNothing) {
  KdaLoadedImage record{};
  int error = 0;
  for (const wchar_t* root : {L"/", L"C:\\", L"c:/"}) {
    EXPECT_EQ(KdaLoadMediaFileW(nullptr, root, KDA_LOAD_FULL, &record, nullptr, &error, nullptr), 0) << root;
    EXPECT_EQ(error, -1);
  }
  const uint64_t empty = 0;
  EXPECT_EQ(KdaLoadMediaFileW(nullptr, L"/etc/hostname", KDA_LOAD_FULL, &record, nullptr, &error, &empty), 0);
  EXPECT_EQ(KdaLoadMediaFileW(nullptr, L"/etc/hostname", KDA_LOAD_THUMBNAIL, &record, nullptr, &error, nullptr), 0);
  EXPECT_EQ(record.kind, KDA_LOADED_NONE);
}

// Our thumbnail of a smooth photo against libvips' own: at least 30 dB PSNR.
TEST_F(MediaThumbnails, ThumbnailAgreesWithVipsthumbnail) {
  const fs::path photo = dir_ / "smooth.jpg";
  SavePicture(photo, kKimFormatJPEG, 1600, 1200);
  KdaContextSetThumbnailSizes(context_, 256, 256);
  KdaLoadedImage record{};
  ASSERT_EQ(KdaLoadMediaFileW(context_, photo.wstring().c_str(), KDA_LOAD_THUMBNAIL, &record, nullptr, nullptr, nullptr), 1);
  const HIMAGE ours = reinterpret_cast<HIMAGE>(record.object);
  const fs::path theirs_path = dir_ / "vips.png";
  const auto run = kelvo::test::RunProgram("/usr/bin/vipsthumbnail",
                                           {photo.string(), "-s", "256", "-o", theirs_path.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const HIMAGE theirs = KIMLoadImageW(nullptr, theirs_path.wstring().c_str(), nullptr, 0, 0);
  ASSERT_NE(theirs, 0u);
  ASSERT_EQ(KIMWidth(ours), KIMWidth(theirs));
  ASSERT_EQ(KIMHeight(ours), KIMHeight(theirs));
  ASSERT_EQ(KIMbpp(ours), 24);
  ASSERT_EQ(KIMbpp(theirs), 24);
  double squared = 0;
  int samples = 0;
  for (int y = 0; y < KIMHeight(ours); ++y) {
    const BYTE* a = KIMGetBits(ours) + y * KIMGetScanBytes(ours);
    const BYTE* b = KIMGetBits(theirs) + y * KIMGetScanBytes(theirs);
    for (int x = 0; x < KIMWidth(ours) * 3; ++x, ++samples) squared += (a[x] - b[x]) * (a[x] - b[x]);
  }
  const double psnr = 10 * std::log10(255.0 * 255.0 / (squared / samples));
  EXPECT_GE(psnr, 30.0);
  KIMDeleteImage(theirs);
  KdaFreeLoadedImage(&record);
}

size_t ProcessThreads() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// Thumbnails are made many at once, one to a thread: a thumbnail's reduction (large enough to
// be spread over the cores when made alone) starts no threads of its own, and the calling
// thread's team size is as it was afterwards.
TEST_F(MediaThumbnails, AThumbnailIsMadeOnItsCallersThreadAlone) {
  const fs::path photo = dir_ / "large.jpg";
  SavePicture(photo, kKimFormatJPEG, 2400, 1600);
  KdaContextSetThumbnailSizes(context_, 256, 256);
  size_t before = 0;
  size_t after = 0;
  int team = 0;
  std::thread caller([&] {
    omp_set_num_threads(4);
    before = ProcessThreads();
    KdaLoadedImage record{};
    EXPECT_EQ(KdaLoadMediaFileW(context_, photo.wstring().c_str(), KDA_LOAD_THUMBNAIL, &record, nullptr, nullptr,
                                nullptr),
              1);
    after = ProcessThreads();
    team = omp_get_max_threads();
    KdaFreeLoadedImage(&record);
  });
  caller.join();
  EXPECT_EQ(after, before);
  EXPECT_EQ(team, 4);
}

HRESULT KeepLoaded(void* user, tagKdaContext*, int32_t code, KdaOperation*, void* data) {
  EXPECT_EQ(code, KDA_EVENT_LOADED);
  auto* loaded = static_cast<KdaLoadedImage*>(data);
  *static_cast<KdaLoadedImage*>(user) = *loaded;
  *loaded = KdaLoadedImage{};
  return S_OK;
}

TEST_F(MediaThumbnails, FilePreviewCalls) {
  const fs::path photo = dir_ / "photo.jpg";
  SavePicture(photo, kKimFormatJPEG, 320, 240);
  EXPECT_EQ(KdaGetFilePreviewW(nullptr, photo.wstring().c_str()), 0u);
  EXPECT_EQ(KdaGetFilePreviewW(context_, nullptr), 0u);
  EXPECT_EQ(KdaGetFilePreviewAsync_CacheOnlyW(context_, photo.wstring().c_str(), notify_), nullptr)
      << "nothing is cached yet";

  const HIMAGE now = KdaGetFilePreviewW(context_, photo.wstring().c_str());
  ASSERT_NE(now, 0u);
  EXPECT_EQ(KIMWidth(now), 160);
  EXPECT_EQ(KIMHeight(now), 120);
  KIMDeleteImage(now);
  KdaOperation* cached = KdaGetFilePreviewAsync_CacheOnlyW(context_, photo.wstring().c_str(), notify_);
  ASSERT_NE(cached, nullptr);
  WaitFor(1);
  EXPECT_EQ(KIMWidth(received_[cached].image), 160);

  KdaLoadedImage loaded{};
  KdaNotify* images = KdaNotifyCreateFromCallback(context_, KeepLoaded, &loaded);
  ASSERT_NE(KdaGetFileImageAsyncW(context_, photo.wstring().c_str(), images), nullptr);
  for (int round = 0; round < 300 && loaded.kind == KDA_LOADED_NONE; ++round) {
    tcWaitForCall(100);
    KdaCheckForEvents(0);
  }
  ASSERT_EQ(loaded.kind, KDA_LOADED_IMAGE);
  EXPECT_EQ(KIMWidth(reinterpret_cast<HIMAGE>(loaded.object)), 320);
  KdaFreeLoadedImage(&loaded);
  KdaNotifyClose(images);
}

TEST_F(MediaThumbnails, FolderPreviewComposesItsPictures) {
  const fs::path folder = dir_ / "album";
  fs::create_directories(folder / "deeper");
  EXPECT_EQ(KdaLoadFolderPreviewAsHIMAGEW(context_, folder.wstring().c_str(), KDA_LOAD_THUMBNAIL), 0u)
      << "no picture and no frame: nothing";
  SavePicture(folder / "a.jpg", kKimFormatJPEG, 320, 240);
  SavePicture(folder / "b.jpg", kKimFormatJPEG, 240, 320);
  kelvo::test::WriteFileBytes(folder / "notes.txt", "not a picture");
  const HIMAGE preview = KdaLoadFolderPreviewAsHIMAGEW(context_, folder.wstring().c_str(), KDA_LOAD_THUMBNAIL);
  ASSERT_NE(preview, 0u);
  EXPECT_EQ(KIMWidth(preview), 160);
  EXPECT_EQ(KIMHeight(preview), 120);
  const HIMAGE mask = KIMGetImageTransparentImageEx(preview);
  ASSERT_NE(mask, 0u);
  // Rows are stored bottom-up.
  auto maskAt = [&](int x, int y) { return KIMGetBits(mask)[(119 - y) * KIMGetScanBytes(mask) + x]; };
  auto whiteAt = [&](int x, int y) {
    const BYTE* pixel = KIMGetBits(preview) + (119 - y) * KIMGetScanBytes(preview) + x * 3;
    return pixel[0] == 0xFF && pixel[1] == 0xFF && pixel[2] == 0xFF;
  };
  // Upper row: the two pictures, opaque; lower row: transparent white.
  const int upper = 30;
  const int lower = 90;
  EXPECT_EQ(maskAt(40, upper), 255);
  EXPECT_EQ(maskAt(120, upper), 255);
  EXPECT_FALSE(whiteAt(40, upper));
  EXPECT_EQ(maskAt(40, lower), 0);
  EXPECT_EQ(maskAt(120, lower), 0);
  EXPECT_TRUE(whiteAt(40, lower));
  KIMDeleteImage(preview);
}

// A colour-keyed picture is copied into the folder's preview composed onto white: its hidden
// colour (black) shows nowhere.
TEST_F(MediaThumbnails, FolderPreviewShowsAKeyedPictureOnWhite) {
  const fs::path folder = dir_ / "keyed";
  fs::create_directories(folder);
  const auto made =
      kelvo::test::RunProgram("/usr/bin/convert", {"-size", "320x240", "xc:black", "-fill", "rgb(200,40,40)", "-draw",
                                                   "rectangle 160,0 319,239", "-transparent", "black",
                                                   "PNG8:" + (folder / "keyed.png").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const HIMAGE preview = KdaLoadFolderPreviewAsHIMAGEW(context_, folder.wstring().c_str(), KDA_LOAD_THUMBNAIL);
  ASSERT_NE(preview, 0u);
  // Rows are stored bottom-up; the picture sits in the upper left quarter.
  auto pixelAt = [&](int x, int y) { return KIMGetBits(preview) + (119 - y) * KIMGetScanBytes(preview) + x * 3; };
  const BYTE* hidden = pixelAt(25, 30);
  const BYTE* shown = pixelAt(55, 30);
  EXPECT_GE(hidden[0] + hidden[1] + hidden[2], 3 * 250) << "the transparent half shows white";
  EXPECT_GT(shown[2], 150);
  EXPECT_LT(shown[0], 100);
  KIMDeleteImage(preview);
}

}  // namespace
