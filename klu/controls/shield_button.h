// SPDX-License-Identifier: GPL-3.0-or-later
// An owner-drawn push button that shows only the system's elevation shield (or, without it,
// the warning icon), centred, with a tooltip. This desktop has neither icon and no elevation:
// the button then draws nothing of its own and keeps its tooltip.
#pragma once

#include "platform/ui/afx/afxctl.h"

class CShieldButton : public CButton {
 public:
  ~CShieldButton() override;

  // 32 when the client area is at least 32 both ways, else 24 when it is at least 24, else 16.
  static int IconSizeFor(const RECT& client);
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  HICON GetIcon() const { return icon; }
  CToolTipCtrl& GetToolTip() { return tooltip; }

 private:
  HICON icon = nullptr;  // a shared system icon, never destroyed here
  bool iconLoaded = false;
  CToolTipCtrl tooltip;
};
