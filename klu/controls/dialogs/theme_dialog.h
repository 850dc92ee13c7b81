// SPDX-License-Identifier: GPL-3.0-or-later
// The modeless dialog base of the browser's filter panels: background, static texts and the
// dialog itself in the colours of a colour scheme of the theme manager (flat or with a glossy
// gradient), a one-pixel raised frame around the client area, and one tooltip control that
// sees the mouse messages of all the dialog's children.
#pragma once

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdlg.h"

class CThemeDialog : public CDialog {
 public:
  static constexpr UINT kToolTipDelayMs = 300;

  CThemeDialog() = default;
  ~CThemeDialog() override;
  CThemeDialog(const CThemeDialog&) = delete;
  CThemeDialog& operator=(const CThemeDialog&) = delete;

  using CDialog::Create;
  // The dialog from the template with that id.
  BOOL Create(UINT templateId, CWnd* parent) override;
  // Hands button presses and releases, and mouse moves, to the tooltip while it exists.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  CToolTipCtrl& ToolTip() { return toolTip_; }

  // Which colour scheme of the theme manager the dialog and its themed controls use.
  int colourScheme = 1;
  // Non-zero: the background is a glossy gradient of the face colour; zero: flat.
  int gradient = 0;

 protected:
  // The template's first state from the language module, then the tooltip.
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void PaintBackground(HDC dc);
  // Text and background colours into the control's DC; the face brush, made on first demand.
  HBRUSH ColourControl(HDC dc);
  void DropBrush();

  CToolTipCtrl toolTip_;
  HBRUSH faceBrush_ = nullptr;
};
