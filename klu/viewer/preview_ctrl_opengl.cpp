// SPDX-License-Identifier: GPL-3.0-or-later
// The preview control's OpenGL output: chosen once when the window is made (the option on,
// OpenGL found usable, not forbidden), kept with the window's device context for the window's
// life, and readied and finished around each paint that draws through it. Without a context
// every picture is drawn with GDI.
#include "kba/kim.h"
#include "klu/browser/zoom/opengl/opengl_drawing.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/viewer/preview_ctrl.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/ui/user.h"

void CKluPreviewCtrl::SelectOpenGL() {
  const CKluCoordinator* options = GetCoordinator();
  // The option comes first: the availability test starts the graphics check program.
  if (openGLForbidden || !options || !options->GetOpenGlSupport() || !options->IsOpenGLAvailable()) return;
  const bool tenBits = options->GetOpenGl10BitColorSupport() && options->Is10BitColorAvailable();
  klu::zoom::AllocateOpenGlWindow(m_hWnd, tenBits, glDC, glContext);
}

void CKluPreviewCtrl::DeleteOpenGL() { klu::zoom::ReleaseOpenGlWindow(m_hWnd, glDC, glContext); }

// Makes the context current and readies a frame of the client size; FALSE without OpenGL.
BOOL CKluPreviewCtrl::BeginOpenGL(const RECT& client) {
  return klu::zoom::BeginOpenGlWindowFrame(glDC, glContext, client.right - client.left, client.bottom - client.top);
}

// Shows the frame when anything went through OpenGL, and leaves no context current.
void CKluPreviewCtrl::EndOpenGL(BOOL drawn) {
  const BOOL shown = klu::zoom::EndOpenGlWindowFrame(glDC, drawn);
  if (drawn) glFrameShown = shown;
}

// The OpenGL surface lies over the client area and would hide what GDI draws on the window, so
// an OpenGL control paints off screen; what did not go through OpenGL itself (the empty and
// loading pictures, media, a picture GDI stretched) is then handed to the surface whole.
void CKluPreviewCtrl::PaintWindow(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  const int width = client.right - client.left, height = client.bottom - client.top;
  const HIMAGE frame = glContext && width > 0 && height > 0 ? KIMCreateImage(width, height, 24) : 0;
  bool offScreen = false;
  if (frame) {
    const kp::gdi::BitmapDC frameDC(KIMGetBitmap(frame));
    offScreen = frameDC.Get() != nullptr;
    glFrameShown = FALSE;
    if (offScreen) Paint(frameDC.Get());
  }
  if (!offScreen) {
    Paint(dc);
  } else if (!glFrameShown && IsWindowVisible() && BeginOpenGL(client)) {
    EndOpenGL(klu::zoom::DrawImageWithOpenGl(frame, 0, 0));
  }
  if (frame) KIMDeleteImage(frame);
}
