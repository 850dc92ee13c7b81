// SPDX-License-Identifier: GPL-3.0-or-later
// The editor tool's presets: named sets of the tool's settings under "ToolPresets" and the tool's
// own subkey, listed in a small dialog that opens below the option bar's presets button. Choosing
// an entry applies it to the tool at once; Save stores the current settings as a new preset,
// Delete removes the selected one, Defaults gives the tool's built-in settings, and Cancel puts
// back what the tool had when the dialog opened.
#pragma once

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_list_box.h"
#include "klu/shell/presets/preset_store.h"
#include "platform/ui/afx/afxdlg.h"

class CKluEditorTool;

class CEditorToolPresetsDlg : public CDialog, public CPresetManager {
 public:
  static constexpr UINT kTemplate = 3085;
  static constexpr int kPresetList = 20788;
  static constexpr int kDefaultsButton = 20789;
  static constexpr int kDeleteButton = 20790;
  static constexpr int kSaveButton = 20791;

  // The tool may be null: the presets are then listed and managed without settings to load or save.
  CEditorToolPresetsDlg(CWnd* parent, CKluEditorTool* tool, POINT position);

  // "ToolPresets" followed by the tool's subkey.
  const CString& RegistryKey() const { return key_; }

  BOOL OnInitDialog() override;
  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override {}

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void RestoreDefaults();

  CKluEditorTool* tool_;
  POINT position_;
  CString key_;
  CThemeListBox list_;
  CKBitmapButton save_, delete_, defaults_;
  CThemeButton ok_, cancel_;
};
