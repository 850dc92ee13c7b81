// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinator's shared preview on the headless host, with a real browser over a real folder
// of ImageMagick photos: made once when the media context is attached, following the browser's
// focused photo while a window watches it, serving a prefetched neighbour at once, hearing batch
// operations, showing the focused photo to the first file panel and dropping it when the last
// one goes, and released at the end.
#include "klu/viewer/shared_preview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/viewer/tests/recording_cache_window.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using Heard = std::vector<std::string>;
// Past the browser's focus timer.
constexpr int kFocusTimerMs = 400;

class SharedPreview : public BrowserWindowTest {
 protected:
  SharedPreview() : BrowserWindowTest("Software\\KelvoSharedPreviewTest", L"SharedPreviewTestMain", "shared") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    photos_ = root_ / "photos";
    fs::create_directories(photos_);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) browser_test::MakePhoto(photos_ / name, "320x240");
    RegisterSharedPreview();
    coordinator_.AttachMediaContext(context_);
    cache_ = coordinator_.GetPreviewImageCache();
    ASSERT_NE(cache_, nullptr);
  }
  void TearDown() override {
    if (window_) cache_->RemoveCustomize(std::exchange(registration_, nullptr));
    window_.reset();
    coordinator_.DetachMediaContext();
    CKluCoordinator::SetSharedPreviewMaker(nullptr);
    BrowserWindowTest::TearDown();
  }

  void Watch() {
    window_ = std::make_unique<RecordingCacheWindow>(*cache_);
    registration_ = cache_->AddCustomize(window_.get());
    ASSERT_NE(registration_, nullptr);
  }
  void Unwatch() {
    cache_->RemoveCustomize(std::exchange(registration_, nullptr));
    window_.reset();
  }
  void Open() {
    browser_.BrowseToPath(kp::Utf8ToWide((photos_ / "a.jpg").string()).c_str());
    ASSERT_TRUE(Wait([&] { return browser_.Folder().FindItemByFileName(L"c.jpg") != nullptr; }));
  }
  static bool Wait(const std::function<bool()>& done) { return browser_test::WaitUntil(done, true); }
  // The file name the current entry holds; empty without one.
  std::string Current() const {
    const CKluPreviewImageCache::Entry* entry = cache_->GetCurrent();
    return entry ? fs::path(kp::WideToUtf8(entry->filePath)).filename().string() : "";
  }
  // Focuses the photo in the browser and runs out its focus timer, after which it tells the
  // coordinator.
  void MoveFocus(const wchar_t* name) {
    ASSERT_TRUE(browser_.Folder().FocusItemByName(name));
    kp::ui::null_host::PumpMessages();
    kp::ui::null_host::AdvanceClock(kFocusTimerMs);
    kp::ui::null_host::PumpMessages();
  }
  // MoveFocus, then the media layer runs until the current entry's image is there (or 15 s passed).
  void Focus(const wchar_t* name) {
    MoveFocus(name);
    const std::string wanted = kp::WideToUtf8(name);
    Wait([&] { return Current() == wanted && cache_->GetCurrent()->pending == nullptr; });
  }
  Heard Take() { return window_ ? window_->Take() : Heard{}; }
  int IndexOf(const std::string& name) const {
    for (int i = 0; i < cache_->GetCount(); ++i) {
      if (fs::path(kp::WideToUtf8(cache_->GetEntry(i)->filePath)).filename().string() == name) return i;
    }
    return -1;
  }
  // The file name of the coordinator's sample photo; empty when it finds none.
  std::string SampleName() {
    kp::ComPtr<IKdaItem> sample;
    const bool found = coordinator_.GetSampleMediaItem(sample.Put());
    EXPECT_EQ(found, static_cast<bool>(sample));
    wchar_t path[MAX_PATH] = {};
    if (sample) sample->GetFilePath(path, MAX_PATH);
    return fs::path(kp::WideToUtf8(path)).filename().string();
  }
  kp::ComPtr<IKluPath> PathOf(const wchar_t* name) {
    kp::ComPtr<IKluPath> path;
    browser_.Folder().GetFolder()->GetItemPath(browser_.Folder().FindItemByFileName(name), path.Put());
    return path;
  }

  fs::path photos_;
  CKluPreviewImageCache* cache_ = nullptr;
  std::unique_ptr<RecordingCacheWindow> window_;
  CKluPreviewImageCache::Registration registration_ = nullptr;
};

TEST_F(SharedPreview, IsMadeOnceWithThreeEntriesListensAndGoesAtTheEnd) {
  EXPECT_EQ(cache_->GetCount(), CKluSharedPreview::kEntries);
  Open();
  Watch();
  Focus(L"b.jpg");
  ASSERT_EQ(Current(), "b.jpg");
  // The same cache serves every focus change.
  Focus(L"c.jpg");
  EXPECT_EQ(coordinator_.GetPreviewImageCache(), cache_);
  Take();

  // It hears batch operations: a photo focused while one runs is let go of and waits for its end.
  coordinator_.NotifyBatchOperation(true);
  EXPECT_EQ(Current(), "c.jpg");
  MoveFocus(L"a.jpg");
  EXPECT_EQ(Current(), "");
  EXPECT_EQ(Take(), Heard{"clear"});
  coordinator_.NotifyBatchOperation(false);
  EXPECT_EQ(Current(), "a.jpg");

  // Released with the media context: it no longer listens (a later batch reaches nothing).
  Unwatch();
  coordinator_.DetachMediaContext();
  EXPECT_EQ(coordinator_.GetPreviewImageCache(), nullptr);
  coordinator_.NotifyBatchOperation(true);
  coordinator_.NotifyBatchOperation(false);

  // A cache that cannot start makes no shared preview, rather than one that takes every
  // request and shows nothing.
  EXPECT_EQ(CKluSharedPreview::Make(coordinator_, nullptr), nullptr);

  // Without the viewer's maker a coordinator makes none.
  CKluCoordinator::SetSharedPreviewMaker(nullptr);
  CKluCoordinator bare;
  bare.AttachMediaContext(context_);
  EXPECT_EQ(bare.GetPreviewImageCache(), nullptr);
  bare.DetachMediaContext();
}

TEST_F(SharedPreview, FollowsTheBrowsersFocusOnlyWhileAWindowWatches) {
  Open();
  // Nobody watches: the focus moves, nothing is loaded.
  MoveFocus(L"b.jpg");
  EXPECT_EQ(Current(), "");
  for (int i = 0; i < cache_->GetCount(); ++i) EXPECT_EQ(cache_->GetEntry(i)->kind, 0) << i;

  Watch();
  Focus(L"c.jpg");
  ASSERT_EQ(Current(), "c.jpg");
  const std::string c = std::to_string(IndexOf("c.jpg"));
  EXPECT_EQ(Take(), (Heard{"select " + c, "ready " + c}));
  ASSERT_NE(cache_->GetCurrent()->image, 0);

  Focus(L"a.jpg");
  ASSERT_EQ(Current(), "a.jpg");
  const std::string a = std::to_string(IndexOf("a.jpg"));
  EXPECT_EQ(Take(), (Heard{"clear", "select " + a, "ready " + a}));

  // Going back to the photo shown before is served from its entry at once.
  MoveFocus(L"c.jpg");
  EXPECT_EQ(Take(), (Heard{"clear", "select " + c, "ready " + c}));

  // No focused item any more: the photo is dropped and the windows are told to redraw.
  browser_.Folder().CloseFolder();
  EXPECT_EQ(Current(), "");
  EXPECT_EQ(Take(), Heard{"clear"});

  // A window gone: the browser's focus reaches nothing.
  Unwatch();
  Open();
  MoveFocus(L"b.jpg");
  EXPECT_EQ(Current(), "");
}

TEST_F(SharedPreview, APrefetchedNeighbourIsShownAtOnceWhenTheFocusReachesIt) {
  Open();
  Watch();
  Focus(L"a.jpg");
  ASSERT_EQ(Current(), "a.jpg");
  cache_->Prefetch(PathOf(L"b.jpg").Get(), 1);
  const int b = IndexOf("b.jpg");
  ASSERT_GE(b, 0);
  ASSERT_TRUE(Wait([&] { return cache_->GetEntry(b)->pending == nullptr; }));
  EXPECT_EQ(Current(), "a.jpg");
  Take();

  MoveFocus(L"b.jpg");
  // Ready in the same breath as selected: nothing was asked of the media layer again.
  EXPECT_EQ(Take(), (Heard{"clear", "select " + std::to_string(b), "ready " + std::to_string(b)}));
  EXPECT_EQ(cache_->GetCurrent(), cache_->GetEntry(b));
  EXPECT_EQ(cache_->GetCurrent()->pending, nullptr);
}

TEST_F(SharedPreview, TheFirstFilePanelShowsTheBrowsersFocusAndTheLastOneGoingDropsIt) {
  coordinator_.AddBrowser(&browser_);
  Open();
  // The focus moved before anything watched the cache.
  MoveFocus(L"a.jpg");
  Watch();
  ASSERT_EQ(Current(), "");
  CWnd first, second;
  coordinator_.AddFilePanelHolder(&first);
  Wait([&] { return Current() == "a.jpg" && cache_->GetCurrent()->pending == nullptr; });
  ASSERT_EQ(Current(), "a.jpg");
  Take();
  coordinator_.AddFilePanelHolder(&second);
  EXPECT_EQ(Take(), Heard{});
  coordinator_.RemoveFilePanelHolder(&first);
  EXPECT_EQ(Current(), "a.jpg");
  EXPECT_EQ(Take(), Heard{});
  coordinator_.RemoveFilePanelHolder(&second);
  EXPECT_EQ(Current(), "");
  EXPECT_EQ(Take(), Heard{"clear"});
  coordinator_.RemoveBrowser(&browser_);
}

TEST_F(SharedPreview, TheSamplePhotoIsTheBrowsersOneWithTheMostInformation) {
  coordinator_.AddBrowser(&browser_);
  Open();
  MoveFocus(L"b.jpg");
  EXPECT_EQ(SampleName(), "b.jpg") << "none holds more than the focused photo";
  // Camera data and a title make a photo of the folder a better sample than the focused one.
  const fs::path rich = root_ / "rich";
  fs::create_directories(rich);
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) fs::copy_file(photos_ / name, rich / name);
  const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-FNumber=2.8",
                                                                  "-XMP:Title=Harbour", (rich / "c.jpg").string()});
  ASSERT_EQ(tool.exit_code, 0) << tool.err;
  browser_.BrowseToPath(kp::Utf8ToWide((rich / "b.jpg").string()).c_str());
  ASSERT_TRUE(Wait([&] { return browser_.Folder().FindItemByFileName(L"c.jpg") != nullptr; }));
  MoveFocus(L"b.jpg");
  EXPECT_EQ(SampleName(), "b.jpg") << "the focused photo is selected: only the selection is walked";
  browser_.Folder().GetFolder()->DeselectAll();
  EXPECT_EQ(SampleName(), "c.jpg");
  coordinator_.RemoveBrowser(&browser_);
}

TEST_F(SharedPreview, AnEmptyBrowserLeavesThePreviewsPhotoOrNone) {
  const fs::path empty = root_ / "empty";
  fs::create_directories(empty);
  coordinator_.AddBrowser(&browser_);
  browser_.BrowseToPath(kp::Utf8ToWide(empty.string()).c_str());
  kp::ui::null_host::PumpMessages();
  EXPECT_EQ(SampleName(), "");

  Watch();
  Open();
  Focus(L"a.jpg");
  ASSERT_EQ(Current(), "a.jpg");
  coordinator_.RemoveBrowser(&browser_);
  EXPECT_EQ(SampleName(), "a.jpg") << "without a browser the preview's photo is the sample";
}

}  // namespace
