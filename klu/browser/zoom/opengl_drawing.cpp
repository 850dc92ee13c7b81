// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/zoom/opengl_drawing.h"

#include <GL/gl.h>

#include "platform/win/types.h"

namespace klu::zoom {

void BeginOpenGlFrame(int width, int height) {
  glEnable(GL_TEXTURE_2D);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT);
}

bool DrawImageWithOpenGl(HIMAGE image, int left, int top) {
  const BITMAPINFOHEADER* header = image ? KIMGetBitmapInfoHeader(image) : nullptr;
  if (!header || (header->biBitCount != 24 && header->biBitCount != 48)) return false;
  const int width = KIMWidth(image), height = KIMHeight(image);
  // The raster position starts at the frame's top-left corner, which is always valid, and is
  // moved in window coordinates (y up) to the image's lower-left corner, where its first
  // stored row goes; a position outside the frame could not be set directly.
  glRasterPos2i(0, 0);
  glBitmap(0, 0, 0, 0, static_cast<GLfloat>(left), static_cast<GLfloat>(-(top + height)), nullptr);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glDrawPixels(width, height, GL_BGR, header->biBitCount == 48 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE,
               KIMGetBits(image));
  return true;
}

void FillWithOpenGl(const RECT& area, COLORREF colour) {
  if (area.right < area.left || area.bottom < area.top) return;
  glDisable(GL_TEXTURE_2D);
  glColor3ub(GetRValue(colour), GetGValue(colour), GetBValue(colour));
  glBegin(GL_QUADS);
  glVertex2i(area.left, area.top);
  glVertex2i(area.right + 1, area.top);
  glVertex2i(area.right + 1, area.bottom + 1);
  glVertex2i(area.left, area.bottom + 1);
  glEnd();
  glEnable(GL_TEXTURE_2D);
}

}  // namespace klu::zoom
