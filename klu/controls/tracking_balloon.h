// SPDX-License-Identifier: GPL-3.0-or-later
// A balloon tip that a window shows at one of its controls: one tracking tool covering the
// owner, shown with a text at the centre of a control and hidden again. A hide request that
// comes right after a show (the focus change the show itself caused) leaves the tip up once.
#pragma once

#include <string>

#include "platform/ui/afx/afxctl.h"

class CTrackingBalloon {
 public:
  // Creates the tip for the owner's client area; false when the tool-tip control fails.
  bool Create(CWnd* owner, int maxWidth);
  // Shows the text at the centre of the control (the owner when null); an empty text hides it.
  void Show(HWND control, const std::wstring& text);
  // Hides the tip, unless it was shown since the last request.
  void RequestHide();
  // Hides the tip at once.
  void Hide();
  HWND Handle() const { return tip_.m_hWnd; }

 private:
  TOOLINFOW Tool() const;

  CToolTipCtrl tip_;
  HWND owner_ = nullptr;
  bool justShown_ = false;
};
