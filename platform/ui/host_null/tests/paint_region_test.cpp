// SPDX-License-Identifier: GPL-3.0-or-later
// Update regions, WM_PAINT and WM_ERASEBKGND, window DCs on the top-level surface, the
// default frame, scrolling, and surface dumps.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

using kp::ui::null_host::MessageLog;
namespace null_host = kp::ui::null_host;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// The surface's pixel as a COLORREF.
COLORREF SurfacePixel(HWND top, int x, int y) {
  const kp::ui::SurfaceView view = kp::ui::TopLevelSurface(top);
  const uint32_t pixel = view.pixels[static_cast<size_t>(y) * static_cast<size_t>(view.stride) + static_cast<size_t>(x)];
  return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

class Painting : public testing::Test {
 protected:
  null_host::Scope host_;
  HBRUSH red_ = CreateSolidBrush(kRed);
  MessageLog log_{L"PaintLog", 0, red_};
  MessageLog bare_log_{L"PaintBareLog"};

  ~Painting() override { DeleteObject(red_); }

  HWND Top(DWORD style = WS_POPUP) {
    return CreateWindowExW(0, log_.ClassName().c_str(), nullptr, style | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                           nullptr, nullptr, nullptr);
  }
  HWND Child(HWND parent, int x, int y, const MessageLog& log) {
    return CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, x, y, 50, 40, parent, nullptr,
                           nullptr, nullptr);
  }
  // A 100x100 child at (0, 0) that clips its siblings, under a 50x40 sibling at (50, 50).
  HWND ChildUnderASibling(HWND parent) {
    const HWND lower = CreateWindowExW(0, bare_log_.ClassName().c_str(), nullptr,
                                       WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 100, 100, parent, nullptr,
                                       nullptr, nullptr);
    const HWND upper = Child(parent, 50, 50, bare_log_);
    SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return lower;
  }
};

TEST_F(Painting, InvalidatedAreaArrivesAsOnePaintWithItsRectangle) {
  const HWND hwnd = Top();
  null_host::PumpMessages();
  log_.Clear();
  std::vector<PAINTSTRUCT> paints;
  log_.SetHandler([&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps{};
    BeginPaint(window, &ps);
    RECT left_over{};
    EXPECT_FALSE(GetUpdateRect(window, &left_over, FALSE));
    EndPaint(window, &ps);
    paints.push_back(ps);
    return 0;
  });
  const RECT a{10, 10, 30, 20};
  const RECT b{50, 40, 60, 70};
  InvalidateRect(hwnd, &a, TRUE);
  InvalidateRect(hwnd, &b, TRUE);
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
  null_host::PumpMessages();
  ASSERT_EQ(paints.size(), 1u);
  const RECT bounds{10, 10, 60, 70};
  EXPECT_TRUE(EqualRect(&paints[0].rcPaint, &bounds));
  EXPECT_FALSE(paints[0].fErase);  // the class brush erased it
  EXPECT_EQ(log_.MessagesOf(hwnd, {WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  DestroyWindow(hwnd);
}

TEST_F(Painting, InvalidatingDuringAPaintBringsAnotherPaint) {
  const HWND hwnd = Top();
  null_host::PumpMessages();
  std::vector<RECT> painted;
  log_.SetHandler([&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps{};
    BeginPaint(window, &ps);
    painted.push_back(ps.rcPaint);
    const RECT again{5, 5, 15, 15};
    if (painted.size() == 1) InvalidateRect(window, &again, FALSE);
    EndPaint(window, &ps);
    return 0;
  });
  const RECT first{20, 20, 40, 40};
  InvalidateRect(hwnd, &first, FALSE);
  null_host::PumpMessages();
  ASSERT_EQ(painted.size(), 2u);
  const RECT second{5, 5, 15, 15};
  EXPECT_TRUE(EqualRect(&painted[0], &first));
  EXPECT_TRUE(EqualRect(&painted[1], &second));
  RECT left_over{};
  EXPECT_FALSE(GetUpdateRect(hwnd, &left_over, FALSE));
  DestroyWindow(hwnd);
}

TEST_F(Painting, ValidatedWindowsGetNoPaint) {
  const HWND hwnd = Top();
  null_host::PumpMessages();
  log_.Clear();
  InvalidateRect(hwnd, nullptr, FALSE);
  ValidateRect(hwnd, nullptr);
  null_host::PumpMessages();
  EXPECT_TRUE(log_.MessagesOf(hwnd, {WM_PAINT}).empty());
  // Validating the whole window also takes what was invalidated before the window shrank.
  InvalidateRect(hwnd, nullptr, FALSE);
  SetWindowPos(hwnd, nullptr, 0, 0, 120, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  ValidateRect(hwnd, nullptr);
  null_host::PumpMessages();
  EXPECT_TRUE(log_.MessagesOf(hwnd, {WM_PAINT}).empty());
  ShowWindow(hwnd, SW_HIDE);
  InvalidateRect(hwnd, nullptr, FALSE);  // hidden windows collect nothing
  null_host::PumpMessages();
  EXPECT_TRUE(log_.MessagesOf(hwnd, {WM_PAINT}).empty());
  DestroyWindow(hwnd);
}

// A window that answers its WM_PAINT by validating alone gets its frame painted all the same,
// before the paint, and no second WM_PAINT, whatever part of itself it validates.
TEST_F(Painting, AFrameDueIsPaintedBeforeThePaintWhateverTheWindowValidates) {
  enum class Answer { kWholeRect, kWholeRgn, kHugeRect, kClientRect };
  struct Case {
    const char* name;
    DWORD style;
    Answer answer;
  };
  const DWORD framed = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME;
  const Case cases[] = {
      {"whole window by rectangle", framed, Answer::kWholeRect},
      {"whole window by region", framed, Answer::kWholeRgn},
      {"rectangle over the frame", framed, Answer::kHugeRect},
      {"client area of a framed window", framed, Answer::kClientRect},
      {"client area of a window without frame", WS_POPUP, Answer::kClientRect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND hwnd = Top(c.style);
    null_host::PumpMessages();
    std::vector<UINT> seen;
    log_.SetHandler([&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_NCPAINT) seen.push_back(message);
      if (message != WM_PAINT) return std::nullopt;
      seen.push_back(message);
      RECT client{};
      GetClientRect(window, &client);
      const RECT huge{-1000, -1000, 1000, 1000};
      if (c.answer == Answer::kWholeRect) ValidateRect(window, nullptr);
      if (c.answer == Answer::kWholeRgn) ValidateRgn(window, nullptr);
      if (c.answer == Answer::kHugeRect) ValidateRect(window, &huge);
      if (c.answer == Answer::kClientRect) ValidateRect(window, &client);
      return 0;
    });
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    MSG msg{};
    for (int i = 0; i < 20 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&msg);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_NCPAINT, WM_PAINT}));
    EXPECT_FALSE(PeekMessageW(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "a paint is still due";
    log_.SetHandler(nullptr);
    DestroyWindow(hwnd);
  }
}

// A bordered child whose paint only validates its client area gets its border drawn over
// whatever its place held, by a queued paint and by UpdateWindow alike; a frame taken back with
// RDW_NOFRAME stays as it was.
TEST_F(Painting, ValidatingTheClientAreaLeavesTheBorderToBePainted) {
  const HWND top = Top();
  const HWND child = CreateWindowExW(0, bare_log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, 10,
                                     10, 50, 40, top, nullptr, nullptr, nullptr);
  null_host::PumpMessages();
  bare_log_.SetHandler([](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    ValidateRect(window, nullptr);
    return 0;
  });
  const COLORREF border = GetSysColor(COLOR_WINDOWFRAME);
  // Green over the border, as the pixels of what lay there before.
  const auto stale = [&] {
    const HDC dc = GetDC(top);
    const HBRUSH green = CreateSolidBrush(kGreen);
    const RECT place{10, 10, 60, 50};
    FillRect(dc, &place, green);
    DeleteObject(green);
    ReleaseDC(top, dc);
    EXPECT_EQ(SurfacePixel(top, 10, 10), kGreen);
  };
  struct Case {
    const char* name;
    bool update_now;
    UINT validate;  // extra flags of a validation before the paint; 0: none
    COLORREF edge;
  };
  const Case cases[] = {
      {"a queued paint", false, 0, border},
      {"UpdateWindow", true, 0, border},
      {"the client area validated first", false, RDW_VALIDATE, border},
      {"the frame taken back", false, RDW_VALIDATE | RDW_NOFRAME, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stale();
    RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    if (c.validate) RedrawWindow(child, nullptr, nullptr, c.validate);
    if (c.update_now) UpdateWindow(child);
    null_host::PumpMessages();
    EXPECT_EQ(SurfacePixel(top, 10, 10), c.edge);
    EXPECT_EQ(SurfacePixel(top, 59, 49), c.edge);
    MSG msg{};
    EXPECT_FALSE(PeekMessageW(&msg, child, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "a paint is still due";
  }
  bare_log_.SetHandler(nullptr);
  DestroyWindow(top);
}

TEST_F(Painting, EraseUsesTheClassBrushAndWithoutOneLeavesItToThePaint) {
  const HWND hwnd = Top();
  Child(hwnd, 100, 10, bare_log_);
  bool bare_erase = false;
  bare_log_.SetHandler([&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps{};
    BeginPaint(window, &ps);
    bare_erase = ps.fErase;
    EndPaint(window, &ps);
    return 0;
  });
  null_host::PumpMessages();
  EXPECT_EQ(SurfacePixel(hwnd, 5, 5), kRed);
  EXPECT_TRUE(bare_erase);
  DestroyWindow(hwnd);
}

TEST_F(Painting, ChildDcsStartAtTheChildAndClipChildrenKeepsThemOut) {
  for (const DWORD clip : {DWORD{0}, WS_CLIPCHILDREN}) {
    const HWND hwnd = Top(WS_POPUP | clip);
    const HWND child = Child(hwnd, 20, 30, bare_log_);
    null_host::PumpMessages();
    const HDC child_dc = GetDC(child);
    SetPixel(child_dc, 0, 0, kGreen);
    ReleaseDC(child, child_dc);
    EXPECT_EQ(SurfacePixel(hwnd, 20, 30), kGreen);
    EXPECT_EQ(WindowFromDC(child_dc), nullptr);  // released

    const HDC dc = GetDC(hwnd);
    EXPECT_EQ(WindowFromDC(dc), hwnd);
    RECT all{0, 0, 200, 150};
    const HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(SurfacePixel(hwnd, 5, 5), kBlue);
    EXPECT_EQ(SurfacePixel(hwnd, 21, 31), clip ? SurfacePixel(hwnd, 21, 31) : kBlue);
    if (clip) {
      EXPECT_NE(SurfacePixel(hwnd, 21, 31), kBlue);
    }
    DestroyWindow(hwnd);
  }
}

TEST_F(Painting, SiblingsAboveAreCutOutWithClipSiblings) {
  const HWND hwnd = Top(WS_POPUP | WS_CLIPCHILDREN);
  const HWND lower = ChildUnderASibling(hwnd);
  null_host::PumpMessages();
  const HDC dc = GetDC(lower);
  RECT all{0, 0, 100, 100};
  const HBRUSH blue = CreateSolidBrush(kBlue);
  FillRect(dc, &all, blue);
  DeleteObject(blue);
  ReleaseDC(lower, dc);
  EXPECT_EQ(SurfacePixel(hwnd, 10, 10), kBlue);
  EXPECT_NE(SurfacePixel(hwnd, 60, 60), kBlue);
  DestroyWindow(hwnd);
}

// Top-level windows draw on desktop windows of their own: one that clips its siblings keeps all
// of its surface under another top-level window over it.
TEST_F(Painting, TopLevelWindowsDoNotClipEachOther) {
  const HWND lower = Top(WS_POPUP | WS_CLIPSIBLINGS);
  const HWND upper = Top(WS_POPUP | WS_CLIPSIBLINGS);
  null_host::PumpMessages();
  const HDC dc = GetDC(lower);
  RECT all{0, 0, 200, 150};
  const HBRUSH blue = CreateSolidBrush(kBlue);
  FillRect(dc, &all, blue);
  DeleteObject(blue);
  ReleaseDC(lower, dc);
  EXPECT_EQ(SurfacePixel(lower, 60, 60), kBlue);
  DestroyWindow(upper);
  DestroyWindow(lower);
}

TEST_F(Painting, ParentInvalidationReachesChildrenUnlessClipChildren) {
  for (const DWORD clip : {DWORD{0}, WS_CLIPCHILDREN}) {
    const HWND hwnd = Top(WS_POPUP | clip);
    const HWND child = Child(hwnd, 20, 30, log_);
    null_host::PumpMessages();
    log_.Clear();
    InvalidateRect(hwnd, nullptr, TRUE);
    null_host::PumpMessages();
    EXPECT_EQ(log_.MessagesOf(child, {WM_PAINT}).size(), clip ? 0u : 1u);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(log_.MessagesOf(child, {WM_PAINT}).size(), clip ? 1u : 2u);  // painted before RedrawWindow returned
    DestroyWindow(hwnd);
  }
}

TEST_F(Painting, UpdateWindowPaintsAtOnceParentFirst) {
  const HWND hwnd = Top();
  const HWND child = Child(hwnd, 20, 30, log_);
  log_.Clear();
  UpdateWindow(hwnd);
  std::vector<HWND> painted;
  for (const auto& entry : log_.Entries()) {
    if (entry.message == WM_PAINT) painted.push_back(entry.hwnd);
  }
  EXPECT_EQ(painted, (std::vector<HWND>{hwnd, child}));
  DestroyWindow(hwnd);
}

TEST_F(Painting, FrameTakesItsPlaceFromTheClientAreaAndAnswersHitTests) {
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME;
  const HWND hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, log_.ClassName().c_str(), L"Framed", style | WS_VISIBLE, 100,
                                    100, 300, 200, nullptr, nullptr, nullptr, nullptr);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE);
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 300 - (frame.right - frame.left));
  EXPECT_EQ(client.bottom, 200 - (frame.bottom - frame.top));
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  EXPECT_EQ(origin.x, 100 - frame.left);
  EXPECT_EQ(origin.y, 100 - frame.top);
  EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(250, 100 - frame.top / 2)), HTCAPTION);
  EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(399, 299)), HTBOTTOMRIGHT);
  EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(250, 200)), HTCLIENT);
  EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(50, 50)), HTNOWHERE);
  const HDC window_dc = GetWindowDC(hwnd);
  SetPixel(window_dc, 0, 0, kGreen);
  ReleaseDC(hwnd, window_dc);
  EXPECT_EQ(SurfacePixel(hwnd, 0, 0), kGreen);
  DestroyWindow(hwnd);
}

// A child with a border gets it drawn in the frame colour around its erased client area; a
// child without a frame is its client area to the edge.
TEST_F(Painting, ChildFramesAreDrawnAndFramelessChildrenKeepTheirEdges) {
  const HWND top = Top();
  const struct {
    DWORD style;
    COLORREF edge;
  } cases[] = {{WS_BORDER, GetSysColor(COLOR_WINDOWFRAME)}, {0, kRed}};
  int x = 10;
  for (const auto& c : cases) {
    CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE | c.style, x, 10, 50, 40, top, nullptr,
                    nullptr, nullptr);
    null_host::PumpMessages();
    EXPECT_EQ(SurfacePixel(top, x, 10), c.edge) << "style " << c.style;
    EXPECT_EQ(SurfacePixel(top, x + 49, 49), c.edge) << "style " << c.style;
    EXPECT_EQ(SurfacePixel(top, x + 25, 30), kRed) << "style " << c.style;
    x += 60;
  }
  DestroyWindow(top);
}

TEST_F(Painting, ScrollingMovesPixelsAndInvalidatesWhatItUncovers) {
  const HWND hwnd = Top();
  null_host::PumpMessages();
  const HDC dc = GetDC(hwnd);
  SetPixel(dc, 5, 5, kGreen);
  ReleaseDC(hwnd, dc);
  RECT uncovered{};
  EXPECT_EQ(ScrollWindowEx(hwnd, 0, 10, nullptr, nullptr, nullptr, &uncovered, SW_INVALIDATE), SIMPLEREGION);
  EXPECT_EQ(SurfacePixel(hwnd, 5, 15), kGreen);
  const RECT expected{0, 0, 200, 10};
  EXPECT_TRUE(EqualRect(&uncovered, &expected));
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
  EXPECT_TRUE(EqualRect(&update, &expected));
  DestroyWindow(hwnd);
}

// Scrolling the children moves those that meet the scroll rectangle, wholly or in part, and
// every child when no rectangle is given.
TEST_F(Painting, ScrollingChildrenMovesThoseThatMeetTheScrollRectangle) {
  const RECT left_part{0, 0, 100, 150};
  const POINT places[] = {{10, 10}, {80, 60}, {140, 10}};  // inside, across the edge, beside
  const struct {
    const RECT* scroll;
    bool moved[3];
  } cases[] = {{&left_part, {true, true, false}}, {nullptr, {true, true, true}}};
  for (const auto& c : cases) {
    const HWND hwnd = Top();
    std::vector<HWND> children;
    for (const POINT& at : places) children.push_back(Child(hwnd, at.x, at.y, bare_log_));
    null_host::PumpMessages();
    ScrollWindowEx(hwnd, 0, 20, c.scroll, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
    for (size_t i = 0; i < children.size(); ++i) {
      RECT rect{};
      GetWindowRect(children[i], &rect);
      MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&rect), 2);
      EXPECT_EQ(rect.left, places[i].x) << i;
      EXPECT_EQ(rect.top, places[i].y + (c.moved[i] ? 20 : 0)) << i << (c.scroll ? " with" : " without") << " a rectangle";
    }
    DestroyWindow(hwnd);
  }
}

// Pixels scrolled out from under a sibling above are that sibling's: where they land, the
// window paints again.
TEST_F(Painting, ScrollingFromUnderASiblingAboveInvalidatesWhereThosePixelsLand) {
  const HWND hwnd = Top(WS_POPUP | WS_CLIPCHILDREN);
  const HWND lower = ChildUnderASibling(hwnd);
  null_host::PumpMessages();
  ValidateRect(lower, nullptr);
  ASSERT_EQ(ScrollWindowEx(lower, 0, -20, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE), COMPLEXREGION);
  const HRGN update = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(lower, update, FALSE);
  const struct {
    POINT at;
    bool invalid;
  } points[] = {
      // The sibling covers (50, 50)-(100, 90); its pixels moved up land in (50, 30)-(100, 70).
      {{10, 90}, true},  // the strip uncovered at the bottom
      {{60, 30}, true},
      {{99, 69}, true},
      {{10, 40}, false},  // the window's own pixels moved up
      {{60, 29}, false},
  };
  for (const auto& point : points) {
    EXPECT_EQ(PtInRegion(update, point.at.x, point.at.y) != 0, point.invalid) << point.at.x << "," << point.at.y;
  }
  DeleteObject(update);
  DestroyWindow(hwnd);
}

TEST_F(Painting, FarOutScrollsAndAreasStayInRange) {
  const HWND hwnd = Top();
  const HWND child = Child(hwnd, 10, 10, bare_log_);
  null_host::PumpMessages();
  const RECT client{0, 0, 200, 150};
  constexpr int kFar = 0x7FFFFFFF;
  RECT uncovered{};
  // A move longer than the window uncovers all of it; the child moves far away, in range.
  const UINT flags = SW_INVALIDATE | SW_SCROLLCHILDREN;
  EXPECT_EQ(ScrollWindowEx(hwnd, kFar, -kFar - 1, nullptr, nullptr, nullptr, &uncovered, flags), SIMPLEREGION);
  EXPECT_TRUE(EqualRect(&uncovered, &client));
  RECT moved{};
  GetWindowRect(child, &moved);
  EXPECT_GT(moved.left, 10000);
  EXPECT_GT(moved.right, moved.left);
  ValidateRect(hwnd, nullptr);
  SetWindowPos(child, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ValidateRect(hwnd, nullptr);
  ValidateRect(child, nullptr);
  // A rectangle over the whole coordinate range invalidates the client area and the child.
  const RECT everything{-kFar - 1, -kFar - 1, kFar, kFar};
  RedrawWindow(hwnd, &everything, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
  EXPECT_TRUE(EqualRect(&update, &client));
  EXPECT_TRUE(GetUpdateRect(child, &update, FALSE));
  const RECT child_client{0, 0, 50, 40};
  EXPECT_TRUE(EqualRect(&update, &child_client));
  // So does a clip region over the whole range for a child's DC.
  const HRGN region = CreateRectRgnIndirect(&everything);
  const HDC dc = GetDCEx(child, region, DCX_INTERSECTRGN);
  ASSERT_NE(dc, nullptr);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_TRUE(EqualRect(&box, &child_client));
  ReleaseDC(child, dc);
  DeleteObject(region);
  DestroyWindow(hwnd);
}

TEST_F(Painting, WindowRegionsShapeHitTestsAndDrawing) {
  const HWND hwnd = Top();
  SetWindowRgn(hwnd, CreateRectRgn(0, 0, 100, 150), TRUE);
  EXPECT_EQ(WindowFromPoint(POINT{150, 150}), hwnd);
  EXPECT_EQ(WindowFromPoint(POINT{250, 150}), nullptr);
  const HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(hwnd, copy), SIMPLEREGION);
  RECT box{};
  GetRgnBox(copy, &box);
  EXPECT_EQ(box.right, 100);
  DeleteObject(copy);
  DestroyWindow(hwnd);
}

// A child taken from one parent into another leaves the old parent's area to be painted
// again, and shows in the new parent, also when it passes through the desktop on its way.
TEST_F(Painting, ReparentedChildRepaintsBothParents) {
  const HBRUSH green = CreateSolidBrush(kGreen);
  const HBRUSH blue = CreateSolidBrush(kBlue);
  const MessageLog panel_log{L"PaintPanelLog", 0, green};
  const MessageLog moved_log{L"PaintMovedLog", 0, blue};
  for (const bool via_desktop : {false, true}) {
    SCOPED_TRACE(via_desktop ? "via the desktop" : "directly");
    const HWND hwnd = Top(WS_POPUP | WS_CLIPCHILDREN);
    const auto panel = [&](int x) {
      return CreateWindowExW(0, panel_log.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, x, 0,
                             100, 150, hwnd, nullptr, nullptr, nullptr);
    };
    const HWND from = panel(0);
    const HWND to = panel(100);
    const HWND child = Child(from, 10, 10, moved_log);
    null_host::PumpMessages();
    ASSERT_EQ(SurfacePixel(hwnd, 20, 20), kBlue);
    ASSERT_EQ(SurfacePixel(hwnd, 120, 20), kGreen);
    if (via_desktop) {
      EXPECT_EQ(SetParent(child, nullptr), from);
    }
    EXPECT_NE(SetParent(child, to), nullptr);
    EXPECT_EQ(GetParent(child), to);
    null_host::PumpMessages();
    EXPECT_EQ(SurfacePixel(hwnd, 20, 20), kGreen);  // the old parent painted where the child was
    EXPECT_EQ(SurfacePixel(hwnd, 120, 20), kBlue);  // the child shows in its new parent
    EXPECT_EQ(SurfacePixel(hwnd, 109, 20), kGreen);  // and the new parent around it
    EXPECT_EQ(SurfacePixel(hwnd, 160, 20), kGreen);
    DestroyWindow(hwnd);
  }
  DeleteObject(green);
  DeleteObject(blue);
}

TEST_F(Painting, SurfaceDumpsAsPng) {
  const HWND hwnd = Top();
  null_host::PumpMessages();
  const auto path = kelvo::test::MakeTempDir("dump") / "surface.png";
  ASSERT_TRUE(null_host::DumpSurfacePng(hwnd, path.string()));
  const kelvo::test::RunResult identify = kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%m %wx%h %[pixel:p{5,5}]", path.string()});
  ASSERT_EQ(identify.exit_code, 0) << "ImageMagick's identify is required";
  EXPECT_EQ(identify.out.substr(0, 11), "PNG 200x150");
  EXPECT_NE(identify.out.find("(255,0,0)"), std::string::npos) << identify.out;
  EXPECT_FALSE(null_host::TakePresented(hwnd).empty());
  DestroyWindow(hwnd);
}

// A DC of GetDC that only measures leaves the screen alone; one that draws shows what it drew
// when it is released. (A tree view measures its font on every change: each of those used to
// copy the whole window to the screen.)
TEST_F(Painting, GetDcPresentsOnlyWhatItDrew) {
  const HWND hwnd = Top();
  null_host::PumpMessages();
  null_host::TakePresented(hwnd);
  const HDC measuring = GetDC(hwnd);
  TEXTMETRICW metrics{};
  EXPECT_TRUE(GetTextMetricsW(measuring, &metrics));
  SIZE extent{};
  EXPECT_TRUE(GetTextExtentPoint32W(measuring, L"Pictures", 8, &extent));
  ReleaseDC(hwnd, measuring);
  EXPECT_TRUE(null_host::TakePresented(hwnd).empty());

  const HBRUSH blue = CreateSolidBrush(kBlue);
  const HDC drawing = GetDC(hwnd);
  const RECT square{10, 10, 20, 20};
  FillRect(drawing, &square, blue);
  ReleaseDC(hwnd, drawing);
  EXPECT_FALSE(null_host::TakePresented(hwnd).empty());
  EXPECT_EQ(SurfacePixel(hwnd, 15, 15), kBlue);
  DeleteObject(blue);
  DestroyWindow(hwnd);
}

// A DC kept beyond a paint (a view draws its XOR overlays through one between paints) shows what
// it drew at the flush, once; a flush after nothing new was drawn, and the release after the
// flush, show nothing again.
TEST_F(Painting, AKeptDcShowsWhatItDrewAtTheFlush) {
  const HWND hwnd = Top();
  null_host::PumpMessages();
  null_host::TakePresented(hwnd);
  const HDC kept = GetDC(hwnd);
  const HBRUSH blue = CreateSolidBrush(kBlue);
  const RECT square{10, 10, 20, 20};
  FillRect(kept, &square, blue);
  EXPECT_TRUE(null_host::TakePresented(hwnd).empty()) << "nothing before the flush";
  EXPECT_TRUE(GdiFlush());
  EXPECT_FALSE(null_host::TakePresented(hwnd).empty()) << "what it drew at the flush";
  EXPECT_TRUE(GdiFlush());
  EXPECT_TRUE(null_host::TakePresented(hwnd).empty()) << "nothing drawn since";
  ReleaseDC(hwnd, kept);
  EXPECT_TRUE(null_host::TakePresented(hwnd).empty()) << "the release after the flush";
  DeleteObject(blue);
  DestroyWindow(hwnd);
}

// The host's thread may still copy a surface that the window's own thread resizes or destroys
// meanwhile: the view keeps the pixels it was given.
TEST_F(Painting, SurfaceViewOutlivesItsWindow) {
  const HWND hwnd = Top();
  null_host::PumpMessages();
  const kp::ui::SurfaceView view = kp::ui::TopLevelSurface(hwnd);
  ASSERT_NE(view.pixels, nullptr);
  SetWindowPos(hwnd, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  DestroyWindow(hwnd);
  const uint32_t last = view.pixels[static_cast<size_t>(view.height - 1) * static_cast<size_t>(view.stride) +
                                    static_cast<size_t>(view.width - 1)];
  EXPECT_EQ(last & 0xFFFFFFu, 0x0000FFu << 16) << "the red of the class brush";
}

}  // namespace
