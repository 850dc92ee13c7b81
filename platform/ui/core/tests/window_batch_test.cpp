// SPDX-License-Identifier: GPL-3.0-or-later
// Places gathered in a batch and applied together; layered windows' opacity; whether the
// desktop composes.
#include <gtest/gtest.h>

#include "platform/com/hresult.h"
#include "platform/ui/host_null.h"
#include "platform/ui/layered.h"
#include "platform/ui/message_log.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/ui/visual_styles.h"
#include "platform/ui/window_batch.h"
#include "platform/win/errors.h"

namespace {

// Exercises deferred window placement, layered window attributes and the composition query under a
// null host. Each test gets a fresh fixture, whose host is declared before the message log and so
// exists before it and outlives it. Windows take their class from the log and start at the origin,
// 50 by 50, which is the base for the rectangles expected later.
class Batch : public testing::Test {
 protected:
  kp::ui::null_host::Scope host_;
  kp::ui::null_host::MessageLog log_{L"BatchLog"};

  HWND Make(DWORD style, HWND parent = nullptr, DWORD ex_style = 0) {
    return CreateWindowExW(ex_style, log_.ClassName().c_str(), nullptr, style, 0, 0, 50, 50, parent, nullptr, nullptr, nullptr);
  }
  static RECT RectOf(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect;
  }
};

TEST_F(Batch, PlacesApplyOnlyAtTheEndAndLaterValuesOfOneWindowWin) {
  const HWND parent = Make(WS_POPUP);
  const HWND a = Make(WS_CHILD, parent), b = Make(WS_CHILD, parent);
  // The count is only a starting size: three places follow for two windows.
  HDWP batch = BeginDeferWindowPos(2);
  ASSERT_NE(batch, nullptr);
  // Each call returns the handle to use next, or null on failure, so the result replaces the old
  // one.
  batch = DeferWindowPos(batch, a, nullptr, 10, 20, 30, 40, SWP_NOZORDER);
  batch = DeferWindowPos(batch, b, nullptr, 5, 5, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  // The second place of `a` changes only its size: its earlier position stays.
  batch = DeferWindowPos(batch, a, nullptr, 0, 0, 70, 80, SWP_NOZORDER | SWP_NOMOVE);
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(RectOf(a).right, 50);  // nothing moved yet
  EXPECT_TRUE(EndDeferWindowPos(batch));
  EXPECT_EQ(RectOf(a).left, 10);
  EXPECT_EQ(RectOf(a).top, 20);
  // The merged place of `a` takes 10, 20 from its first entry and 70 by 80 from its second: 10 +
  // 70 = 80 and 20 + 80 = 100. `b` keeps its width of 50, so its right edge is 5 + 50 = 55.
  EXPECT_EQ(RectOf(a).right, 80);
  EXPECT_EQ(RectOf(a).bottom, 100);
  EXPECT_EQ(RectOf(b).left, 5);
  EXPECT_EQ(RectOf(b).right, 55);
  // The batch is gone once ended.
  EXPECT_FALSE(EndDeferWindowPos(batch));
  DestroyWindow(parent);
}

TEST_F(Batch, BadHandlesEndTheBatch) {
  const HWND window = Make(WS_POPUP);
  EXPECT_EQ(BeginDeferWindowPos(-1), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Zero is a valid count; only the negative one above is refused.
  HDWP batch = BeginDeferWindowPos(0);
  EXPECT_EQ(DeferWindowPos(batch, reinterpret_cast<HWND>(0x7777), nullptr, 0, 0, 1, 1, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // A batch freed by a bad window takes no more places.
  EXPECT_EQ(DeferWindowPos(batch, window, nullptr, 0, 0, 1, 1, 0), nullptr);
  EXPECT_FALSE(EndDeferWindowPos(batch));
  EXPECT_FALSE(EndDeferWindowPos(nullptr));
  DestroyWindow(window);
}

TEST_F(Batch, LayeredOpacityNeedsALayeredTopLevelWindow) {
  const HWND layered = Make(WS_POPUP, nullptr, WS_EX_LAYERED);
  const HWND plain = Make(WS_POPUP);
  // The child carries the layered style too, so its refusal below comes from not being top-level.
  const HWND child = Make(WS_CHILD, layered, WS_EX_LAYERED);
  BYTE alpha = 0;
  DWORD flags = 0;
  EXPECT_FALSE(GetLayeredWindowAttributes(layered, nullptr, &alpha, &flags));  // never set
  ASSERT_TRUE(SetLayeredWindowAttributes(layered, RGB(1, 2, 3), 128, LWA_ALPHA));
  COLORREF key = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(layered, &key, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(flags, LWA_ALPHA);
  EXPECT_EQ(key, RGB(1, 2, 3));
  // Each output is optional, even all three at once.
  EXPECT_TRUE(GetLayeredWindowAttributes(layered, nullptr, nullptr, nullptr));
  for (HWND refused : {plain, child}) {
    SetLastError(0);
    EXPECT_FALSE(SetLayeredWindowAttributes(refused, 0, 10, LWA_ALPHA));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // Taking the style away ends the layering.
  SetWindowLongPtrW(layered, GWL_EXSTYLE, 0);
  EXPECT_FALSE(GetLayeredWindowAttributes(layered, nullptr, &alpha, nullptr));
  DestroyWindow(plain);
  DestroyWindow(layered);
}

TEST_F(Batch, TheHeadlessHostDoesNotCompose) {
  // Starts as TRUE so that the FALSE below proves the call wrote it.
  BOOL composes = TRUE;
  EXPECT_EQ(DwmIsCompositionEnabled(&composes), S_OK);
  EXPECT_FALSE(composes);
  EXPECT_EQ(DwmIsCompositionEnabled(nullptr), E_POINTER);
}

}  // namespace

// Without themes, OpenThemeData gives a null handle, and closing that null handle still reports 0,
// which is S_OK.
TEST(VisualStyles, NoneIsActive) {
  EXPECT_FALSE(IsAppThemed());
  EXPECT_EQ(OpenThemeData(nullptr, L"SCROLLBAR"), nullptr);
  EXPECT_EQ(CloseThemeData(nullptr), 0);
}
