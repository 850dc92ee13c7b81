// SPDX-License-Identifier: GPL-3.0-or-later
// The Manager module's tool-bar rebar: it sits in the main frame's rebar panel while the Manager
// tab is active and holds the browser's main and user tool bars, and works for the active
// browser, or the main window when there is none.
#pragma once

#include "klu/browser/navigation_rebar.h"

class CKluManagerReBar : public CKluNavigationReBar {
 public:
  static constexpr UINT kControlId = 1025;
  // The bands' ids and the tool bar layouts they show.
  static constexpr UINT kMainBand = 1;
  static constexpr UINT kUserBand = 3;
  static constexpr int kMainToolBar = 0;
  static constexpr int kUserToolBar = 1;

  // A rebar in the rectangle of the parent with the id, working for the target, with its two
  // bands made from the stored layouts and their stored order and visibility.
  BOOL Create(const RECT& rect, CWnd* parent, UINT id, CWnd* target) {
    return CreateBands(rect, parent, id, target, m_bands, 2);
  }

 private:
  Band m_bands[2] = {{{}, kMainToolBar, kMainBand, kBandStyle}, {{}, kUserToolBar, kUserBand, kBandStyle}};
  static constexpr UINT kBandStyle = 0x84;  // an edge above and below, a gripper always
};
