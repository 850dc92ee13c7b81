// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's own rebar at the top of its window: one band with the browser's navigation
// tool bar, working for the browser.
#pragma once

#include "klu/browser/navigation_rebar.h"
#include "platform/ui/rebar.h"

class CKluBrowserReBar : public CKluNavigationReBar {
 public:
  static constexpr UINT kControlId = 1023;
  static constexpr UINT kNavigateBand = 2;
  static constexpr int kNavigateToolBar = 2;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id, CWnd* target) {
    return CreateBands(rect, parent, id, target, m_bands, 1);
  }

 protected:
  void AfterOptionsChanged() override { SendMessage(RB_MAXIMIZEBAND, 0, 0); }

 private:
  static constexpr UINT kBandStyle = 0x85;  // on its own line, an edge above and below, a gripper always
  Band m_bands[1] = {{{}, kNavigateToolBar, kNavigateBand, kBandStyle}};
};
