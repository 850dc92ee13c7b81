// SPDX-License-Identifier: GPL-3.0-or-later
// The themed dialog base on the headless host: the colours it answers for its static texts
// (and that a scheme change renews), its background and frame, and which mouse messages reach
// its tooltip.
#include "klu/controls/dialogs/theme_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "platform/gdi/draw.h"
#include "platform/ui/dialog.h"
#include "platform/ui/hooks.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tooltip.h"

namespace {

constexpr int kWidth = 200, kHeight = 80;

// The messages sent to tooltip windows while it lives.
class RelayWatch {
 public:
  RelayWatch() {
    watch_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &RelayWatch::Hook, nullptr, 0);
  }
  ~RelayWatch() {
    UnhookWindowsHookEx(hook_);
    watch_ = nullptr;
  }
  RelayWatch(const RelayWatch&) = delete;
  RelayWatch& operator=(const RelayWatch&) = delete;
  // The mouse messages relayed since the last call.
  std::vector<UINT> Take() { return std::exchange(relayed_, {}); }

 private:
  static LRESULT Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code >= 0 && watch_ != nullptr && sent->message == TTM_RELAYEVENT) {
      watch_->relayed_.push_back(reinterpret_cast<const MSG*>(sent->lParam)->message);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline RelayWatch* watch_ = nullptr;
  HHOOK hook_ = nullptr;
  std::vector<UINT> relayed_;
};

class ThemeDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(1, 0, 100, 0);
    kp::ui::DialogSpec spec;
    spec.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
    spec.cx = 100;
    spec.cy = 40;
    bytes_ = kp::ui::DialogTemplateBytes(spec);
    ASSERT_TRUE(dialog_.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data())));
    dialog_.SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOMOVE);
  }
  void TearDown() override {
    dialog_.DestroyWindow();
    theThemeManager.Release();
  }
  const ColorScheme& Scheme() { return *theThemeManager.GetColorScheme(dialog_.colourScheme); }

  kp::ui::null_host::Scope host_;
  std::vector<std::byte> bytes_;
  CThemeDialog dialog_;
};

TEST_F(ThemeDialogTest, StaticTextsGetTheFaceBrushAndASchemeChangeRenewsItsColour) {
  themed_test::Canvas canvas(4, 4);
  const auto ask = [&] {
    return reinterpret_cast<HBRUSH>(dialog_.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(canvas.dc()), 0));
  };
  const auto colourOf = [](HBRUSH brush) {
    LOGBRUSH described{};
    EXPECT_EQ(GetObjectW(brush, sizeof described, &described), static_cast<int>(sizeof described));
    return described.lbColor;
  };
  for (const int scheme : {1, 4, 2}) {
    SCOPED_TRACE(scheme);
    theThemeManager.SetScheme(scheme);
    EXPECT_EQ(dialog_.SendMessage(WM_KLU_SCHEMECHANGED, static_cast<WPARAM>(scheme), 0), 1);
    const HBRUSH brush = ask();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(colourOf(brush), Scheme().clrFace);
    EXPECT_EQ(GetTextColor(canvas.dc()), Scheme().clrButtonText);
    EXPECT_EQ(GetBkColor(canvas.dc()), Scheme().clrFace);
    EXPECT_EQ(ask(), brush) << "the brush is made once until the scheme changes";
  }
}

TEST_F(ThemeDialogTest, TheBackgroundIsTheFaceColourInsideARaisedFrame) {
  for (const int gradient : {0, 1}) {
    SCOPED_TRACE(gradient);
    dialog_.gradient = gradient;
    themed_test::Canvas canvas(kWidth, kHeight);
    EXPECT_EQ(dialog_.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()), 0), 1);
    EXPECT_EQ(GetPixel(canvas.dc(), 0, kHeight / 2), Scheme().clrHighlight) << "left edge";
    EXPECT_EQ(GetPixel(canvas.dc(), kWidth / 2, 0), Scheme().clrHighlight) << "top edge";
    EXPECT_EQ(GetPixel(canvas.dc(), kWidth - 1, kHeight / 2), Scheme().clrShadow) << "right edge";
    EXPECT_EQ(GetPixel(canvas.dc(), kWidth / 2, kHeight - 1), Scheme().clrShadow) << "bottom edge";
    const auto inside = canvas.Pixels(RECT{1, 1, kWidth - 1, kHeight - 1});
    const auto faces = std::count(inside.begin(), inside.end(), Scheme().clrFace);
    EXPECT_EQ(faces == static_cast<long>(inside.size()), gradient == 0) << "flat, or shaded from the face colour";
  }
}

TEST_F(ThemeDialogTest, ButtonsAndMovesReachTheTooltipOnlyWhileItExists) {
  ASSERT_NE(dialog_.ToolTip().GetSafeHwnd(), nullptr);
  const struct {
    UINT message;
    bool tooltip;
    bool relayed;
  } rows[] = {
      {WM_MOUSEMOVE, true, true},     {WM_LBUTTONDOWN, true, true}, {WM_LBUTTONUP, true, true},
      {WM_RBUTTONDOWN, true, false},  {WM_KEYDOWN, true, false},    {WM_MOUSEMOVE, false, false},
      {WM_LBUTTONDOWN, false, false},
  };
  RelayWatch watch;
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.message << (row.tooltip ? " with" : " without") << " a tooltip");
    if (!row.tooltip && dialog_.ToolTip().GetSafeHwnd() != nullptr) dialog_.ToolTip().DestroyWindow();
    MSG message{dialog_.GetSafeHwnd(), row.message, 0, MAKELPARAM(10, 10), 0, {10, 10}};
    dialog_.PreTranslateMessage(&message);
    EXPECT_EQ(watch.Take(), row.relayed ? std::vector<UINT>{row.message} : std::vector<UINT>{});
  }
}

}  // namespace
