// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's picture preview on the headless host: a large image fitted and centred
// over the face colour, a small one at its own size, the outline of an image rectangle placed
// on the shown copy, hit tests (none after Clear), a new copy after a resize, and double clicks
// handed to the parent in its own coordinates.
#include "kmo/app/preview_wnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "kba/runtime.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/ui/host_null.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

class Parent : public CWnd {
 public:
  std::vector<POINT> doubleClicks;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDBLCLK) doubleClicks.push_back(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A 24-bit image of one colour (blue, green, red in memory).
HIMAGE Filled(int width, int height, BYTE red) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  BYTE* bits = KIMGetBits(image);
  for (int y = 0; y < height; ++y) {
    BYTE* row = bits + static_cast<size_t>(y) * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = 0;
      row[3 * x + 1] = 0;
      row[3 * x + 2] = red;
    }
  }
  return image;
}

class PreviewWnd : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 100, 100, 500, 500, nullptr, nullptr));
    ASSERT_TRUE(preview_.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 10, 20, 360, 400, parent_.m_hWnd,
                                  reinterpret_cast<HMENU>(22811)));
  }
  void TearDown() override {
    preview_.DestroyWindow();
    previewObject_.reset();
    parent_.DestroyWindow();
    KbaDone();
  }
  void Show(HIMAGE image) {
    preview_.SetImage(image, 1);
    KIMDeleteImage(image);
    ::UpdateWindow(preview_.m_hWnd);
  }
  COLORREF Pixel(int x, int y) {
    HDC dc = ::GetDC(preview_.m_hWnd);
    const COLORREF colour = GetPixel(dc, x, y);
    ::ReleaseDC(preview_.m_hWnd, dc);
    return colour;
  }

  null_host::Scope host_;
  Parent parent_;
  // The preview holds its image and the copy it shows until it is deleted; it goes in TearDown,
  // before the library stops.
  std::optional<kmo::CPreviewWnd> previewObject_;
  kmo::CPreviewWnd& preview_ = previewObject_.emplace();
};

TEST_F(PreviewWnd, FitsALargeImageCentredOverTheFaceColour) {
  Show(Filled(720, 576, 255));
  const RECT& shown = preview_.ShownRect();
  EXPECT_EQ(shown.left, 0);
  EXPECT_EQ(shown.top, 56);
  EXPECT_EQ(shown.right, 360);
  EXPECT_EQ(shown.bottom, 344);
  EXPECT_EQ(Pixel(180, 200), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(180, 30), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Pixel(180, 370), GetSysColor(COLOR_BTNFACE));
}

TEST_F(PreviewWnd, ShowsASmallImageAtItsOwnSize) {
  Show(Filled(100, 60, 200));
  const RECT& shown = preview_.ShownRect();
  EXPECT_EQ(shown.left, 130);
  EXPECT_EQ(shown.top, 170);
  EXPECT_EQ(shown.right, 230);
  EXPECT_EQ(shown.bottom, 230);
  EXPECT_EQ(Pixel(129, 200), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Pixel(130, 200), RGB(200, 0, 0));
}

TEST_F(PreviewWnd, OutlinesAndHitTestsImageRectanglesOnTheShownCopy) {
  Show(Filled(720, 576, 255));
  const RECT title{72, 57, 648, 115};
  preview_.SetHighlight(&title);
  ::UpdateWindow(preview_.m_hWnd);
  const RECT& outline = preview_.ShownHighlight();
  EXPECT_EQ(outline.left, 36);
  EXPECT_EQ(outline.top, 85);
  EXPECT_EQ(outline.right, 324);
  EXPECT_EQ(outline.bottom, 114);
  struct Case {
    POINT point;
    BOOL inside;
  };
  for (const Case& c : {Case{{36, 85}, TRUE}, Case{{323, 113}, TRUE}, Case{{35, 100}, FALSE}, Case{{100, 114}, FALSE}}) {
    EXPECT_EQ(preview_.HitTest(&c.point, &title), c.inside) << c.point.x << "," << c.point.y;
  }
  preview_.SetHighlight(nullptr);
  ::UpdateWindow(preview_.m_hWnd);
  EXPECT_FALSE(IsRectEmpty(&preview_.ShownRect()));
  EXPECT_TRUE(IsRectEmpty(&preview_.ShownHighlight()));

  preview_.Clear();
  const POINT middle{180, 200};
  const RECT whole{0, 0, 720, 576};
  EXPECT_FALSE(preview_.HitTest(&middle, &whole));
}

TEST_F(PreviewWnd, ResizingMakesANewCopyAtTheNextPaint) {
  Show(Filled(720, 576, 255));
  ::MoveWindow(preview_.m_hWnd, 10, 20, 180, 400, TRUE);
  ::UpdateWindow(preview_.m_hWnd);
  const RECT& shown = preview_.ShownRect();
  EXPECT_EQ(shown.right - shown.left, 180);
  EXPECT_EQ(shown.bottom - shown.top, 144);
  EXPECT_EQ(shown.top, 128);
}

TEST_F(PreviewWnd, HandsDoubleClicksToTheParent) {
  ::SendMessageW(preview_.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 7));
  ASSERT_EQ(parent_.doubleClicks.size(), 1u);
  EXPECT_EQ(parent_.doubleClicks[0].x, 15);
  EXPECT_EQ(parent_.doubleClicks[0].y, 27);
}

}  // namespace
