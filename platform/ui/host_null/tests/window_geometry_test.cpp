// SPDX-License-Identifier: GPL-3.0-or-later
// Positions and sizes: SetWindowPos and its messages, size limits, coordinate mapping,
// showing, maximizing and placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"

namespace {

using kp::ui::null_host::MessageLog;
namespace null_host = kp::ui::null_host;

// Checks where windows end up and which messages tell them so. A test creates windows of the log's
// class, moves, shows or restyles them, and then compares the rectangles the window functions
// report with the messages the log recorded. Clearing the log after creation keeps the creation
// messages out of these comparisons. Unless a test says otherwise, a window starts at 100, 50 with
// a size of 400 by 300, so its rectangle is 100, 50, 500, 350; many expected values build on that.
class Geometry : public testing::Test {
 protected:
  null_host::Scope host_;
  MessageLog log_{L"GeometryLog"};

  HWND Create(DWORD style, HWND parent = nullptr, int x = 100, int y = 50) {
    return CreateWindowExW(0, log_.ClassName().c_str(), nullptr, style, x, y, 400, 300, parent, nullptr, nullptr,
                           nullptr);
  }
};

TEST_F(Geometry, SetWindowPosSendsChangingThenChangedWithSizeAndMove) {
  const HWND hwnd = Create(WS_POPUP | WS_VISIBLE);
  log_.Clear();
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 10, 20, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE));
  const std::vector<UINT> expected{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE};
  EXPECT_EQ(log_.MessagesOf(hwnd, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}),
            expected);
  const auto& entries = log_.Entries();
  const auto size = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.message == WM_SIZE; });
  // WM_SIZE carries the client size. A popup without border has no frame, so it equals the window
  // size of 200 by 100.
  EXPECT_EQ(size->lParam, MAKELPARAM(200, 100));
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.bottom, 120);

  // A pure move sends no WM_SIZE and no WM_NCCALCSIZE; nothing at all changes nothing.
  log_.Clear();
  // The window already stands at 10, 20 with this size, so x is the one value that changes.
  MoveWindow(hwnd, 30, 20, 200, 100, TRUE);
  EXPECT_EQ(log_.MessagesOf(hwnd, {WM_NCCALCSIZE, WM_SIZE, WM_MOVE}), std::vector<UINT>{WM_MOVE});
  DestroyWindow(hwnd);
}

TEST_F(Geometry, ChangingHandlerMayAlterThePosition) {
  const HWND hwnd = Create(WS_POPUP);
  log_.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_WINDOWPOSCHANGING) return std::nullopt;
    // lParam points to the values SetWindowPos is about to use, so writing here changes the
    // outcome. The width drops from 500 to 50, while the height stays 500.
    reinterpret_cast<WINDOWPOS*>(lParam)->cx = 50;
    return 0;
  });
  SetWindowPos(hwnd, nullptr, 0, 0, 500, 500, SWP_NOZORDER | SWP_NOMOVE);
  RECT rect{};
  GetClientRect(hwnd, &rect);
  EXPECT_EQ(rect.right, 50);
  EXPECT_EQ(rect.bottom, 500);
  DestroyWindow(hwnd);
}

TEST_F(Geometry, SizableWindowsKeepTheirMinMaxLimits) {
  // Set before the window is created, because creation asks for the limits too.
  log_.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_GETMINMAXINFO) return std::nullopt;
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize = POINT{250, 150};
    info->ptMaxTrackSize = POINT{600, 400};
    return 0;
  });
  const HWND hwnd = Create(WS_OVERLAPPEDWINDOW);
  // Both limits are hit in one call: the width of 100 is raised to 250 and the height of 900 cut
  // to 400.
  SetWindowPos(hwnd, nullptr, 0, 0, 100, 900, SWP_NOZORDER | SWP_NOMOVE);
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.right - rect.left, 250);
  EXPECT_EQ(rect.bottom - rect.top, 400);
  DestroyWindow(hwnd);
}

TEST_F(Geometry, MappingFollowsTheParentChain) {
  const HWND top = Create(WS_POPUP | WS_VISIBLE);
  const HWND child = Create(WS_CHILD | WS_VISIBLE, top, 10, 20);
  const HWND grandchild = Create(WS_CHILD | WS_VISIBLE | WS_BORDER, child, 5, 5);
  POINT pt{0, 0};
  ClientToScreen(grandchild, &pt);
  // Each term is one step of the chain: the popup's place, the child's, the grandchild's, and one
  // pixel of border that pushes the client area inwards.
  EXPECT_EQ(pt.x, 100 + 10 + 5 + 1);
  EXPECT_EQ(pt.y, 50 + 20 + 5 + 1);
  ScreenToClient(child, &pt);
  // The child's client area starts at x 110 on the screen, and 116 - 110 is 6.
  EXPECT_EQ(pt.x, 6);
  POINT points[2] = {{0, 0}, {3, 4}};
  const int offset = MapWindowPoints(grandchild, top, points, 2);
  EXPECT_EQ(points[1].x, 10 + 5 + 1 + 3);
  // The return value packs the shift between the two client areas: 10 + 5 + 1 across in the low
  // word, 20 + 5 + 1 down in the high word.
  EXPECT_EQ(LOWORD(offset), 16);
  EXPECT_EQ(HIWORD(offset), 26);
  RECT rect{};
  GetWindowRect(child, &rect);
  EXPECT_EQ(rect.left, 110);
  DestroyWindow(top);
}

TEST_F(Geometry, ShowHideAndVisibilityFollowAncestors) {
  const HWND top = Create(WS_POPUP);
  const HWND child = Create(WS_CHILD | WS_VISIBLE, top);
  // The child has its own WS_VISIBLE bit, but a hidden ancestor hides it as well.
  EXPECT_FALSE(IsWindowVisible(child));
  // ShowWindow returns whether the window was visible before the call, not whether it worked. That
  // is why the first showing and the second hiding both give FALSE.
  EXPECT_FALSE(ShowWindow(top, SW_SHOWNA));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(null_host::IsShownByHost(top));
  log_.Clear();
  EXPECT_TRUE(ShowWindow(top, SW_HIDE));
  EXPECT_EQ(log_.MessagesOf(top, {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}),
            (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
  // A wParam of FALSE means the window is being hidden. WM_SHOWWINDOW is the first message of the
  // whole call.
  EXPECT_EQ(log_.Entries().front().wParam, static_cast<WPARAM>(FALSE));
  EXPECT_FALSE(null_host::IsShownByHost(top));
  EXPECT_FALSE(ShowWindow(top, SW_HIDE));
  DestroyWindow(top);
}

TEST_F(Geometry, MaximizeRestoreAndPlacement) {
  const HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  RECT normal{};
  GetWindowRect(hwnd, &normal);
  log_.Clear();
  ShowWindow(hwnd, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(hwnd));
  const auto& entries = log_.Entries();
  const auto size = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.message == WM_SIZE; });
  // The iterator is read next, so a missing WM_SIZE has to end the test here.
  ASSERT_NE(size, entries.end());
  EXPECT_EQ(size->wParam, SIZE_MAXIMIZED);
  RECT client{};
  GetClientRect(hwnd, &client);
  // The client area spans the full screen width although the window has a sizing border, so the
  // side borders take nothing from it.
  EXPECT_EQ(client.right, 1920);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  ASSERT_TRUE(GetWindowPlacement(hwnd, &placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  // While the window is maximized, the placement still holds the rectangle it will return to.
  EXPECT_TRUE(EqualRect(&placement.rcNormalPosition, &normal));
  ShowWindow(hwnd, SW_RESTORE);
  RECT restored{};
  GetWindowRect(hwnd, &restored);
  EXPECT_TRUE(EqualRect(&restored, &normal));
  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(hwnd));
  // Setting a placement on the minimized window does two things at once: showCmd brings it back to
  // normal, and the rectangle replaces the remembered one.
  placement.rcNormalPosition = RECT{5, 6, 305, 206};
  placement.showCmd = SW_SHOWNORMAL;
  ASSERT_TRUE(SetWindowPlacement(hwnd, &placement));
  EXPECT_FALSE(IsIconic(hwnd));
  GetWindowRect(hwnd, &restored);
  EXPECT_TRUE(EqualRect(&restored, &placement.rcNormalPosition));
  DestroyWindow(hwnd);
}

TEST_F(Geometry, TopmostWindowsStayAbove) {
  const HWND topmost = CreateWindowExW(WS_EX_TOPMOST, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0,
                                       10, 10, nullptr, nullptr, nullptr, nullptr);
  const HWND normal = Create(WS_POPUP | WS_VISIBLE);
  // The normal window was created later, yet it goes below the top-most one.
  EXPECT_EQ(GetTopWindow(nullptr), topmost);
  // This lifts the window into the top-most band, ahead of the one already there, and sets
  // WS_EX_TOPMOST in its extended style.
  SetWindowPos(normal, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(nullptr), normal);
  EXPECT_TRUE(GetWindowLongW(normal, GWL_EXSTYLE) & WS_EX_TOPMOST);
  DestroyWindow(topmost);
  DestroyWindow(normal);
}

TEST_F(Geometry, FarOutPlacesAndSizesAreClampedWithoutOverflow) {
  // Near the end of the 32-bit range: kFar + kFar would wrap to -512, so a right edge computed as
  // plain x + width would land left of x.
  constexpr int kFar = 0x7FFFFF00;
  const HWND hwnd = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, kFar, -kFar, kFar,
                                    -5, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  EXPECT_GT(rect.right, rect.left);  // far out, but ordered: no sum wrapped
  EXPECT_EQ(rect.bottom, rect.top);  // a negative size is none
  // Now x is far to the left and y far down. The bottom edge is the sum that would wrap here.
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, -kFar, kFar, kFar, kFar, SWP_NOZORDER | SWP_NOACTIVATE));
  GetWindowRect(hwnd, &rect);
  EXPECT_LT(rect.left, 0);
  EXPECT_GT(rect.right, rect.left);
  EXPECT_GT(rect.bottom, rect.top);
  // The child's place is added to that of a parent which is itself far out, so the sums along the
  // chain are tested as well.
  const HWND child = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, kFar, kFar, kFar,
                                     kFar, hwnd, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  GetWindowRect(child, &rect);
  EXPECT_GT(rect.right, rect.left);
  // Points of callers wrap in 32 bits, as they do on Windows.
  POINT point{0x7FFFFFFF, 0};
  ASSERT_TRUE(ClientToScreen(child, &point));
  POINT back = point;
  ASSERT_TRUE(ScreenToClient(child, &back));
  // Going to the screen and back adds and subtracts the same origin. With wrapping arithmetic the
  // two cancel exactly; clamping the point on the way would lose the value.
  EXPECT_EQ(back.x, 0x7FFFFFFF);
  // The smallest int is written as a subtraction because 0x80000000 is an unsigned literal.
  EXPECT_EQ(WindowFromPoint(POINT{-0x7FFFFFFF - 1, 0x7FFFFFFF}), nullptr);
  DestroyWindow(hwnd);
}

TEST_F(Geometry, RectangleHelpersFollowWindowsRules) {
  RECT a{0, 0, 10, 10};
  RECT b{5, 5, 20, 20};
  RECT out{};
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  EXPECT_EQ(out.right, 10);
  EXPECT_TRUE(UnionRect(&out, &a, &b));
  EXPECT_EQ(out.bottom, 20);
  const RECT strip{0, 0, 10, 4};
  // The strip covers the full width of a, so the rest is still one rectangle: 0, 4, 10, 10.
  EXPECT_TRUE(SubtractRect(&out, &a, &strip));
  EXPECT_EQ(out.top, 4);
  // Right and bottom edges do not belong to a rectangle: x 10 is outside, x 9 inside.
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
  EXPECT_TRUE(PtInRect(&a, POINT{9, 9}));
  RECT empty{3, 3, 3, 8};
  EXPECT_TRUE(IsRectEmpty(&empty));
  EXPECT_FALSE(IntersectRect(&out, &a, &empty));
  EXPECT_TRUE(IsRectEmpty(&out));
  RECT far{0x7FFFFFF0, -0x7FFFFFF0, 0x7FFFFFFF, 0};  // moved past the ends, values wrap in 32 bits
  // 0x7FFFFFF0 + 0x20 is 0x80000010, which reads as -0x7FFFFFF0; top wraps the other way.
  EXPECT_TRUE(OffsetRect(&far, 0x20, -0x20));
  EXPECT_EQ(far.left, -0x7FFFFFF0);
  EXPECT_EQ(far.top, 0x7FFFFFF0);
  // Inflating subtracts the amount from left: 0x80000010 - 0x80000000 leaves 0x10.
  EXPECT_TRUE(InflateRect(&far, -0x7FFFFFFF - 1, 1));
  EXPECT_EQ(far.left, 0x10);
}

}  // namespace

namespace {

// The window manager's states follow the core: the top-most band is "above", and a window
// without caption and sizing border that covers the screen exactly is in full screen.
TEST_F(Geometry, TheTopMostBandAndACoveredScreenAreTheManagersStates) {
  // The first case qualifies; the others each differ from it in one respect: caption and border,
  // border alone, one column short, one column too many, tool window.
  const struct {
    DWORD style;
    DWORD ex_style;
    RECT rect;
    bool full_screen;
  } cases[] = {
      {WS_POPUP, 0, {0, 0, 1920, 1080}, true},
      {WS_OVERLAPPEDWINDOW, 0, {0, 0, 1920, 1080}, false},
      {WS_POPUP | WS_THICKFRAME, 0, {0, 0, 1920, 1080}, false},
      {WS_POPUP, 0, {0, 0, 1919, 1080}, false},
      {WS_POPUP, 0, {-1, 0, 1920, 1080}, false},
      {WS_POPUP, WS_EX_TOOLWINDOW, {0, 0, 1920, 1080}, false},
  };
  for (const auto& c : cases) {
    const HWND hwnd = CreateWindowExW(c.ex_style, log_.ClassName().c_str(), nullptr, c.style | WS_VISIBLE, 10, 10,
                                      300, 200, nullptr, nullptr, nullptr, nullptr);
    SetWindowPos(hwnd, nullptr, c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top,
                 SWP_NOZORDER);
    EXPECT_EQ(null_host::StatesOf(hwnd).full_screen, c.full_screen) << std::hex << c.style << " " << c.ex_style;
    // Covering the screen does not put a window into the top-most band; the two states are
    // independent.
    EXPECT_FALSE(null_host::StatesOf(hwnd).above);
    DestroyWindow(hwnd);
  }

  // Entering and leaving full screen as a frame does it: caption and border go, the window
  // covers the screen in the top-most band, then all comes back.
  const HWND frame = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const LONG style = GetWindowLongW(frame, GWL_STYLE);
  // Changing the style bits does not recompute the frame. The SetWindowPos that follows does so
  // through SWP_FRAMECHANGED, so the style has to be changed first, on the way in and on the way
  // back.
  SetWindowLongW(frame, GWL_STYLE, style & ~static_cast<LONG>(WS_CAPTION | WS_THICKFRAME));
  SetWindowPos(frame, HWND_TOPMOST, 0, 0, 1920, 1080, SWP_FRAMECHANGED | SWP_NOACTIVATE);
  EXPECT_TRUE(null_host::StatesOf(frame).above);
  EXPECT_TRUE(null_host::StatesOf(frame).full_screen);
  SetWindowLongW(frame, GWL_STYLE, style);
  SetWindowPos(frame, HWND_NOTOPMOST, 100, 50, 400, 300, SWP_FRAMECHANGED | SWP_NOACTIVATE);
  EXPECT_FALSE(null_host::StatesOf(frame).above);
  EXPECT_FALSE(null_host::StatesOf(frame).full_screen);
  DestroyWindow(frame);
}

// The system menu's Move and Size: the keys queued before the command are what the user
// presses inside its loop.
TEST_F(Geometry, MoveAndSizeFromTheKeyboard) {
  // An arrow key moves by 8 pixels. When sizing, the first arrow on an axis picks the edge and
  // already moves it; later arrows on that axis move the same edge. So down, up, up takes the
  // bottom from 350 to 358, 350 and 342 and leaves the top alone. Escape brings back the starting
  // rectangle.
  const struct {
    WPARAM command;
    std::vector<UINT> keys;
    RECT expected;  // the window starts at 100, 50, 500, 350
  } cases[] = {
      {SC_MOVE, {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}, {116, 58, 516, 358}},
      {SC_MOVE, {VK_LEFT, VK_UP, VK_ESCAPE}, {100, 50, 500, 350}},
      {SC_SIZE, {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN}, {100, 50, 516, 366}},
      {SC_SIZE, {VK_LEFT, VK_UP, VK_RETURN}, {92, 42, 500, 350}},
      {SC_SIZE, {VK_DOWN, VK_UP, VK_UP, VK_RETURN}, {100, 50, 500, 342}},
      {SC_SIZE, {VK_RIGHT, VK_ESCAPE}, {100, 50, 500, 350}},
  };
  for (const auto& c : cases) {
    const HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Keys go to the window with the focus. Pumping then handles what creation and focus left
    // queued, before the log is cleared.
    SetFocus(hwnd);
    null_host::PumpMessages();
    log_.Clear();
    for (const UINT key : c.keys) {
      kp::ui::InjectKey(key, true);
      kp::ui::InjectKey(key, false);
    }
    // The call returns when the loop has ended, so Return or Escape must already be queued by now.
    SendMessageW(hwnd, WM_SYSCOMMAND, c.command, 0);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, c.expected.left) << c.command << " " << c.keys.size();
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
    const std::vector<UINT> bracket{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE};
    // The pair is expected after Escape too, not just after an accepted change.
    EXPECT_EQ(log_.MessagesOf(hwnd, {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}), bracket);
    EXPECT_EQ(GetCapture(), nullptr);
    DestroyWindow(hwnd);
  }

  // Sizing stops at the smallest size the window takes; a window without a sizing border
  // is not sized at all.
  const HWND hwnd = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  log_.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_GETMINMAXINFO) return std::nullopt;
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{395, 100};
    return 0;
  });
  SetFocus(hwnd);
  // The left edge goes from 100 to 92 and back to 100. The next step to 108 would leave a width of
  // 392, below the minimum of 395, so the edge stops at 105 while the right one stays at 500.
  for (const UINT key : {VK_LEFT, VK_RIGHT, VK_RIGHT, VK_RETURN}) {
    kp::ui::InjectKey(key, true);
    kp::ui::InjectKey(key, false);
  }
  SendMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE, 0);
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.left, 105);
  EXPECT_EQ(rect.right, 500);
  DestroyWindow(hwnd);
  // The next window must not get the limits of this handler.
  log_.SetHandler(nullptr);
  const HWND fixed = Create(WS_POPUP | WS_CAPTION | WS_VISIBLE);
  log_.Clear();
  // No keys are queued: the command is expected to return without entering the loop.
  SendMessageW(fixed, WM_SYSCOMMAND, SC_SIZE, 0);
  EXPECT_TRUE(log_.MessagesOf(fixed, {WM_ENTERSIZEMOVE}).empty());
  DestroyWindow(fixed);
}

}  // namespace
