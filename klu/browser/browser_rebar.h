// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's own rebar at the top of its window: one band with the browser's navigation
// tool bar, whose stretching item is the location chooser, working for the browser.
#pragma once

#include "klu/browser/frame/browser_folder.h"
#include "klu/browser/navigation_rebar.h"
#include "klu/controls/drive_combo/drive_combo_box.h"
#include "platform/ui/rebar.h"

class CKluBrowserReBar : public CKluNavigationReBar {
 public:
  static constexpr UINT kControlId = 1023;
  static constexpr UINT kNavigateBand = 2;
  static constexpr int kNavigateToolBar = 2;
  // The browser routes the chooser's notifications by the address combo's id.
  static constexpr UINT kDriveBoxId = kAddressComboId;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id, CWnd* target) {
    return CreateBands(rect, parent, id, target, m_bands, 1);
  }
  // The location chooser inside the navigation bar; its notifications reach the command target.
  CDriveComboBox& GetDriveBox() { return m_wndDriveBox; }
  const CDriveComboBox& GetDriveBox() const { return m_wndDriveBox; }

 protected:
  void AddBandItems(Band& band) override;
  void AfterOptionsChanged() override { SendMessage(RB_MAXIMIZEBAND, 0, 0); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static constexpr UINT kBandStyle = 0x85;  // on its own line, an edge above and below, a gripper always
  Band m_bands[1] = {{{}, kNavigateToolBar, kNavigateBand, kBandStyle}};
  CDriveComboBox m_wndDriveBox;
};
