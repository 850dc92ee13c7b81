// SPDX-License-Identifier: GPL-3.0-or-later
// The map options panel: a child dialog beside the map with the settings of the chosen map
// kind (scale, map type, zoom, two switches, the user's map link with its history). Each kind
// has its own template; the values live in the panel across templates, and the panel hands the
// changes of its controls on to the dialog that hosts it.
#pragma once

#include "klu/controls/dialogs/resize_stack.h"
#include "klu/controls/values/history_combo_box.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

class CGPSSubDlg : public CDialog {
 public:
  static constexpr int kScaleId = 21305, kMapTypeId = 21306, kLinkId = 21307, kFirstSwitchId = 21303;
  static constexpr int kZoomId = 21336, kSecondSwitchId = 21325;

  explicit CGPSSubDlg(CWnd* parent);
  ~CGPSSubDlg() override;

  // Re-creates the window from the template unless it already uses it, fills it and shows it
  // on the rectangle of the host's client area without activating it.
  void Show(UINT templateId, CWnd* host, const RECT& place);
  UINT TemplateId() const { return m_nTemplateId; }
  // The link the history starts with: the web map service's map of the position.
  static CString DefaultLink();

  CString m_strLinkTemplate;
  CString m_strMapScale = L"0.05";
  int m_nMapType = 0;
  BOOL m_bFirstSwitch = TRUE;
  int m_nZoom = 2;
  BOOL m_bSecondSwitch = TRUE;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool Has(int id) const { return ::GetDlgItem(m_hWnd, id) != nullptr; }
  // Reads the controls and keeps the link history before the window goes.
  void Keep();

  CWnd* m_pHost;
  UINT m_nTemplateId = 0;
  CResizeStack m_resize;
  CHistoryComboBox m_linkBox;
};
