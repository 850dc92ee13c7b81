// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/media_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kba/cache_manager.h"
#include "kba/kim_transparency.h"
#include "kba/catalog/catalogue_index.h"
#include "kba/media/preview_settings.h"
#include "kba/media_context.h"
#include "tests/support/started_library.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

// A started media layer and one main context of the test's thread; closing it at the end must
// free it, so no test leaves a reference behind.
class MediaContext : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests use context_
    // unchecked. TearDown still runs then, which is why it looks at the pointer first.
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    // The member is emptied before the close runs, so the base TearDown never sees a pointer to a
    // closed context. The 1 stands for a close that went through; a refused close gives 0, as the
    // thread test below shows.
    if (context_) EXPECT_EQ(KdaContextClose(std::exchange(context_, nullptr)), 1);
    StartedMedia::TearDown();
  }
};

// The media layer alone, started and stopped by each test over the started library.
class MediaLayer : public StartedLibrary {};

TEST_F(MediaLayer, StartsOnceAndStopsWithTheLastDone) {
  ASSERT_EQ(KdaInit(), 1);
  EXPECT_NE(KdaMainThreadId(), 0u);
  // KdaInit answers with the number of starts now held, so the second call gives 2, and the thread
  // id must outlast the first of the two KdaDone calls.
  EXPECT_EQ(KdaInit(), 2);
  KdaDone();
  EXPECT_NE(KdaMainThreadId(), 0u);
  KdaDone();
  EXPECT_EQ(KdaMainThreadId(), 0u);
  KdaDone();  // not started: nothing
  // A result of 1 also proves that the surplus KdaDone above did not push the count below zero;
  // from -1 this start would give 0.
  ASSERT_EQ(KdaInit(), 1);
  KdaDone();
}

TEST_F(MediaContext, ThumbnailSizesTakeNewGenerationsThatTransfersShare) {
  int width = 0, height = 0;
  KdaContextGetThumbnailSize(context_, &width, &height);
  EXPECT_EQ(width, 160);
  EXPECT_EQ(height, 120);
  EXPECT_EQ(context_->thumbnailSizeSet, 0u);
  tagKdaContext* other = KdaContextCreate_V6W(0, 0);
  // The generation to beat is that of a different, later context. Passing this therefore needs
  // numbers that rise across contexts, not a counter private to each one.
  const uint32_t before = other->settingsGeneration;
  KdaContextSetThumbnailSizes(context_, 256, 192);
  EXPECT_GT(context_->settingsGeneration, before);
  EXPECT_EQ(context_->thumbnailSizeSet, 1u);

  // The transfer context starts with the sizes and the generation of its source and hands out the
  // very same cache manager and preview settings, while an independently created context has
  // another origin.
  tagKdaContext* transfer = KdaContextCreate_ThreadTransfer(context_);
  ASSERT_NE(transfer, nullptr);
  KdaContextGetThumbnailSize(transfer, &width, &height);
  EXPECT_EQ(width, 256);
  EXPECT_TRUE(KdaContextSameGeneration(transfer, context_));
  EXPECT_TRUE(KdaContextSameOrigin(transfer, context_));
  EXPECT_FALSE(KdaContextSameOrigin(transfer, other));
  EXPECT_EQ(KdaContextCacheManager(transfer), KdaContextCacheManager(context_));
  EXPECT_EQ(KdaContextPreviewSettings(transfer), KdaContextPreviewSettings(context_));
  // A change made after the transfer reaches only the source's generation. The transfer keeps its
  // old number, and that is how work begun under outdated settings can be told apart.
  KdaContextSetThumbnailSizes(context_, 100, 100);
  EXPECT_FALSE(KdaContextSameGeneration(transfer, context_));
  EXPECT_EQ(KdaContextClose(transfer), 1);
  EXPECT_EQ(KdaContextClose(other), 1);
}

TEST_F(MediaContext, OwningThreadCallsRefuseOtherThreads) {
  // The handle is made up; the test only compares it. The setter returns the previous window,
  // hence null on this first call.
  auto* window = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(KdaContextSetParentWindow(context_, window), nullptr);
  // Each result starts with a value that its expectation rejects, so a pass shows that the calls
  // on the other thread really wrote their answers.
  HWND fromOther = window;
  HRESULT check = S_OK;
  int closed = -1;
  // Joining at once orders the thread's writes before the checks below and keeps the two threads
  // from using the context at the same time.
  std::thread([&] {
    fromOther = KdaContextSetParentWindow(context_, nullptr);
    check = KdaContextCheckThread(context_);
    closed = KdaContextClose(context_);
  }).join();
  EXPECT_EQ(fromOther, nullptr);
  EXPECT_EQ(check, KDA_E_CONTEXT_THREAD);
  // A refused close must leave the context alive: the next line still reads the window from it,
  // and TearDown still has to close it with 1.
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(KdaContextGetParentWindow(context_), window);
  EXPECT_EQ(KdaContextCheckThread(nullptr), E_INVALIDARG);
}

TEST_F(MediaContext, KeywordStorageIsCut) {
  EXPECT_EQ(KdaContextGetKeywordStorage(context_), nullptr);
  // The 300 characters are cut to 259, which with the terminator fill 260. Passing null later
  // removes the text, so the getter goes back to null instead of an empty string.
  KdaContextSetKeywordStorage(context_, std::wstring(300, L'k').c_str());
  EXPECT_EQ(std::wstring(KdaContextGetKeywordStorage(context_)).size(), 259u);
  KdaContextSetKeywordStorage(context_, nullptr);
  EXPECT_EQ(KdaContextGetKeywordStorage(context_), nullptr);
}

TEST_F(MediaContext, IndexNeedsItsSwitchAndACacheFolder) {
  // The pointer starts as non-null rubbish so that the null check proves the call clears its
  // output even when it only answers S_FALSE.
  IKluIndex* index = reinterpret_cast<IKluIndex*>(1);
  EXPECT_EQ(KdaContextGetIndex(context_, &index), S_FALSE);
  EXPECT_EQ(index, nullptr);
  EXPECT_EQ(KluContextStartIndexingThread(context_), S_FALSE);
  ASSERT_EQ(KdaContextEnableIndex(context_), S_OK);
  EXPECT_EQ(KdaContextGetIndex(context_, &index), S_FALSE);  // no cache folder yet
  IKluCacheManager* manager = nullptr;
  ASSERT_EQ(KdaContextGetCacheManager(context_, &manager), S_OK);
  const auto cache = kelvo::test::MakeTempDir("context_index");
  // The manager comes from the context itself, so opening a folder on it supplies what GetIndex
  // lacked. The switch and an open cache are both needed before an index is handed out.
  ASSERT_EQ(manager->Open(cache.wstring().c_str(), FALSE, 10), S_OK);
  ASSERT_EQ(KdaContextGetIndex(context_, &index), S_OK);  // the catalogue file in the cache folder
  IKluIndex* again = nullptr;
  ASSERT_EQ(KdaContextGetIndex(context_, &again), S_OK);
  EXPECT_EQ(again, index);  // one catalogue per context
  // Both successful calls returned the same pointer, yet each added a reference, so it is released
  // twice.
  again->Release();
  index->Release();
  EXPECT_TRUE(std::filesystem::exists(cache / "data.kelvo-index-cache"));
  manager->Release();
  EXPECT_EQ(KluContextMarkForIndexing(context_, L"/a.jpg"), S_FALSE);
  EXPECT_EQ(KluContextMarkForIndexing(context_, L""), E_INVALIDARG);
  EXPECT_EQ(KdaContextGetCacheManager(nullptr, &manager), E_INVALIDARG);
}

TEST_F(MediaContext, RescanSuspensionNests) {
  // Argument 0 suspends and 1 resumes. Two suspensions less one resume leave one outstanding, so
  // rescans stay off until the second resume.
  KdaContextFolderRescan(context_, 0);
  KdaContextFolderRescan(context_, 0);
  KdaContextFolderRescan(context_, 1);
  EXPECT_TRUE(KdaContextRescansSuspended(context_));
  KdaContextFolderRescan(context_, 1);
  EXPECT_FALSE(KdaContextRescansSuspended(context_));
}

TEST_F(MediaContext, ContextFreedDuringAWalkLeavesItsNodeUntilTheWalkEnds) {
  tagKdaContext* second = KdaContextCreate_V6W(0, 0);
  tagKdaContext* third = KdaContextCreate_V6W(0, 0);
  int seen = 0;
  {
    // The walk must reach context_ before second for the count to come out as 2: context_ and
    // third are seen and the closed one is skipped. If second came first, it would be counted too
    // and give 3. The inner block ends the walk before the contexts are checked again.
    KdaContextWalk walk;
    while (walk.Next()) {
      ++seen;
      if (walk.Current() == context_) {
        EXPECT_EQ(KdaContextClose(second), 1);  // freed now; its node is only marked
      }
    }
  }
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(KdaContextClose(third), 1);
  KdaContextWalk after;
  ASSERT_TRUE(after.Next());
  EXPECT_EQ(after.Current(), context_);
  EXPECT_FALSE(after.Next());
}

TEST_F(MediaContext, PreviewSettingsStartAndChange) {
  // The pointer is fetched once and read after each setter, so the setters must change this object
  // in place and not swap in a new one.
  PreviewSettings* settings = KdaContextPreviewSettings(context_);
  EXPECT_EQ(settings->folderPreview, 1);
  EXPECT_EQ(settings->folderDepth, 5);
  EXPECT_EQ(settings->videoPreview, 0);
  EXPECT_EQ(KdaFolderPreviewEnable(context_, FALSE, 7), S_OK);
  EXPECT_EQ(settings->folderPreview, 0);
  EXPECT_EQ(settings->folderDepth, 7);
  EXPECT_EQ(KdaVideoPreviewEnable(context_, TRUE), S_OK);
  EXPECT_EQ(settings->videoPreview, 1);

  const HIMAGE frame = KIMCreateImage(8, 8, 24);
  const RECT placements[2] = {{0, 0, 4, 4}, {4, 4, 8, 8}};
  ASSERT_EQ(KdaFolderPreviewSetParams(context_, frame, placements, 2), S_OK);
  // The image is created in the argument and no handle is kept, so the settings take it over. A
  // null placement list with count 0 is accepted.
  ASSERT_EQ(KdaFolderPreviewSetParamsLarge(context_, KIMCreateImage(4, 4, 24), nullptr, 0), S_OK);
  FolderPreviewSettings* held = settings->Take(false);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->Frame(), frame);
  EXPECT_EQ(held->Placements().size(), 2u);
  ASSERT_EQ(KdaFolderPreviewSetParams(context_, 0, nullptr, 0), S_OK);
  EXPECT_EQ(KimGetImageReferenceCount(frame), 1);  // the holder keeps the old frame alive
  held->Release();
  // Clearing the normal settings above must leave the large ones alone, so their frame is still
  // there.
  FolderPreviewSettings* large = settings->Take(true);
  EXPECT_TRUE(large->Placements().empty());
  EXPECT_NE(large->Frame(), 0u);
  large->Release();
  // The unary plus turns each captureless lambda into a plain function pointer; without it the
  // four would have different types and could not share one initializer list.
  for (auto call : {+[] { return KdaFolderPreviewEnable(nullptr, TRUE, 1); },
                    +[] { return KdaVideoPreviewEnable(nullptr, TRUE); },
                    +[] { return KdaFolderPreviewSetParams(nullptr, 0, nullptr, 0); },
                    +[] { return KdaFolderPreviewSetParamsLarge(nullptr, 0, nullptr, 0); }}) {
    EXPECT_EQ(call(), E_INVALIDARG);
  }
}

// A folder-picture maker that counts its calls and draws a picture of the asked size, large
// pictures with a mask, and four placements that tell the size.
std::atomic<int> picturesMade{0};
HIMAGE CountedPicture(int width, int height, RECT placements[4], BOOL large) {
  ++picturesMade;
  const HIMAGE picture = KIMCreateImage(width, height, 24);
  if (large) KIMSetImageTransparentEx(picture, KIMCreateGrayScaleImage(width, height));
  // The right and bottom edges carry the asked size less one, so a width of 20 shows up as 19 in
  // the test below.
  for (int i = 0; i < 4; ++i) placements[i] = RECT{i, i, width - 1, height - 1};
  return picture;
}

// Settings with a maker draw their picture when first asked for it, once however many threads
// ask at the same time, at the size they were given; without a maker they hold nothing.
TEST_F(MediaContext, FolderPreviewSettingsWithAMakerDrawTheirPictureOnceWhenFirstAsked) {
  PreviewSettings* settings = KdaContextPreviewSettings(context_);
  // The counter is global to the process, so it is reset here in case the test runs more than
  // once.
  picturesMade = 0;
  ASSERT_EQ(KdaFolderPreviewSetMaker(context_, CountedPicture, 20, 10, FALSE), S_OK);
  ASSERT_EQ(KdaFolderPreviewSetMaker(context_, CountedPicture, 40, 20, TRUE), S_OK);
  EXPECT_EQ(picturesMade, 0);
  FolderPreviewSettings* normal = settings->Take(false);
  ASSERT_NE(normal, nullptr);
  std::vector<std::thread> askers;
  std::atomic<int> seen{0};
  // All four threads ask the same settings object, so they compete for its first drawing. They
  // only raise an atomic count, and the expectations stay on the test's thread.
  for (int i = 0; i < 4; ++i) {
    askers.emplace_back([&] {
      if (KIMWidth(normal->Frame()) == 20 && normal->Placements().size() == 4) ++seen;
    });
  }
  for (std::thread& asker : askers) asker.join();
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(picturesMade, 1);
  EXPECT_EQ(normal->Placements()[3].right, 19);
  EXPECT_EQ(KIMGetImageTransparentImageEx(normal->Frame()), 0u);
  normal->Release();
  FolderPreviewSettings* large = settings->Take(true);
  EXPECT_EQ(KIMHeight(large->Frame()), 20);
  EXPECT_NE(KIMGetImageTransparentImageEx(large->Frame()), 0u);
  // The large settings are a separate object with their own first use, which adds one more call to
  // the one made for the normal picture.
  EXPECT_EQ(picturesMade, 2);
  large->Release();

  // A null maker still leaves a settings object to take, so callers must check its frame and not
  // just the pointer.
  ASSERT_EQ(KdaFolderPreviewSetMaker(context_, nullptr, 20, 10, FALSE), S_OK);
  FolderPreviewSettings* empty = settings->Take(false);
  EXPECT_EQ(empty->Frame(), 0u);
  EXPECT_TRUE(empty->Placements().empty());
  empty->Release();
  EXPECT_EQ(KdaFolderPreviewSetMaker(nullptr, CountedPicture, 20, 10, FALSE), E_INVALIDARG);
}

}  // namespace
