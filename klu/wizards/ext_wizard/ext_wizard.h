// SPDX-License-Identifier: GPL-3.0-or-later
// A tabbed property sheet with presets: the preset combo, its save and delete buttons sit in
// the sheet's button row, and the presets' loads and saves go to the active page, whose key
// they use.
#pragma once

#include "klu/controls/dialogs/resize_stack.h"
#include "klu/shell/presets/preset_store.h"
#include "klu/wizards/ext_wizard/ext_property_page.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxsheet.h"

// Options of CExtWizard.
constexpr UINT kExtWizardResizable = 0x02;
constexpr UINT kExtWizardTabbed = 0x08;
constexpr UINT kExtWizardPresets = 0x10;

class CExtWizard : public CPropertySheet, public CPresetManager {
 public:
  static constexpr UINT kPresetLabelId = 39403;
  static constexpr UINT kPresetComboId = 39404;
  static constexpr UINT kPresetSaveId = 39405;
  static constexpr UINT kPresetDeleteId = 39406;

  CExtWizard(UINT caption, CWnd* parent, UINT firstPage, const wchar_t* key, UINT options);

  BOOL OnInitDialog() override;
  CExtPropertyPage* GetActiveExtPage() const;
  // Fills the preset combo for the active page's key, without loading anything.
  void AttachPresets();
  CComboBox& GetPresetCombo() { return m_presetCombo; }
  // Moves the page to the pages' origin and sizes it to the sheet's size less the margins
  // measured at initialisation; nothing before the layout is ready.
  void PlacePage(CPropertyPage* page);

  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreatePresetControls();
  // The resizable sheet: its size from the key, the margins of page and tabs, the anchors.
  void SetUpResizing();
  SIZE FrameSize() const;
  void RestoreSize(SIZE minimum);
  void OnSize(int cx, int cy);
  void DrawSizeGrip();
  void SaveSize();

  CString m_strKey;
  UINT m_nOptions;
  CStatic m_presetLabel;
  CComboBox m_presetCombo;
  CButton m_presetSave;
  CButton m_presetDelete;
  CResizeStack m_resizeStack;
  RECT m_rcMinimum{};
  RECT m_rcGrip{};
  SIZE m_pageMargin{};
  SIZE m_tabMargin{};
  POINT m_pageOrigin{};
  BOOL m_bLayoutReady = FALSE;
};
