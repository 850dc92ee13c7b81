// SPDX-License-Identifier: GPL-3.0-or-later
// The floating histogram window over an owner on the headless host: its settings in the
// registry, its place as a fraction of the free space, dragging, the picture and its menu
// with the two messages to the owner.
#include "klu/controls/ext_histogram_wnd.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/control_pixels.h"
#include "platform/ui/host_null.h"
#include "platform/ui/layered.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace {

namespace null_host = kp::ui::null_host;
// Relative to the root that SetUp selects, and below the "Histogram" key that SetUp deletes, so
// nothing stored by an earlier test is read.
constexpr wchar_t kKey[] = L"Histogram\\Test";

HIMAGE BrightImage() {
  // A row is 40 * 3 = 120 bytes, already a multiple of four, so rows have no padding and the flat
  // loop over 3600 bytes fills the image exactly. The caller has to delete the image.
  const HIMAGE image = KIMCreateImage(40, 30, 24);
  BYTE* bits = KIMGetBits(image);
  for (int i = 0; i < 40 * 30 * 3; ++i) bits[i] = static_cast<BYTE>(i % 3 == 0 ? 250 : i % 256);
  return image;
}

class ExtHistogramWndTest : public testing::Test {
 protected:
  void SetUp() override {
    // The root has to be switched before the delete, or the delete would act on another root's
    // settings.
    KbaSetRegRoot("Software\\KelvoHistogramWindowTest");
    KbaDeleteRegKeyRecursiveW(L"Histogram", 0);
    theThemeManager.Initialize(3, 0, 100, 0);
    log_.SetHandler([this](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_HISTOGRAM_HIDE || message == WM_HISTOGRAM_SETTINGS) sent_.push_back(message);
      // An empty result leaves the message to its normal handling; the handler only listens.
      return std::nullopt;
    });
  }
  void TearDown() override {
    // The histogram window goes while its owner still exists. The wrapper then lets go of the
    // owner's handle, which is destroyed directly. Some tests call this and SetUp themselves to
    // start afresh between cases.
    window_.reset();
    owner_.Detach();
    if (owner_hwnd_) DestroyWindow(owner_hwnd_);
    theThemeManager.Release();
  }
  // An owner of 300 × 200 client pixels (no frame, so its window and client sizes agree).
  void Make(const wchar_t* key, DWORD ownerStyle = 0, BOOL child = TRUE) {
    owner_hwnd_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE | ownerStyle, 100, 100,
                                  300, 200, nullptr, nullptr, nullptr, nullptr);
    owner_.Attach(owner_hwnd_);
    SetFocus(owner_hwnd_);
    window_.emplace();
    // The key and the mode are set before Create, and the saved place is applied afterwards, when
    // there is a window to move.
    window_->SetRegistryKey(key);
    window_->SetChildMode(child);
    ASSERT_TRUE(window_->Create(&owner_));
    window_->RestorePosition();
    window_->ShowWindow(SW_SHOWNOACTIVATE);
  }
  RECT InOwner() const {
    RECT r{};
    GetWindowRect(window_->m_hWnd, &r);
    // A RECT is passed as two points, which turns the screen rectangle into the owner's client
    // coordinates, where the free area is 0 to 300 by 0 to 200.
    MapWindowPoints(nullptr, owner_hwnd_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  POINT ScreenOf(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(window_->m_hWnd, &p);
    return p;
  }
  // Opens the context menu and lets the menu's own loop read the key.
  void ChooseByKey(UINT vk) {
    // Queued before the message is sent, because SendMessageW does not return until the menu's
    // loop has ended. The key is captured by value for that later run.
    null_host::WhenIdle([vk] {
      kp::ui::InjectKey(vk, true);
      kp::ui::InjectKey(vk, false);
    });
    const POINT at = ScreenOf(10, 10);
    SendMessageW(window_->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_->m_hWnd), MAKELPARAM(at.x, at.y));
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"HistogramOwner"};
  HWND owner_hwnd_ = nullptr;
  CWnd owner_;
  std::optional<CExtHistogramWnd> window_;
  std::vector<UINT> sent_;
};

TEST_F(ExtHistogramWndTest, SizesComeFromTheRegistryAndGoBackAsStored) {
  struct Case {
    // An empty optional is not written to the registry, so the case shows what the window does
    // when that value is absent.
    std::optional<int> fullSize, size;
    SIZE picture;
    int saved;
  };
  const Case cases[] = {
      {1, std::nullopt, {256, 100}, 1},  // the older flag is the default of "Size"
      {std::nullopt, 2, {512, 200}, 2},
      {std::nullopt, 7, {128, 50}, 7},  // out of range: drawn small, written back unchanged
  };
  for (const Case& c : cases) {
    KbaDeleteRegKeyRecursiveW(L"Histogram", 0);
    if (c.fullSize) KbaSaveRegBOOLW(kKey, L"bFullSize", *c.fullSize, 0);
    if (c.size) KbaSaveRegIntW(kKey, L"Size", *c.size, 0);
    Make(kKey);
    EXPECT_EQ(window_->GetPictureSize().cx, c.picture.cx);
    EXPECT_EQ(window_->GetPictureSize().cy, c.picture.cy);
    const RECT r = InOwner();
    // The window is 6 pixels wider and 12 higher than its picture: the small 128 by 50 picture
    // gives 134 by 62.
    EXPECT_EQ(r.right - r.left, c.picture.cx + 6);
    EXPECT_EQ(r.bottom - r.top, c.picture.cy + 12);
    window_->DestroyWindow();
    // Read only after DestroyWindow. The default of -1 tells a missing value from a stored one.
    EXPECT_EQ(KbaLoadRegIntW(kKey, L"Size", -1, 0, 0, 0), c.saved);
    EXPECT_FLOAT_EQ(KbaLoadRegFloatW(kKey, L"vPos", -1, 0, 0, 0), 1.0f);
    TearDown();
    SetUp();
  }
}

TEST_F(ExtHistogramWndTest, AnEmptyKeyNeitherReadsNorWrites) {
  KbaSaveRegIntW(kKey, L"nHistogramDisplayType", 3, 0);
  Make(L"");
  EXPECT_EQ(window_->GetDisplayType(), 0);
  // Differs from the stored display type 3, so a write under the real key would show up below.
  window_->SetDisplayOptions(4, 1, TRUE, FALSE);
  window_->DestroyWindow();
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"nHistogramDisplayType", -1, 0, 0, 0), 3);
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"bDark", -1, 0, 0, 0), -1);
}

TEST_F(ExtHistogramWndTest, ThePlaceIsAFractionOfTheFreeSpace) {
  Make(kKey);
  RECT r = InOwner();
  // 134 is the small picture's width of 128 plus 6, which puts the left edge at 83.
  EXPECT_EQ(r.left, (300 - 134) / 2) << "centred";
  EXPECT_EQ(r.bottom, 200) << "at the bottom";
  window_->MoveToRelativePosition(0, 0);
  r = InOwner();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  TearDown();
  SetUp();
  // Over a horizontal scroll bar the window stays above it.
  Make(kKey, WS_HSCROLL);
  RECT client{};
  GetClientRect(owner_hwnd_, &client);
  // Makes sure the scroll bar really takes height; otherwise the next check would say no more than
  // the one without it.
  ASSERT_LT(client.bottom, 200);
  EXPECT_EQ(InOwner().bottom, client.bottom);
}

TEST_F(ExtHistogramWndTest, DraggingStaysInsideTheOwnerAndSavesTheFractions) {
  Make(kKey);
  // The free space is 166 by 138, so the window starts at 83, 69.
  window_->MoveToRelativePosition(0.5f, 0.5f);
  const POINT start = ScreenOf(20, 20);
  null_host::MouseDown(start);
  null_host::MoveMouse(POINT{start.x - 400, start.y - 400});
  EXPECT_EQ(InOwner().left, 0);
  EXPECT_EQ(InOwner().top, 0);
  EXPECT_FLOAT_EQ(window_->GetHorizontalPosition(), 0);
  // Movement counts from the point where the button went down, not from the last clamped place: 69
  // + 40 = 109 of 138, about 0.79. Adding the 440 pixels since the last move to the top edge would
  // end at the bottom, and the check below 1 would fail.
  null_host::MoveMouse(POINT{start.x + 1000, start.y + 40});
  EXPECT_EQ(InOwner().right, 300);
  EXPECT_FLOAT_EQ(window_->GetHorizontalPosition(), 1);
  null_host::MouseUp(POINT{start.x + 1000, start.y + 40});
  const float v = window_->GetVerticalPosition();
  EXPECT_GT(v, 0);
  EXPECT_LT(v, 1);
  EXPECT_EQ(KbaLoadRegFloatW(kKey, L"hPos", -1, 0, 0, 0), -1) << "nothing saved while dragging";
  window_->DestroyWindow();
  EXPECT_NEAR(KbaLoadRegFloatW(kKey, L"hPos", -1, 0, 0, 0), 1.0, 1e-6);
  EXPECT_NEAR(KbaLoadRegFloatW(kKey, L"vPos", -1, 0, 0, 0), v, 1e-6);
}

TEST_F(ExtHistogramWndTest, ThePictureComesAndGoesWithTheImage) {
  Make(kKey);
  const HIMAGE image = BrightImage();
  window_->SetImage(image, 0);
  // Deleted before the checks, so the histogram and its picture must not need the source image any
  // more.
  KIMDeleteImage(image);
  EXPECT_TRUE(window_->HasHistogram());
  ASSERT_NE(window_->GetPicture(), 0);
  // The level bar runs from black to white under the picture.
  const std::vector<COLORREF> bar = control_pixels::PrintedPixels(window_->m_hWnd, RECT{2, 54, 130, 55});
  EXPECT_EQ(bar.front(), RGB(0, 0, 0));
  EXPECT_GT(GetRValue(bar.back()), 240);
  window_->SetImage(0, 0);
  EXPECT_FALSE(window_->HasHistogram());
  EXPECT_EQ(window_->GetPicture(), 0);
  // The area takes in the places of both the picture and the level bar. ASSERT stops at the first
  // wrong pixel instead of reporting up to 7920 of them.
  for (const COLORREF c : control_pixels::PrintedPixels(window_->m_hWnd, RECT{0, 0, 132, 60})) {
    ASSERT_EQ(c, RGB(0xF0, 0xF0, 0xF0));
  }
}

TEST_F(ExtHistogramWndTest, TheMenuHidesOrChangesAndTellsTheOwner) {
  Make(kKey);
  ChooseByKey('I');  // hide
  EXPECT_EQ(sent_, std::vector<UINT>{WM_HISTOGRAM_HIDE});
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"bDark", -1, 0, 0, 0), -1) << "hiding saves nothing";
  sent_.clear();
  ChooseByKey('D');  // dark background
  EXPECT_EQ(sent_, std::vector<UINT>{WM_HISTOGRAM_SETTINGS});
  EXPECT_TRUE(window_->IsDark());
  // Saved at once, while the window still exists, unlike the position, which is written when the
  // window is destroyed.
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"bDark", -1, 0, 0, 0), 1);
  sent_.clear();
  ChooseByKey(VK_ESCAPE);
  EXPECT_TRUE(sent_.empty()) << "a cancelled menu changes nothing";
}

TEST_F(ExtHistogramWndTest, APopupTakesItsOpacityInPercent) {
  struct Case {
    int percent;
    BYTE alpha;
  };
  // 85 percent of 255 is 216.75, so 217 requires rounding; cutting off the fraction would give
  // 216.
  for (const Case c : {Case{85, 217}, Case{100, 255}, Case{0, 0}}) {
    // Stored before Make, since the window takes its settings from the key while Make sets it up.
    KbaSaveRegIntW(kKey, L"nTransparency", c.percent, 0);
    Make(kKey, 0, FALSE);
    // No case expects 1, so an alpha that is never filled in fails the comparison.
    BYTE alpha = 1;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window_->m_hWnd, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, c.alpha) << c.percent;
    TearDown();
    SetUp();
  }
}

}  // namespace
