// SPDX-License-Identifier: GPL-3.0-or-later
// The Manager module's tool-bar rebar: it sits in the main frame's rebar panel while the Manager
// tab is active, keeps its band layout under the browser rebar's key and sends the commands of
// its bands to the window it works for (the active browser, or the main window when there is
// none).
#pragma once

#include "klu/controls/bars/stored_rebar.h"

class CKluManagerReBar : public CKReBarCtrl {
 public:
  static constexpr UINT kControlId = 1025;

  CKluManagerReBar();

  // A rebar in the rectangle of the parent with the id, working for the target.
  BOOL Create(const RECT& rect, CWnd* parent, UINT id, CWnd* target);
  void SetCommandTarget(CWnd* target) { m_pCommandTarget = target; }
  CWnd* GetCommandTarget() const { return m_pCommandTarget; }

 protected:
  // The commands and notifications of the bands' controls go to the target.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CWnd* m_pCommandTarget = nullptr;
};
