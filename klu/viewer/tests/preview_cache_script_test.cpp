// SPDX-License-Identifier: GPL-3.0-or-later
// The preview image cache as a state machine over a made-up media service whose loads take a
// scripted time on the headless host's virtual clock: one script of requests, deliveries,
// supersedes, cancels, batch operations and a full-resolution upgrade, each step with what the
// window heard, what the media service was asked and what still loads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "klu/shell/files/tests/started_media.h"
#include "klu/viewer/preview_image_cache.h"
#include "klu/viewer/tests/fake_media_service.h"
#include "klu/viewer/tests/recording_cache_window.h"

namespace {

using Cache = CKluPreviewImageCache;
using Texts = std::vector<std::string>;

// The headless host gives a 1920x1080 screen and the virtual clock.
class PreviewCacheScript : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    ASSERT_TRUE(cache_.Init(context_, &coordinator_, 3, 1));
    ASSERT_NE(cache_.AddCustomize(&window_), nullptr);
  }
  void TearDown() override {
    cache_.Release();
    StartedMediaTest::TearDown();
  }

  // Hands a load to the entry whose notification object it was asked for, as the media layer does.
  void Notify(KdaNotify* notify, int32_t code, KdaOperation* operation, void* data) {
    for (int i = 0; i < cache_.GetCount(); ++i) {
      Cache::Entry* entry = cache_.GetEntry(i);
      if (entry->notify == notify) {
        Cache::Entry::Notified(entry, context_, code, operation, data);
        return;
      }
    }
    ADD_FAILURE() << "a load asked for with no entry's notification object";
  }

  FakeMediaService media_{[this](KdaNotify* notify, int32_t code, KdaOperation* operation, void* data) {
    Notify(notify, code, operation, data);
  }};
  CKluCoordinator coordinator_;
  Cache cache_;
  RecordingCacheWindow window_{cache_};
};

TEST_F(PreviewCacheScript, RequestsDeliveriesSupersedesBatchesAndUpgradesFollowTheVirtualClock) {
  media_.Add("a", {3000, 2000, 200});
  media_.Add("b", {3000, 2000, 300});
  media_.Add("c", {1200, 800, 100});
  const auto a = media_.Path("a"), b = media_.Path("b"), c = media_.Path("c");
  struct Step {
    const char* what;
    std::function<void()> act;
    Texts heard;
    Texts asked;
    int running;
    SIZE held;  // the current entry's image; {0, 0}: none held
  };
  const Step steps[] = {
      {"a requested: selected while it loads", [&] { cache_.Request(a.Get(), 0); }, {"select 0"}, {"a:4"}, 1, {0, 0}},
      {"half its load time: nothing yet", [&] { media_.Advance(100); }, {}, {}, 1, {0, 0}},
      {"a arrives, reduced to the screen", [&] { media_.Advance(100); }, {"ready 0"}, {}, 0, {1620, 1080}},
      {"the same file again: nothing told, nothing asked", [&] { cache_.Request(a.Get(), 0); }, {}, {}, 0,
       {1620, 1080}},
      {"b requested", [&] { cache_.Request(b.Get(), 0); }, {"clear", "select 1"}, {"b:4"}, 1, {0, 0}},
      {"c requested while b loads: b's load is cancelled", [&] { cache_.Request(c.Get(), 0); },
       {"clear", "select 2"}, {"c:4"}, 1, {0, 0}},
      {"c arrives and b never does", [&] { media_.Advance(300); }, {"ready 2"}, {}, 0, {1200, 800}},
      {"back to a: served at once from its entry", [&] { cache_.Request(a.Get(), 0); },
       {"clear", "select 0", "ready 0"}, {}, 0, {1620, 1080}},
      {"a upgraded to its full resolution", [&] { cache_.GetCurrent()->EnsureFullResolution(0, 0); }, {}, {"a:5"},
       1, {1620, 1080}},
      {"the full resolution replaces the screen-sized image", [&] { media_.Advance(200); }, {"ready 0"}, {}, 0,
       {3000, 2000}},
      {"at the file's size already: nothing more asked", [&] { cache_.GetCurrent()->EnsureFullResolution(0, 0); },
       {}, {}, 0, {3000, 2000}},
      {"b requested again", [&] { cache_.Request(b.Get(), 0); }, {"clear", "select 1"}, {"b:4"}, 1, {0, 0}},
      {"a batch begins while b loads: b let go of", [&] { coordinator_.NotifyBatchOperation(true); }, {"clear"}, {},
       0, {0, 0}},
      {"c asked for during the batch: remembered only", [&] { cache_.Request(c.Get(), 0); }, {}, {}, 0, {0, 0}},
      {"the batch ends: c served from its entry", [&] { coordinator_.NotifyBatchOperation(false); },
       {"select 2", "ready 2"}, {}, 0, {1200, 800}},
      {"nothing is delivered late", [&] { media_.Advance(1000); }, {}, {}, 0, {1200, 800}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(window_.Take(), step.heard);
    EXPECT_EQ(media_.TakeAsked(), step.asked);
    EXPECT_EQ(media_.Running(), step.running);
    const Cache::Entry* current = cache_.GetCurrent();
    const SIZE held = current && current->image ? SIZE{KIMWidth(current->image), KIMHeight(current->image)} : SIZE{};
    EXPECT_EQ(held.cx, step.held.cx);
    EXPECT_EQ(held.cy, step.held.cy);
  }
}

}  // namespace
