// SPDX-License-Identifier: GPL-3.0-or-later
// The previews of the multi-image wizards on the headless host: zoom steps and limits, fitting
// (small images enlarged), the image drawn centred, the pixel under a point, panning that only
// moves along a direction the image overflows, the message texts' limits and painting, and the
// thumbnail that never enlarges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/tests/control_pixels.h"
#include "klu/wizards/align/align_preview_control.h"
#include "klu/wizards/align/image_preview_control.h"
#include "klu/wizards/align/simple_image_preview.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "platform/gdi/draw.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_log.h"
#include "platform/ui/sysmetrics.h"

namespace {

using panorama_view_test::Filled;

// A page with a placeholder whose client-edged cover has a client area of 516 x 316.
class ImagePreviewTest : public ShellDialogTest {
 protected:
  ImagePreviewTest() : ShellDialogTest("Software\\KelvoImagePreviewTest") {}
  void SetUp() override {
    ShellDialogTest::SetUp();
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr,
                             nullptr, nullptr, nullptr);
    // The wrapper only borrows the handle: TearDown detaches it again and destroys the window
    // itself.
    parent_.Attach(owner_);
    // Two edges are added in each direction, so the client size that the numbers below depend on
    // holds for any edge width.
    placeholder_ = CreateWindowExW(0, L"Static", L"", WS_CHILD, 10, 10, 516 + 2 * GetSystemMetrics(SM_CXEDGE),
                                   316 + 2 * GetSystemMetrics(SM_CYEDGE), owner_, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    preview_.DestroyWindow();
    thumbnail_.DestroyWindow();
    parent_.Detach();
    DestroyWindow(owner_);
    ShellDialogTest::TearDown();
  }
  void Create() {
    ASSERT_TRUE(preview_.CreateFromPlaceholder(&parent_, placeholder_));
    ASSERT_EQ(preview_.windowWidth, 516);
    ASSERT_EQ(preview_.windowHeight, 316);
  }

  kp::ui::null_host::MessageLog log_{L"ImagePreviewOwner"};
  HWND owner_ = nullptr;
  HWND placeholder_ = nullptr;
  CWnd parent_;
  CImagePreviewControlBase preview_;
  CSimpleImagePreviewControl thumbnail_;
};

TEST_F(ImagePreviewTest, ZoomStepsOfAQuarterStopAtTheirLimits) {
  Create();
  preview_.SetImage(Filled(40, 30, 0, 0, 255), TRUE);
  // Each step multiplies by 1.25, starting from 1: 1.25, 1.25 * 1.25 = 1.5625, then 1.953125.
  for (const float expected : {1.25f, 1.5625f, 1.953125f}) {
    preview_.ZoomIn();
    EXPECT_FLOAT_EQ(preview_.zoom, expected);
  }
  EXPECT_EQ(preview_.fitMode, 0);
  // The limit stops the next step rather than trimming the result: 9.9 still goes to 12.375, but
  // the following step to 15.47 is not taken.
  preview_.zoom = 9.9f;
  preview_.ZoomIn();
  EXPECT_FLOAT_EQ(preview_.zoom, 12.375f);
  preview_.ZoomIn();
  EXPECT_FLOAT_EQ(preview_.zoom, 12.375f);

  preview_.ZoomActualSize();
  // The wheel uses the same factor, and thirty turns are more than it needs: the zoom rests at
  // 1.25^11 = 11.64.
  for (int i = 0; i < 30; ++i) preview_.OnMouseWheel(120);
  EXPECT_NEAR(preview_.zoom, 11.64, 0.01);
  preview_.ZoomActualSize();
  EXPECT_EQ(preview_.zoom, 1.0f);
  // A delta of 0 counts as zooming out. Dividing by 1.25 eleven times gives 0.086, where further
  // turns have no effect.
  for (int i = 0; i < 30; ++i) preview_.OnMouseWheel(0);
  EXPECT_NEAR(preview_.zoom, 0.086, 0.001);
}

TEST_F(ImagePreviewTest, ASmallImageIsFittedLargerAndDrawnCentred) {
  Create();
  preview_.SetImage(Filled(100, 50, 0, 0, 255), TRUE);
  preview_.ZoomToFit();
  // A margin of 8 on each side leaves 500 x 300, so the width allows 500 / 100 = 5 and the height
  // 300 / 50 = 6; the smaller factor wins and the image covers 500 x 250.
  EXPECT_FLOAT_EQ(preview_.zoom, 5.0f);
  EXPECT_EQ(preview_.fitMode, 1);
  EXPECT_EQ(preview_.GetImageOffsetX(), 0);
  EXPECT_EQ(preview_.GetImageOffsetY(), 25);  // (316 - 250 - 16) / 2
  POINT pixel{};
  // The offsets exclude the margin, so the image's corner lies at (8, 33) in the client area and
  // this point is 12 right of it and 7 below it.
  EXPECT_TRUE(preview_.ClientToImage({8 + 12, 8 + 25 + 7}, &pixel));
  EXPECT_EQ(pixel.x, 2);  // 12 / 5 = 2.4
  EXPECT_EQ(pixel.y, 1);  // 7 / 5 = 1.4
  EXPECT_FALSE(preview_.ClientToImage({4, 100}, &pixel)) << "in the margin";
  EXPECT_FALSE(preview_.ClientToImage({300, 310}, &pixel)) << "below the image";

  const RECT all{0, 0, 516, 316};
  const std::vector<COLORREF> pixels = control_pixels::PrintedPixels(preview_.m_hWnd, all);
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 516 + x]; };
  // Filled takes blue, green, red, so the image is red. The centre falls inside it, while y = 10
  // is above its top edge at 33.
  EXPECT_EQ(at(258, 158), RGB(255, 0, 0));
  EXPECT_EQ(at(258, 10), GetSysColor(COLOR_WINDOW));
}

TEST_F(ImagePreviewTest, PanningMovesOnlyWhereTheImageOverflows) {
  Create();
  preview_.SetImage(Filled(100, 1000, 0, 255, 0), TRUE);
  preview_.ZoomActualSize();
  // At zoom 1 the 1000 rows overflow and bring up a vertical scroll bar, which narrows the view.
  // The 100 columns fit, so the height loses nothing.
  EXPECT_EQ(preview_.viewHeight, 316);
  EXPECT_EQ(preview_.viewWidth, 516 - GetSystemMetrics(SM_CXVSCROLL));
  SendMessageW(preview_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 200));
  EXPECT_EQ(GetCapture(), preview_.m_hWnd);
  // The pointer goes 50 left and 80 up from the press, and the image follows it: the vertical
  // scroll position rises by 80.
  SendMessageW(preview_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 120));
  EXPECT_EQ(preview_.scrollX, 0) << "narrower than the window";
  EXPECT_EQ(preview_.scrollY, 80);
  // 200 below the press would mean a scroll position of -200, which is held at 0.
  SendMessageW(preview_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 400));
  EXPECT_EQ(preview_.scrollY, 0) << "kept within the range";
  SendMessageW(preview_.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(150, 400));
  EXPECT_NE(GetCapture(), preview_.m_hWnd);
  SendMessageW(preview_.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(150, 10));
  EXPECT_EQ(preview_.scrollY, 0) << "no drag after the button went up";
  SendMessageW(preview_.m_hWnd, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(100, 300));
  SendMessageW(preview_.m_hWnd, WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(100, 100));
  EXPECT_EQ(preview_.scrollY, 200);
  SendMessageW(preview_.m_hWnd, WM_MBUTTONUP, 0, MAKELPARAM(100, 100));
}

TEST_F(ImagePreviewTest, MessagesAreCutAndShownInsteadOfTheImage) {
  Create();
  preview_.SetImage(Filled(100, 50, 0, 0, 255), TRUE);
  preview_.SetMessageTexts(std::wstring(5000, L'b').c_str(), std::wstring(300, L't').c_str());
  // With the terminating null these make 4000 and 256 characters; longer text is cut, not refused.
  EXPECT_EQ(std::wstring(preview_.m_body), std::wstring(3999, L'b'));
  EXPECT_EQ(std::wstring(preview_.m_title), std::wstring(255, L't'));
  // The fitted image would cover 500 x 250 pixels, so finding no red at all shows that it was not
  // painted.
  preview_.ZoomToFit();
  preview_.SetMessageTexts(L"Aligning the photos", L"");
  preview_.m_displayState = kPreviewShowLine;
  const RECT all{0, 0, 516, 316};
  const auto printed = [&] {
    const std::vector<COLORREF> pixels = control_pixels::PrintedPixels(preview_.m_hWnd, all);
    int red = 0, dark = 0;
    for (const COLORREF c : pixels) red += c == RGB(255, 0, 0), dark += GetRValue(c) < 128 && GetGValue(c) < 128;
    return std::pair{red, dark};
  };
  auto [red, dark] = printed();
  EXPECT_EQ(red, 0) << "the line replaces the image";
  EXPECT_GT(dark, 20) << "the text is drawn";
  preview_.SetMessageTexts(L"Every photo was aligned to the first one.", L"Done");
  preview_.m_displayState = kPreviewShowMessage;
  std::tie(red, dark) = printed();
  EXPECT_EQ(red, 0);
  EXPECT_GT(dark, 20);
  preview_.m_displayState = kPreviewShowImage;
  std::tie(red, dark) = printed();
  EXPECT_GT(red, 1000);
}

TEST_F(ImagePreviewTest, TheThumbnailFitsWithoutEnlarging) {
  struct Case {
    // The factor is the smallest of 1, width / 400 and height / 300: 200 x 200 gives 0.5, 500 x
    // 400 stays at 1, and 300 x 100 gives 1/3, where 133.3 becomes 133.
    int clientWidth, clientHeight, shownWidth, shownHeight;
  } cases[] = {{200, 200, 200, 150}, {500, 400, 400, 300}, {300, 100, 133, 100}};
  const HIMAGE image = Filled(400, 300, 255, 0, 0);
  for (const Case& c : cases) {
    // The control takes its size from the placeholder when it is created, so each case resizes
    // first and builds a new window.
    SetWindowPos(placeholder_, nullptr, 10, 10, c.clientWidth, c.clientHeight, SWP_NOZORDER);
    ASSERT_TRUE(thumbnail_.CreateFromPlaceholder(&parent_, placeholder_));
    thumbnail_.SetImage(image);
    EXPECT_EQ(thumbnail_.m_shownWidth, c.shownWidth);
    EXPECT_EQ(thumbnail_.m_shownHeight, c.shownHeight);
    thumbnail_.DestroyWindow();
  }
  KIMDeleteImage(image);
}

}  // namespace
