// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/zoom/opengl/opengl_drawing.h"

#include <GL/gl.h>

#include "kba/opengl_support.h"
#include "platform/ui/user.h"
#include "platform/win/library_functions.h"
#include "platform/win/types.h"

namespace klu::zoom {

namespace {

// The system's OpenGL library, loaded on the first frame; without it nothing is drawn through
// OpenGL and the views take their GDI path.
#define KLU_OPENGL_FUNCTIONS(X)                                                                                   \
  X(glEnable) X(glDisable) X(glViewport) X(glMatrixMode) X(glLoadIdentity) X(glOrtho) X(glClear) X(glRasterPos2i) \
  X(glBitmap) X(glPixelStorei) X(glDrawPixels) X(glColor3ub) X(glBegin) X(glVertex2i) X(glEnd)
struct OpenGlFunctions {
  KLU_OPENGL_FUNCTIONS(KP_FUNCTION_SLOT)
};
KP_FUNCTION_TABLE(OpenGlFunctions, OpenGl, KLU_OPENGL_FUNCTIONS, L"" KLU_OPENGL_FILE)

}  // namespace

void AllocateOpenGlWindow(HWND window, bool tenBits, HDC& dc, HGLRC& context) {
  dc = ::GetDC(window);
  context = dc ? Kba::AllocateGLContext(window, dc, tenBits) : nullptr;
  if (context || !dc) return;
  ::ReleaseDC(window, dc);
  dc = nullptr;
}

void ReleaseOpenGlWindow(HWND window, HDC& dc, HGLRC& context) {
  if (context) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    context = nullptr;
  }
  if (dc && window) ::ReleaseDC(window, dc);
  dc = nullptr;
}

bool BeginOpenGlWindowFrame(HDC dc, HGLRC context, int width, int height) {
  if (!context || !OpenGl() || !wglMakeCurrent(dc, context)) return false;
  BeginOpenGlFrame(width, height);
  return true;
}

BOOL EndOpenGlWindowFrame(HDC dc, bool drawn) {
  const BOOL shown = drawn && SwapBuffers(dc);
  wglMakeCurrent(nullptr, nullptr);
  return shown;
}

void BeginOpenGlFrame(int width, int height) {
  const OpenGlFunctions* const gl = OpenGl();
  if (!gl) return;
  gl->glEnable(GL_TEXTURE_2D);
  gl->glViewport(0, 0, width, height);
  gl->glMatrixMode(GL_PROJECTION);
  gl->glLoadIdentity();
  gl->glOrtho(0, width, height, 0, -1, 1);
  gl->glMatrixMode(GL_MODELVIEW);
  gl->glLoadIdentity();
  gl->glClear(GL_COLOR_BUFFER_BIT);
}

bool DrawImageWithOpenGl(HIMAGE image, int left, int top) {
  const OpenGlFunctions* const gl = OpenGl();
  const BITMAPINFOHEADER* header = image ? KIMGetBitmapInfoHeader(image) : nullptr;
  if (!gl || !header || (header->biBitCount != 24 && header->biBitCount != 48)) return false;
  const int width = KIMWidth(image), height = KIMHeight(image);
  // The raster position starts at the frame's top-left corner, which is always valid, and is
  // moved in window coordinates (y up) to the image's lower-left corner, where its first
  // stored row goes; a position outside the frame could not be set directly.
  gl->glRasterPos2i(0, 0);
  gl->glBitmap(0, 0, 0, 0, static_cast<GLfloat>(left), static_cast<GLfloat>(-(top + height)), nullptr);
  gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
  gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl->glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  gl->glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  gl->glDrawPixels(width, height, GL_BGR, header->biBitCount == 48 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE,
                   KIMGetBits(image));
  return true;
}

void FillWithOpenGl(const RECT& area, COLORREF colour) {
  const OpenGlFunctions* const gl = OpenGl();
  if (!gl || area.right < area.left || area.bottom < area.top) return;
  gl->glDisable(GL_TEXTURE_2D);
  gl->glColor3ub(GetRValue(colour), GetGValue(colour), GetBValue(colour));
  gl->glBegin(GL_QUADS);
  gl->glVertex2i(area.left, area.top);
  gl->glVertex2i(area.right + 1, area.top);
  gl->glVertex2i(area.right + 1, area.bottom + 1);
  gl->glVertex2i(area.left, area.bottom + 1);
  gl->glEnd();
  gl->glEnable(GL_TEXTURE_2D);
}

}  // namespace klu::zoom
