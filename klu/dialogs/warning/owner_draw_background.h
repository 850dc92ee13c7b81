// SPDX-License-Identifier: GPL-3.0-or-later
// A control subclassed into a plain area of the system window colour: it fills its client
// area when the background is erased and draws nothing else, so the controls on it stand on
// an even white band.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class COwnerDrawBackground : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL OnEraseBkgnd(HDC dc);
};
