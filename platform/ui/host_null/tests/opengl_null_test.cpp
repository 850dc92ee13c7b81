// SPDX-License-Identifier: GPL-3.0-or-later
// The headless host has no OpenGL: every pixel-format and context call fails cleanly, so
// callers take their drawing path without it.
#include <gtest/gtest.h>

#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/opengl.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace {

TEST(HeadlessOpenGL, ThereIsNoPixelFormatAndNoContext) {
  kp::ui::null_host::Scope host;
  kp::ui::null_host::MessageLog log{L"HeadlessOpenGLLog"};
  const HWND hwnd = CreateWindowExW(0, log.ClassName().c_str(), L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                    100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  const HDC dc = GetDC(hwnd);
  PIXELFORMATDESCRIPTOR request{};
  request.nSize = sizeof request;
  request.nVersion = 1;
  request.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  request.cColorBits = 24;

  SetLastError(0);
  EXPECT_EQ(ChoosePixelFormat(dc, &request), 0);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(DescribePixelFormat(dc, 1, sizeof request, &request), 0);
  EXPECT_FALSE(SetPixelFormat(dc, 1, &request));
  EXPECT_EQ(GetPixelFormat(dc), 0);
  EXPECT_EQ(wglCreateContext(dc), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr)) << "no context current is always possible";
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(wglGetProcAddress("wglChoosePixelFormatARB"), nullptr);
  EXPECT_FALSE(SwapBuffers(dc));
  ReleaseDC(hwnd, dc);
  DestroyWindow(hwnd);
}

}  // namespace
