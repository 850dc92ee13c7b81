// SPDX-License-Identifier: GPL-3.0-or-later
// The preview on the headless host, which can make no OpenGL context: with the main
// application's "OpenGlSupport" on it draws through GDI all the same, the picture centred at
// 100 % between black margins, and with a develop's progress the pie over the picture's corner
// composed off screen. The container's commands come through WM_COMMAND without a
// notification code: the clipping display (the picture's clipped pixels as the library's
// blow-out display colours them), quarter turns added to the photo's transform, zoom to 100 %
// and to fit.
#include <gtest/gtest.h>

#include "kba/kim.h"
#include "kba/kim_blowouts.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "kdrk/app/command_rules.h"
#include "kdrk/preview/raw_preview.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace kdrk {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);
// A colour clipped nowhere, which the clipping display shows without its colour.
constexpr COLORREF kBrick = RGB(190, 70, 50);

// A 24-bit picture in one colour on its left half and another on its right.
HIMAGE TwoHalves(int width, int height, COLORREF left, COLORREF right) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  auto* bits = static_cast<unsigned char*>(KIMGetBits(image));
  const int stride = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* pixel = bits + y * stride + x * 3;
      const COLORREF colour = x < width / 2 ? left : right;
      pixel[0] = GetBValue(colour);
      pixel[1] = GetGValue(colour);
      pixel[2] = GetRValue(colour);
    }
  }
  return image;
}

// A 24-bit picture's pixel on a row (its rows all alike here, so either order of rows will do).
COLORREF PixelOf(HIMAGE image, int x, int y) {
  const int stride = (KIMWidth(image) * 3 + 3) & ~3;
  const auto* pixel = static_cast<const unsigned char*>(KIMGetBits(image)) + y * stride + x * 3;
  return RGB(pixel[2], pixel[1], pixel[0]);
}

class ImagePreview : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoKdrkImagePreviewTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaSaveRegBOOLW(L"Preferences\\General", L"OpenGlSupport", TRUE, 0);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(1, 0, 100, 0);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"KdrkPreviewOwner";
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, wc.lpszClassName, L"Preview", WS_POPUP | WS_VISIBLE, 40, 40, 420, 320, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(parent_);
    parent_wnd_.Attach(parent_);
  }
  void TearDown() override {
    parent_wnd_.Detach();
    DestroyWindow(parent_);
    UnregisterClassW(L"KdrkPreviewOwner", nullptr);
    theThemeManager.Release();
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }

  kp::ui::null_host::Scope host_;
  HWND parent_ = nullptr;
  CWnd parent_wnd_;
};

TEST_F(ImagePreview, WithOpenGlAskedForButNoContextThePictureAndThePieAreDrawnThroughGdi) {
  CRawPreview container;
  RECT place{0, 0, 402, 302};
  ASSERT_TRUE(container.Create(&parent_wnd_, place, 22857));
  CImagePreview& preview = container.Preview();
  EXPECT_FALSE(preview.DrawsWithOpenGl());
  container.SetImage(TwoHalves(200, 100, kRed, kBlue), TRUE);
  RECT client{};
  ::GetClientRect(preview.m_hWnd, &client);
  const RECT image = preview.GetImageRect();
  ASSERT_EQ(image.right - image.left, 200) << "a smaller picture is shown at 100 %";
  // The pie's place: right of its centre, inside the wedge that half the range fills.
  const POINT pie{client.right - 12, client.top + 18};
  struct Case {
    int progress;
    COLORREF at_pie;
  };
  for (const Case c : {Case{0, kBlack}, Case{50, kWhite}, Case{0, kBlack}}) {
    container.SetProgressPos(c.progress);
    ::InvalidateRect(preview.m_hWnd, nullptr, FALSE);
    ::UpdateWindow(preview.m_hWnd);
    const HDC dc = ::GetDC(preview.m_hWnd);
    EXPECT_EQ(GetPixel(dc, image.left + 10, image.top + 50), kRed) << c.progress;
    EXPECT_EQ(GetPixel(dc, image.right - 10, image.bottom - 1), kBlue) << c.progress;
    EXPECT_EQ(GetPixel(dc, image.left - 1, image.top + 50), kBlack) << "the margin, at " << c.progress;
    EXPECT_EQ(GetPixel(dc, pie.x, pie.y), c.at_pie) << c.progress;
    ::ReleaseDC(preview.m_hWnd, dc);
  }
  container.DestroyWindow();
}

TEST_F(ImagePreview, TheContainersCommandsComeThroughWmCommandWithoutANotificationCode) {
  CRawPreview container;
  RECT place{0, 0, 402, 302};
  ASSERT_TRUE(container.Create(&parent_wnd_, place, 22857));
  CParamLib params;
  container.SetParamLib(&params);
  const HIMAGE picture = TwoHalves(200, 100, kBrick, kWhite);
  const HIMAGE display = KIMDetectBlowOuts(picture, TRUE, TRUE, TRUE);
  ASSERT_TRUE(display);
  container.SetImage(picture, TRUE);
  CImagePreview& preview = container.Preview();
  const RECT image = preview.GetImageRect();
  const auto shown = [&](int x, int y) {
    const HDC dc = ::GetDC(preview.m_hWnd);
    const COLORREF colour = GetPixel(dc, image.left + x, image.top + y);
    ::ReleaseDC(preview.m_hWnd, dc);
    return colour;
  };
  const auto command = [&](UINT id, WORD code = 0) {
    ::SendMessageW(container.m_hWnd, WM_COMMAND, MAKEWPARAM(id, code), 0);
  };
  const auto transform = [&] { return static_cast<int>(params.GetValue(kParamTransform)); };
  const COLORREF shown_brick = PixelOf(display, 10, 50), shown_white = PixelOf(display, 190, 50);
  KIMDeleteImage(display);
  ASSERT_NE(shown_brick, kBrick) << "the clipping display shows the unclipped colour without its colour";
  ASSERT_NE(shown_white, kWhite) << "the clipping display marks the clipped white";

  command(IDM_RAW_BLOWOUT, 1);
  EXPECT_FALSE(container.ShowsBlowouts()) << "an accelerator's command is not the container's";
  command(IDM_RAW_BLOWOUT);
  EXPECT_TRUE(container.ShowsBlowouts());
  EXPECT_TRUE(preview.show_blowouts);
  EXPECT_EQ(shown(10, 50), shown_brick);
  EXPECT_EQ(shown(190, 50), shown_white);
  command(IDM_RAW_BLOWOUT);
  EXPECT_EQ(shown(10, 50), kBrick) << "the picture again";

  command(IDM_RAW_ROTATE_LEFT);
  EXPECT_EQ(transform(), 5) << "a quarter turn left";
  command(IDM_RAW_ROTATE_RIGHT);
  EXPECT_EQ(transform(), 0) << "left then right is no turn";

  command(IDM_RAW_ZOOM_100);
  EXPECT_EQ(preview.GetZoom(), 1.0f);
  command(10570);
  EXPECT_EQ(preview.GetZoom(), 1.0f) << "another id does nothing";
  command(IDM_RAW_ZOOM_FIT);
  EXPECT_EQ(preview.GetZoom(), 0.0f);
  container.DestroyWindow();
}

}  // namespace
}  // namespace kdrk
