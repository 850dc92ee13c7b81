// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/ui/host_null.h"
#include "platform/ui/scroll.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// These tests drive the scroll bars built into a window's frame: their stored values, layout,
// drawing and mouse tracking. RecordingProc notes each WM_VSCROLL or WM_HSCROLL in g_requests and
// then runs g_after_request, which lets a test act from inside the tracking loop. The fixture
// makes a window with both bars on a null host and clears those globals, since a window procedure
// cannot reach the fixture. A press is handled in a loop that returns only when tracking ends, so
// moves and the release must be queued or scheduled beforehand. The last tests cover scroll bar
// controls and bad arguments.
struct ScrollRequest {
  UINT message;
  int code;
  int pos;        // HIWORD of wParam
  int track_pos;  // GetScrollInfo(SIF_TRACKPOS) while the request was handled
  uint64_t time;  // on the virtual clock
};

std::vector<ScrollRequest> g_requests;
// Called after each recorded request; a test uses it to act inside the tracking loop.
std::function<void()> g_after_request;

// The tracking position is read during the request, because afterwards GetScrollInfo gives the
// plain position instead. Line and page requests are only recorded and the bar stays put, unless a
// test's hook moves it.
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_VSCROLL || message == WM_HSCROLL) {
    SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, message == WM_VSCROLL ? SB_VERT : SB_HORZ, &info);
    // The position is passed in 16 bits; the SHORT cast keeps negative positions negative.
    g_requests.push_back({message, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)), info.nTrackPos,
                          kp::ui::null_host::Now()});
    // Runs after the request is stored, so a hook can rely on g_requests.size() and back()
    // including it. The hook may destroy the window.
    if (g_after_request) g_after_request();
    // Takes over the dropped position as a program would; without this the bar would return to its
    // old place after a drag.
    if (LOWORD(wParam) == SB_THUMBPOSITION) SetScrollPos(hwnd, SB_VERT, static_cast<SHORT>(HIWORD(wParam)), TRUE);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class BuiltinScrollBarTest : public testing::Test {
 protected:
  void SetUp() override {
    g_requests.clear();
    // Hooks capture the fixture or locals of one test, so none may live on into the next.
    g_after_request = nullptr;
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = RecordingProc;
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = L"ScrollBarTestWindow";
    RegisterClassExW(&window_class);
    // Both bars are present from the start, so the client area is already reduced by them.
    hwnd_ = Create(WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL);
    ASSERT_NE(hwnd_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(hwnd_);
    g_after_request = nullptr;
  }

  static HWND Create(DWORD style) {
    return CreateWindowExW(0, L"ScrollBarTestWindow", L"", style, 100, 100, 240, 180, nullptr, nullptr, nullptr,
                           nullptr);
  }

  // In the result, rgstate[0] describes the whole bar, [1] the top or left arrow and [5] the
  // bottom or right one. Thumb positions count from the start of the bar, not from the screen.
  SCROLLBARINFO BarInfo(LONG object) const {
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetScrollBarInfo(hwnd_, object, &info));
    return info;
  }

  // The client rectangle in screen coordinates.
  RECT ClientOnScreen() const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    // A RECT is laid out as two POINTs, hence the count of 2.
    MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
  }

  void SetVertical(int min, int max, UINT page, int pos) {
    const SCROLLINFO info{sizeof info, SIF_ALL, min, max, page, pos, 0};
    SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
  }

  // Presses the left button on a bar (hit HTVSCROLL or HTHSCROLL) at a screen point; the mouse
  // moves to `moves` (screen points) and the button comes up at the last point.
  void ClickBar(POINT press, const std::vector<POINT>& moves = {}, WPARAM hit = HTVSCROLL) {
    // Client mouse messages carry client coordinates, while the non-client press below carries
    // screen coordinates. The point is taken by value, so the conversion leaves the caller's copy
    // alone.
    const auto client_lparam = [this](POINT screen) {
      ScreenToClient(hwnd_, &screen);
      return PointToLParam(screen);
    };
    POINT last = press;
    for (const POINT move : moves) {
      PostMessageW(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, client_lparam(move));
      last = move;
    }
    // Everything up to the release is posted before the press is sent. The press starts the
    // tracking loop, which reads these messages from the queue and would otherwise have nothing to
    // end it.
    PostMessageW(hwnd_, WM_LBUTTONUP, 0, client_lparam(last));
    SendMessageW(hwnd_, WM_NCLBUTTONDOWN, hit, PointToLParam(press));
  }

  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const ScrollRequest& r : g_requests) codes.push_back(r.code);
    return codes;
  }

  kp::ui::null_host::Scope host_;
  HWND hwnd_ = nullptr;
};

TEST_F(BuiltinScrollBarTest, NewBarsHaveTheDefaultRange) {
  // The fields start with values other than the defaults, so each one must really be written.
  SCROLLINFO info{sizeof info, SIF_ALL, -1, -1, 99, -1, -1};
  ASSERT_TRUE(GetScrollInfo(hwnd_, SB_VERT, &info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 100);
  EXPECT_EQ(info.nPage, 0u);
  EXPECT_EQ(info.nPos, 0);
  EXPECT_EQ(info.nTrackPos, 0);
}

TEST_F(BuiltinScrollBarTest, PositionAndPageAreClampedToTheRange) {
  // The last position is max - page + 1, or max without a page. For 10 .. 20 with a page of 50,
  // the range holds 11 positions, so the page becomes 11 and the position 20 - 11 + 1 = 10. For
  // -50 .. 50 with a page of 20 the limit is 50 - 20 + 1 = 31.
  const struct {
    int min, max;
    UINT page;
    int pos;
    int want_min, want_max;
    UINT want_page;
    int want_pos;
  } cases[] = {
      {0, 100, 10, 95, 0, 100, 10, 91},     // pos at most max - page + 1
      {0, 100, 10, -5, 0, 100, 10, 0},      // not below min
      {0, 100, 0, 100, 0, 100, 0, 100},     // without a page the last position is max
      {0, 100, 1, 100, 0, 100, 1, 100},     // a page of one leaves max reachable
      {10, 20, 50, 15, 10, 20, 11, 10},     // the page is at most the range's size
      {-50, 50, 20, 40, -50, 50, 20, 31},   // negative ranges
      {20, 10, 5, 7, 0, 0, 1, 0},           // a reversed range becomes 0 .. 0
  };
  for (const auto& c : cases) {
    // SIF_DISABLENOSCROLL keeps the bar in the window for the rows where the page covers the whole
    // range.
    const SCROLLINFO set{sizeof set, SIF_ALL | SIF_DISABLENOSCROLL, c.min, c.max, c.page, c.pos, 0};
    // SetScrollInfo returns the position after clamping, not the one asked for.
    EXPECT_EQ(SetScrollInfo(hwnd_, SB_VERT, &set, FALSE), c.want_pos) << c.min << ".." << c.max;
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(hwnd_, SB_VERT, &got));
    EXPECT_EQ(got.nMin, c.want_min);
    EXPECT_EQ(got.nMax, c.want_max);
    EXPECT_EQ(got.nPage, c.want_page);
    EXPECT_EQ(got.nPos, c.want_pos);
  }
}

TEST_F(BuiltinScrollBarTest, OnlyTheFieldsOfTheMaskChange) {
  SetVertical(0, 200, 20, 50);
  // The 999s lie outside the mask and must be ignored.
  const SCROLLINFO pos_only{sizeof pos_only, SIF_POS, 999, 999, 999, 70, 0};
  EXPECT_EQ(SetScrollInfo(hwnd_, SB_VERT, &pos_only, FALSE), 70);
  SCROLLINFO got{sizeof got, SIF_RANGE, 0, 0, 0, -1, 0};
  ASSERT_TRUE(GetScrollInfo(hwnd_, SB_VERT, &got));
  EXPECT_EQ(got.nMax, 200);
  EXPECT_EQ(got.nPos, -1);  // not asked for
  EXPECT_EQ(GetScrollPos(hwnd_, SB_VERT), 70);
  // SetScrollPos returns the previous position, here 70, whereas SetScrollInfo above returned the
  // new one.
  EXPECT_EQ(SetScrollPos(hwnd_, SB_VERT, 10, FALSE), 70);
  EXPECT_EQ(GetScrollPos(hwnd_, SB_VERT), 10);
  ASSERT_TRUE(SetScrollRange(hwnd_, SB_VERT, 5, 8, FALSE));
  int min = 0, max = 0;
  ASSERT_TRUE(GetScrollRange(hwnd_, SB_VERT, &min, &max));
  EXPECT_EQ(min, 5);
  EXPECT_EQ(max, 8);
  // The range 5 .. 8 has four positions, so the page shrinks to 4 and the last position is 8 - 4 +
  // 1 = 5, below the 10 set before.
  EXPECT_EQ(GetScrollPos(hwnd_, SB_VERT), 5);  // the page of 20 covers the range now
}

TEST_F(BuiltinScrollBarTest, NothingToScrollHidesTheBarUnlessDisableNoScroll) {
  RECT before{};
  GetClientRect(hwnd_, &before);
  // A page of 10 covers all ten positions of 0 .. 9, so there is nothing to scroll.
  SCROLLINFO covered{sizeof covered, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 9, 10, 0, 0};
  SetScrollInfo(hwnd_, SB_VERT, &covered, TRUE);
  EXPECT_TRUE(GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VSCROLL);
  EXPECT_TRUE(BarInfo(OBJID_VSCROLL).rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
  // A disabled bar has no thumb: its two ends coincide.
  EXPECT_EQ(BarInfo(OBJID_VSCROLL).xyThumbTop, BarInfo(OBJID_VSCROLL).xyThumbBottom);

  covered.fMask = SIF_RANGE | SIF_PAGE;
  SetScrollInfo(hwnd_, SB_VERT, &covered, TRUE);
  // Hiding goes through the window style, so the client area grows by the bar's width, as checked
  // below.
  EXPECT_FALSE(GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VSCROLL);
  EXPECT_TRUE(BarInfo(OBJID_VSCROLL).rgstate[0] & STATE_SYSTEM_INVISIBLE);
  RECT wider{};
  GetClientRect(hwnd_, &wider);
  EXPECT_EQ(wider.right, before.right + GetSystemMetrics(SM_CXVSCROLL));

  // A range worth scrolling brings the style bit and the old client width back without a call to
  // ShowScrollBar.
  SetVertical(0, 100, 10, 0);
  EXPECT_TRUE(GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(BarInfo(OBJID_VSCROLL).rgstate[0], 0u);
  RECT again{};
  GetClientRect(hwnd_, &again);
  EXPECT_EQ(again.right, before.right);
}

TEST_F(BuiltinScrollBarTest, BarInfoMatchesTheNonClientLayout) {
  // 100 positions and a page of 25 make the thumb a quarter of the track, and the last position is
  // 99 - 25 + 1 = 75.
  SetVertical(0, 99, 25, 25);
  const RECT client = ClientOnScreen();
  const int width = GetSystemMetrics(SM_CXVSCROLL);
  const int height = GetSystemMetrics(SM_CYHSCROLL);

  const SCROLLBARINFO vertical = BarInfo(OBJID_VSCROLL);
  const RECT want_vertical{client.right, client.top, client.right + width, client.bottom};
  EXPECT_TRUE(EqualRect(&vertical.rcScrollBar, &want_vertical));
  EXPECT_EQ(vertical.dxyLineButton, GetSystemMetrics(SM_CYVSCROLL));
  const int track = (client.bottom - client.top) - 2 * vertical.dxyLineButton;
  EXPECT_EQ(vertical.xyThumbBottom - vertical.xyThumbTop, track / 4);  // a quarter of the range is one page
  // The thumb can move over the track less its own length, and 25 of 75 is a third of that. On a
  // track of 100 pixels the thumb is 25 long and starts 25 past the arrow. The divisions round
  // down, so the order of the operations matters.
  EXPECT_EQ(vertical.xyThumbTop, vertical.dxyLineButton + (track - track / 4) / 3);  // pos 25 of 0 .. 75

  const SCROLLBARINFO horizontal = BarInfo(OBJID_HSCROLL);
  const RECT want_horizontal{client.left, client.bottom, client.right, client.bottom + height};
  EXPECT_TRUE(EqualRect(&horizontal.rcScrollBar, &want_horizontal));
  EXPECT_EQ(horizontal.xyThumbTop, horizontal.dxyLineButton);  // position 0

  // The points are near the middle of each bar's width, away from its edges.
  const POINT on_vertical{(want_vertical.left + want_vertical.right) / 2, client.top + 40};
  const POINT on_horizontal{client.left + 60, (want_horizontal.top + want_horizontal.bottom) / 2};
  const POINT inside{client.left + 5, client.top + 5};
  EXPECT_EQ(SendMessageW(hwnd_, WM_NCHITTEST, 0, PointToLParam(on_vertical)), HTVSCROLL);
  EXPECT_EQ(SendMessageW(hwnd_, WM_NCHITTEST, 0, PointToLParam(on_horizontal)), HTHSCROLL);
  EXPECT_EQ(SendMessageW(hwnd_, WM_NCHITTEST, 0, PointToLParam(inside)), HTCLIENT);
}

TEST_F(BuiltinScrollBarTest, TheDrawnBarIsAsWideAsTheMetric) {
  SetVertical(0, 99, 25, 0);
  // RDW_UPDATENOW paints before the call returns, so the pixels can be read straight away.
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  RECT window{};
  GetWindowRect(hwnd_, &window);
  const SCROLLBARINFO info = BarInfo(OBJID_VSCROLL);
  RECT bar = info.rcScrollBar;
  // A window DC starts at the window's own corner, border included, while the bar's rectangle is
  // in screen coordinates.
  OffsetRect(&bar, -window.left, -window.top);
  const HDC dc = GetWindowDC(hwnd_);
  const int arrow_row = bar.top + info.dxyLineButton / 2;
  // The up arrow's raised edge: light on its left, dark on its right.
  EXPECT_EQ(GetPixel(dc, bar.left, arrow_row), GetSysColor(COLOR_3DLIGHT));
  // The bar's last column is left + width - 1. A bar drawn narrower or wider than the metric would
  // show another colour here.
  EXPECT_EQ(GetPixel(dc, bar.left + GetSystemMetrics(SM_CXVSCROLL) - 1, arrow_row), GetSysColor(COLOR_3DDKSHADOW));
  // One pixel to the left the client area begins, painted with the class brush.
  EXPECT_EQ(GetPixel(dc, bar.left - 1, arrow_row), GetSysColor(COLOR_WINDOW));
  // The track below the thumb, and the square between the two bars.
  EXPECT_EQ(GetPixel(dc, bar.left + 5, bar.bottom - info.dxyLineButton - 2), GetSysColor(COLOR_SCROLLBAR));
  EXPECT_EQ(GetPixel(dc, bar.left + 3, bar.bottom + 3), GetSysColor(COLOR_BTNFACE));
  ReleaseDC(hwnd_, dc);
}

TEST_F(BuiltinScrollBarTest, ArrowAndPageClicksSendTheirRequestAndEnd) {
  SetVertical(0, 99, 10, 0);
  const SCROLLBARINFO info = BarInfo(OBJID_VSCROLL);
  const int x = (info.rcScrollBar.left + info.rcScrollBar.right) / 2;
  // Two pixels above the bar's end is inside the down arrow.
  ClickBar({x, info.rcScrollBar.bottom - 2});
  EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(g_requests[0].message, WM_VSCROLL);
  // The bar captures the mouse while tracking and must give it back afterwards.
  EXPECT_EQ(GetCapture(), nullptr);

  g_requests.clear();
  // Five pixels below the thumb is the empty track, which scrolls by a page.
  ClickBar({x, info.rcScrollBar.top + info.xyThumbBottom + 5});
  EXPECT_EQ(Codes(), (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));
  g_requests.clear();
  // The position is already 0, yet the request is sent: the bar leaves it to the program whether
  // anything moves.
  ClickBar({x, info.rcScrollBar.top + 2});
  EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));

  g_requests.clear();
  const RECT horizontal = BarInfo(OBJID_HSCROLL).rcScrollBar;
  ClickBar({horizontal.right - 2, (horizontal.top + horizontal.bottom) / 2}, {}, HTHSCROLL);
  EXPECT_EQ(Codes(), (std::vector<int>{SB_LINERIGHT, SB_ENDSCROLL}));
  EXPECT_EQ(g_requests[0].message, WM_HSCROLL);
}

TEST_F(BuiltinScrollBarTest, DraggingTheThumbTracksThenSetsThePosition) {
  SetVertical(0, 99, 10, 0);
  const SCROLLBARINFO info = BarInfo(OBJID_VSCROLL);
  const int x = (info.rcScrollBar.left + info.rcScrollBar.right) / 2;
  const int grab = info.rcScrollBar.top + info.xyThumbTop + 3;
  // The distance the thumb can move: the bar without its two arrows and without the thumb itself.
  const int travel = (info.rcScrollBar.bottom - info.rcScrollBar.top) - 2 * info.dxyLineButton -
                     (info.xyThumbBottom - info.xyThumbTop);
  // Moves count from the point where the thumb was grabbed, so half the travel should land near
  // the middle of 0 .. 90. The second move goes to twice the travel, well beyond the end.
  ClickBar({x, grab}, {{x, grab + travel / 2}, {x, grab + travel * 2}});
  ASSERT_EQ(Codes(), (std::vector<int>{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
  // One unit of tolerance covers the rounding from pixels to positions.
  EXPECT_NEAR(g_requests[0].pos, 45, 1);  // half way through 0 .. 90
  EXPECT_EQ(g_requests[0].track_pos, g_requests[0].pos);
  EXPECT_EQ(g_requests[1].pos, 90);  // dragged past the end: the last position
  EXPECT_EQ(g_requests[2].pos, 90);
  // The position stays because RecordingProc stores it when SB_THUMBPOSITION arrives.
  EXPECT_EQ(GetScrollPos(hwnd_, SB_VERT), 90);
  SCROLLINFO after{sizeof after, SIF_TRACKPOS, 0, 0, 0, 0, -1};
  ASSERT_TRUE(GetScrollInfo(hwnd_, SB_VERT, &after));
  EXPECT_EQ(after.nTrackPos, 90);  // not tracking: the position
  EXPECT_EQ(GetCapture(), nullptr);
}

// A press and release read before the bar took the mouse: the release is already queued as a
// non-client button-up, and it ends the drag (a later client button-up only stands in should
// the drag wait on).
TEST_F(BuiltinScrollBarTest, AReleaseQueuedBeforeTheCaptureEndsTheThumbDrag) {
  SetVertical(0, 99, 10, 0);
  const SCROLLBARINFO info = BarInfo(OBJID_VSCROLL);
  const POINT grab{(info.rcScrollBar.left + info.rcScrollBar.right) / 2, info.rcScrollBar.top + info.xyThumbTop + 3};
  bool waited = false;
  // Runs when the queue has nothing left. If the bar still holds the capture then, it missed the
  // queued release; the hook notes this and posts another one, so the test fails instead of
  // hanging.
  kp::ui::null_host::WhenIdle([this, &waited] {
    if (GetCapture() != hwnd_) return;
    waited = true;
    PostMessageW(hwnd_, WM_LBUTTONUP, 0, 0);
  });
  // Queued before the press is sent, so the tracking loop finds it at once.
  PostMessageW(hwnd_, WM_NCLBUTTONUP, HTVSCROLL, PointToLParam(grab));
  SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTVSCROLL, PointToLParam(grab));
  EXPECT_FALSE(waited) << "the drag waited for another release";
  // The mouse never moved, so no SB_THUMBTRACK comes before the final position.
  EXPECT_EQ(Codes(), (std::vector<int>{SB_THUMBPOSITION, SB_ENDSCROLL}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(BuiltinScrollBarTest, AHeldArrowRepeatsOnTheHostClock) {
  SetVertical(0, 99, 10, 0);
  const SCROLLBARINFO info = BarInfo(OBJID_VSCROLL);
  const POINT arrow{(info.rcScrollBar.left + info.rcScrollBar.right) / 2, info.rcScrollBar.bottom - 3};
  // The button comes up after the fourth request, while the bar still tracks the mouse.
  g_after_request = [arrow] {
    // Runs inside the fourth request, so the release waits in the queue when the loop goes on and
    // no fifth line request follows.
    if (g_requests.size() == 4) kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, arrow);
  };
  kp::ui::null_host::MouseDown(arrow);
  ASSERT_EQ(Codes(), (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  // The first repeat comes after 300 ms and the later ones every 50 ms. The virtual clock makes
  // the differences exact, so the test neither sleeps nor needs a tolerance.
  EXPECT_EQ(g_requests[1].time - g_requests[0].time, 300u);
  EXPECT_EQ(g_requests[2].time - g_requests[1].time, 50u);
  EXPECT_EQ(g_requests[3].time - g_requests[2].time, 50u);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(BuiltinScrollBarTest, AWindowDestroyedByItsScrollRequestEndsTheTracking) {
  SetVertical(0, 99, 10, 0);
  const SCROLLBARINFO info = BarInfo(OBJID_VSCROLL);
  const POINT arrow{(info.rcScrollBar.left + info.rcScrollBar.right) / 2, info.rcScrollBar.bottom - 3};
  g_after_request = [this] {
    // The second request comes from the repeat timer, so the window vanishes while the loop is
    // still tracking.
    if (g_requests.size() == 2) DestroyWindow(hwnd_);
  };
  kp::ui::null_host::MouseDown(arrow);
  kp::ui::null_host::MouseUp(arrow);
  EXPECT_FALSE(IsWindow(hwnd_));
  // No SB_ENDSCROLL follows, as there is no window left to receive it.
  EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN}));
  EXPECT_EQ(GetCapture(), nullptr);

  // The next window's bar tracks as usual.
  g_requests.clear();
  g_after_request = nullptr;
  // The new window stands at the same place and size, so the arrow point still hits its down
  // arrow. Storing it in hwnd_ lets TearDown destroy it.
  hwnd_ = Create(WS_POPUP | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL);
  SetVertical(0, 99, 10, 0);
  ClickBar(arrow);
  EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
}

// A timer procedure gets no pointer from the test, so the point is passed through this global.
POINT g_release_point{};

void ReleaseButton(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  // SetTimer repeats until it is stopped; killing the timer first makes the release happen once.
  KillTimer(hwnd, id);
  kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, g_release_point);
}

TEST_F(BuiltinScrollBarTest, AHeldPageAreaStopsWhenTheThumbReachesThePointer) {
  SetVertical(0, 99, 10, 0);
  const SCROLLBARINFO info = BarInfo(OBJID_VSCROLL);
  // 20 pixels below the thumb, so at least one page is needed to reach the pointer.
  g_release_point = {(info.rcScrollBar.left + info.rcScrollBar.right) / 2,
                     info.rcScrollBar.top + info.xyThumbBottom + 20};
  // The program scrolls a page per request; the button comes up after a second, when the
  // repeat timer has fired many times more than the pages needed to reach the pointer.
  g_after_request = [this] {
    // Moves only on page requests; the closing SB_ENDSCROLL must leave the position alone.
    if (g_requests.back().code == SB_PAGEDOWN) SetScrollPos(hwnd_, SB_VERT, GetScrollPos(hwnd_, SB_VERT) + 10, TRUE);
  };
  // With a first delay of 300 ms and steps of 50 ms, about fifteen repeats fall within this
  // second. Fewer than six requests therefore show that the bar stopped asking once the thumb lay
  // under the pointer.
  SetTimer(hwnd_, 7, 1000, ReleaseButton);
  kp::ui::null_host::MouseDown(g_release_point);
  ASSERT_GE(g_requests.size(), 2u);
  EXPECT_EQ(g_requests.back().code, SB_ENDSCROLL);
  EXPECT_LT(g_requests.size(), 6u);
  const SCROLLBARINFO after = BarInfo(OBJID_VSCROLL);
  // Together the two checks say that the thumb covers the pointer: its top is at or above it and
  // its bottom, which is exclusive, below it.
  EXPECT_LE(after.rcScrollBar.top + after.xyThumbTop, g_release_point.y);
  EXPECT_GT(after.rcScrollBar.top + after.xyThumbBottom, g_release_point.y);
}

TEST_F(BuiltinScrollBarTest, AScriptedThumbDragTracks) {
  SetVertical(0, 99, 10, 0);
  const SCROLLBARINFO info = BarInfo(OBJID_VSCROLL);
  const int x = (info.rcScrollBar.left + info.rcScrollBar.right) / 2;
  const POINT grab{x, info.rcScrollBar.top + info.xyThumbTop + 2};
  const POINT bottom{x, info.rcScrollBar.bottom + 50};
  // Both steps are set up before the press, because MouseDown stays in the tracking loop until the
  // release. The move must be registered before the release, since the drag has to reach the
  // bottom first.
  kp::ui::null_host::WhenIdle([bottom] { kp::ui::InjectMouseMove(bottom); });
  kp::ui::null_host::WhenIdle([bottom] { kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, bottom); });
  kp::ui::null_host::MouseDown(grab);
  // One move gives one SB_THUMBTRACK. The pointer ends 50 pixels below the bar, so the position is
  // held at 99 - 10 + 1 = 90.
  ASSERT_EQ(Codes(), (std::vector<int>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
  EXPECT_EQ(g_requests[0].pos, 90);
  EXPECT_EQ(g_requests[0].track_pos, 90);
  EXPECT_EQ(GetScrollPos(hwnd_, SB_VERT), 90);
}

TEST_F(BuiltinScrollBarTest, DisabledArrowsIgnoreClicks) {
  SetVertical(0, 99, 10, 0);
  EXPECT_TRUE(EnableScrollBar(hwnd_, SB_VERT, ESB_DISABLE_DOWN));
  // The return value tells whether anything changed, so disabling the same arrow again gives FALSE
  // without being an error.
  EXPECT_FALSE(EnableScrollBar(hwnd_, SB_VERT, ESB_DISABLE_DOWN));  // already so
  const SCROLLBARINFO info = BarInfo(OBJID_VSCROLL);
  EXPECT_EQ(info.rgstate[5], STATE_SYSTEM_UNAVAILABLE);
  EXPECT_EQ(info.rgstate[1], 0u);
  ClickBar({(info.rcScrollBar.left + info.rcScrollBar.right) / 2, info.rcScrollBar.bottom - 2});
  // Not even SB_ENDSCROLL is sent: a press on a disabled arrow starts no tracking.
  EXPECT_TRUE(g_requests.empty());
  EXPECT_TRUE(EnableScrollBar(hwnd_, SB_VERT, ESB_ENABLE_BOTH));
  EXPECT_EQ(BarInfo(OBJID_VSCROLL).rgstate[5], 0u);
}

TEST_F(BuiltinScrollBarTest, ShowScrollBarChangesTheStyleAndTheClientArea) {
  RECT before{};
  GetClientRect(hwnd_, &before);
  ASSERT_TRUE(ShowScrollBar(hwnd_, SB_BOTH, FALSE));
  EXPECT_FALSE(GetWindowLongPtrW(hwnd_, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL));
  RECT after{};
  GetClientRect(hwnd_, &after);
  // Without the bars the client area gains the width of the vertical one and the height of the
  // horizontal one.
  EXPECT_EQ(after.right, before.right + GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(after.bottom, before.bottom + GetSystemMetrics(SM_CYHSCROLL));
  ASSERT_TRUE(ShowScrollBar(hwnd_, SB_HORZ, TRUE));
  EXPECT_EQ(GetWindowLongPtrW(hwnd_, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), static_cast<LONG_PTR>(WS_HSCROLL));
}

std::vector<UINT> g_control_messages;

// Stands in for a scroll bar control: records the SBM_ messages and answers 1.
LRESULT ControlStandInProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The messages are picked by numeric range, so everything between the two ends counts as a
  // scroll bar message. Others, creation included, need the default handling.
  if (message >= SBM_SETPOS && message <= SBM_GETSCROLLBARINFO) {
    g_control_messages.push_back(message);
    return 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(BuiltinScrollBarTest, ControlBarsGoToTheControl) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = ControlStandInProc;
  window_class.lpszClassName = L"ScrollBarControlStandIn";
  RegisterClassExW(&window_class);
  // Created without WS_VISIBLE, so that showing it at the end of the test has an effect.
  const HWND control = CreateWindowExW(0, L"ScrollBarControlStandIn", L"", WS_CHILD, 0, 0, 100, 17, hwnd_, nullptr,
                                       nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 10, 2, 3, 0};
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof bar;
  int min = 0, max = 0;
  SetScrollInfo(control, SB_CTL, &info, TRUE);
  GetScrollInfo(control, SB_CTL, &info);
  SetScrollPos(control, SB_CTL, 4, FALSE);
  GetScrollPos(control, SB_CTL);
  // The redraw argument selects the message: TRUE sends SBM_SETRANGEREDRAW, FALSE sends
  // SBM_SETRANGE.
  SetScrollRange(control, SB_CTL, 0, 5, TRUE);
  SetScrollRange(control, SB_CTL, 0, 5, FALSE);
  GetScrollRange(control, SB_CTL, &min, &max);
  EnableScrollBar(control, SB_CTL, ESB_DISABLE_BOTH);
  // For a control the object is OBJID_CLIENT, since the bar fills the control's own client area.
  GetScrollBarInfo(control, OBJID_CLIENT, &bar);
  EXPECT_EQ(g_control_messages,
            (std::vector<UINT>{SBM_SETSCROLLINFO, SBM_GETSCROLLINFO, SBM_SETPOS, SBM_GETPOS, SBM_SETRANGEREDRAW,
                               SBM_SETRANGE, SBM_GETRANGE, SBM_ENABLE_ARROWS, SBM_GETSCROLLBARINFO}));
  // With SB_CTL the call shows the control window itself, and no message is expected in the list
  // for it.
  ShowScrollBar(control, SB_CTL, TRUE);
  EXPECT_TRUE(IsWindowVisible(control));
}

TEST_F(BuiltinScrollBarTest, BadArgumentsFail) {
  // Has neither scroll bar style, so there is no bar whose values could be read.
  const HWND plain = Create(WS_POPUP);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  SetLastError(0);
  EXPECT_FALSE(GetScrollInfo(plain, SB_VERT, &info));
  EXPECT_EQ(GetLastError(), ERROR_NO_SCROLLBARS);
  DestroyWindow(plain);

  // Matches no valid size of the structure, so both the getter and the setter must refuse it.
  info.cbSize = 12;
  EXPECT_FALSE(GetScrollInfo(hwnd_, SB_VERT, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SetScrollInfo(hwnd_, SB_VERT, &info, FALSE), 0);
  EXPECT_FALSE(GetScrollInfo(nullptr, SB_VERT, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // The span from -2 to 0x7FFFFFFF is 2,147,483,649, more than a signed 32-bit value can hold, so
  // the range is refused even though each end is valid.
  EXPECT_FALSE(SetScrollRange(hwnd_, SB_VERT, -2, 0x7FFFFFFF, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_SCROLLBAR_RANGE);
  SCROLLBARINFO bar{};
  bar.cbSize = 10;
  EXPECT_FALSE(GetScrollBarInfo(hwnd_, OBJID_VSCROLL, &bar));
}

}  // namespace
