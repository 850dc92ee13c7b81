// SPDX-License-Identifier: GPL-3.0-or-later
// The preview on the headless host, which can make no OpenGL context: with the main
// application's "OpenGlSupport" on it draws through GDI all the same, the picture centred at
// 100 % between black margins, and with a develop's progress the pie over the picture's corner
// composed off screen.
#include <gtest/gtest.h>

#include "kba/kim.h"
#include "kba/registry.h"
#include "kba/runtime.h"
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

// A 24-bit picture, red on its left half and blue on its right.
HIMAGE RedAndBlue(int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  auto* bits = static_cast<unsigned char*>(KIMGetBits(image));
  const int stride = (width * 3 + 3) & ~3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* pixel = bits + y * stride + x * 3;
      pixel[0] = x < width / 2 ? 0 : 255;
      pixel[1] = 0;
      pixel[2] = x < width / 2 ? 255 : 0;
    }
  }
  return image;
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
  container.SetImage(RedAndBlue(200, 100), TRUE);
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

}  // namespace
}  // namespace kdrk
