// SPDX-License-Identifier: GPL-3.0-or-later
// Window and monitor helpers on the headless host's one 1920 by 1080 screen: dialog units
// against the dialog layer's own mapping, client rectangles, enabling children, monitor
// rectangles and keeping rectangles on the screen.
#include "klu/utils/window_placement.h"

#include <gtest/gtest.h>

#include "platform/gdi/objects.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/monitor.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

class WindowPlacement : public testing::Test {
 protected:
  null_host::Scope host_;
  null_host::MessageLog log_{L"PlacementWindow"};
};

TEST_F(WindowPlacement, DialogUnitsAgreeWithTheDialogLayer) {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | DS_SETFONT;
  spec.cx = 100;
  spec.cy = 50;
  const std::vector<std::byte> bytes = kp::ui::DialogTemplateBytes(spec);
  const HWND dialog =
      CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  RECT mapped{0, 0, 37, 23};
  MapDialogRect(dialog, &mapped);
  const SIZE pixels = DialogUnitsToPixels(font, SIZE{37, 23});
  EXPECT_EQ(pixels.cx, mapped.right);
  EXPECT_EQ(pixels.cy, mapped.bottom);
  DestroyWindow(dialog);
}

TEST_F(WindowPlacement, ClientRectanglesAndEnabledChildren) {
  const HWND parent = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 50, 300, 200,
                                      nullptr, nullptr, nullptr, nullptr);
  const HWND child = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(4)), nullptr, nullptr);
  const HWND grandchild = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                          child, nullptr, nullptr, nullptr);
  RECT rect{110, 60, 130, 90};
  ScreenToClientRect(parent, rect);
  EXPECT_TRUE(Same(rect, RECT{10, 10, 30, 40}));
  SetWindowLongW(parent, GWL_EXSTYLE, GetWindowLongW(parent, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
  rect = RECT{110, 60, 130, 90};
  ScreenToClientRect(parent, rect);
  EXPECT_GT(rect.left, rect.right) << "right to left: left and right swapped";
  EnableChildWindows(parent, FALSE);
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_FALSE(IsWindowEnabled(grandchild)) << "every descendant";
  EnableDlgItem(parent, 4, TRUE);
  EXPECT_TRUE(IsWindowEnabled(child));
  EnableDlgItem(parent, 99, TRUE);
  EnableChildWindows(nullptr, TRUE);
  DestroyWindow(parent);
}

TEST_F(WindowPlacement, MonitorsAndRectanglesKeptOnTheScreen) {
  ASSERT_EQ(GetMonitorCount(), 1);
  RECT out{};
  EXPECT_TRUE(Same(GetMonitorRectByIndex(&out, 0, FALSE), RECT{0, 0, 1920, 1080}));
  EXPECT_TRUE(Same(GetMonitorRectByIndex(&out, 1, FALSE), RECT{}));
  EXPECT_TRUE(Same(out, RECT{}));
  EXPECT_TRUE(Same(GetDesktopRect(&out), RECT{0, 0, 1920, 1080}));
  const SIZE largest = GetLargestMonitorSize();
  EXPECT_EQ(largest.cx, 1920);
  EXPECT_EQ(largest.cy, 1080);
  const RECT far_right{5000, 100, 8000, 300};
  EXPECT_TRUE(Same(GetMonitorRectOfRect(&out, far_right, FALSE), RECT{0, 0, 1920, 1080})) << "the primary one";
  const RECT work = GetWindowMonitorRect(nullptr, nullptr, TRUE);

  RECT moved = far_right;
  EXPECT_FALSE(FitRectToMonitor(moved));
  EXPECT_EQ(moved.right, work.right);
  EXPECT_EQ(moved.right - moved.left, work.right - work.left) << "cut to the work area's width";
  EXPECT_EQ(moved.top, 100);
  RECT above{10, -500, 110, -400};
  EXPECT_FALSE(FitRectToMonitor(above));
  EXPECT_EQ(above.top, work.top);
  EXPECT_EQ(above.bottom - above.top, 100);
  RECT touching{1900, 1000, 2100, 1200};
  EXPECT_TRUE(FitRectToMonitor(touching));
  EXPECT_TRUE(Same(touching, RECT{1900, 1000, 2100, 1200}));
}

}  // namespace
