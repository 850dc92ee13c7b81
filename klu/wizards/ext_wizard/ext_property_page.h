// SPDX-License-Identifier: GPL-3.0-or-later
// The page of every wizard and of the customization sheet: it lays its children out again
// when the sheet is resized, asks its sheet to place it each time it becomes active, can set
// the sheet's header texts from two numbered texts, and answers the sheet's preset calls,
// which reach only the active page.
#pragma once

#include "klu/controls/dialogs/resize_stack.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/afx/afxstr.h"

class CExtPropertyPage : public CPropertyPage {
 public:
  explicit CExtPropertyPage(UINT templateId, UINT caption = 0) : CPropertyPage(templateId, caption) {}

  BOOL OnInitDialog() override;
  // With both header text ids set, shows them in the sheet's header.
  BOOL OnSetActive() override;
  // Each time the page becomes active it asks its sheet to place it, so that it shows at the
  // sheet's current size also after a resize while another page was active.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // Puts the settings stored under the key into effect, or the defaults; `isLastUsed` tells
  // that the key is the page's "LastUsed" key.
  virtual void LoadSettings(CString /*key*/, BOOL /*useDefaults*/, BOOL /*isLastUsed*/) {}
  virtual void SaveSettings(CString /*key*/, BOOL /*isLastUsed*/) {}
  // Shows the settings that a preset put into effect.
  virtual void OnPresetApplied() {}
  // Called once by the sheet after it has placed its first page.
  virtual void OnSheetLayout() {}

  CString GetPresetKey() const { return m_strPresetKey; }
  void SetHeaderTextIds(UINT titleId, UINT subtitleId) {
    m_nTitleId = titleId;
    m_nSubtitleId = subtitleId;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The anchors of the page's children, registered by the derived page.
  CResizeStack m_resizeStack;
  // The registry key of the page's presets; empty when it has none.
  CString m_strPresetKey;
  UINT m_nTitleId = 0;
  UINT m_nSubtitleId = 0;
};
