// SPDX-License-Identifier: GPL-3.0-or-later
// The preview image cache over the real media layer: camera-size JPEGs made by ImageMagick at
// test time are requested, superseded, prefetched, held through batch operations and upgraded
// to their full resolution, while a recording window hears what the cache tells it.
#include "klu/viewer/preview_image_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kba/image_rotation.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kba/kim_icm.h"
#include "kba/kim_saving.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/runtime.h"
#include "klu/utils/window_placement.h"
#include "klu/viewer/preview_ctrl.h"
#include "klu/viewer/tests/recording_cache_window.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Cache = CKluPreviewImageCache;

using RecordingWindow = RecordingCacheWindow;

// Each test gets its own coordinator, cache and recording window, but the photos lie in one
// directory that the whole suite shares, so a test that rewrites a shared photo has to put it
// back. The usual path is Start, then Request or Prefetch, then Settle to have the media layer's
// events delivered, then Take, which returns what the window heard since the last Take and empties
// the record. Entries are addressed by index, and the numbers in the heard strings are those
// indices.
class PreviewImageCache : public StartedMedia {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(kelvo::test::MakeTempDir("preview_cache"));
    // Camera-size photos with content that differs across the frame.
    for (const char* name : {"a", "b", "c"}) MakeJpeg(name, "4000x3000");
  }
  static void TearDownTestSuite() {
    // The files go before the path object that names them.
    fs::remove_all(*dir_);
    delete dir_;
  }
  // Writes name.jpg over a file of that name, which is how the tests change a photo on disk. The
  // assertion leaves only this helper: a caller carries on after a failed convert, with the
  // failure recorded.
  static void MakeJpeg(const std::string& name, const std::string& size) {
    const auto run = kelvo::test::RunProgram(
        "/usr/bin/env", {"convert", "-size", size, "gradient:red-blue", "-swirl", "90", "-quality", "90",
                         (*dir_ / (name + ".jpg")).string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  void TearDown() override {
    // The cache was initialised with the base fixture's context, so it is released before the base
    // tears down. Tests that have released it themselves come through here a second time.
    cache_.Release();
    StartedMedia::TearDown();
  }
  // The count decides how entries are reused: with 1, each photo has to take entry 0; with 2, one
  // spare is left beside the current one. Call it before any request, since the window hears
  // nothing until it is registered here.
  void Start(int count) {
    ASSERT_TRUE(cache_.Init(context_, &coordinator_, count, 1));
    registration_ = cache_.AddCustomize(&window_);
    ASSERT_NE(registration_, nullptr);
  }
  kp::ComPtr<IKluPath> Path(const std::string& name) {
    kp::ComPtr<IKluPath> path;
    // A function that returns a value cannot use ASSERT_EQ, whose bare return would not compile,
    // so a failure is only recorded and the pointer is returned as it stands.
    EXPECT_EQ(KluCreateShellPathFromPath((*dir_ / (name + ".jpg")).wstring().c_str(), path.Put()), S_OK);
    return path;
  }
  // Delivers the media layer's events until no entry awaits an image.
  void Settle() {
    // The deadline of two minutes keeps a lost delivery from hanging the run; the steady clock
    // keeps it unaffected by changes to the system time.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Pending() && std::chrono::steady_clock::now() < give_up) {
      KdaCheckForEvents(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A failure here ends Settle but not the test that called it.
    ASSERT_FALSE(Pending()) << "the media layer delivered nothing";
  }
  // Looks at every entry and not just the current one, so Settle also waits for prefetches and for
  // upgrades to full resolution. A request whose entry has let it go is not seen.
  bool Pending() const {
    for (int i = 0; i < cache_.GetCount(); ++i) {
      if (cache_.GetEntry(i)->pending) return true;
    }
    return false;
  }
  static SIZE Held(const Cache::Entry* entry) { return SIZE{KIMWidth(entry->image), KIMHeight(entry->image)}; }
  // BMP stores the pixels without loss, so a later comparison measures the image and not the
  // saving. The tests reuse names: each Rmse call writes ours.bmp anew.
  static fs::path SaveBmp(HIMAGE image, const std::string& name) {
    const fs::path path = *dir_ / (name + ".bmp");
    const tagKbaFormatInfo bmp{kKimFormatBMP, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(KimSaveImageToFileW(path.wstring().c_str(), image, &bmp, nullptr, nullptr, nullptr));
    return path;
  }
  // The normalised root-mean-square difference (ImageMagick's compare) between the image and
  // what ImageMagick's convert makes of `convert` (its input and operations); 1 when either fails.
  static double Rmse(HIMAGE image, std::vector<std::string> convert) {
    // The other side is a PNG, lossless as well. The caller's arguments start with the input file
    // and end with the operations; the program name and the output are added around them.
    const fs::path ours = SaveBmp(image, "ours"), theirs = *dir_ / "theirs.png";
    convert.insert(convert.begin(), "convert");
    convert.push_back(theirs.string());
    // A result of 1 lies far above the upper bounds the tests set, 0.001 to 0.02, so a failed
    // conversion cannot pass as a match.
    if (kelvo::test::RunProgram("/usr/bin/env", convert).exit_code != 0) return 1;
    // The exit code is not looked at, because compare also returns non-zero when the pictures
    // merely differ. The null: output drops the difference picture, leaving just the metric on the
    // error stream.
    const auto compare = kelvo::test::RunProgram("/usr/bin/env", {"compare", "-metric", "RMSE", ours.string(),
                                                                   theirs.string(), "null:"});
    // The metric is printed as an absolute value followed by the normalised one in brackets. From
    // "655.35 (0.01)" the text after the bracket is "0.01)", and stod stops at the closing bracket
    // and gives 0.01.
    const auto open = compare.err.find('(');
    return open == std::string::npos ? 1 : std::stod(compare.err.substr(open + 1));
  }

  static fs::path* dir_;
  // The order of these members matters: window_ is built from cache_, and destruction runs
  // backwards, so the window goes first, then the cache, and last the coordinator whose address
  // the cache was given.
  CKluCoordinator coordinator_;
  Cache cache_;
  RecordingWindow window_{cache_};
  Cache::Registration registration_ = nullptr;
};
fs::path* PreviewImageCache::dir_ = nullptr;

using Heard = std::vector<std::string>;

TEST_F(PreviewImageCache, ARequestShowsThePhotoAtScreenSizeAndGoingBackIsServedAtOnce) {
  Start(3);
  const auto a = Path("a"), b = Path("b");
  cache_.Request(a.Get(), 0);
  // The selection is heard within Request itself, before any event is delivered; the image follows
  // during Settle.
  EXPECT_EQ(window_.Take(), Heard({"select 0"}));
  Settle();
  EXPECT_EQ(window_.Take(), Heard({"ready 0"}));
  const Cache::Entry* shown = cache_.GetCurrent();
  ASSERT_EQ(shown, cache_.GetEntry(0));
  EXPECT_EQ(shown->kind, 1);
  EXPECT_TRUE(shown->completed);
  // Within the largest monitor, keeping the photo's proportions.
  const SIZE screen = GetLargestMonitorSize(), held = Held(shown);
  EXPECT_GT(held.cx, 0);
  EXPECT_LE(held.cx, screen.cx);
  EXPECT_LE(held.cy, screen.cy);
  // Cross-multiplied proportions of 4000x3000: a held 1440x1080 gives 4320 on both sides. A height
  // rounded by one pixel moves the right side by 4, which is the tolerance.
  EXPECT_NEAR(held.cx * 3.0, held.cy * 4.0, 4.0);

  // The file already current: the window hears nothing.
  cache_.Request(a.Get(), 0);
  EXPECT_TRUE(window_.Take().empty());

  cache_.Request(b.Get(), 0);
  Settle();
  // The old photo is cleared before the new one is selected. The photo b goes to entry 1 although
  // one entry would do, which leaves a loaded in entry 0 for the way back.
  EXPECT_EQ(window_.Take(), Heard({"clear", "select 1", "ready 1"}));
  // Back to the previous photo: its entry serves it with no request to the media layer.
  cache_.Request(a.Get(), 0);
  EXPECT_EQ(window_.Take(), Heard({"clear", "select 0", "ready 0"}));
  // All three notifications came without a Settle, and nothing is awaited: the image was already
  // there.
  EXPECT_EQ(cache_.GetEntry(0)->pending, nullptr);
}

TEST_F(PreviewImageCache, AMissSupersedesTheRunningRequestAndItsLateDeliveryChangesNothing) {
  Start(3);
  const auto a = Path("a"), b = Path("b");
  cache_.Request(a.Get(), 0);
  // No event has been delivered since the first request, so a is certain to be unfinished from the
  // cache's point of view when b is asked for.
  cache_.Request(b.Get(), 0);
  // The first entry, still loading, was let go so that the worker serves the second first.
  EXPECT_EQ(cache_.GetEntry(0)->kind, 0);
  Settle();
  // Give a delivery of the first request every chance to arrive.
  for (int i = 0; i < 20; ++i) {
    // Settle returned as soon as entry 1 had its image and does not wait for the dropped request,
    // so 20 turns of 10 ms add at least 200 ms of polling in which a stray delivery would show.
    KdaCheckForEvents(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // There is no "ready 0": the first photo was selected and cleared but never reported as loaded.
  EXPECT_EQ(window_.Take(), Heard({"select 0", "clear", "select 1", "ready 1"}));
  EXPECT_EQ(cache_.GetEntry(0)->kind, 0);
  EXPECT_EQ(cache_.GetEntry(0)->image, HIMAGE(0));
  EXPECT_EQ(cache_.GetCurrent(), cache_.GetEntry(1));
}

TEST_F(PreviewImageCache, PrefetchFillsSpareEntriesAndNeverTheCurrentOne) {
  // With two entries and a current in one of them, b and c have to compete for the single spare
  // entry.
  Start(2);
  const auto a = Path("a"), b = Path("b"), c = Path("c");
  cache_.Request(a.Get(), 0);
  Settle();
  cache_.Prefetch(b.Get(), 0);
  Settle();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  cache_.Prefetch(c.Get(), 0);
  Settle();
  // The prefetches are silent; c took b's entry and a stayed current.
  EXPECT_EQ(window_.Take(), Heard({"select 0", "ready 0"}));
  EXPECT_EQ(cache_.GetCurrent(), cache_.GetEntry(0));
  EXPECT_NE(cache_.GetEntry(0)->image, HIMAGE(0));
  cache_.Request(c.Get(), 0);
  // The image is ready without a Settle and in entry 1, which shows that the prefetch of c
  // finished there and replaced b.
  EXPECT_EQ(window_.Take(), Heard({"clear", "select 1", "ready 1"}));
}

TEST_F(PreviewImageCache, AFileChangedOnDiskIsLoadedAgain) {
  Start(3);
  const auto b = Path("b");
  cache_.Request(b.Get(), 0);
  Settle();
  // The new picture is upright, 2:3 instead of 4:3, so that its proportions tell it from the old
  // one: 600 * 3 and 900 * 2 are both 1800, while an old 1440x1080 would give 4320 against 2160.
  MakeJpeg("b", "600x900");
  // Two writes in quick succession could carry the same time stamp on a coarse file system; an
  // hour ahead is different in any case.
  fs::last_write_time(*dir_ / "b.jpg", fs::file_time_type::clock::now() + std::chrono::hours(1));
  window_.Take();
  cache_.Request(b.Get(), 0);
  Settle();
  // The stale entry is loaded again in place: entry 0 is used although two others are free.
  EXPECT_EQ(window_.Take(), Heard({"clear", "select 0", "ready 0"}));
  const SIZE held = Held(cache_.GetCurrent());
  EXPECT_EQ(held.cx * 3, held.cy * 2) << "the old photo is still shown";
  // The directory outlives this test, and others rely on b being a 4:3 photo of camera size.
  MakeJpeg("b", "4000x3000");
}

TEST_F(PreviewImageCache, RebindingTakesANewItemOnlyWhenTheFileChanged) {
  // A file of its own, so the photos shared by the suite need no restoring.
  MakeJpeg("rebound", "600x400");
  Start(1);
  cache_.Request(Path("rebound").Get(), 0);
  Settle();
  Cache::Entry* entry = cache_.GetCurrent();
  // Kept without a reference and used for its address only; it must not be dereferenced once the
  // entry may have taken another item.
  const IKdaItem* loaded = entry->item.Get();
  entry->RebindItem();
  EXPECT_EQ(entry->item.Get(), loaded) << "an unchanged file keeps its item";
  MakeJpeg("rebound", "300x200");
  fs::last_write_time(*dir_ / "rebound.jpg", fs::file_time_type::clock::now() + std::chrono::hours(1));
  entry->RebindItem();
  EXPECT_NE(entry->item.Get(), loaded);
  uint32_t size = 0;
  ASSERT_EQ(entry->item->GetFileSize(&size, nullptr), S_OK);
  // A different pointer alone would not prove much; the size shows that the new item describes the
  // rewritten file.
  EXPECT_EQ(size, fs::file_size(*dir_ / "rebound.jpg"));
}

// A hit rebinds the entry's item to the file as it is: the same item while nothing changed, a
// new one when the file changed in a way its last-write time does not show.
TEST_F(PreviewImageCache, AHitTakesANewItemOnlyWhenTheFileChanged) {
  MakeJpeg("hit", "600x400");
  Start(1);
  const auto path = Path("hit");
  cache_.Request(path.Get(), 0);
  Settle();
  Cache::Entry* entry = cache_.GetCurrent();
  ASSERT_NE(entry, nullptr);
  const IKdaItem* loaded = entry->item.Get();
  // The second request of the current file takes the hit path, which checks the item against the
  // file.
  cache_.Request(path.Get(), 0);
  EXPECT_EQ(cache_.GetCurrent(), entry);
  EXPECT_EQ(entry->item.Get(), loaded) << "an unchanged file keeps its item";

  const fs::path file = *dir_ / "hit.jpg";
  // The old write time is saved and put back after the rewrite, so the cache still finds the entry
  // by it, while the file's contents and size are new.
  const auto written = fs::last_write_time(file);
  MakeJpeg("hit", "300x200");
  fs::last_write_time(file, written);
  cache_.Request(path.Get(), 0);
  ASSERT_EQ(cache_.GetCurrent(), entry) << "the same write time: still a hit";
  // The entry is kept, as the hit shows, but its item is exchanged: the two decisions rest on
  // different checks of the file.
  EXPECT_NE(entry->item.Get(), loaded);
  uint32_t size = 0;
  ASSERT_EQ(entry->item->GetFileSize(&size, nullptr), S_OK);
  EXPECT_EQ(size, fs::file_size(file));
}

TEST_F(PreviewImageCache, ABatchOperationLetsGoOfALoadingPhotoAndRequestsTheLastAskedAfterwards) {
  Start(3);
  const auto a = Path("a"), b = Path("b");
  cache_.Request(a.Get(), 0);
  // The photo is still loading, so the batch takes both the selection and the entry's contents
  // away at once, without waiting for events.
  coordinator_.NotifyBatchOperation(true);
  EXPECT_EQ(cache_.GetCurrent(), nullptr);
  EXPECT_EQ(cache_.GetEntry(0)->kind, 0);
  // Batches nest. This second start needs an end of its own, so the first end below must not set
  // off a load and only the second one does.
  coordinator_.NotifyBatchOperation(true);
  // Asked for during the batch: remembered, nothing loaded; prefetching waits too.
  cache_.Request(b.Get(), 0);
  cache_.Prefetch(a.Get(), 0);
  EXPECT_FALSE(Pending());
  coordinator_.NotifyBatchOperation(false);
  EXPECT_FALSE(Pending());
  coordinator_.NotifyBatchOperation(false);
  Settle();
  // Entry 0 appears twice: first for a, cleared by the batch, then for b, which was asked for last
  // and finds the entry free again. The request made during the batch is not heard until the batch
  // is over.
  EXPECT_EQ(window_.Take(), Heard({"select 0", "clear", "select 0", "ready 0"}));
  // The indices are the same for both photos, so the path is needed to tell that b was loaded and
  // not a.
  EXPECT_EQ(cache_.GetCurrent()->path->IsEqual(b.Get()), S_OK);
}

TEST_F(PreviewImageCache, SoundsAndVideosAreNeverPrefetchedAndAreLetGoOfOnceNotShownOrDuringABatch) {
  // The kind is what the loaded entry must report; it also chooses how the command line is put
  // together below.
  struct Case {
    const char* file;
    std::vector<std::string> make;  // the program and its arguments before the output file
    int kind;
  };
  const Case cases[] = {
      {"tone.wav", {"sox", "-n", "-r", "8000", "-c", "1"}, 5},
      {"clip.mp4", {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1",
                    "-pix_fmt", "yuv420p"}, 6},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.file);
    const fs::path media = *dir_ / test.file;
    std::vector<std::string> make = test.make;
    make.push_back(media.string());
    // For sox the effect follows the output file, so it cannot be part of the arguments placed
    // before it. The tone lasts one second, like the clip, which the duration check relies on.
    if (test.kind == 5) make.insert(make.end(), {"synth", "1", "sine", "440"});
    const auto made = kelvo::test::RunProgram("/usr/bin/env", make);
    ASSERT_EQ(made.exit_code, 0) << made.err;
    kp::ComPtr<IKluPath> played;
    ASSERT_EQ(KluCreateShellPathFromPath(media.wstring().c_str(), played.Put()), S_OK);
    // Each case starts with empty entries. In the first round the cache has not been initialised
    // yet and Release has to cope with that. The Take after Start drops whatever was heard on the
    // way.
    cache_.Release();
    Start(3);
    window_.Take();
    // There is no Settle before the check: a refused prefetch must not even occupy an entry.
    cache_.Prefetch(played.Get(), 0);
    for (int i = 0; i < cache_.GetCount(); ++i) EXPECT_EQ(cache_.GetEntry(i)->kind, 0) << "entry " << i;

    cache_.Request(played.Get(), 0);
    Settle();
    Cache::Entry* shown = cache_.GetCurrent();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->kind, test.kind);
    EXPECT_NE(shown->record.object, nullptr);
    EXPECT_TRUE(shown->WantsMediaBar());
    {
      // The entry's record hands a preview control the file's player.
      CKluPreviewCtrl control;
      // The control exists in this block alone and is cleared before the block ends, so it no
      // longer uses the player when the next request makes the cache let go of it.
      control.SetResumePlayState(0);
      EXPECT_TRUE(control.SetImage(&shown->record, -1, FALSE));
      float duration = 0;
      EXPECT_TRUE(control.GetDuration(&duration));
      EXPECT_NEAR(duration, 1, 0.05);
      control.Clear(TRUE, TRUE);
    }
    EXPECT_EQ(window_.Take(), Heard({"select 0", "ready 0"}));
    // Another file shown: it is let go of at once (its entry may serve the photo).
    cache_.Request(Path("a").Get(), 0);
    Settle();
    for (int i = 0; i < cache_.GetCount(); ++i) {
      const Cache::Entry* entry = cache_.GetEntry(i);
      // Both the kind and the path are checked, and not that an entry is free, because the photo
      // may have been put into the very entry that held the media file.
      EXPECT_FALSE(entry->kind == test.kind || (entry->path && entry->path->IsEqual(played.Get()) == S_OK))
          << "entry " << i;
    }
    window_.Take();

    // A batch operation lets go of it while shown and asks for it again when it ends.
    cache_.Request(played.Get(), 0);
    Settle();
    shown = cache_.GetCurrent();
    window_.Take();
    coordinator_.NotifyBatchOperation(true);
    EXPECT_EQ(cache_.GetCurrent(), nullptr);
    // The entry object itself stays in the cache, so the pointer may still be read; kind 0 marks
    // it as free.
    EXPECT_EQ(shown->kind, 0);
    EXPECT_EQ(window_.Take(), Heard({"clear"}));
    // The test asks for nothing here: the end of the batch alone brings the file back, because it
    // was the one shown when the batch began.
    coordinator_.NotifyBatchOperation(false);
    Settle();
    ASSERT_NE(cache_.GetCurrent(), nullptr);
    EXPECT_EQ(cache_.GetCurrent()->path->IsEqual(played.Get()), S_OK);
    EXPECT_EQ(cache_.GetCurrent()->kind, test.kind);
  }
}

TEST_F(PreviewImageCache, ACacheStartedDuringABatchWaitsForItsEndAndListensNoMoreOnceReleased) {
  // The batch begins before Init, so the cache cannot hear of it as an event and has to learn the
  // state from the coordinator when it starts.
  coordinator_.NotifyBatchOperation(true);
  Start(3);
  const auto a = Path("a");
  cache_.Request(a.Get(), 0);
  EXPECT_FALSE(Pending());
  coordinator_.NotifyBatchOperation(false);
  Settle();
  EXPECT_EQ(window_.Take(), Heard({"select 0", "ready 0"}));
  cache_.Release();
  // A released cache is no listener: the coordinator's next batch reaches nothing.
  coordinator_.NotifyBatchOperation(true);
  coordinator_.NotifyBatchOperation(false);
  // The record was last emptied before Release, so this also shows that releasing a cache with a
  // photo on display tells the window nothing.
  EXPECT_TRUE(window_.Take().empty());
}

TEST_F(PreviewImageCache, ALargePreviewOfAHugePhotoIsReducedToTwiceTheScreen) {
  MakeJpeg("large", "8000x6000");
  Start(1);
  // Set ahead of the request, since the kind decides what is asked of the media layer.
  cache_.SetRequestKind(KDA_LOAD_LARGE_PREVIEW);
  cache_.Request(Path("large").Get(), 0);
  Settle();
  const SIZE largest = GetLargestMonitorSize(), held = Held(cache_.GetCurrent());
  const SIZE screen{largest.cx * 2, largest.cy * 2};
  // One side must fill the doubled box exactly and the other stay within it. On a 1920x1080
  // monitor the box is 3840x2160 and the 4:3 photo becomes 2880x2160, so the height matches.
  EXPECT_TRUE((held.cx == screen.cx && held.cy <= screen.cy) || (held.cy == screen.cy && held.cx <= screen.cx))
      << held.cx << "x" << held.cy;
  EXPECT_NEAR(held.cx * 3.0, held.cy * 4.0, 4.0);
  // The picture is the photo's: against ImageMagick's own reduction of the file.
  const std::string size = std::to_string(held.cx) + "x" + std::to_string(held.cy) + "!";
  EXPECT_LT(Rmse(cache_.GetCurrent()->image, {(*dir_ / "large.jpg").string(), "-resize", size}), 0.02);
}

TEST_F(PreviewImageCache, FullResolutionReplacesTheScreenSizedImageOnce) {
  Start(3);
  const auto a = Path("a");
  cache_.Request(a.Get(), 0);
  Settle();
  Cache::Entry* entry = cache_.GetCurrent();
  window_.Take();
  entry->EnsureFullResolution(0, 0);
  // The quality already names what was asked for while the old image is still held; pending tells
  // that the new one has yet to come.
  EXPECT_EQ(entry->quality, Cache::kFullResolution);
  ASSERT_NE(entry->pending, nullptr);
  Settle();
  // Just "ready", with no clear or select: the entry remains the current one and only its image is
  // exchanged.
  EXPECT_EQ(window_.Take(), Heard({"ready 0"}));
  EXPECT_EQ(Held(entry).cx, 4000);
  EXPECT_EQ(Held(entry).cy, 3000);
  EXPECT_TRUE(entry->replaced);
  // At the file's size already: nothing more is asked.
  entry->EnsureFullResolution(0, 0);
  EXPECT_EQ(entry->pending, nullptr);
  EXPECT_EQ(entry->quality, Cache::kFullResolution);
}

TEST_F(PreviewImageCache, AnUpgradeCancelledBeforeItCameKeepsTheHeldImageAtItsKind) {
  Start(3);
  const auto a = Path("a");
  cache_.Request(a.Get(), 0);
  Settle();
  Cache::Entry* entry = cache_.GetCurrent();
  const HIMAGE held = entry->image;
  entry->EnsureFullResolution(0, 0);
  entry->CancelLoad();
  // The quality changed when the upgrade was asked for, so cancelling has to set it back to match
  // the image still held; otherwise a later upgrade would look as if it had been done.
  EXPECT_EQ(entry->quality, Cache::kDefaultRequestKind);
  EXPECT_EQ(entry->image, held);
  // With these arguments the current entry is not merely deselected but freed as well, hence kind
  // 0.
  cache_.Deselect(0, 1);
  EXPECT_EQ(entry->kind, 0);
  EXPECT_EQ(window_.Take().back(), "clear");
}

TEST_F(PreviewImageCache, ARequestThatCancelsUpgradesShowsTheHeldImageAtOnce) {
  Start(3);
  const auto a = Path("a"), b = Path("b");
  cache_.Request(a.Get(), 0);
  // Unlike a second Request, a prefetch does not supersede the photo still loading: after Settle
  // both a and b are held.
  cache_.Prefetch(b.Get(), 0);
  Settle();
  Cache::Entry* first = cache_.GetCurrent();
  const HIMAGE held = first->image;
  first->EnsureFullResolution(0, 0);
  ASSERT_NE(first->pending, nullptr);
  // Served from its entry, the next photo leaves the upgrade of the first running.
  cache_.Request(b.Get(), 0);
  EXPECT_NE(first->pending, nullptr);
  window_.Take();
  // Going back to a would find its upgrade under way. The flag drops that and lets the
  // screen-sized image count as ready, so the window hears it with no Settle in between.
  cache_.Request(a.Get(), Cache::kCancelUpgrades);
  EXPECT_EQ(window_.Take(), Heard({"clear", "select 0", "ready 0"}));
  EXPECT_EQ(first->pending, nullptr);
  EXPECT_EQ(first->image, held);
  EXPECT_EQ(first->quality, Cache::kDefaultRequestKind);
}

TEST_F(PreviewImageCache, TheBrowsersFocusIsFollowedOnlyWhileAWindowIsRegistered) {
  Start(3);
  // Start registered the window; taking it away leaves nobody observing, and RequestIfObserved
  // must then do nothing at all.
  cache_.RemoveCustomize(registration_);
  cache_.RequestIfObserved(Path("a").Get(), 0);
  EXPECT_EQ(cache_.GetCurrent(), nullptr);
  EXPECT_FALSE(Pending());
  registration_ = cache_.AddCustomize(&window_);
  cache_.RequestFile((*dir_ / "a.jpg").wstring().c_str());
  Settle();
  EXPECT_EQ(window_.Take(), Heard({"select 0", "ready 0"}));
  cache_.Prefetch(Path("b").Get(), 0);
  Settle();
  cache_.FreeAllButCurrent();
  // Entry 1 held the prefetched b; the current entry keeps its image.
  EXPECT_EQ(cache_.GetEntry(1)->kind, 0);
  EXPECT_EQ(cache_.GetCurrent(), cache_.GetEntry(0));
  EXPECT_NE(cache_.GetEntry(0)->image, HIMAGE(0));
}

TEST_F(PreviewImageCache, TurningTheHeldImageFollowsTheRotationAskedFor) {
  Start(1);
  cache_.Request(Path("a").Get(), 0);
  Settle();
  Cache::Entry* entry = cache_.GetCurrent();
  // Saved before the first turn, as every step is compared with this picture turned by the total
  // angle. Errors that added up from step to step would therefore show.
  const std::string delivered = SaveBmp(entry->image, "delivered").string();
  struct Step {
    const char* what;
    std::function<BOOL(Cache::Entry*)> turn;
    BOOL changed;
    int rotation;
  };
  // The steps build on one another and the angle is not brought into a fixed range: from 90,
  // RotateLeft gives 0 and then -90, not 270, while RotateRight from 180 gives 270. Turning to the
  // angle already held reports no change.
  const Step steps[] = {
      {"RotateTo 90", [](Cache::Entry* e) { return e->RotateTo(90, 0); }, 1, 90},
      {"RotateTo 90 again changes nothing", [](Cache::Entry* e) { return e->RotateTo(90, 0); }, 0, 90},
      {"RotateLeft", [](Cache::Entry* e) { return e->RotateLeft(); }, 1, 0},
      {"RotateLeft past upright", [](Cache::Entry* e) { return e->RotateLeft(); }, 1, -90},
      {"RotateTo 180", [](Cache::Entry* e) { return e->RotateTo(180, 0); }, 1, 180},
      {"RotateRight", [](Cache::Entry* e) { return e->RotateRight(); }, 1, 270},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(step.turn(entry), step.changed);
    EXPECT_EQ(entry->rotation, step.rotation);
    // A turn may leave the entry with a different image handle, and the record given to preview
    // controls must name the same one.
    EXPECT_EQ(entry->record.object, reinterpret_cast<void*>(entry->image));
    EXPECT_LT(Rmse(entry->image, {delivered, "-rotate", std::to_string(step.rotation)}), 0.001);
  }
  // A free entry has nothing to turn.
  cache_.Deselect(0, 1);
  EXPECT_FALSE(entry->RotateRight());
  EXPECT_FALSE(entry->RotateTo(90, 0));
}

TEST_F(PreviewImageCache, TheFirstTurnCanStartFromTheStoredOrientation) {
  // Pixels stored lying on their side, with the orientation that asks for a quarter turn.
  MakeJpeg("lying", "400x300");
  // With -n exiftool takes the orientation as the number 6 instead of looking for a description in
  // words.
  const auto tagged = kelvo::test::RunProgram("/usr/bin/env", {"exiftool", "-q", "-overwrite_original", "-n",
                                                               "-Orientation=6", (*dir_ / "lying.jpg").string()});
  ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
  Start(1);
  cache_.Request(Path("lying").Get(), 0);
  Settle();
  Cache::Entry* entry = cache_.GetCurrent();
  // The image arrives as stored, with the orientation only noted on it; the rest of the test
  // depends on the cache not having turned it while loading.
  ASSERT_EQ(KimGetRotateAngleFromFlag(entry->image), 90) << Held(entry).cx << "x" << Held(entry).cy;
  const std::string delivered = SaveBmp(entry->image, "delivered").string();
  // The second argument makes the turn count from the stored orientation: asked for 0, the pixels
  // are turned by the 90 degrees the file calls for, yet the rotation reads 0, as the photo now
  // stands upright.
  EXPECT_TRUE(entry->RotateTo(0, 1));
  EXPECT_EQ(entry->rotation, 0);
  EXPECT_LT(Rmse(entry->image, {delivered, "-rotate", "90"}), 0.001);
}

TEST_F(PreviewImageCache, PhotosWithTheirOwnProfileAreShownInSrgb) {
  KELVO_NEED_CORPORA();
  const fs::path corpora = kelvo::test::CorporaDir();
  const fs::path profiles = corpora / "icc-compact" / "profiles";
  const std::string srgb = (profiles / "sRGB-v4.icc").string();
  struct Case {
    const char* name;
    std::vector<std::string> make;  // ImageMagick's picture, its profile embedded without a conversion
    bool converted;                 // shown in sRGB by the cache, else kept with its profile for drawing
  };
  const Case cases[] = {
      {"grey", {"-size", "400x300", "gradient:black-white", "-swirl", "90", "-type", "Grayscale", "-profile",
                (corpora / "icc-profiles-free" / "Gray-CIE_L.icc").string()}, true},
      {"wide", {"-size", "400x300", "gradient:red-lime", "-swirl", "90", "-profile",
                (profiles / "ProPhoto-v4.icc").string()}, false},
  };
  const int used = KimICMGetUseICM();
  // Colour management is switched on before the first load, since the conversion under test
  // happens while the cache takes in the image.
  KimICMSetUseICM(1);
  Start(1);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const fs::path file = *dir_ / (std::string(test.name) + ".jpg");
    std::vector<std::string> make = test.make;
    make.insert(make.begin(), "convert");
    make.insert(make.end(), {"-quality", "95", file.string()});
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/env", make).exit_code, 0);
    cache_.Request(Path(test.name).Get(), 0);
    Settle();
    const HIMAGE held = cache_.GetCurrent()->image;
    ASSERT_NE(held, 0);
    EXPECT_EQ(KIMbpp(held), 24);
    // lcms2's view of the file's colours in sRGB, and the file's pixels as they stand.
    const double inSrgb = Rmse(held, {file.string(), "-profile", srgb, "-type", "TrueColor"});
    const double asStored = Rmse(held, {file.string(), "+profile", "icc", "-type", "TrueColor"});
    if (test.converted) {
      EXPECT_LT(inSrgb, 0.01);
      // Closeness to sRGB would mean little if the profile hardly changed the picture, so the
      // stored pixels must be at least twice as far away.
      EXPECT_GT(asStored, 2 * inSrgb) << "the profile makes a visible difference";
    } else {
      // Here the pixels must be the file's own, and the image must still be marked as carrying its
      // profile, so that the conversion is left to drawing.
      EXPECT_LT(asStored, 0.01);
      EXPECT_EQ(KimICMGetImageColorspace(held), KIM_ICM_EMBEDDED);
    }
  }
  KimICMSetUseICM(used);
}

}  // namespace
