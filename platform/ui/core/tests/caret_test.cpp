// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <thread>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/caret.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

// Tests the caret by the pixels it leaves in a window. The fixture paints a 100 by 60 popup white
// and the caret inverts what it covers, so Pixel reads black where the caret is on and white
// elsewhere. Blinking is driven by advancing the null host's clock. Every test gets a new window,
// and the caret is destroyed before the window is.
constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kInverted = RGB(0, 0, 0);

class CaretTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = L"CaretTestWindow";
    RegisterClassExW(&window_class);
    hwnd_ = CreateWindowExW(0, L"CaretTestWindow", L"", WS_POPUP | WS_VISIBLE, 10, 10, 100, 60, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    // Painting still due from creation is done first, so that it cannot cover the white fill
    // later.
    UpdateWindow(hwnd_);
    const HDC dc = GetDC(hwnd_);
    const RECT all{0, 0, 100, 60};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(hwnd_, dc);
  }
  void TearDown() override {
    // The result is ignored, because a test may have destroyed its caret already or never made
    // one.
    DestroyCaret();
    DestroyWindow(hwnd_);
  }

  COLORREF Pixel(int x, int y) const {
    const HDC dc = GetDC(hwnd_);
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(hwnd_, dc);
    return color;
  }

  // As a member it is built before SetUp and destroyed after TearDown, so the window exists only
  // while the host does.
  kp::ui::null_host::Scope host_;
  HWND hwnd_ = nullptr;
};

TEST_F(CaretTest, ANewCaretIsHiddenUntilShown) {
  ASSERT_TRUE(CreateCaret(hwnd_, nullptr, 2, 12));
  ASSERT_TRUE(SetCaretPos(20, 10));
  POINT pos{};
  ASSERT_TRUE(GetCaretPos(&pos));
  EXPECT_EQ(pos.x, 20);
  EXPECT_EQ(pos.y, 10);
  EXPECT_EQ(Pixel(20, 10), kBackground);
  ASSERT_TRUE(ShowCaret(hwnd_));
  EXPECT_EQ(Pixel(20, 10), kInverted);
  // The last pixel of a 2 by 12 caret at (20, 10): 20 + 2 - 1 and 10 + 12 - 1.
  EXPECT_EQ(Pixel(21, 21), kInverted);
  EXPECT_EQ(Pixel(22, 10), kBackground);  // two pixels wide
  EXPECT_EQ(Pixel(20, 22), kBackground);  // twelve high
}

TEST_F(CaretTest, HidingCountsAndMovingRedraws) {
  ASSERT_TRUE(CreateCaret(hwnd_, nullptr, 1, 5));
  // A null window stands for the calling thread's own caret. No position was set, so it appears at
  // (0, 0).
  ASSERT_TRUE(ShowCaret(nullptr));
  EXPECT_EQ(Pixel(0, 0), kInverted);
  ASSERT_TRUE(HideCaret(hwnd_));
  ASSERT_TRUE(HideCaret(hwnd_));
  EXPECT_EQ(Pixel(0, 0), kBackground);
  ASSERT_TRUE(ShowCaret(hwnd_));
  EXPECT_EQ(Pixel(0, 0), kBackground);  // one hide is still in force
  ASSERT_TRUE(ShowCaret(hwnd_));
  EXPECT_EQ(Pixel(0, 0), kInverted);
  ASSERT_TRUE(SetCaretPos(30, 30));
  EXPECT_EQ(Pixel(0, 0), kBackground);
  EXPECT_EQ(Pixel(30, 30), kInverted);
  ASSERT_TRUE(DestroyCaret());
  EXPECT_EQ(Pixel(30, 30), kBackground);  // destroying takes it off the window
  EXPECT_FALSE(DestroyCaret());
}

TEST_F(CaretTest, ABitmapGivesTheShapeAndSize) {
  // A 4 x 3 monochrome bitmap: the caret inverts where the bitmap is white.
  const WORD rows[3] = {0x00F0, 0x0090, 0x00F0};
  const HBITMAP bitmap = CreateBitmap(4, 3, 1, 1, rows);
  // Width and height are passed as 0 and the bitmap's 4 by 3 counts: from (40, 40) the far corner
  // is (43, 42), and (44, 40) is already outside.
  ASSERT_TRUE(CreateCaret(hwnd_, bitmap, 0, 0));
  ASSERT_TRUE(SetCaretPos(40, 40));
  ASSERT_TRUE(ShowCaret(hwnd_));
  EXPECT_EQ(Pixel(40, 40), kInverted);
  EXPECT_EQ(Pixel(41, 41), kBackground);
  EXPECT_EQ(Pixel(43, 42), kInverted);
  EXPECT_EQ(Pixel(44, 40), kBackground);
  DestroyCaret();
  DeleteObject(bitmap);
}

TEST_F(CaretTest, OtherWindowsAndThreadsCannotUseTheCaret) {
  EXPECT_FALSE(ShowCaret(hwnd_));  // no caret yet
  EXPECT_FALSE(SetCaretPos(1, 1));
  ASSERT_TRUE(CreateCaret(hwnd_, nullptr, 1, 5));
  // The window has the same thread as the caret's owner, so the refusals below are due to the
  // window alone.
  const HWND other = CreateWindowExW(0, L"CaretTestWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                     nullptr);
  EXPECT_FALSE(ShowCaret(other));
  EXPECT_FALSE(HideCaret(other));
  DestroyWindow(other);
  BOOL created = TRUE;
  BOOL shown = TRUE;
  // The second thread uses the right window, so here it is the thread that is refused. Joining at
  // once makes the two results ready to read.
  std::thread([&] {
    created = CreateCaret(hwnd_, nullptr, 1, 5);
    shown = ShowCaret(hwnd_);
  }).join();
  EXPECT_FALSE(created);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(CreateCaret(nullptr, nullptr, 1, 1));
}

TEST_F(CaretTest, ItBlinksOnTheHostClockAndMovingRestartsTheOnPhase) {
  ASSERT_TRUE(CreateCaret(hwnd_, nullptr, 2, 8));
  ASSERT_TRUE(SetCaretPos(5, 5));
  ASSERT_TRUE(ShowCaret(hwnd_));
  const UINT blink = GetCaretBlinkTime();
  // At the default of 530 ms the caret is still on after 529, goes off at 530, comes back at 1060
  // and is off again at 1590.
  kp::ui::null_host::AdvanceClock(blink - 1);
  EXPECT_EQ(Pixel(5, 5), kInverted);
  kp::ui::null_host::AdvanceClock(1);
  EXPECT_EQ(Pixel(5, 5), kBackground);
  kp::ui::null_host::AdvanceClock(blink);
  EXPECT_EQ(Pixel(5, 5), kInverted);
  kp::ui::null_host::AdvanceClock(blink);
  EXPECT_EQ(Pixel(5, 5), kBackground);
  // Moved while in the off phase, the caret shows at once and starts a full period, so it is still
  // on one millisecond before that period ends.
  ASSERT_TRUE(SetCaretPos(50, 5));
  EXPECT_EQ(Pixel(50, 5), kInverted);
  EXPECT_EQ(Pixel(5, 5), kBackground);
  kp::ui::null_host::AdvanceClock(blink - 1);
  EXPECT_EQ(Pixel(50, 5), kInverted);
  ASSERT_TRUE(HideCaret(hwnd_));
  kp::ui::null_host::AdvanceClock(3 * blink);
  EXPECT_EQ(Pixel(50, 5), kBackground);  // a hidden caret does not blink
}

TEST_F(CaretTest, BlinkTimeIsKeptAndChecked) {
  const UINT saved = GetCaretBlinkTime();
  EXPECT_EQ(saved, 530u);
  ASSERT_TRUE(SetCaretBlinkTime(250));
  EXPECT_EQ(GetCaretBlinkTime(), 250u);
  EXPECT_FALSE(SetCaretBlinkTime(0));
  // Puts the first value back, so that a later test does not meet 250.
  ASSERT_TRUE(SetCaretBlinkTime(saved));
}

}  // namespace
