// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/filter_transparency_dialog.h"

#include <cmath>

#include "klu/utils/gdi_drawing.h"
#include "platform/ui/user.h"

// Seeds the slider with the given percentage and previews each change on the parent window.
// transparency_ is written again only in OnOK, so GetTransparency still gives the starting value
// after Cancel.
CFilterTransparencyDialog::CFilterTransparencyDialog(CWnd* parent, int percent)
    : CDialog(kTemplate, parent), transparency_(percent) {}

// Adding 0.5 before the cast rounds to nearest: 20 gives 51, 85 gives 216.75 and so 217, 100 gives
// 255.
BYTE CFilterTransparencyDialog::AlphaOf(int percent) { return static_cast<BYTE>(static_cast<int>(percent * 255 / 100.0 + 0.5)); }

BOOL CFilterTransparencyDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  slider_.CreateFromPlaceholder(kSliderId, this, kMinimum, kMaximum, 1, 50, L"%3.0f", ESF_EDIT);
  slider_.SetValue(static_cast<float>(transparency_));
  return TRUE;
}

void CFilterTransparencyDialog::OnOK() {
  transparency_ = static_cast<int>(std::lround(slider_.GetValue()));
  CDialog::OnOK();
}

LRESULT CFilterTransparencyDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a parent there is nothing to preview on; the message still goes to the base class.
  if (message == WM_COMMAND && LOWORD(wParam) == kSliderId && HIWORD(wParam) == EN_CHANGE && m_pParentWnd != nullptr) {
    const int percent = static_cast<int>(std::lround(slider_.GetValue()));
    SetWindowTransparency(m_pParentWnd->m_hWnd, TRUE, AlphaOf(percent));
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
