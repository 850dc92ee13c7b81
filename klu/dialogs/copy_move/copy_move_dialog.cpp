// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/copy_move/copy_move_dialog.h"

#include <cwchar>

#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/win/files.h"

namespace {

// Turns typed or browsed text into a target folder and gets that folder ready. Opening fills the
// combo box from the history, browsing writes the picked folder back into it, and OK stores the
// text, then resolves it into m_strTarget. GetTargetFolder reads that member, so it gives a
// resolved path only after OK has closed the dialog. The dialog itself does not create the folder;
// KluPrepareCopyMoveTarget is a separate step.
constexpr wchar_t kHistoryName[] = L"CopyMoveFolders";
constexpr UINT kBrowseBitmap = 4019;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
constexpr UINT kInvalidPathText = 30229;
constexpr UINT kCopyTitle = 30231;
constexpr UINT kMoveTitle = 30232;
constexpr UINT kBrowseTitle = 30420;

bool IsFolder(const wchar_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

CCopyMoveToDlg::CCopyMoveToDlg(CWnd* parent, int copy, const wchar_t* sourceFolder)
    : CDialog(kTemplate, parent),
      m_nCopy(copy),
      m_strSourceFolder(sourceFolder ? sourceFolder : L""),
      m_strTarget(m_strSourceFolder) {}

BOOL CCopyMoveToDlg::OnInitDialog() {
  m_browse.SubclassDlgItem(kBrowseId, this);
  m_browse.SetBitmaps(kBrowseBitmap, kBitmapMask, FALSE, FALSE);
  m_targets.SubclassDlgItem(kTargetId, this);
  m_targets.LoadHistory(kHistoryName, m_strSourceFolder.GetString());
  // Must come before the base class call, which moves m_strTarget into the box through
  // DoDataExchange.
  if (m_targets.GetCount() > 0) m_targets.GetLBText(0, m_strTarget);
  SetWindowText(LoadText(m_nCopy ? kCopyTitle : kMoveTitle).c_str());
  return CDialog::OnInitDialog();
}

void CCopyMoveToDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kTargetId, m_strTarget);
}

BOOL CCopyMoveToDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kBrowseId && HIWORD(wParam) == BN_CLICKED) {
    OnBrowse();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CCopyMoveToDlg::OnBrowse() {
  UpdateData(TRUE);
  wchar_t folder[MAX_PATH] = {};
  // A half-typed name is no folder yet, so browsing then starts at the source folder.
  const CString& start = IsFolder(m_strTarget.GetString()) ? m_strTarget : m_strSourceFolder;
  std::wcsncpy(folder, start.GetString(), MAX_PATH - 1);
  if (!BrowseForFolder(m_hWnd, kBrowseTitle, folder) || !*folder) return;
  m_strTarget = folder;
  UpdateData(FALSE);
}

void CCopyMoveToDlg::OnOK() {
  UpdateData(TRUE);
  // The typed text joins the history whether or not it names a usable folder.
  m_targets.SaveHistory();
  wchar_t resolved[MAX_PATH] = {};
  if (!ResolvePath(m_strSourceFolder.GetString(), m_strTarget.GetString(), resolved, nullptr, FALSE)) {
    AppMessageBoxId(m_hWnd, kInvalidPathText, MB_OK | MB_ICONWARNING, -1);
    return;
  }
  m_strTarget = resolved;
  // Closes directly: CDialog::OnOK would read the box again and put the typed text over the
  // resolved path.
  EndDialog(IDOK);
}

const wchar_t* CCopyMoveToDlg::GetTargetFolder() {
  // The returned pointer lives as long as the dialog object, and a later call refills the same
  // buffer.
  std::wcsncpy(m_szTarget, m_strTarget.GetString(), MAX_PATH - 1);
  NormalizePath(m_szTarget, MAX_PATH, TRUE, TRUE, FALSE, TRUE);
  return m_szTarget;
}

BOOL KluPrepareCopyMoveTarget(HWND owner, const wchar_t* folder, BOOL trimBlanks) {
  constexpr UINT kFolderNotCreatedText = 30229;
  constexpr UINT kFolderNotWritableText = 30230;
  if (!CreateFolderPathEx(folder, trimBlanks, FALSE)) {
    AppMessageBoxId(owner, kFolderNotCreatedText, MB_OK | MB_ICONERROR, -1);
    return FALSE;
  }
  // Tested after the creation, because the folder may not have existed before it.
  if (!IsFolderWritable(folder)) {
    AppMessageBoxId(owner, kFolderNotWritableText, MB_OK | MB_ICONERROR, -1);
    return FALSE;
  }
  return TRUE;
}
