// SPDX-License-Identifier: GPL-3.0-or-later
// The graphics check program: tries OpenGL in a process of its own, so that a driver that
// crashes takes only this process down. It opens the display, gives a hidden window the
// standard pixel format, makes a context current on it and asks for the OpenGL version; it ends
// with the agreed status only when all of that worked.
#include <GL/gl.h>

#include <exception>

#include "kba/opengl_support.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/opengl.h"
#include "platform/ui/user.h"

namespace {

bool ContextWorks() {
  WNDCLASSW wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"GraphicsCheck";
  if (!RegisterClassW(&wc)) return false;
  const HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr,
                                      nullptr);
  if (!window) return false;
  const HDC dc = GetDC(window);
  PIXELFORMATDESCRIPTOR request{};
  request.nSize = sizeof request;
  request.nVersion = 1;
  request.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  request.iPixelType = PFD_TYPE_RGBA;
  request.cColorBits = 24;
  request.cDepthBits = 24;
  const int format = ChoosePixelFormat(dc, &request);
  bool works = false;
  if (format && SetPixelFormat(dc, format, &request)) {
    if (const HGLRC context = wglCreateContext(dc)) {
      works = wglMakeCurrent(dc, context) && glGetString(GL_VERSION) != nullptr && glGetError() == GL_NO_ERROR;
      wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(context);
    }
  }
  ReleaseDC(window, dc);
  DestroyWindow(window);
  return works;
}

}  // namespace

int main() {
  try {
    const kp::ui::qt_host::Scope host;
    return ContextWorks() ? static_cast<int>(Kba::kGraphicsCheckPassed) : 1;
  } catch (const std::exception&) {
    return 1;  // no display
  }
}
