// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/disc/burn_data_cd_save_dialog.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cwchar>
#include <memory>

#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/progress.h"
#include "platform/ui/user.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

// Copies a list of disc entries into a folder the user picks, from a dialog that stays usable
// while it works. OnOK checks the folder, locks the input controls and runs CopyEntries on the
// same thread. After each file the waiting messages are dispatched, and that is how a press on
// Cancel gets in. OnCancel then only changes m_bRunning and m_bCancelled; the loop sees the first,
// and OnOK reads the second once the loop has returned and closes the dialog.
constexpr COLORREF kBrowseMask = RGB(192, 192, 192);
constexpr wchar_t kViewerFolder[] = L"KCDViewer";

// Whether the folder holds anything besides "." and "..".
bool HoldsAnything(const std::wstring& folder) {
  // The deleter closes the listing on each way out. A folder that cannot be opened, such as one
  // not made yet, counts as empty, so OnOK asks nothing.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(kp::WideToUtf8(folder).c_str()), closedir);
  if (!listing) return false;
  while (const dirent* entry = readdir(listing.get())) {
    if (std::wcscmp(L".", kp::Utf8ToWide(entry->d_name).c_str()) != 0 &&
        std::wcscmp(L"..", kp::Utf8ToWide(entry->d_name).c_str()) != 0) {
      return true;
    }
  }
  return false;
}

// The result ends with a separator: "/home/me/Pictures" gives "/home/me/Pictures/CD/".
std::wstring DefaultFolder() {
  CKluCoordinator* coordinator = GetCoordinator();
  const wchar_t* pictures = coordinator != nullptr ? coordinator->GetMyPicturesFolder(false) : nullptr;
  // Without a picture folder nothing is proposed: a relative folder would land anywhere.
  std::wstring folder = pictures != nullptr ? pictures : L"";
  if (folder.empty()) return folder;
  if (folder.back() != L'/') folder += L'/';
  return folder + L"CD/";
}

}  // namespace

CBurnDataCDSaveDialog::CBurnDataCDSaveDialog(CWnd* parent, std::vector<SCDFile> files)
    : CDialog(kTemplate, parent), m_files(std::move(files)) {}

BOOL CBurnDataCDSaveDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_btnBrowse.SubclassDlgItem(kBrowseId, this);
  m_btnBrowse.SetBitmaps(kBrowseBitmap, kBrowseMask, TRUE, FALSE);
  m_cmbFolder.SubclassDlgItem(kFolderId, this);
  m_cmbFolder.LoadHistory(kHistoryName);
  if (m_cmbFolder.GetCount() == 0 && !DefaultFolder().empty()) m_cmbFolder.AddString(DefaultFolder().c_str());
  m_cmbFolder.SetCurSel(0);
  m_cmbFolder.SetEditSel(0, -1);
  m_cmbFolder.SetFocus();
  // FALSE because the focus was set by hand; TRUE would let the dialog move it to its first
  // control.
  return FALSE;
}

void CBurnDataCDSaveDialog::OnBrowse() {
  CString current = ComboGetCurrentText(m_cmbFolder);
  wchar_t folder[MAX_PATH] = {};
  // One character less than the buffer is copied, so the zeroed last one ends the text even when
  // the path is too long.
  std::wcsncpy(folder, current.GetString(), MAX_PATH - 1);
  if (BrowseForFolder(m_hWnd, kBrowseTitleText, folder)) {
    m_cmbFolder.AddToHistory(folder, FALSE);
    m_cmbFolder.SetCurSel(0);
  }
  m_cmbFolder.SetFocus();
}

void CBurnDataCDSaveDialog::OnOK() {
  // Messages are dispatched during the copy, so this can be entered again; a second copy must not
  // start inside the first.
  if (m_bRunning) return;
  m_cmbFolder.SaveHistory();
  CString text;
  m_cmbFolder.GetWindowText(text);
  std::wstring folder = text.GetString();
  if (folder.empty() || folder.size() >= MAX_PATH || !CheckFileWritable(folder.c_str(), m_hWnd)) return;
  if (HoldsAnything(folder) && AppMessageBoxId(m_hWnd, kNotEmptyText, MB_YESNO | MB_ICONQUESTION, -1) != IDYES) {
    m_cmbFolder.SetFocus();
    return;
  }
  while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
  // Cancel is left enabled, as it is the way to stop the copy.
  for (const int id : {IDOK, kBrowseId, kFolderId}) ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
  const HWND progress = ::GetDlgItem(m_hWnd, kProgressId);
  // One step for each entry, folder entries included, as CopyEntries steps before it looks at the
  // kind.
  SendMessageW(progress, PBM_SETRANGE32, 0, static_cast<LPARAM>(m_files.size()));
  SendMessageW(progress, PBM_SETSTEP, 1, 0);
  m_bRunning = true;
  const bool copied = CopyEntries(folder);
  m_bRunning = false;
  // Tested before the result of the copy: CopyEntries returns false for a cancel too, which would
  // otherwise be reported as a failed copy.
  if (m_bCancelled) {
    AppMessageBoxId(m_hWnd, kCancelledText, MB_OK | MB_ICONERROR, -1);
    EndDialog(IDCANCEL);
    return;
  }
  if (!copied) {
    AppMessageBoxId(m_hWnd, kCopyFailedText, MB_OK | MB_ICONERROR, -1);
    EndDialog(IDOK);
    return;
  }
  const std::wstring viewer = folder + L"/" + kViewerFolder;
  // INVALID_FILE_ATTRIBUTES has all bits set and would pass the directory test, so it is ruled out
  // first. Without the viewer's folder nothing is marked.
  if (const DWORD attributes = GetFileAttributesW(viewer.c_str());
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetFileAttributesW(viewer.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
  }
  AppMessageBoxId(m_hWnd, kCopiedText, MB_OK | MB_ICONINFORMATION, -1);
  EndDialog(IDOK);
}

bool CBurnDataCDSaveDialog::CopyEntries(const std::wstring& folder) {
  const HWND progress = ::GetDlgItem(m_hWnd, kProgressId);
  for (const SCDFile& entry : m_files) {
    if (!m_bRunning) return false;
    SendMessageW(progress, PBM_STEPIT, 0, 0);
    // Entry names begin with a separator, so none is added: "/data/CD" and "/Trip/a.jpg" give
    // "/data/CD/Trip/a.jpg". OnOK took trailing slashes off for this.
    const std::wstring target = folder + entry.name;
    if (IsFolderEntry(entry)) {
      CreateFolderPathEx(target.c_str(), FALSE, FALSE);
      continue;
    }
    // FALSE lets CopyFileW replace a file of the same name. The first failure ends the loop, and
    // what was copied before it stays in the folder.
    if (!CreateFolderPathEx(target.c_str(), FALSE, TRUE) || !CopyFileW(entry.source, target.c_str(), FALSE)) return false;
    DispatchWaitingMessages();
  }
  // A cancel dispatched after the last file is caught here, as no further pass tests the flag.
  return m_bRunning;
}

void CBurnDataCDSaveDialog::DispatchWaitingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The quit message was taken out of the queue, so it is posted again for the outer message
      // loop. Returning at once matters: another pass would fetch the same message again.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    // Lets the dialog handle its keys first, so that Esc reaches OnCancel during the copy.
    if (!IsDialogMessageW(m_hWnd, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

void CBurnDataCDSaveDialog::OnCancel() {
  if (m_bRunning) {
    // The loop stops before the next entry and says so.
    m_bRunning = false;
    // A flag of its own, because OnOK clears m_bRunning after each copy and could not tell a
    // cancel from a failure by it.
    m_bCancelled = true;
    return;
  }
  CDialog::OnCancel();
}

LRESULT CBurnDataCDSaveDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kBrowseId && HIWORD(wParam) == BN_CLICKED) {
    OnBrowse();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
