// SPDX-License-Identifier: GPL-3.0-or-later
// The overlay notification on the virtual clock: its place at the owner's upper right, a
// second at full alpha, the fade by steps of 20 and the hiding at the eleventh tick, a new
// show during the fade, refused values, and the picture: rounded corners, the label's colour
// swatch, white beyond the label table, and the rating icon.
#include "klu/controls/overlay_notify_wnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "kba/kim_info.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/language_loader.h"
#include "platform/com/hresult.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/layered.h"
#include "platform/ui/message_log.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// Each test shows a rating or a label in a popup over a real owner window, then reads back the
// window's place, its layered alpha and the bits of its picture. The theme and the language
// resources are set up before the popup is created, and the popup goes before its owner and those
// resources. Time moves only through the virtual clock, so every fade step can be checked on its
// own.
class OverlayNotifyTest : public testing::Test {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(3, 0, 100, 0);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    // The owner spans 100 to 700 across and starts at 80, the numbers from which the popup's place
    // is worked out.
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 80, 600, 400, nullptr,
                             nullptr, nullptr, nullptr);
    ownerWnd_.Attach(owner_);
    popup_ = std::make_unique<COverlayNotifyWnd>();
    ASSERT_TRUE(popup_->Create(&ownerWnd_));
  }
  void TearDown() override {
    COverlayNotifyWnd::SafeDestroyWindow(popup_.get());
    popup_.reset();
    ownerWnd_.Detach();
    DestroyWindow(owner_);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    theThemeManager.Release();
  }
  BYTE ShownAlpha() {
    // A failed read leaves 0, which cannot pass for the full alpha of 220.
    BYTE value = 0;
    GetLayeredWindowAttributes(popup_->m_hWnd, nullptr, &value, nullptr);
    return value;
  }
  bool Visible() { return IsWindowVisible(popup_->m_hWnd) != FALSE; }
  // A pixel of the premultiplied picture as (colour, alpha).
  std::pair<COLORREF, int> PicturePixel(int x, int y) {
    DIBSECTION dib{};
    EXPECT_TRUE(GetObjectW(popup_->GetPicture(), sizeof dib, &dib));
    // A positive biHeight means the rows are stored bottom-up, so in a picture 30 rows high row 0
    // is the last one in memory, at index 29.
    const BYTE* row = static_cast<const BYTE*>(dib.dsBm.bmBits) +
                      static_cast<ptrdiff_t>(dib.dsBmih.biHeight > 0 ? dib.dsBm.bmHeight - 1 - y : y) * dib.dsBm.bmWidthBytes;
    // Pixels are four bytes in the order blue, green, red, alpha. As the colours are
    // premultiplied, they equal the drawn colour only where alpha is 255.
    const BYTE* p = row + 4 * x;
    return {RGB(p[2], p[1], p[0]), p[3]};
  }
  SIZE PictureSize() {
    BITMAP b{};
    GetObjectW(popup_->GetPicture(), sizeof b, &b);
    return SIZE{b.bmWidth, b.bmHeight};
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"OverlayOwner"};
  HMODULE module_ = nullptr;
  HWND owner_ = nullptr;
  CWnd ownerWnd_;
  std::unique_ptr<COverlayNotifyWnd> popup_;
};

TEST_F(OverlayNotifyTest, ShowsASecondThenFadesByTwentyAndHidesAtTheEleventhTick) {
  // The layered style carries the alpha, and together with the transparent one it lets mouse input
  // through to the windows below.
  EXPECT_EQ(WS_EX_LAYERED | WS_EX_TRANSPARENT,
            GetWindowLongW(popup_->m_hWnd, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TRANSPARENT));
  popup_->UpdatePosition();
  EXPECT_EQ(nullptr, popup_->GetPicture()) << "nothing before the first show";
  popup_->ShowRating(4);
  ASSERT_TRUE(Visible());
  RECT place{};
  GetWindowRect(popup_->m_hWnd, &place);
  // The popup keeps 15 pixels from the owner's right and top edges: 700 − 15 = 685 and 80 + 15 =
  // 95.
  EXPECT_EQ(700 - 15, place.right);
  EXPECT_EQ(80 + 15, place.top);
  // The margins, the gap and the 14-pixel icon take 39 pixels, so a wider window has room for text
  // too.
  EXPECT_GT(place.right - place.left, 2 * 10 + 5 + 14);
  EXPECT_EQ(220, ShownAlpha());
  null_host::AdvanceClock(999);
  EXPECT_EQ(220, ShownAlpha());
  // The hold ends at 1000 ms, but the first fade step comes 20 ms later. Ten steps of 20 lead from
  // 220 down to 20, and the eleventh would reach 0, where the window is hidden instead.
  null_host::AdvanceClock(1);
  std::vector<int> alphas;
  for (int tick = 0; tick < 10; ++tick) {
    null_host::AdvanceClock(20);
    alphas.push_back(ShownAlpha());
  }
  EXPECT_EQ((std::vector<int>{200, 180, 160, 140, 120, 100, 80, 60, 40, 20}), alphas);
  EXPECT_TRUE(Visible());
  null_host::AdvanceClock(20);
  EXPECT_FALSE(Visible()) << "hidden at the eleventh tick";
  // A new show during a fade is back at full alpha for another whole second.
  popup_->ShowRating(1);
  // Three fade steps have brought the alpha to 160 when the label is shown. Were the old fade
  // still running, the alpha would drop again within the next 999 ms.
  null_host::AdvanceClock(1000 + 3 * 20);
  popup_->ShowLabel(2);
  EXPECT_EQ(220, ShownAlpha());
  null_host::AdvanceClock(999);
  EXPECT_EQ(220, ShownAlpha());
  // The owner moves: the popup follows.
  SetWindowPos(owner_, nullptr, 300, 200, 600, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  // The new right edge is 300 + 600 = 900 and the new top 200, hence 885 and 215.
  popup_->UpdatePosition();
  GetWindowRect(popup_->m_hWnd, &place);
  EXPECT_EQ(900 - 15, place.right);
  EXPECT_EQ(215, place.top);
}

TEST_F(OverlayNotifyTest, RefusedValuesChangeNothing) {
  for (const auto& show : std::vector<std::function<void()>>{[this] { popup_->ShowRating(6); },
                                                             [this] { popup_->ShowRating(-1); },
                                                             [this] { popup_->ShowLabel(10); },
                                                             [this] { popup_->ShowLabel(-2); }}) {
    show();
    EXPECT_FALSE(Visible());
    // A refused value is turned away before any picture is made, not just left unshown.
    EXPECT_EQ(nullptr, popup_->GetPicture());
  }
  COverlayNotifyWnd alone;
  ASSERT_TRUE(alone.Create(nullptr));
  alone.ShowRating(3);
  RECT place{};
  GetWindowRect(alone.m_hWnd, &place);
  EXPECT_TRUE(place.left == 0 && place.top == 0 && place.right == 0 && place.bottom == 0)
      << "without an owner: at (0, 0), no size";
  // SafeDestroyWindow ends the window but not the object, which is on the stack here. A second
  // call and a null pointer must both be harmless.
  COverlayNotifyWnd::SafeDestroyWindow(&alone);
  COverlayNotifyWnd::SafeDestroyWindow(&alone);
  COverlayNotifyWnd::SafeDestroyWindow(nullptr);
}

TEST_F(OverlayNotifyTest, ThePictureHasRoundCornersAndShowsTheLabelsColour) {
  int count = 0;
  // The first call, without an array, only asks for the count; the second fills an array of that
  // size. More than two entries are needed because label 2 is looked up below.
  ASSERT_TRUE(KimInfoGetLabelInfo(&count, nullptr));
  ASSERT_GT(count, 2);
  std::vector<sLabelInfo> labels(static_cast<size_t>(count));
  KimInfoGetLabelInfo(&count, labels.data());
  popup_->ShowLabel(2);
  const SIZE size = PictureSize();
  const int swatchLeft = size.cx - 14 - 10;
  // The swatch is centred vertically with halves rounded up: a height of 29 gives 7.5 and so 8.
  // Adding 7 to its corner then reads its middle, away from the edges.
  const int swatchTop = static_cast<int>((size.cy - 14) * 0.5 + 0.5);
  EXPECT_EQ(labels[2].color, PicturePixel(swatchLeft + 7, swatchTop + 7).first);
  EXPECT_EQ(255, PicturePixel(swatchLeft + 7, swatchTop + 7).second);
  EXPECT_EQ(0, PicturePixel(0, 0).second) << "the corner is clear";
  EXPECT_EQ(0, PicturePixel(size.cx - 1, size.cy - 1).second);
  EXPECT_EQ(255, PicturePixel(size.cx / 2, 0).second) << "the top edge's middle is opaque";
  EXPECT_EQ(theThemeManager.GetColorScheme(TRUE)->clrWindow, PicturePixel(size.cx / 2, 1).first);
  // With a full table, count would no longer be an accepted label number, so there is nothing
  // beyond the table to show.
  if (count < kInfoMaxLabels) {
    popup_->ShowLabel(count);
    EXPECT_EQ(RGB(255, 255, 255), PicturePixel(swatchLeft + 7, swatchTop + 7).first) << "beyond the table: white";
  }
  // The rating icon differs from the window colour where it is drawn.
  popup_->ShowRating(5);
  // The rating's picture can differ in size from the label's, so the icon's place is worked out
  // afresh.
  const SIZE ratingSize = PictureSize();
  const int iconLeft = ratingSize.cx - 14 - 10, iconTop = static_cast<int>((ratingSize.cy - 14) * 0.5 + 0.5);
  int marked = 0;
  for (int y = iconTop; y < iconTop + 14; ++y) {
    for (int x = iconLeft; x < iconLeft + 14; ++x) {
      marked += PicturePixel(x, y).first != theThemeManager.GetColorScheme(TRUE)->clrWindow;
    }
  }
  // The icon's square has 196 pixels. More than 20 that differ from the background prove that
  // something was drawn without tying the test to its exact shape.
  EXPECT_GT(marked, 20);
}

}  // namespace
