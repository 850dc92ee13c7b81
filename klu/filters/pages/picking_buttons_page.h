// SPDX-License-Identifier: GPL-3.0-or-later
// A table page with several colour buttons: it remembers which one picks from the preview, a
// picked colour goes into that one, and starting to pick with one releases the other.
#pragma once

#include "klu/controls/ext_color_button.h"
#include "klu/filters/pages/simple_page.h"

class CPickingButtonsPage : public CSimpleFilterPage {
 public:
  using CSimpleFilterPage::CSimpleFilterPage;

  void OnPickedColor(COLORREF colour) override {
    CExtColorButton* button = ButtonOf(pickingId_);
    if (button == nullptr) return;
    UpdateData(TRUE);
    button->SetColor(colour);
    CommitChange(0);
  }
  int PickingId() const { return pickingId_; }

 protected:
  LRESULT OnColourMessage(UINT message, WPARAM wParam) override {
    if (message == WM_KLU_PICKSTARTED) {
      const int previous = pickingId_;
      pickingId_ = static_cast<int>(wParam);
      BeginColorPick();
      if (previous != pickingId_) {
        if (CExtColorButton* other = ButtonOf(previous)) other->ResetPressed();
      }
      return 0;
    }
    if (message == WM_KLU_PICKENDED) {
      pickingId_ = 0;
      EndColorPick();
      return 0;
    }
    return CSimpleFilterPage::OnColourMessage(message, wParam);
  }

 private:
  // The colour button with that id, or null when there is none.
  CExtColorButton* ButtonOf(int id) const {
    if (id == 0) return nullptr;
    return dynamic_cast<CExtColorButton*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, id)));
  }

  int pickingId_ = 0;
};
