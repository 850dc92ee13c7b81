// SPDX-License-Identifier: GPL-3.0-or-later
// The target folder of a copy-to or move-to command: a combo box of the folders used before
// (newest first, each once), a browse button, and typed paths taken relative to the folder of
// the photos. The caller creates the folder when needed and runs the copy or move.
#pragma once

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/values/history_combo_box.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/win/types.h"

class CCopyMoveToDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3061;
  static constexpr int kBrowseId = 20454;
  static constexpr int kTargetId = 20455;

  // copy: 1 for a copy, 0 for a move; the source folder is the base of relative paths and the
  // first proposal.
  CCopyMoveToDlg(CWnd* parent, int copy, const wchar_t* sourceFolder);

  BOOL OnInitDialog() override;
  // After OK: the target as a full path with a trailing separator, in the dialog's buffer.
  const wchar_t* GetTargetFolder();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void OnBrowse();

  int m_nCopy;
  CString m_strSourceFolder;
  CString m_strTarget;
  CHistoryComboBox m_targets;
  CKBitmapButton m_browse;
  wchar_t m_szTarget[MAX_PATH] = {};
};

// Makes the chosen target folder ready for a copy or move: creates it when needed and checks
// that files can be written into it, telling the user over owner when either fails. With
// trimBlanks the folder names lose their surrounding blanks.
BOOL KluPrepareCopyMoveTarget(HWND owner, const wchar_t* folder, BOOL trimBlanks);
