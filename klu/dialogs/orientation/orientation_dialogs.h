// SPDX-License-Identifier: GPL-3.0-or-later
// The two dialogs of the browser's turn commands: which photos a turn by proportions turns
// and in which direction, and which orientation flag is written into the chosen photos.
// Both remember the last choice under "Dialogs".
#pragma once

#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxdlg.h"

// Two choices, each the index of the chosen button of its two-button group: "RotateRight"
// (0 anticlockwise, 1 clockwise) and "DoLandscape" (0 landscape photos turn into portrait
// ones, 1 portrait photos into landscape ones), stored under "Dialogs\GenerateFileList" on OK.
class CRotateByProportionsDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3289;
  static constexpr int kRotateRightGroup = 22086;
  static constexpr int kClockwiseId = 45200;
  static constexpr int kDoLandscapeGroup = 22087;
  static constexpr int kPortraitId = 45201;

  explicit CRotateByProportionsDlg(CWnd* parent);

  bool RotateRight() const { return m_nRotateRight == 1; }
  bool DoLandscape() const { return m_nDoLandscape == 1; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  int m_nRotateRight;
  int m_nDoLandscape;
};

// The orientation flag (1 upright, 8 turned left, 6 turned right, 3 upside down), chosen in a
// list and stored as "Orientation" under "Dialogs\SetOrientation" on OK (default 1).
class CSetOrientationDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3308;
  static constexpr int kListId = 22289;

  explicit CSetOrientationDlg(CWnd* parent);

  BOOL OnInitDialog() override;
  int GetOrientation() const { return m_nOrientation; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  int m_nOrientation;
  CComboBox m_list;
};
