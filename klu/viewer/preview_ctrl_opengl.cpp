// SPDX-License-Identifier: GPL-3.0-or-later
// The preview control's OpenGL output: chosen once when the window is made (the option on,
// OpenGL found usable, not forbidden), kept with the window's device context for the window's
// life, and readied and finished around each paint that draws through it. Without a context
// every picture is drawn with GDI.
#include "kba/opengl_support.h"
#include "klu/browser/zoom/opengl_drawing.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/viewer/preview_ctrl.h"
#include "platform/ui/user.h"

void CKluPreviewCtrl::SelectOpenGL() {
  const CKluCoordinator* options = GetCoordinator();
  // The option comes first: the availability test starts the graphics check program.
  if (openGLForbidden || !options || !options->GetOpenGlSupport() || !options->IsOpenGLAvailable()) return;
  const bool tenBits = options->GetOpenGl10BitColorSupport() && options->Is10BitColorAvailable();
  glDC = ::GetDC(m_hWnd);
  if (glDC) glContext = Kba::AllocateGLContext(m_hWnd, glDC, tenBits);
  if (glContext) return;
  if (glDC) ::ReleaseDC(m_hWnd, glDC);
  glDC = nullptr;
}

void CKluPreviewCtrl::DeleteOpenGL() {
  if (glContext) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(glContext);
    glContext = nullptr;
  }
  if (glDC && m_hWnd) ::ReleaseDC(m_hWnd, glDC);
  glDC = nullptr;
}

// Makes the context current and readies a frame of the client size; FALSE without OpenGL.
BOOL CKluPreviewCtrl::BeginOpenGL(const RECT& client) {
  if (!glContext || !wglMakeCurrent(glDC, glContext)) return FALSE;
  klu::zoom::BeginOpenGlFrame(client.right - client.left, client.bottom - client.top);
  return TRUE;
}

// Shows the frame when anything went through OpenGL, and leaves no context current.
void CKluPreviewCtrl::EndOpenGL(BOOL drawn) {
  if (drawn) SwapBuffers(glDC);
  wglMakeCurrent(nullptr, nullptr);
}
