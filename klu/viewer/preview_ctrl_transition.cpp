// SPDX-License-Identifier: GPL-3.0-or-later
// The preview control with the slide show's transition renderer attached: each still image is
// drawn into the renderer's new-image buffer and the change to it started; while the renderer
// shows a fitted still image, painting copies its output to the screen.
#include "klu/viewer/preview_ctrl.h"
#include "klu/viewer/slide_show_transition.h"
#include "platform/gdi/blit.h"

// Draws the fitted picture into the renderer's new-image buffer (and, with `output`, into its
// output buffer too).
void CKluPreviewCtrl::DrawIntoTransition(BOOL output) {
  transition->Init(m_hWnd);
  const RECT area{0, 0, static_cast<LONG>(transition->Width()), static_cast<LONG>(transition->Height())};
  if (const HDC dc = transition->GetNewImageDC()) PaintFitted(dc, area);
  if (!output) return;
  if (const HDC dc = transition->GetOutputDC()) {
    PaintFitted(dc, area);
    transition->ReleaseOutputDC(dc);
  }
}

void CKluPreviewCtrl::StartTransition() {
  if (!transition || !m_hWnd) return;
  DrawIntoTransition(FALSE);
  transition->Start();
}

void CKluPreviewCtrl::RestartTransition() {
  if (!transition || !m_hWnd) return;
  transition->Stop();
  StartTransition();
}

void CKluPreviewCtrl::StopTransitionForKind(uint32_t kind) {
  if (!transition) return;
  transition->Stop();
  if (kind != KDA_LOADED_NONE && kind != KDA_LOADED_IMAGE) transition->ClearBuffers();
}

void CKluPreviewCtrl::RedrawTransition() {
  if (!transition || !m_hWnd) return;
  transition->Stop();
  DrawIntoTransition(TRUE);
  transition->PresentOutput();
}

// A fitted still image whose load is not pending is on the renderer's output: copied as it is.
BOOL CKluPreviewCtrl::PaintFromTransition(HDC dc) {
  if (!transition || !StillImage() || customize->IsLoading() || (zoomEnabled && zoom != 0)) return FALSE;
  const HDC output = transition->GetOutputDC();
  if (!output) return FALSE;
  BitBlt(dc, 0, 0, static_cast<int>(transition->Width()), static_cast<int>(transition->Height()), output, 0, 0,
         SRCCOPY);
  transition->ReleaseOutputDC(output);
  return TRUE;
}
