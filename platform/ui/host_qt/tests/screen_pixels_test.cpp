// SPDX-License-Identifier: GPL-3.0-or-later
// The screen's pixels on the desktop host under a virtual X server: an area read through the
// window layer equals the same area of ImageMagick's `import -window root` picture, pixel for
// pixel, and what lies beyond the screen is black.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "platform/gdi/draw.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/screen_pixels.h"
#include "platform/ui/user.h"

namespace {

using desktop_test::PumpUntil;

// COLORREF keeps red in its low byte, while the pixels read from the screen are 0xRRGGBB, so this
// colour is expected as 0xC81E3C (200, 30, 60).
constexpr COLORREF kWindowColour = RGB(200, 30, 60);
constexpr RECT kWindow{100, 80, 300, 230};

// Takes screen coordinates and finds them in rows stored top first. With the area (-30, -20, 340,
// 260) a row has 370 pixels, so (0, 0) is at 20 * 370 + 30 = 7430. The point must lie inside the
// area.
uint32_t Pixel(const std::vector<uint32_t>& pixels, const RECT& area, int x, int y) {
  return pixels[static_cast<size_t>(y - area.top) * static_cast<size_t>(area.right - area.left) + (x - area.left)];
}

class DesktopScreenPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hbrBackground = CreateSolidBrush(kWindowColour);
    wc.lpszClassName = L"DesktopScreenPixelsTest";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, L"DesktopScreenPixelsTest", L"", WS_POPUP | WS_VISIBLE, kWindow.left, kWindow.top,
                              kWindow.right - kWindow.left, kWindow.bottom - kWindow.top, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(window_, nullptr);
    // A created window need not be painted yet, so one pixel inside it is polled until it has the
    // brush's colour.
    ASSERT_TRUE(PumpUntil([&] {
      const RECT middle{200, 150, 201, 151};
      uint32_t pixel = 0;
      return kp::ui::ReadScreenPixels(middle, &pixel) && pixel == 0xC81E3Cu;
    }));
  }
  void TearDown() override {
    DestroyWindow(window_);
    UnregisterClassW(L"DesktopScreenPixelsTest", nullptr);
  }

  // Lives from before SetUp until after TearDown, so the window is created and destroyed while the
  // host exists.
  kp::ui::qt_host::Scope host_;
  HWND window_ = nullptr;
};

TEST_F(DesktopScreenPixels, AnAreaEqualsTheServersPictureAndIsBlackBeyondTheScreen) {
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // Reaches 30 pixels past the left edge and 20 past the top, and surrounds the window. The right
  // and bottom edges must be on the screen, since the loop below checks only for negative
  // coordinates.
  const RECT area{-30, -20, 340, 260};
  // The fill has its top byte set, which no expected value has, so a pixel left unwritten counts
  // as differing.
  std::vector<uint32_t> pixels(static_cast<size_t>(area.right - area.left) * (area.bottom - area.top), 0xFFFFFFFFu);
  ASSERT_TRUE(kp::ui::ReadScreenPixels(area, pixels.data()));

  QTemporaryDir folder;
  const QString picture = folder.filePath("root.png");
  QProcess import;
  import.start("import", {"-window", "root", picture});
  ASSERT_TRUE(import.waitForFinished(desktop_test::kGiveUpMs));
  ASSERT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
  const QImage root = QImage(picture).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(root.size(), QSize(screen.right, screen.bottom));

  int differing = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const bool on_screen = x >= 0 && y >= 0;
      // QImage returns an opaque alpha in the top byte, which is masked off before comparing.
      const uint32_t expected = on_screen ? root.pixel(x, y) & 0x00FFFFFFu : 0u;
      differing += Pixel(pixels, area, x, y) != expected;
    }
  }
  EXPECT_EQ(differing, 0);
  // Two equal pictures could both lack the window; this point must show it.
  EXPECT_EQ(Pixel(pixels, area, 150, 100), 0xC81E3Cu);
}

TEST_F(DesktopScreenPixels, AnAreaWhollyBeyondTheScreenIsBlack) {
  const RECT area{-100, -100, -10, -10};
  std::vector<uint32_t> pixels(90 * 90, 0xFFFFFFFFu);
  ASSERT_TRUE(kp::ui::ReadScreenPixels(area, pixels.data()));
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), 90 * 90);
}

}  // namespace
