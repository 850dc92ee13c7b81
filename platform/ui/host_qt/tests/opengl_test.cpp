// SPDX-License-Identifier: GPL-3.0-or-later
// OpenGL on the desktop host under a virtual X server: a child window gets a pixel format and a
// compatibility-profile context over its client area, images drawn with glDrawPixels at a
// raster position read back unchanged with glReadPixels, and the swapped buffer is what the X
// server shows at the window's place.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QImage>
#include <QScreen>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/draw.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/opengl.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace {

using desktop_test::DesktopWindowOf;
using desktop_test::PumpUntil;

constexpr int kImageWidth = 37;  // odd, so rows of 3-byte pixels are not 4-byte aligned
constexpr int kImageHeight = 23;
constexpr POINT kRaster{5, 7};

// The request a caller makes for a window it draws on: 24 colour bits, depth and stencil.
PIXELFORMATDESCRIPTOR StandardRequest() {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_SWAP_EXCHANGE;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 24;
  pfd.cDepthBits = 24;
  pfd.cStencilBits = 1;
  return pfd;
}

// An RGB image of `Sample` channels whose values differ from pixel to pixel and row to row;
// 16-bit values are multiples of 257, which an 8-bit buffer keeps exactly.
template <typename Sample>
std::vector<Sample> TestImage() {
  std::vector<Sample> image(kImageWidth * kImageHeight * 3);
  for (size_t i = 0; i < image.size(); ++i) {
    const auto level = static_cast<uint8_t>((i * 37 + i / (kImageWidth * 3) * 11) & 0xFF);
    image[i] = static_cast<Sample>(sizeof(Sample) == 2 ? level * 257 : level);
  }
  return image;
}

class DesktopOpenGL : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_test::RegisterFaceClass(L"DesktopOpenGLTest", CS_OWNDC);
    top_ = CreateWindowExW(0, L"DesktopOpenGLTest", L"OpenGL", WS_POPUP | WS_VISIBLE, 100, 80, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
    view_ = CreateWindowExW(0, L"DesktopOpenGLTest", L"", WS_CHILD | WS_VISIBLE, 40, 30, 160, 120, top_, nullptr,
                            nullptr, nullptr);
    ASSERT_TRUE(top_ && view_);
    ASSERT_TRUE(PumpUntil([&] {
      QWindow* const shown = DesktopWindowOf(top_);
      return shown && shown->isExposed();
    }));
    dc_ = GetDC(view_);
  }
  void TearDown() override {
    wglMakeCurrent(nullptr, nullptr);
    if (context_) wglDeleteContext(context_);
    ReleaseDC(view_, dc_);
    DestroyWindow(top_);
    UnregisterClassW(L"DesktopOpenGLTest", nullptr);
  }

  // The view with a format (0: the standard one) and a current context, projected one unit a
  // pixel.
  void MakeCurrentView(int format = 0) {
    const PIXELFORMATDESCRIPTOR request = StandardRequest();
    if (format == 0) format = ChoosePixelFormat(dc_, &request);
    ASSERT_GT(format, 0);
    PIXELFORMATDESCRIPTOR described{};
    ASSERT_GE(DescribePixelFormat(dc_, format, sizeof described, &described), format);
    EXPECT_GE(described.cStencilBits, 1);
    ASSERT_TRUE(SetPixelFormat(dc_, format, &described));
    EXPECT_EQ(GetPixelFormat(dc_), format);
    context_ = wglCreateContext(dc_);
    ASSERT_NE(context_, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc_, context_));
    EXPECT_EQ(wglGetCurrentContext(), context_);
    EXPECT_EQ(wglGetCurrentDC(), dc_);
    RECT client{};
    GetClientRect(view_, &client);
    glViewport(0, 0, client.right, client.bottom);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, client.right, 0, client.bottom, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
  }

  kp::ui::qt_host::Scope host_;
  HWND top_ = nullptr;
  HWND view_ = nullptr;
  HDC dc_ = nullptr;
  HGLRC context_ = nullptr;
};

template <typename Sample>
std::vector<Sample> DrawAndReadBack(const std::vector<Sample>& image, GLenum type) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glRasterPos2i(kRaster.x, kRaster.y);
  glDrawPixels(kImageWidth, kImageHeight, GL_RGB, type, image.data());
  std::vector<Sample> back(image.size());
  glReadPixels(kRaster.x, kRaster.y, kImageWidth, kImageHeight, GL_RGB, type, back.data());
  return back;
}

TEST_F(DesktopOpenGL, ImagesDrawnAtARasterPositionReadBackUnchanged) {
  MakeCurrentView();
  GLint red = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  EXPECT_EQ(red, 8) << "the standard format";
  ASSERT_NE(glGetString(GL_VERSION), nullptr);
  const std::vector<uint8_t> rgb24 = TestImage<uint8_t>();
  EXPECT_EQ(DrawAndReadBack(rgb24, GL_UNSIGNED_BYTE), rgb24) << "24-bit";
  const std::vector<uint16_t> rgb48 = TestImage<uint16_t>();
  EXPECT_EQ(DrawAndReadBack(rgb48, GL_UNSIGNED_SHORT), rgb48) << "48-bit";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DesktopOpenGL, ADeepScreenKeepsTenBitsOfA48BitImage) {
  if (QGuiApplication::primaryScreen()->depth() < 30) {
    GTEST_SKIP() << "the screen has no 30-bit visual; the deep-screen run of these tests has one";
  }
  PIXELFORMATDESCRIPTOR deep{};
  ASSERT_EQ(DescribePixelFormat(dc_, 2, sizeof deep, &deep), 2) << "the standard format and the 10-bit one";
  EXPECT_EQ(deep.cRedBits, 10);
  MakeCurrentView(2);
  GLint red = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  EXPECT_EQ(red, 10);
  // 16-bit values that 10-bit levels give back exactly, each level of the 1024 but a few.
  std::vector<uint16_t> image(kImageWidth * kImageHeight * 3);
  for (size_t i = 0; i < image.size(); ++i) {
    const int level = static_cast<int>((i * 397) % 1024);
    image[i] = static_cast<uint16_t>((level * 65535 + 511) / 1023);
  }
  EXPECT_EQ(DrawAndReadBack(image, GL_UNSIGNED_SHORT), image);
}

TEST_F(DesktopOpenGL, TheSwappedBufferShowsOverTheClientArea) {
  MakeCurrentView();
  glClearColor(0.2f, 0.4f, 0.8f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3ub(250, 200, 0);
  glBegin(GL_QUADS);  // the lower left quarter of the view
  glVertex2i(0, 0);
  glVertex2i(80, 0);
  glVertex2i(80, 60);
  glVertex2i(0, 60);
  glEnd();
  ASSERT_TRUE(SwapBuffers(dc_));
  glFinish();

  const std::string path = desktop_test::ScreenshotPath("opengl_view");
  // The view's client area starts at (140, 110) on the screen; rows count downwards there.
  const QColor clear(51, 102, 204), quad(250, 200, 0);
  QImage shot;
  EXPECT_TRUE(PumpUntil([&] {
    if (!kp::ui::qt_host::GrabScreenPng(path)) return false;
    shot = QImage(QString::fromStdString(path));
    return !shot.isNull() && shot.pixelColor(140 + 120, 110 + 20) == clear &&
           shot.pixelColor(140 + 40, 110 + 100) == quad;
  }));
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(shot.pixelColor(140 + 200, 110 + 60), QColor(GetRValue(face), GetGValue(face), GetBValue(face)))
      << "the parent shows its own pixels beside the view";
}

// The surface follows its view: a frame swapped after the view moved shows at its new place,
// and none shows once the view is hidden.
TEST_F(DesktopOpenGL, TheSurfaceFollowsItsViewWhenItMovesOrHides) {
  MakeCurrentView();
  const QColor clear(51, 102, 204);
  const COLORREF faceRef = GetSysColor(COLOR_BTNFACE);
  const QColor face(GetRValue(faceRef), GetGValue(faceRef), GetBValue(faceRef));
  const std::string path = desktop_test::ScreenshotPath("opengl_follow");
  const auto frameShows = [&](std::initializer_list<std::pair<QPoint, QColor>> expected) {
    glClearColor(0.2f, 0.4f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!SwapBuffers(dc_)) return false;
    glFinish();
    return desktop_test::ScreenShows(path, expected);
  };
  // The top-level window's client area starts at (100, 80) on the screen.
  EXPECT_TRUE(frameShows({{{140 + 150, 110 + 110}, clear}})) << "at (40, 30)";
  ASSERT_TRUE(SetWindowPos(view_, nullptr, 10, 10, 160, 120, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_TRUE(frameShows({{{110 + 5, 90 + 5}, clear}, {{140 + 155, 110 + 115}, face}})) << "moved to (10, 10)";
  ShowWindow(view_, SW_HIDE);
  EXPECT_TRUE(frameShows({{{110 + 80, 90 + 60}, face}})) << "hidden";
}

TEST_F(DesktopOpenGL, ThePixelFormatExtensionOffersTenBitsOnlyWithADeepVisual) {
  MakeCurrentView();
  const auto extensions =
      reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(wglGetProcAddress("wglGetExtensionsStringARB"));
  const auto choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(wglGetProcAddress("wglChoosePixelFormatARB"));
  const auto attribute =
      reinterpret_cast<PFNWGLGETPIXELFORMATATTRIBIVARBPROC>(wglGetProcAddress("wglGetPixelFormatAttribivARB"));
  ASSERT_TRUE(extensions && choose && attribute);
  EXPECT_NE((std::string(" ") + extensions(dc_) + " ").find(" WGL_ARB_pixel_format "), std::string::npos);
  EXPECT_NE(wglGetProcAddress("glGenBuffers"), nullptr) << "other names come from the context";

  const bool deep = QGuiApplication::primaryScreen()->depth() >= 30;
  struct Case {
    int bits;
    UINT expected;
  };
  // Sizes are minimums: an 8-bit request also finds the 10-bit format, after the 8-bit one.
  for (const Case& c : {Case{8, deep ? 2u : 1u}, Case{10, deep ? 1u : 0u}}) {
    const int request[] = {WGL_DRAW_TO_WINDOW_ARB, 1, WGL_SUPPORT_OPENGL_ARB, 1, WGL_ACCELERATION_ARB,
                           WGL_FULL_ACCELERATION_ARB, WGL_DOUBLE_BUFFER_ARB, 1, WGL_SWAP_METHOD_ARB,
                           WGL_SWAP_EXCHANGE_ARB, WGL_RED_BITS_ARB, c.bits, WGL_GREEN_BITS_ARB, c.bits,
                           WGL_BLUE_BITS_ARB, c.bits, WGL_STENCIL_BITS_ARB, 1, 0};
    int found[2] = {};
    UINT count = 99;
    ASSERT_TRUE(choose(dc_, request, nullptr, 2, found, &count));
    EXPECT_EQ(count, c.expected) << c.bits << " bits";
    if (count == 0) continue;
    const int asked[] = {WGL_RED_BITS_ARB, WGL_STENCIL_BITS_ARB};
    int values[2] = {};
    ASSERT_TRUE(attribute(dc_, found[0], 0, 2, asked, values));
    EXPECT_EQ(values[0], c.bits);
    EXPECT_GE(values[1], 1);
  }
}

TEST_F(DesktopOpenGL, AWindowKeepsItsFormatAndAContextNeedsOne) {
  EXPECT_EQ(wglCreateContext(dc_), nullptr) << "no format set yet";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
  const PIXELFORMATDESCRIPTOR request = StandardRequest();
  const int format = ChoosePixelFormat(dc_, &request);
  ASSERT_TRUE(SetPixelFormat(dc_, format, &request));
  EXPECT_TRUE(SetPixelFormat(dc_, format, &request)) << "the same format again";
  const int formats = DescribePixelFormat(dc_, format, 0, nullptr);
  EXPECT_FALSE(SetPixelFormat(dc_, formats + 1, &request));
  EXPECT_EQ(GetPixelFormat(dc_), format);

  const HGLRC context = wglCreateContext(dc_);
  ASSERT_NE(context, nullptr);
  const HDC other = GetDC(top_);
  EXPECT_FALSE(wglMakeCurrent(other, context)) << "a context draws on its own window";
  ReleaseDC(top_, other);
  ASSERT_TRUE(wglMakeCurrent(dc_, context));
  EXPECT_TRUE(wglDeleteContext(context));
  EXPECT_EQ(wglGetCurrentContext(), nullptr) << "deleting the current context leaves none current";
  EXPECT_FALSE(wglDeleteContext(context)) << "a deleted context is refused";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
