// SPDX-License-Identifier: GPL-3.0-or-later
// The preview windows' bases on the headless host: the media bar's band under the picture for
// each kind of entry, the middle button that shows blown-out highlights while held, the options
// that reload or only repaint, the background colours, and an independent preview that loads
// a real JPEG (made by ImageMagick) through its own cache into its control.
#include "klu/viewer/preview_wnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Entry = CKluPreviewImageCache::Entry;

// The client size of the preview under test; the expected rectangles below are worked out from it.
constexpr int kWidth = 300, kHeight = 200;

// A rendering base whose current entry the test sets, counting its reloads.
class TestPreview : public CKluPreviewRenderingBase {
 public:
  // The pointer is borrowed from the test, and null stands for nothing shown. Returning it
  // directly lets a test present any kind of entry without a cache or a file.
  Entry* GetCurrentEntry() override { return entry; }
  void Reload() override { ++reloads; }
  Entry* entry = nullptr;
  int reloads = 0;
};

// GetWindowRect answers in screen coordinates, and mapping from a null window converts from those.
// The rectangle is passed as its two corner points, hence the count of 2: with the parent's client
// area at 50, a child at 60 comes out at 10.
RECT RectIn(HWND child, HWND parent) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Builds a visible parent at a known screen position with a preview inside it, all on the headless
// host, so that mouse points and layouts can be worked out by hand. The parent's window class
// comes from the message log, which lets a test see what reaches the parent.
class PreviewWndTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // A registry root of the test's own, set before the theme manager and the windows are created,
    // keeps any settings they use apart from others.
    KbaSetRegRoot("Software\\KelvoPreviewWndTest");
    // The control classes must exist before the preview is created, as it makes child windows of
    // its own.
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(1, 0, 100, 0);
    parent_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 50, 50, 500, 400, nullptr,
                              nullptr, nullptr, nullptr);
    parentWnd_.Attach(parent_);
    ASSERT_TRUE(preview_.Create(L"KLU_TEST_PREVIEW", WS_VISIBLE, RECT{10, 10, 10 + kWidth, 10 + kHeight}, &parentWnd_,
                                7));
    preview_.Attach(nullptr, &coordinator_);
    preview_.entry = &entry_;
  }
  void TearDown() override {
    // Closing the window may ask for the current entry; null keeps it from working on one while it
    // goes.
    preview_.entry = nullptr;
    preview_.DestroyWindow();
    // The wrapper only borrowed the handle, so it gives it up before the window is destroyed.
    parentWnd_.Detach();
    DestroyWindow(parent_);
    theThemeManager.Release();
    KbaDone();
  }

  // Declared first, so the host is in place before the members that use windows and outlasts them
  // all.
  null_host::Scope host_;
  null_host::MessageLog log_{L"PreviewWndOwner"};
  HWND parent_ = nullptr;
  CWnd parentWnd_;
  CKluCoordinator coordinator_;
  Entry entry_;
  TestPreview preview_;
};

TEST_F(PreviewWndTest, MediaEntriesGetTheMediaBarBandAndSuppressedBarsStillReserveIt) {
  const struct {
    // The last two columns differ on purpose: a video whose bars are hidden keeps its band under
    // the picture, but the bar is not visible there. An image has no band either way.
    int kind;
    int hidden;
    bool band;
    bool shown;
  } cases[] = {
      {KDA_LOADED_IMAGE, 0, false, false},    {KDA_LOADED_VECTOR, 0, false, false},
      {KDA_LOADED_FRAMES, 0, true, true},     {KDA_LOADED_ANIMATION, 0, true, true},
      {KDA_LOADED_AUDIO, 0, true, true},      {KDA_LOADED_VIDEO, 0, true, true},
      {KDA_LOADED_VIDEO, 1, true, false},     {KDA_LOADED_IMAGE, 1, false, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << test.kind << ", bars hidden " << test.hidden);
    entry_.kind = test.kind;
    preview_.GetPreviewCtrl().SetBarsHidden(test.hidden);
    preview_.HideBars();
    // Hiding once and showing once gives back the value SetBarsHidden left, 0 or 1, so the hiding
    // is counted and ShowBars does not simply reveal the bar.
    EXPECT_EQ(preview_.ShowBars(), test.hidden);
    preview_.RecalcLayout(TRUE);
    const int band = test.band ? CKluPreviewRenderingBase::kMediaBarHeight : 0;
    const RECT picture = RectIn(preview_.GetPreviewCtrl().m_hWnd, preview_.m_hWnd);
    EXPECT_EQ(picture.top, 0);
    EXPECT_EQ(picture.right, kWidth);
    // The picture gives up exactly the height of the band, and the bar checked below fills it, so
    // the two leave neither gap nor overlap.
    EXPECT_EQ(picture.bottom, kHeight - band);
    EXPECT_EQ(IsWindowVisible(preview_.GetMediaBar().m_hWnd) != 0, test.shown);
    if (test.band) {
      const RECT bar = RectIn(preview_.GetMediaBar().m_hWnd, preview_.m_hWnd);
      EXPECT_EQ((std::vector<LONG>{bar.left, bar.top, bar.right, bar.bottom}),
                (std::vector<LONG>{0, kHeight - band, kWidth, kHeight}));
    }
  }
}

TEST_F(PreviewWndTest, TheMiddleButtonShowsBlownOutHighlightsOnlyWhileHeldUnlessATargetTakesIt) {
  CKluPreviewCtrl& control = preview_.GetPreviewCtrl();
  // The control hands its mouse to the preview, as the owners set it up.
  control.SetMouseTarget(preview_.m_hWnd);
  // The point is (160, 110) on the screen, which is (100, 50) in the preview and well inside the
  // picture.
  const POINT inside{50 + 10 + 100, 50 + 10 + 50};  // screen: parent at 50, preview at 10
  null_host::MouseDown(inside, kp::ui::MouseButton::kMiddle);
  EXPECT_TRUE(control.IsExposureWarningShown());
  // The preview captures the mouse while the button is down, so it gets the release even when the
  // pointer has left it, and the highlights cannot stay on.
  EXPECT_EQ(GetCapture(), preview_.m_hWnd);
  null_host::MouseUp(inside, kp::ui::MouseButton::kMiddle);
  EXPECT_FALSE(control.IsExposureWarningShown());
  EXPECT_EQ(GetCapture(), nullptr);

  // An active tool keeps the highlights as they are.
  control.SelectTool(2);
  null_host::MouseDown(inside, kp::ui::MouseButton::kMiddle);
  EXPECT_FALSE(control.IsExposureWarningShown());
  null_host::MouseUp(inside, kp::ui::MouseButton::kMiddle);
  EXPECT_FALSE(control.IsExposureWarningShown());
  control.SelectTool(0);

  // With a target the messages go there, in its coordinates, and nothing toggles.
  log_.Clear();
  preview_.SetMiddleButtonTarget(&parentWnd_);
  // Sent straight to the preview, so (5, 6) is a point in the preview's own client area.
  SendMessageW(preview_.m_hWnd, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 6));
  SendMessageW(preview_.m_hWnd, WM_MBUTTONUP, 0, MAKELPARAM(5, 6));
  EXPECT_FALSE(control.IsExposureWarningShown());
  EXPECT_EQ(GetCapture(), nullptr);
  std::vector<LPARAM> points;
  for (const auto& message : log_.Entries()) {
    if (message.message == WM_MBUTTONDOWN || message.message == WM_MBUTTONUP) points.push_back(message.lParam);
  }
  // The preview lies at (10, 10) in the parent, so (5, 6) arrives there as (15, 16), for the press
  // and the release alike.
  EXPECT_EQ(points, (std::vector<LPARAM>{MAKELPARAM(15, 16), MAKELPARAM(15, 16)}));
}

TEST_F(PreviewWndTest, OptionsThatChangeDecodingReloadAndDrawingOptionsOnlyRepaint) {
  // Each row pairs a mask of changed options with the number of reloads it must cause. The
  // combined row shows that a drawing option in the mask does not hold back the reload another bit
  // calls for.
  const struct {
    uint32_t mask;
    int reloads;
  } cases[] = {
      {OC_PROFILES, 0},  {OC_BLOWOUTS, 0},   {OC_USE_ICM, 1},        {OC_RAW, 1},      {OC_ROTATION, 1},
      {OC_INFO_SOURCE, 1}, {OC_LARGE_PREVIEW, 1}, {OC_PROFILES | OC_RAW, 1}, {OC_LOOK, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << test.mask);
    preview_.reloads = 0;
    // The message carries no parameters; the preview reads what changed from the coordinator, so
    // the mask has to be set before it is sent.
    coordinator_.ChangeMask = test.mask;
    EXPECT_EQ(SendMessageW(preview_.m_hWnd, WM_KLU_OPTIONSCHANGED, 0, 0), 0);
    EXPECT_EQ(preview_.reloads, test.reloads);
  }
  coordinator_.ClearChanges();
}

TEST_F(PreviewWndTest, DocumentsAreOnWhiteVideosOnBlackAndTheRestOnTheSchemesWindowColour) {
  for (const BOOL themed : {FALSE, TRUE}) {
    const COLORREF window = theThemeManager.GetColorScheme(themed)->clrWindow;
    // Indexed by kind, 0 to 6: kind 2 is on white and kind 6 on black whatever the theme, and the
    // others follow the window colour of the scheme.
    const COLORREF expected[] = {window, window, 0xFFFFFF, window, window, window, 0};
    for (int kind = 0; kind <= 6; ++kind) {
      EXPECT_EQ(preview_.GetBackgroundColor(kind, themed), expected[kind]) << "kind " << kind;
    }
  }
}

// A preview let go while its window is open closes the window on the way without asking the
// part of it already gone for its entry.
TEST_F(PreviewWndTest, APreviewDeletedWithItsWindowOpenClosesTheWindow) {
  // Held by pointer so that reset can run the destructor at a chosen moment, with the window still
  // open.
  auto preview = std::make_unique<TestPreview>();
  ASSERT_TRUE(preview->Create(L"KLU_TEST_PREVIEW", WS_VISIBLE, RECT{0, 0, kWidth, kHeight}, &parentWnd_, 9));
  // A video entry brings up the media bar, so there is a child window to be closed along with the
  // preview.
  entry_.kind = KDA_LOADED_VIDEO;
  preview->entry = &entry_;
  preview->RecalcLayout(TRUE);
  // The handles are copied out now, because the object cannot be asked for them after the reset.
  const HWND window = preview->m_hWnd, bar = preview->GetMediaBar().m_hWnd;
  // Once the derived part has been destroyed, a virtual call made from the base class destructor
  // no longer reaches TestPreview's GetCurrentEntry, so closing the window must not depend on it.
  preview.reset();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(bar));
}

// ---------------------------------------------------------------------------------------------

// An independent preview that records what its cache tells it.
class RecordingPreview : public CKluIndependentPreview {
 public:
  // Noted before the base class acts, so the list keeps the order of the calls even if handling
  // one leads to another.
  void OnEntrySelected(Entry* entry) override {
    heard.push_back("select");
    CKluIndependentPreview::OnEntrySelected(entry);
  }
  void OnImageReady(Entry* entry) override {
    heard.push_back("ready");
    CKluIndependentPreview::OnImageReady(entry);
  }
  std::vector<std::string> heard;
};

TEST_F(PreviewWndTest, AnIndependentPreviewShowsItsCachesPhotoAndReloadsItWhenDecodingOptionsChange) {
  const fs::path dir = kelvo::test::MakeTempDir("preview_wnd");
  const fs::path photo = dir / "photo.jpg";
  const auto made = kelvo::test::RunProgram("/usr/bin/env", {"convert", "-size", "640x480", "plasma:fractal",
                                                             "-seed", "4", photo.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  ASSERT_EQ(KdaInit(), 1);
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  ASSERT_NE(context, nullptr);
  {
    // The block ends before the context is closed, so the preview and the cache it owns are gone
    // while the media layer is still running.
    RecordingPreview preview;
    ASSERT_TRUE(preview.Create(L"KLU_TEST_INDEPENDENT", WS_VISIBLE, RECT{0, 0, 320, 240}, &parentWnd_, 8));
    ASSERT_TRUE(preview.Init(context, &coordinator_, FALSE));
    auto settle = [&] {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      Entry* entry;
      // The current entry is looked up afresh on each turn, since an event may change it; with
      // none there is nothing to wait for.
      while ((entry = preview.GetCurrentEntry()) && entry->pending && std::chrono::steady_clock::now() < give_up) {
        KdaCheckForEvents(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };
    preview.RequestFile(photo.wstring().c_str());
    // The entry is current as soon as RequestFile returns, while its image may still be loading.
    Entry* entry = preview.GetCurrentEntry();
    ASSERT_NE(entry, nullptr);
    CKluPreviewCtrl& control = preview.GetPreviewCtrl();
    settle();
    EXPECT_EQ(preview.heard, (std::vector<std::string>{"select", "ready"}));
    // The control shows the record inside the cache's entry and not a copy, so the entry has to
    // outlive its display.
    EXPECT_EQ(control.GetRecord(), &entry->record);
    EXPECT_EQ(preview.GetCurrentEntry()->kind, KDA_LOADED_IMAGE);

    // Large previews switched: the same file is asked for again.
    preview.heard.clear();
    coordinator_.ChangeMask = OC_LARGE_PREVIEW;
    SendMessageW(preview.m_hWnd, WM_KLU_OPTIONSCHANGED, 0, 0);
    coordinator_.ClearChanges();
    settle();
    ASSERT_NE(preview.GetCurrentEntry(), nullptr);
    EXPECT_EQ(fs::path(preview.GetCurrentEntry()->filePath), photo);
    // Only the first and last notifications are pinned down: the reload begins with a selection
    // and ends with an image.
    EXPECT_EQ(preview.heard.front(), "select");
    EXPECT_EQ(preview.heard.back(), "ready");
    EXPECT_NE(control.GetRecord(), nullptr);

    // Once the window is gone the cache tells it nothing more.
    preview.DestroyWindow();
    preview.heard.clear();
    preview.RequestFile(photo.wstring().c_str());
    EXPECT_TRUE(preview.heard.empty());
  }
  KdaContextClose(context);
  KdaDone();
  fs::remove_all(dir);
}

}  // namespace
