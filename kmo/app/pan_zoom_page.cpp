// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/pan_zoom_page.h"

#include <utility>

#include "kmo/app/images_page.h"
#include "kmo/app/wizard_page.h"
#include "kmo/engine/code_names.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

// Connects a motion chooser, two percent spins and an in-place editor with the images page. A
// chosen motion or an edited rectangle is reported to that page, while a typed size goes into the
// editor. The editor's messages arrive in WindowProc and refresh the spins. m_bUpdating covers
// both directions, so a value set by code isn't taken for the user's.
constexpr float kSmallestSize = 10, kLargestSize = 100;
// The chooser's items in their order: the motion codes, the custom one last.
constexpr int kMotions[] = {0, 1, 2, 3, 4, 5, 6, 7, kKmoCustomPanAndZoom};

}  // namespace

CKmoPImages_PanZoom::CKmoPImages_PanZoom() : CSizeablePropertyPage(kTemplate, 0) {}

BOOL CKmoPImages_PanZoom::OnInitDialog() {
  CSizeablePropertyPage::OnInitDialog();
  // The editor window is created further down, so the flag keeps an EN_CHANGE raised while the
  // spins are set up from reaching it through OnSizeChanged.
  m_bUpdating = TRUE;
  for (auto [spin, id] : {std::pair{&beginSize, kBeginSize}, std::pair{&endSize, kEndSize}}) {
    spin->SubclassDlgItem(id, this);
    spin->Setup(kSmallestSize, kLargestSize, 1, 0, FALSE, FALSE, FALSE);
    spin->SetFormat(L"%.1f %%");
  }
  m_bUpdating = FALSE;
  CreateInPlaceholder(editor, m_hWnd, kEditor, L"PZE");
  motionChooser.SubclassDlgItem(kMotionChooser, this);
  for (const int motion : kMotions) {
    const int item = motionChooser.AddString(GetPanAndZoomModeName(motion).GetString());
    // AddString's result is used as the index because a sorted combo box may put the item
    // elsewhere than last.
    motionChooser.SetItemData(item, static_cast<DWORD_PTR>(motion));
  }
  return TRUE;
}

BOOL CKmoPImages_PanZoom::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kMotionChooser && code == CBN_SELCHANGE) {
    if (imagesPage) imagesPage->OnPanZoomModeChanged();
    return TRUE;
  }
  if ((id == kBeginSize || id == kEndSize) && code == EN_CHANGE) {
    OnSizeChanged(id == kBeginSize ? beginSize : endSize, id == kBeginSize);
    return TRUE;
  }
  return CSizeablePropertyPage::OnCommand(wParam, lParam);
}

LRESULT CKmoPImages_PanZoom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == CKmoCustomPanAndZoomEditor::kChangedMessage || message == CKmoCustomPanAndZoomEditor::kChangingMessage) {
    return OnEditorChanged();
  }
  return CSizeablePropertyPage::WindowProc(message, wParam, lParam);
}

LRESULT CKmoPImages_PanZoom::OnEditorChanged() {
  UpdateZoomSpins();
  return imagesPage ? imagesPage->OnCustomPanZoom() : 0;
}

void CKmoPImages_PanZoom::UpdateZoomSpins() {
  // While OnSizeChanged feeds the editor, a change message from it ends here, so the text being
  // typed isn't rewritten. The window checks cover a call before the controls exist.
  if (m_bUpdating || !beginSize.m_hWnd || !endSize.m_hWnd) return;
  m_bUpdating = TRUE;
  for (auto [spin, size] : {std::pair{&beginSize, editor.GetBeginZoom()}, std::pair{&endSize, editor.GetEndZoom()}}) {
    if (size != 0) {
      spin->SetValue(static_cast<float>(size * 100));
    } else {
      spin->SetWindowText(L"");
    }
    ::RedrawWindow(spin->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  m_bUpdating = FALSE;
}

// A commit after the edit lost the focus (or the button was let go) carries the value the
// editor already has.
void CKmoPImages_PanZoom::OnSizeChanged(CSpinEdit& spin, bool begin) {
  if (m_bUpdating || spin.GetChangeReason() == SPIN_FOCUSOUT) return;
  m_bUpdating = TRUE;
  // The spin holds percent and the editor a fraction: 50 becomes 0.5.
  const double size = spin.GetValue() / 100.0;
  if (begin) {
    editor.SetBeginZoom(size, TRUE);
  } else {
    editor.SetEndZoom(size, TRUE);
  }
  ::RedrawWindow(editor.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  m_bUpdating = FALSE;
}
