// SPDX-License-Identifier: GPL-3.0-or-later
// The zoomed-image painter's OpenGL output on the desktop host under a virtual X server (the
// software rasteriser): for a table of zoom steps, scroll offsets and margins, 24-bit and
// 48-bit pictures drawn through a context made by the support library and read back with
// glReadPixels equal, within one level, the same picture drawn with GDI into a memory device
// context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "kba/kim_fills.h"
#include "kba/opengl_support.h"
#include "klu/browser/zoom/opengl/opengl_drawing.h"
#include "klu/browser/zoom/zoomed_image.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/user.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;
using klu::zoom::DrawZoomedImage;

constexpr int kWidth = 160, kHeight = 120;
constexpr COLORREF kMargin = RGB(200, 100, 50);
// Left where GDI draws nothing; OpenGL's frame starts black, so a pixel neither path painted
// differs by more than one level.
constexpr COLORREF kOutside = RGB(1, 2, 3);

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ZoomedImageOpenGl : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = L"ZoomedImageOpenGl";
    RegisterClassW(&wc);
    top_ = CreateWindowExW(0, wc.lpszClassName, L"Zoomed", WS_POPUP | WS_VISIBLE, 50, 50, kWidth + 40, kHeight + 40,
                           nullptr, nullptr, nullptr, nullptr);
    view_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 20, 20, kWidth, kHeight, top_, nullptr,
                            nullptr, nullptr);
    ASSERT_TRUE(top_ && view_);
    ASSERT_TRUE(desktop_test::PumpUntil([&] {
      QWindow* const shown = desktop_test::DesktopWindowOf(top_);
      return shown && shown->isExposed();
    }));
    dc_ = GetDC(view_);
    context_ = Kba::AllocateGLContext(view_, dc_, false);
    ASSERT_NE(context_, nullptr) << "no OpenGL context on the virtual screen";
  }
  void TearDown() override {
    wglMakeCurrent(nullptr, nullptr);
    if (context_) wglDeleteContext(context_);
    ReleaseDC(view_, dc_);
    DestroyWindow(top_);
    UnregisterClassW(L"ZoomedImageOpenGl", nullptr);
  }

  // The frame drawn through OpenGL, read back as a 24-bit image of the view's size.
  HIMAGE DrawnWithOpenGl(HIMAGE picture, const RECT& view, HBRUSH margin) {
    EXPECT_TRUE(wglMakeCurrent(dc_, context_));
    klu::zoom::BeginOpenGlFrame(kWidth, kHeight);
    HIMAGE cache = 0;
    RECT drawn{};
    BOOL throughOpenGl = FALSE;
    DrawZoomedImage(dc_, TRUE, picture, margin, kMargin, view, RECT{0, 0, kWidth - 1, kHeight - 1}, &cache, &drawn,
                    TRUE, 0, nullptr, nullptr, 3, 0, FALSE, FALSE, 0, &throughOpenGl);
    EXPECT_TRUE(throughOpenGl);
    // The device-independent rows are stored bottom-up and 4-byte aligned, as OpenGL packs them.
    const HIMAGE read = KIMCreateImage(kWidth, kHeight, 24);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, kWidth, kHeight, GL_BGR, GL_UNSIGNED_BYTE, KIMGetBits(read));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    wglMakeCurrent(nullptr, nullptr);
    if (cache) KIMDeleteImage(cache);
    return read;
  }

  // The same drawn with GDI into a memory device context.
  static HIMAGE DrawnWithGdi(HIMAGE picture, const RECT& view, HBRUSH margin) {
    const HIMAGE surface = KIMCreateImage(kWidth, kHeight, 24);
    KIMFillImageByRGBColor(surface, kOutside);
    {
      const kp::gdi::BitmapDC dc(KIMGetBitmap(surface));
      HIMAGE cache = 0;
      RECT drawn{};
      BOOL throughOpenGl = TRUE;
      DrawZoomedImage(dc.Get(), FALSE, picture, margin, kMargin, view, RECT{0, 0, kWidth - 1, kHeight - 1}, &cache,
                      &drawn, TRUE, 0, nullptr, nullptr, 3, 0, FALSE, FALSE, 0, &throughOpenGl);
      EXPECT_FALSE(throughOpenGl);
      if (cache) KIMDeleteImage(cache);
    }
    return surface;
  }

  kp::ui::qt_host::Scope host_;
  HWND top_ = nullptr;
  HWND view_ = nullptr;
  HDC dc_ = nullptr;
  HGLRC context_ = nullptr;
};

TEST_F(ZoomedImageOpenGl, TheReadBackFrameEqualsTheGdiPicture) {
  struct Case {
    const char* what;
    int width, height, bits;
    RECT view;
  };
  const Case cases[] = {
      {"400 % scrolled, the view past every edge", 40, 30, 24, {-23, -17, -23 + 159, -17 + 119}},
      {"200 % with margins left and below", 40, 30, 24, {30, -5, 109, 54}},
      {"1:1 with margins all round", 100, 80, 24, {10, 15, 109, 94}},
      {"50 % with margins all round", 100, 80, 24, {40, 30, 89, 69}},
      {"48-bit at 200 % scrolled", 40, 30, 48, {-10, 5, 69, 64}},
      {"48-bit at 50 %, kept at 16 bits a channel", 100, 80, 48, {20, 20, 69, 59}},
  };
  const HBRUSH margin = CreateSolidBrush(kMargin);
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HIMAGE picture = RandomPicture(c.width, c.height, c.bits, seed++);
    const HIMAGE gl = DrawnWithOpenGl(picture, c.view, margin);
    const HIMAGE gdi = DrawnWithGdi(picture, c.view, margin);
    EXPECT_LE(imageops_test::Compare(gl, gdi, 0).largest, 1);
    for (HIMAGE image : {picture, gl, gdi}) KIMDeleteImage(image);
  }
  DeleteObject(margin);
}

}  // namespace
