// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs that choose a colour profile: the one assigned to the edited picture, the one
// assigned to many files (with whether profiles they hold are overwritten), and the target of a
// colour conversion with its rendering intent. Each lists the profiles of the colour-profile
// folders, browses for a profile file elsewhere (copied into the user's folder), refuses a file
// that is no profile, and keeps its last choice under the settings key its caller gives.
#pragma once

#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/editor/color_profile_list.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxdlg.h"

// Exchanges a profile path with the list's selection: saving takes the selected entry's path (empty
// for none); loading selects the entry of the path, adding the path when the list lacks it, or
// clears the selection for an empty path.
void DDX_ColorProfile(CDataExchange* pDX, CColorProfileComboBox& list, std::wstring& path);

// What the three dialogs share: the profile list, the browse button and the stored path.
class CColorProfileDlg : public CDialog {
 public:
  // The key below the application's root under which the choice is kept; null leaves it.
  void SetRegistryKey(const char* key);
  // The chosen profile's full path, valid after OK.
  const std::wstring& GetProfilePath() const { return m_profilePath; }
  CColorProfileComboBox& ProfileList() { return m_profileList; }

  BOOL OnInitDialog() override;

 protected:
  CColorProfileDlg(UINT templateId, int listId, int browseId, CWnd* parent);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  // The dialog's own controls and settings: before the stored path is read, after the list is
  // filled, and on a valid OK before it ends.
  virtual void InitOwnControls() {}
  virtual void ReadOwnSettings() {}
  virtual void WriteOwnSettings() {}

  std::wstring m_settingsKey;

 private:
  void Browse();

  int m_listId, m_browseId;
  CKBitmapButton m_browseButton;
  CColorProfileComboBox m_profileList;
  std::wstring m_profilePath;
};

class CDlgAssignICC : public CColorProfileDlg {
 public:
  static constexpr UINT kTemplate = 3025;
  static constexpr int kList = 20166;
  static constexpr int kBrowse = 20164;
  explicit CDlgAssignICC(CWnd* parent) : CColorProfileDlg(kTemplate, kList, kBrowse, parent) {}
};

class CDlgAssignICCM : public CColorProfileDlg {
 public:
  static constexpr UINT kTemplate = 3026;
  static constexpr int kList = 20166;
  static constexpr int kBrowse = 20164;
  static constexpr int kOverwrite = 20165;
  explicit CDlgAssignICCM(CWnd* parent) : CColorProfileDlg(kTemplate, kList, kBrowse, parent) {}
  // TRUE when the profiles the files already hold stay (the overwrite box was not checked).
  BOOL GetKeepExisting() const { return !m_bOverwrite; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void InitOwnControls() override;
  void WriteOwnSettings() override;

 private:
  BOOL m_bOverwrite = FALSE;
};

class CDlgConvertICC : public CColorProfileDlg {
 public:
  static constexpr UINT kTemplate = 3051;
  static constexpr int kList = 20343;
  static constexpr int kBrowse = 20341;
  static constexpr int kIntentList = 20342;
  explicit CDlgConvertICC(CWnd* parent) : CColorProfileDlg(kTemplate, kList, kBrowse, parent) {}
  // The chosen rendering intent (4 perceptual, 1 saturation, 2 relative, 8 absolute colorimetric),
  // valid after OK; 0 when none was selected.
  int GetIntent() const { return m_nIntent; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void InitOwnControls() override;
  void ReadOwnSettings() override;
  void WriteOwnSettings() override;

 private:
  CComboBox m_intentList;
  int m_nIntentIndex = 0;
  int m_nIntent = 0;
};
