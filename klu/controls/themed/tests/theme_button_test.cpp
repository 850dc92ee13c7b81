// SPDX-License-Identifier: GPL-3.0-or-later
// The themed push button: its state from the mouse, checks and enabling, the face the look
// object paints for each state in schemes 0 and 3, the caption colours, clicks that complete
// or are cancelled, and a drop-down press that does not reopen its menu.
#include "klu/controls/themed/theme_button.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr UINT kId = 41;
constexpr RECT kButtonRect{20, 20, 120, 50};

bool Near(COLORREF a, COLORREF b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 12) return false;
  }
  return true;
}

class ThemeButtonTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(GetParam(), 0, 100, 0);
    log_.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_COMMAND) commands_.push_back({wParam, lParam});
      return std::nullopt;
    });
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
    ASSERT_TRUE(button_.Create(&parent_, L"Apply", kButtonRect, kId, TRUE));
    button_.useScheme = 1;
  }
  void TearDown() override {
    button_.DestroyWindow();
    parent_.Detach();
    DestroyWindow(owner_);
    theThemeManager.Release();
  }
  POINT Screen(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(button_.m_hWnd, &p);
    return p;
  }
  // The button painted into a bitmap (WM_PRINTCLIENT), and the look object's face for a state.
  template <typename Read>
  auto Printed(Read read) {
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 30);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(button_.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const auto result = read(dc);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return result;
  }
  COLORREF Shown(int x, int y) {
    return Printed([&](HDC dc) { return GetPixel(dc, x, y); });
  }
  COLORREF Face(int state, int x, int y) {
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 30);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    theThemeManager.DrawPushButton(dc, button_.m_hWnd, RECT{0, 0, 100, 30}, state, button_.checked, TRUE);
    const COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return colour;
  }
  // Pixels within a few levels of that colour inside the caption's area (the glyphs' edges are
  // blended with the face).
  int CaptionPixels(COLORREF colour) {
    return Printed([&](HDC dc) {
      int count = 0;
      for (int y = 8; y < 22; ++y) {
        for (int x = 30; x < 70; ++x) count += Near(GetPixel(dc, x, y), colour) ? 1 : 0;
      }
      return count;
    });
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"ThemeButtonOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  CThemeButton button_;
  std::vector<std::pair<WPARAM, LPARAM>> commands_;
};

TEST_P(ThemeButtonTest, EachStateShowsItsFaceAndCaptionColour) {
  const int scheme = GetParam();
  const COLORREF text = theThemeManager.GetSysColor(COLOR_BTNTEXT, scheme);
  const COLORREF grey = theThemeManager.GetSysColor(COLOR_GRAYTEXT, scheme);
  const COLORREF hot_text = scheme == 3 ? RGB(255, 255, 255) : text;

  EXPECT_EQ(kButtonNormal, button_.GetState());
  EXPECT_EQ(Face(kButtonNormal, 4, 15), Shown(4, 15));
  EXPECT_GT(CaptionPixels(text), 0);

  null_host::MoveMouse(Screen(50, 15));
  EXPECT_EQ(kButtonHot, button_.GetState());
  EXPECT_EQ(Face(kButtonHot, 4, 15), Shown(4, 15));
  EXPECT_GT(CaptionPixels(hot_text), 0);

  null_host::MouseDown(Screen(50, 15));
  EXPECT_EQ(kButtonPressed, button_.GetState());
  EXPECT_EQ(Face(kButtonPressed, 4, 15), Shown(4, 15));
  null_host::MouseUp(Screen(50, 15));
  null_host::MoveMouse(Screen(200, 150));
  EXPECT_EQ(kButtonNormal, button_.GetState());

  button_.checked = 1;
  EXPECT_EQ(kButtonPressed, button_.GetState()) << "checked draws pressed with the pointer elsewhere";
  EnableWindow(button_.m_hWnd, FALSE);
  EXPECT_EQ(kButtonDisabled, button_.GetState()) << "disabled whatever else is set";
  EXPECT_EQ(Face(kButtonDisabled, 4, 15), Shown(4, 15));
  EXPECT_GT(CaptionPixels(grey), 0);
}

TEST_P(ThemeButtonTest, AClickCompletesOnlyWhenReleasedOverTheButton) {
  null_host::Click(Screen(50, 15));
  ASSERT_EQ(1u, commands_.size());
  EXPECT_EQ(MAKEWPARAM(kId, 0), commands_[0].first);
  EXPECT_EQ(reinterpret_cast<LPARAM>(button_.m_hWnd), commands_[0].second);

  null_host::MoveMouse(Screen(50, 15));
  null_host::MouseDown(Screen(50, 15));
  null_host::MoveMouse(Screen(250, 15));
  EXPECT_EQ(kButtonNormal, button_.GetState()) << "pressed but not over the button";
  null_host::MouseUp(Screen(250, 15));
  EXPECT_EQ(1u, commands_.size()) << "released outside: no command";
  null_host::MoveMouse(Screen(50, 15));
  EXPECT_EQ(kButtonHot, button_.GetState()) << "back over it: hot, not pressed";
}

struct DropDownRun {
  int runs = 0;
  int answer = 0;
  int state_during = 0;
  CThemeButton* button = nullptr;
  POINT press_again{};
};

int DropDown(HWND, void* context) {
  auto* run = static_cast<DropDownRun*>(context);
  ++run->runs;
  run->state_during = run->button->GetState();
  // The user closes the menu by pressing the button again: the press waits in the queue.
  kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, true, run->press_again);
  kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, run->press_again);
  return run->answer;
}

TEST_P(ThemeButtonTest, ACancelledDropDownSwallowsThePressThatClosedIt) {
  DropDownRun run;
  run.button = &button_;
  run.press_again = Screen(50, 15);
  button_.SetDrawCallback(DropDown, &run);
  null_host::Click(Screen(50, 15));
  EXPECT_EQ(1, run.runs) << "the closing press did not open the menu again";
  EXPECT_EQ(kButtonPressed, run.state_during);
  EXPECT_TRUE(commands_.empty());
  run.press_again = Screen(250, 150);  // a press elsewhere stays for its own window
  null_host::Click(Screen(50, 15));
  EXPECT_EQ(2, run.runs);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ThemeButtonTest, testing::Values(0, 3));

}  // namespace
