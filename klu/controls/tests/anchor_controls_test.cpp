// SPDX-License-Identifier: GPL-3.0-or-later
// The quarter and corner controls through real clicks: single choice, the four side middles
// of the multiple choice switched on and off (the last one included), the zones' exclusive
// edges, positions the mask leaves out, the drawn boxes, frame and marks, grey boxes and no
// clicks while disabled, and the data exchange.
#include "klu/controls/corner_control.h"
#include "klu/controls/quarter_control.h"

#include <gtest/gtest.h>

#include <tuple>

#include "klu/controls/themed/tests/themed_paint.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;
using themed_test::ScreenPoint;

constexpr int kId = 21;
constexpr WPARAM kChanged = MAKEWPARAM(kId, EN_CHANGE);

template <typename Control>
class AnchorControlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    // A 60 by 60 item: L = T = 1, R = B = 58, CX = CY = 29.
    ASSERT_TRUE(control_.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 70, 70}, &owner_.wnd, kId));
  }
  void TearDown() override { control_.DestroyWindow(); }
  // Clicks a client point; answers the notifications sent meanwhile.
  size_t ClickAt(int x, int y) {
    const size_t before = owner_.commands.size();
    null_host::Click(ScreenPoint(control_.m_hWnd, x, y));
    null_host::PumpMessages();
    size_t changes = 0;
    for (size_t i = before; i < owner_.commands.size(); ++i) changes += owner_.commands[i] == kChanged;
    return changes;
  }
  // The full drawing onto the window's surface, over white.
  void Paint() {
    const HDC dc = GetDC(control_.m_hWnd);
    const HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const RECT item{0, 0, 60, 60};
    FillRect(dc, &item, white);
    DRAWITEMSTRUCT draw{};
    draw.hwndItem = control_.m_hWnd;
    draw.hDC = dc;
    draw.rcItem = item;
    draw.itemAction = ODA_DRAWENTIRE;
    control_.DrawItem(&draw);
    ReleaseDC(control_.m_hWnd, dc);
  }
  COLORREF Shown(int x, int y) {
    const HDC dc = GetDC(control_.m_hWnd);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(control_.m_hWnd, dc);
    return pixel;
  }

  null_host::Scope host_;
  themed_test::CommandOwner owner_{L"AnchorOwner"};
  Control control_;
};

using QuarterControlTest = AnchorControlTest<CQuarterControl>;
using CornerControlTest = AnchorControlTest<CCornerControl>;

TEST_F(QuarterControlTest, ASingleChoiceTakesTheClickedPointOnce) {
  EXPECT_EQ(1u, ClickAt(29, 29));
  EXPECT_EQ(8, control_.GetSelection());
  EXPECT_EQ(0u, ClickAt(29, 29)) << "the same point again";
  EXPECT_EQ(1u, ClickAt(52, 52));
  EXPECT_EQ(128, control_.GetSelection());
  EXPECT_EQ(reinterpret_cast<LPARAM>(control_.m_hWnd), owner_.senders.back());
  // Zone edges are exclusive: x = L + 11 and x = L + 1 hit nothing, x = L + 10 the left column.
  for (int x : {12, 2, 40}) EXPECT_EQ(0u, ClickAt(x, 29)) << x;
  EXPECT_EQ(1u, ClickAt(11, 29));
  EXPECT_EQ(4, control_.GetSelection());
}

TEST_F(QuarterControlTest, TheMultipleChoiceOfTheSideMiddlesSwitchesEachPoint) {
  control_.SetStyle(1);
  control_.SetMask(170);
  control_.SetSelection(0);
  EXPECT_EQ(1u, ClickAt(29, 7));
  EXPECT_EQ(1u, ClickAt(29, 52));
  EXPECT_EQ(65, control_.GetSelection());
  EXPECT_EQ(1u, ClickAt(29, 7));
  EXPECT_EQ(64, control_.GetSelection());
  EXPECT_EQ(1u, ClickAt(29, 52)) << "the last point switched on goes off too";
  EXPECT_EQ(0, control_.GetSelection());
  for (const POINT p : {POINT{7, 7}, POINT{52, 7}, POINT{29, 29}, POINT{7, 52}, POINT{52, 52}}) {
    EXPECT_EQ(0u, ClickAt(p.x, p.y)) << "not offered: " << p.x << "," << p.y;
  }
  EXPECT_EQ(1u, ClickAt(7, 29));
  EXPECT_EQ(1u, ClickAt(52, 29));
  EXPECT_EQ(20, control_.GetSelection());
}

TEST_F(QuarterControlTest, DrawsTheFrameTheBoxesAndTheMarks) {
  control_.SetSelection(8);
  Paint();
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  // Frame from (6, 6) to (52, 52) inclusive; the centre box outlined at 24 and 33 with its
  // mark from 26; the top left box outlined at 2.
  for (const auto& [x, y, colour] : {std::tuple{6, 15, black}, {52, 15, black}, {15, 6, black}, {15, 52, black},
                                     {24, 29, black}, {25, 29, white}, {26, 29, black}, {31, 29, black},
                                     {33, 29, black}, {29, 25, white}, {2, 7, black}, {3, 7, white}}) {
    EXPECT_EQ(colour, Shown(x, y)) << x << "," << y;
  }
  control_.SetSelection(1);
  EXPECT_EQ(white, Shown(29, 29)) << "the old mark is gone";
  EXPECT_EQ(black, Shown(29, 7));
  control_.EnableWindow(FALSE);
  Paint();
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), Shown(24, 29));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), Shown(25, 29));
  EXPECT_EQ(0u, ClickAt(29, 29));
  EXPECT_EQ(1, control_.GetSelection());
}

TEST_F(QuarterControlTest, ExchangesItsValueWithTheDialog) {
  int value = 16;
  CDataExchange load(&owner_.wnd, FALSE);
  DDX_QuarterControl(&load, control_, value);
  EXPECT_EQ(16, control_.GetSelection());
  ClickAt(7, 52);
  CDataExchange save(&owner_.wnd, TRUE);
  DDX_QuarterControl(&save, control_, value);
  EXPECT_EQ(32, value);
  CQuarterControl windowless;
  DDX_QuarterControl(&save, windowless, value);
  EXPECT_EQ(32, value);
}

TEST_F(CornerControlTest, TakesAnAllowedPositionOnceAndDrawsItsMark) {
  control_.SetCorner(0);
  Paint();
  EXPECT_EQ(RGB(0, 0, 0), Shown(7, 7));
  EXPECT_EQ(1u, ClickAt(52, 29));
  EXPECT_EQ(5, control_.GetCorner());
  EXPECT_EQ(RGB(255, 255, 255), Shown(7, 7)) << "the old mark is cleared";
  EXPECT_EQ(RGB(0, 0, 0), Shown(52, 29));
  EXPECT_EQ(0u, ClickAt(52, 29)) << "the selected position again";
  // Only the corners: the boxes stay until the next painting, but edges and centre are dead.
  control_.SetCornerMask(CCornerControl::kCorners);
  EXPECT_EQ(RGB(0, 0, 0), Shown(24, 29)) << "the centre box is still shown";
  for (const POINT p : {POINT{29, 29}, POINT{29, 7}, POINT{7, 29}, POINT{29, 52}}) {
    EXPECT_EQ(0u, ClickAt(p.x, p.y)) << p.x << "," << p.y;
  }
  EXPECT_EQ(5, control_.GetCorner());
  EXPECT_EQ(1u, ClickAt(7, 52));
  EXPECT_EQ(6, control_.GetCorner());
  Paint();
  EXPECT_EQ(RGB(255, 255, 255), Shown(24, 29)) << "repainted without the centre box";
  int value = 8;
  CDataExchange load(&owner_.wnd, FALSE);
  DDX_CornerControl(&load, control_, value);
  EXPECT_EQ(8, control_.GetCorner());
  CDataExchange save(&owner_.wnd, TRUE);
  value = -1;
  DDX_CornerControl(&save, control_, value);
  EXPECT_EQ(8, value);
}

}  // namespace
