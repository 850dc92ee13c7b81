// SPDX-License-Identifier: GPL-3.0-or-later
// Window DCs held by another thread than the host's: a drawing call waits while a copy of the
// surface is being made, copies of the screen never show half of a drawing call, transfers
// between two windows both ways on two threads end, and a DC held while its window is resized
// or moved draws on the window where it is now.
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
// of a grown top-level window's new surface, and at a moved child window's new place.
TEST_F(HeldDc, FollowsItsWindowAfterAResizeOrMove) {
  struct Case {
    const char* name;
    bool child;
    POINT probe;  // on the top-level surface, outside where the window was
  };
  const Case cases[] = {{"grown top-level window", false, {350, 250}}, {"moved child window", true, {130, 110}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND top = Top();
    const HWND target = c.child ? CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 0, 0,
                                                  50, 40, top, nullptr, nullptr, nullptr)
                                : top;
    const HDC dc = GetDC(target);
    if (c.child) {
      SetWindowPos(target, nullptr, 120, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    } else {
      SetWindowPos(target, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    }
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

}  // namespace
