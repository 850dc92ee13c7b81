// SPDX-License-Identifier: GPL-3.0-or-later
// CFileDialog: the open and save dialogs of the common dialogs (file_dialog.h) behind the
// class callers know, with its record m_ofn, a filter written with "|" separators and the
// chosen paths read back one by one.
#pragma once

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/file_dialog.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// A place in a list of results: null when there is no (further) one.
struct __POSITION {};
using POSITION = __POSITION*;

class KPLATFORM_API CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)

 public:
  // The filter is pairs of a description and patterns, each ended by "|" ("JPEG|*.jpg||");
  // the file name is proposed in the name field and may carry a folder to start in. The
  // record's buffer is m_szFileName; a caller expecting many files sets its own buffer
  // (m_ofn.lpstrFile, m_ofn.nMaxFile) before DoModal. The size and the style are not used.
  explicit CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);

  // Runs the dialog with the parent's window as owner: IDOK when a file was chosen, else
  // IDCANCEL (CommDlgExtendedError tells an error from Cancel).
  INT_PTR DoModal() override;

  // The chosen path, its name, the name's extension (without its dot), the name without it,
  // and the folder; for several files the first.
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  // The chosen paths in order: the first position (null when none), then each path with the
  // position moved on (null after the last).
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;

  OPENFILENAMEW m_ofn{};
  BOOL m_bOpenFileDialog;

 protected:
  wchar_t m_szFileName[MAX_PATH] = {};
  wchar_t m_szFileTitle[64] = {};

 private:
  CString m_strFilter;
};
