// SPDX-License-Identifier: GPL-3.0-or-later
// A page of an extended sheet: it keeps the registry key of its presets and answers the
// sheet's preset calls, which reach only the active page.
#pragma once

#include "klu/controls/dialogs/resize_stack.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/afx/afxstr.h"

class CExtPropertyPage : public CPropertyPage {
 public:
  explicit CExtPropertyPage(UINT templateId, UINT caption = 0) : CPropertyPage(templateId, caption) {}

  BOOL OnInitDialog() override;
  // Each time the page becomes active it asks its sheet to place it, so that it shows at the
  // sheet's current size also after a resize while another page was active.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // Puts the settings stored under the key into effect; `reset` takes the defaults instead
  // and `restore` the state the page started from.
  virtual void LoadSettings(CString /*key*/, BOOL /*reset*/, BOOL /*restore*/) {}
  virtual void SaveSettings(CString /*key*/) {}
  // Shows the settings that a preset put into effect.
  virtual void OnPresetApplied() {}

  const CString& GetRegistryKey() const { return m_strRegistryKey; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CString m_strRegistryKey;
  // The anchors of the page's children, registered by the derived page.
  CResizeStack m_resizeStack;
};
