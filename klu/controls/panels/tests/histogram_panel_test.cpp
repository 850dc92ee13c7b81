// SPDX-License-Identifier: GPL-3.0-or-later
// The histogram panel: the face colour alone without an image, the picture and its grey scale
// as the histogram painter draws them in schemes 0 and 3, the sizes and settings kept in the
// registry, the context menu's marks and choices, and a scheme change redrawing the picture.
#include "klu/controls/panels/histogram_panel.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/control_pixels.h"
#include "klu/utils/histogram.h"
#include "klu/utils/histogram_picture.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/menu.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace {

namespace null_host = kp::ui::null_host;

// Every test runs once in scheme 0 and once in scheme 3, on a fixture that clears the registry
// branch, starts the theme manager and makes an owner window and a small photo. Make then creates
// the panel, separately from SetUp, so that a test can store settings first. Results are read from
// the panel's printed pixels, its public fields or the registry, and Face() gives the background
// colour of the scheme in force at that moment.
constexpr wchar_t kKey[] = L"Panels\\Histogram";

// A 24-bit picture of two colours side by side.
HIMAGE TwoColourImage() {
  const HIMAGE image = KIMCreateImage(40, 20, 24);
  BYTE* bits = KIMGetBits(image);
  // Rows are padded to a multiple of four bytes; 40 pixels take 120 bytes, which already is one,
  // so the stride is 120.
  const int stride = (40 * 3 + 3) & ~3;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      BYTE* p = bits + y * stride + x * 3;
      // The left half is RGB(220, 60, 30) and the right half RGB(90, 180, 200), so each channel
      // holds just two levels of 400 pixels each.
      p[0] = x < 20 ? 30 : 200;   // blue
      p[1] = x < 20 ? 60 : 180;   // green
      p[2] = x < 20 ? 220 : 90;   // red
    }
  }
  return image;
}

class HistogramPanelTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    KbaSetRegRoot("Software\\KelvoHistogramPanelTest");
    // The root is set on the line before, so this clears only the test's own branch; settings left
    // by an earlier run would otherwise change the defaults the tests count on.
    KbaDeleteRegKeyRecursiveW(L"Panels", 0);
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
    photo_ = TwoColourImage();
  }
  void TearDown() override {
    // The panel goes first, while its parent window, the photo it was given and the theme manager
    // still exist.
    panel_.reset();
    KIMDeleteImage(photo_);
    // Detached before the window is destroyed, so that parent_ is not left holding a dead handle.
    parent_.Detach();
    DestroyWindow(owner_);
    theThemeManager.Release();
  }
  void Make() {
    panel_.emplace();
    // A failed ASSERT leaves Make only, not the test that called it.
    ASSERT_TRUE(panel_->Create(&parent_, 33, kKey));
    panel_->ShowWindow(SW_SHOW);
  }
  RECT Client() const {
    RECT r{};
    GetClientRect(panel_->m_hWnd, &r);
    return r;
  }
  std::vector<COLORREF> Shown(const RECT& area) const { return control_pixels::PrintedPixels(panel_->m_hWnd, area); }
  COLORREF Face() const { return theThemeManager.GetColorScheme(TRUE)->clrFace; }

  null_host::Scope host_;
  null_host::MessageLog log_{L"PanelOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  std::optional<CExtPanelHistogram> panel_;
  HIMAGE photo_ = 0;
};

TEST_P(HistogramPanelTest, WithoutAnImageOnlyTheFaceShows) {
  Make();
  // The width is 3 + 256 + 3. The height is 6 above the picture, 100 for it, one empty row and 5
  // rows of grey scale, 112 in all.
  EXPECT_EQ(262, Client().right);
  EXPECT_EQ(112, Client().bottom);
  const std::vector<COLORREF> pixels = Shown(Client());
  // Turning the pixels into a set means that a single stray pixel of another colour makes the
  // comparison fail.
  EXPECT_EQ(std::set<COLORREF>{Face()}, std::set<COLORREF>(pixels.begin(), pixels.end()));
  panel_->SetImage(photo_, 0);
  EXPECT_NE(0, panel_->GetPicture());
  panel_->SetImage(0, 0);
  EXPECT_EQ(0, panel_->GetPicture());
  const std::vector<COLORREF> again = Shown(Client());
  EXPECT_EQ(std::set<COLORREF>{Face()}, std::set<COLORREF>(again.begin(), again.end()));
}

TEST_P(HistogramPanelTest, ThePictureIsTheHistogramOverAGreyScale) {
  Make();
  panel_->SetImage(photo_, 0);
  const RECT picture = panel_->PictureRect();
  EXPECT_EQ(256, picture.right - picture.left);
  EXPECT_EQ(100, picture.bottom - picture.top);
  EXPECT_EQ(3, picture.left);
  EXPECT_EQ(6, picture.top);
  // The oracle: the painter's own picture of the same counts, blitted unscaled.
  SHistogramData data{};
  FillHistogramData(photo_, 0, &data);
  const HIMAGE expected = KIMCreateImage(256, 100, 24);
  // The 1 and TRUE have to match the panel's settings with an empty registry, view 1 with the
  // exposure warning on, or the two pictures would differ.
  ASSERT_TRUE(DrawHistogramPicture(data, expected, 1, Face(), TRUE));
  const auto drawn = control_pixels::PixelsAfter(SIZE{256, 100}, RECT{0, 0, 256, 100}, [&](HDC dc) {
    RECT all{0, 0, 256, 100};
    KIMBitBlt(dc, &all, expected, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
  });
  EXPECT_EQ(drawn, Shown(picture));
  KIMDeleteImage(expected);
  // The picture ends at 106, so row 106 is the gap in the face colour and the scale starts at row
  // 107.
  const int scale = picture.bottom + 1;
  EXPECT_EQ(Face(), Shown(RECT{10, picture.bottom, 11, picture.bottom + 1})[0]);
  EXPECT_EQ(RGB(0, 0, 0), Shown(RECT{picture.left, scale, picture.left + 1, scale + 1})[0]);
  // Samples the last column in the scale's fifth and last row, 111; the next check accepts a red
  // value from 250 up instead of demanding full white.
  const COLORREF right = Shown(RECT{picture.right - 1, scale + 4, picture.right, scale + 5})[0];
  EXPECT_GE(GetRValue(right), 250);
  EXPECT_EQ(Face(), Shown(RECT{1, scale + 2, 2, scale + 3})[0]);
}

TEST_P(HistogramPanelTest, SettingsComeFromTheRegistryAndGoBackOnDestroy) {
  // Both values are stored before Make, as the panel picks them up when it is created.
  KbaSaveRegBOOLW(kKey, L"bFullSize", FALSE, 0);
  KbaSaveRegIntW(kKey, L"nHistogramDisplayType", 4, 0);
  Make();
  // Only the picture is halved, to 128 by 50; the margins and the scale keep their size, giving
  // 128 + 6 = 134 and 50 + 12 = 62.
  EXPECT_EQ(134, Client().right);
  EXPECT_EQ(62, Client().bottom);
  panel_->SetImage(photo_, 0);
  EXPECT_EQ(128, KIMWidth(panel_->GetPicture()));
  EXPECT_EQ(50, KIMHeight(panel_->GetPicture()));
  EXPECT_EQ(4, panel_->nHistogramDisplayType);
  panel_->OnMenuCommand(kHistogramViewCommands[3]);
  panel_->OnMenuCommand(kHistogramExposureCommand);
  panel_->DestroyWindow();
  // The defaults passed here, 0 and TRUE, differ from the expected 3 and FALSE, so a value that
  // was never written back fails the test. The warning was on at the start, and the one command
  // turned it off.
  EXPECT_EQ(3, KbaLoadRegIntW(kKey, L"nHistogramDisplayType", 0, 0, 5, 0));
  EXPECT_FALSE(KbaLoadRegBOOLW(kKey, L"bExposureWarning", TRUE, 0));
}

TEST_P(HistogramPanelTest, TheContextMenuOffersTheViewsWithTheirMarks) {
  Make();
  const HMENU menu = panel_->PrepareContextMenu();
  ASSERT_NE(nullptr, menu);
  std::vector<UINT> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) items.push_back(GetMenuItemID(menu, i));
  const UINT separator = 0;
  EXPECT_EQ((std::vector<UINT>{10483, 10485, 10473, 10476, 10475, 10474, separator, 10479}), items);
  // With nothing stored, the second entry carries the mark, which agrees with view 1 as the
  // default.
  EXPECT_NE(0u, GetMenuState(menu, 10485, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(0u, GetMenuState(menu, 10483, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_NE(0u, GetMenuState(menu, kHistogramExposureCommand, MF_BYCOMMAND) & MF_CHECKED);
  DestroyMenu(menu);
  // Shown and worked with the keys: the fourth item is the red view.
  panel_->SetImage(photo_, 0);
  // The keys are queued before the menu opens, because the SendMessageW below returns only once
  // the menu has closed. The first Down selects the first item, so four of them reach the fourth
  // and Enter chooses it.
  for (const UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) {
    null_host::WhenIdle([vk] {
      kp::ui::InjectKey(vk, true);
      kp::ui::InjectKey(vk, false);
    });
  }
  POINT at{20, 20};
  // WM_CONTEXTMENU carries screen coordinates, hence the conversion from the client point.
  ClientToScreen(panel_->m_hWnd, &at);
  SendMessageW(panel_->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(panel_->m_hWnd), MAKELPARAM(at.x, at.y));
  EXPECT_EQ(3, panel_->nHistogramDisplayType);
  // The current view chosen again changes nothing else.
  const BOOL warning = panel_->bExposureWarning;
  panel_->OnMenuCommand(kHistogramViewCommands[3]);
  EXPECT_EQ(3, panel_->nHistogramDisplayType);
  EXPECT_EQ(warning, panel_->bExposureWarning);
  EXPECT_NE(0, panel_->GetPicture());
}

TEST_P(HistogramPanelTest, ASchemeChangeRedrawsThePictureOnTheNewFace) {
  Make();
  panel_->SetImage(photo_, 0);
  // Picks whichever of the two schemes is not running, so both runs see a real change.
  const int other = GetParam() == 3 ? 0 : 3;
  // The scheme has to change before the message is sent, since the panel redraws with the colours
  // it finds when the message arrives.
  theThemeManager.SetScheme(other);
  SendMessageW(panel_->m_hWnd, WM_KLU_SCHEMECHANGED, other, 0);
  const RECT picture = panel_->PictureRect();
  // The picture's top-left corner is its background.
  EXPECT_EQ(theThemeManager.GetColorScheme(TRUE)->clrFace,
            Shown(RECT{picture.left, picture.top, picture.left + 1, picture.top + 1})[0]);
}

INSTANTIATE_TEST_SUITE_P(Schemes, HistogramPanelTest, testing::Values(0, 3));

}  // namespace
