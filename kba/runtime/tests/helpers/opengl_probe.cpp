// SPDX-License-Identifier: GPL-3.0-or-later
// Asks the support library's OpenGL questions as a program does and prints the answers. The
// argument names the host: "desktop" (a display) or "headless". Each question is asked twice,
// so that a test sees what the process remembers; a window's context is made once with the
// standard format and once with 10 bits asked for.
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "kba/opengl_support.h"
#include "platform/ui/host_null.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/user.h"

namespace {

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The red bits of a context that a window of the program gets (with 10 bits when asked and
// found) and makes current; 0 when it gets none.
int WindowContextRedBits(bool want10Bits) {
  WNDCLASSW wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = L"OpenGLProbe";
  RegisterClassW(&wc);
  const HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 10, 10, 64, 64, nullptr,
                                      nullptr, nullptr, nullptr);
  const HDC dc = GetDC(window);
  const HGLRC context = Kba::AllocateGLContext(window, dc, want10Bits);
  GLint red = 0;
  if (context && wglMakeCurrent(dc, context) && wglGetCurrentContext() == context) glGetIntegerv(GL_RED_BITS, &red);
  wglMakeCurrent(nullptr, nullptr);
  if (context) wglDeleteContext(context);
  ReleaseDC(window, dc);
  DestroyWindow(window);
  return red;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::unique_ptr<kp::ui::qt_host::Scope> desktop;
  std::unique_ptr<kp::ui::null_host::Scope> headless;
  if (!std::strcmp(argv[1], "desktop")) {
    desktop = std::make_unique<kp::ui::qt_host::Scope>();
  } else {
    headless = std::make_unique<kp::ui::null_host::Scope>();
  }
  const int allowed = Kba::IsOpenGLSupportAvailable() + Kba::IsOpenGLSupportAvailable();
  const int ten_bits = Kba::Is10BitColorSupportAvailable() + Kba::Is10BitColorSupportAvailable();
  const int provider = Kba::DetermineCardProvider();
  void* const lock = Kba::AllocateOpenGLLock(false);
  Kba::ReleaseOpenGLLock(lock);
  Kba::ReleaseOpenGLLock(nullptr);
  std::printf("allowed %d ten-bit %d provider %d lock %d red bits %d and %d\n", allowed, ten_bits, provider,
              lock ? 1 : 0, WindowContextRedBits(false), WindowContextRedBits(true));
  return 0;
}
