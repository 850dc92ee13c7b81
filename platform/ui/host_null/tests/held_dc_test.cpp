// SPDX-License-Identifier: GPL-3.0-or-later
// Window DCs held by another thread than the host's: a drawing call waits while a copy of the
// surface is being made, copies of the screen never show half of a drawing call, transfers
// between two windows both ways on two threads end, a DC held while its window is resized or
// moved draws on the window where it is now, and other top-level windows above cover nothing of
// a window's surface.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/screen_pixels.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace {

namespace null_host = kp::ui::null_host;
using kp::ui::null_host::MessageLog;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The top-level surface's pixel at (x, y) as 0x00RRGGBB, read as the host copies it.
uint32_t SurfacePixel(HWND top, int x, int y) {
  const kp::ui::SurfaceView view = kp::ui::TopLevelSurface(top);
  const auto hold = view.Hold();
  return view.pixels[static_cast<size_t>(y) * static_cast<size_t>(view.stride) + static_cast<size_t>(x)];
}

uint32_t Rgb(COLORREF color) { return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color); }

class HeldDc : public testing::Test {
 protected:
  ~HeldDc() override {
    DeleteObject(red_);
    DeleteObject(blue_);
  }

  HWND Top() {
    return CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                           nullptr, nullptr, nullptr);
  }

  null_host::Scope host_;
  MessageLog log_{L"HeldDcLog"};
  HBRUSH red_ = CreateSolidBrush(kRed);
  HBRUSH blue_ = CreateSolidBrush(kBlue);
};

TEST_F(HeldDc, ADrawingCallFromAnotherThreadWaitsWhileTheSurfaceIsCopied) {
  const HWND top = Top();
  const HDC dc = GetDC(top);
  std::future<void> drawn;
  {
    const kp::ui::SurfaceView view = kp::ui::TopLevelSurface(top);
    const auto copying = view.Hold();
    drawn = std::async(std::launch::async, [&] {
      const RECT all{0, 0, 200, 150};
      FillRect(dc, &all, red_);
    });
    // The drawing cannot end while the copy is in hand: a wait that runs out says it waits.
    EXPECT_EQ(drawn.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_NE(view.pixels[0], Rgb(kRed));
  }
  drawn.wait();
  EXPECT_EQ(SurfacePixel(top, 0, 0), Rgb(kRed));
  ReleaseDC(top, dc);
  DestroyWindow(top);
}

// Every copy of the screen made while another thread fills the window in one colour after the
// other shows one colour only.
TEST_F(HeldDc, CopiesOfTheScreenNeverShowHalfADrawingCall) {
  const HWND top = Top();
  const HDC dc = GetDC(top);
  const RECT all{0, 0, 200, 150};
  FillRect(dc, &all, blue_);
  std::atomic<bool> done{false};
  std::thread drawer([&] {
    for (int k = 0; k < 400; ++k) FillRect(dc, &all, k % 2 ? blue_ : red_);
    done = true;
  });
  std::vector<uint32_t> pixels(200 * 150);
  bool torn = false;
  while (!done && !torn) {
    ASSERT_TRUE(kp::ui::ReadScreenPixels(RECT{100, 100, 300, 250}, pixels.data()));
    for (uint32_t pixel : pixels) torn = torn || pixel != pixels[0];
  }
  drawer.join();
  EXPECT_FALSE(torn) << "a copy held pixels of two colours";
  ReleaseDC(top, dc);
  DestroyWindow(top);
}

// Two threads copying between two windows in opposite directions never wait for each other
// for good: each transfer takes both surfaces' locks at once. A run that does not end in a
// while that only a fault outlasts ends the program, which would otherwise wait for ever.
TEST_F(HeldDc, TransfersBetweenTwoWindowsBothWaysOnTwoThreadsEnd) {
  const HWND first = Top();
  const HWND second = Top();
  const auto copy = [](HWND from, HWND to) {
    return std::async(std::launch::async, [from, to] {
      const HDC source = GetDC(from);
      const HDC dest = GetDC(to);
      for (int k = 0; k < 2000; ++k) BitBlt(dest, 0, 0, 200, 150, source, 0, 0, SRCCOPY);
      ReleaseDC(to, dest);
      ReleaseDC(from, source);
    });
  };
  std::future<void> runs[] = {copy(first, second), copy(second, first)};
  for (std::future<void>& run : runs) {
    if (run.wait_for(std::chrono::seconds(60)) == std::future_status::ready) continue;
    std::fprintf(stderr, "the transfers waited for each other\n");
    std::_Exit(1);
  }
  DestroyWindow(first);
  DestroyWindow(second);
}

// A DC taken before its window changed draws where the window is afterwards: into the whole
// of a grown top-level window's new surface, and at a moved or reparented child window's new
// place.
TEST_F(HeldDc, FollowsItsWindowAfterAResizeOrMove) {
  struct Case {
    const char* name;
    bool child;
    void (*change)(HWND target, HWND other_parent);
    POINT probe;  // on the top-level surface, outside where the window was
  };
  const Case cases[] = {
      {"grown top-level window", false,
       [](HWND target, HWND) { SetWindowPos(target, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER); },
       {350, 250}},
      {"moved child window", true,
       [](HWND target, HWND) { SetWindowPos(target, nullptr, 120, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
       {130, 110}},
      {"child window given another parent", true, [](HWND target, HWND other_parent) { SetParent(target, other_parent); },
       {130, 110}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND top = Top();
    const HWND target = c.child ? CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 0, 0,
                                                  50, 40, top, nullptr, nullptr, nullptr)
                                : top;
    const HWND other_parent = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 120, 100,
                                              60, 50, top, nullptr, nullptr, nullptr);
    const HDC dc = GetDC(target);
    c.change(target, other_parent);
    null_host::TakePresented(top);
    const RECT all{0, 0, 400, 300};
    FillRect(dc, &all, red_);
    GdiFlush();
    EXPECT_EQ(SurfacePixel(top, c.probe.x, c.probe.y), Rgb(kRed));
    const std::vector<RECT> presented = null_host::TakePresented(top);
    ASSERT_FALSE(presented.empty());
    const POINT probe = c.probe;
    EXPECT_TRUE(PtInRect(&presented.back(), probe)) << "the flush presents where the window is now";
    ReleaseDC(target, dc);
    DestroyWindow(top);
  }
}

// A DC taken before its window got a shape or a style that clips its children draws no more
// where that hides the window.
TEST_F(HeldDc, KeepsOutWhatALaterShapeOrClipStyleHides) {
  struct Case {
    const char* name;
    bool region;  // a window region, else WS_CLIPCHILDREN
    POINT hidden;  // on the top-level surface
    POINT shown;
  };
  const Case cases[] = {{"window region", true, {100, 100}, {10, 10}},
                        {"children clipped", false, {10, 10}, {120, 20}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND top = Top();
    CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, top, nullptr, nullptr,
                    nullptr);
    const HDC dc = GetDC(top);
    if (c.region) {
      SetWindowRgn(top, CreateRectRgn(0, 0, 50, 40), FALSE);
    } else {
      SetWindowLongPtrW(top, GWL_STYLE, GetWindowLongPtrW(top, GWL_STYLE) | WS_CLIPCHILDREN);
    }
    const RECT all{0, 0, 200, 150};
    FillRect(dc, &all, red_);
    EXPECT_NE(SurfacePixel(top, c.hidden.x, c.hidden.y), Rgb(kRed));
    EXPECT_EQ(SurfacePixel(top, c.shown.x, c.shown.y), Rgb(kRed));
    ReleaseDC(top, dc);
    DestroyWindow(top);
  }
}

// Every top-level window draws on a surface of its own, so a window shown above it covers
// nothing of that surface: a DC of the window or of its child draws all of its area, whether it
// was held while the other window came or taken after.
TEST_F(HeldDc, AnotherTopLevelWindowAboveCutsNothingOutOfTheSurface) {
  struct Case {
    const char* name;
    bool child;
    bool held;
  };
  const Case cases[] = {{"held DC of the window", false, true},
                        {"DC of the window taken after", false, false},
                        {"held DC of a child", true, true},
                        {"DC of a child taken after", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND top = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS,
                                     100, 100, 200, 150, nullptr, nullptr, nullptr, nullptr);
    const HWND target = c.child ? CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 0, 0,
                                                  200, 150, top, nullptr, nullptr, nullptr)
                                : top;
    const HDC held = c.held ? GetDC(target) : nullptr;
    const HWND above = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS,
                                       130, 120, 60, 50, nullptr, nullptr, nullptr, nullptr);
    const HDC dc = c.held ? held : GetDC(target);
    const RECT all{0, 0, 200, 150};
    FillRect(dc, &all, red_);
    ReleaseDC(target, dc);
    // Where the other window is on the screen, and its size at the surface's corner.
    for (const POINT probe : {POINT{80, 60}, POINT{5, 5}}) EXPECT_EQ(SurfacePixel(top, probe.x, probe.y), Rgb(kRed));
    DestroyWindow(above);
    DestroyWindow(top);
  }
}

}  // namespace
