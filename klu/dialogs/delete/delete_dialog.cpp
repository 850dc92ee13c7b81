// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/delete/delete_dialog.h"

#include <sys/stat.h>

#include <cerrno>
#include <new>
#include <unordered_set>

#include "kba/change_journal.h"
#include "kba/registry.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/shell/files/file_collector.h"
#include "klu/shell/files/file_deletion.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/text_helpers.h"
#include "platform/ui/cursor.h"
#include "platform/ui/static_control.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// The same key serves the constructor, which loads the remembered choices, and SaveChoices, which
// writes them, so both sides must keep using it.
constexpr wchar_t kPreferencesKey[] = L"Preferences\\General";
constexpr UINT kApplicationIcon = 100;
constexpr UINT kWithoutTrashQuestion = 44500;
constexpr UINT kOtherExtensionsHeading = 30490;
constexpr UINT kOtherExtensionsWarning = 31664;
constexpr wchar_t kOtherExtensionsValue[] = L"DeleteExtComplements";

// The summary texts: trash first, then a permanent delete.
struct SummaryTexts {
  UINT trash, permanent;
};
constexpr SummaryTexts kCountTexts{30482, 30478};
constexpr SummaryTexts kFileTexts{30483, 30479};
constexpr SummaryTexts kFolderTexts{30484, 30481};

// The stored BOOL is compared with 0, so a nonzero value other than 1 also counts as set.
bool LoadFlag(const wchar_t* name, BOOL fallback) { return KbaLoadRegBOOLW(kPreferencesKey, name, fallback, 0) != 0; }

// The result keeps its trailing slash: "/p/a.jpg" gives "/p/". A path without a slash gives an
// empty string, which the constructor takes as having no common folder.
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path comes back
// as the name.
std::wstring NameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'/') + 1); }

// Uses lstat, so a symbolic link whose target is missing still exists. An error other than ENOENT,
// such as a denied folder, also counts as existing, which keeps OnDelete from reporting a removal
// it cannot confirm.
bool Exists(const std::wstring& path) {
  struct stat status {};
  return ::lstat(kp::WideToUtf8(path).c_str(), &status) == 0 || errno != ENOENT;
}

}  // namespace

CFileDeleteDlg::CFileDeleteDlg(KluDeleteRequest* request)
    : CDialog(kTemplate, CWnd::FromHandle(request->owner)),
      m_pRequest(request),
      m_bRecycle(request->toTrash) {
  // Stops at a null list or at the empty string that closes it, so an empty request leaves
  // m_sources empty for OnInitDialog to catch.
  for (const wchar_t* source = request->files; source && *source; source = NextMultiString(source)) {
    m_sources.emplace_back(source);
  }
  m_strFolder = m_sources.empty() ? std::wstring() : FolderOf(m_sources.front());
  // One folder: every source lies directly in the first one's folder, so names alone say
  // which file is meant.
  m_bOneFolder = !m_strFolder.empty();
  // "/p/a.jpg" with "/p/sub/b.jpg" compares "/p/" to "/p/sub/" and clears the flag; once cleared,
  // it stays so for the remaining sources.
  for (const std::wstring& source : m_sources) m_bOneFolder = m_bOneFolder && FolderOf(source) == m_strFolder;
  m_kinds.exifBackup = LoadFlag(L"DeleteAuxExifBak", TRUE);
  m_kinds.audioNote = LoadFlag(L"DeleteAuxSound", TRUE);
  m_kinds.xmpSideCar = LoadFlag(L"DeleteAuxXMP", TRUE);
  m_kinds.thumbnailFile = LoadFlag(L"DeleteAuxTHM", TRUE);
  // Other extensions start checked only for a delete in the folder where they were chosen last.
  wchar_t* lastPath = KbaLoadRegStringW(kPreferencesKey, L"DeleteExtComplementsLastPath", nullptr, 0);
  // The null test must come first, because comparing a std::wstring with a null pointer is
  // undefined. The match is exact, including case and the trailing slash.
  const bool samePlace = lastPath && m_bOneFolder && m_strFolder == lastPath;
  KbaFreeLoadedStringW(lastPath);
  // Depends on samePlace, so in another folder the stored flag is not even read and the box starts
  // cleared.
  m_kinds.sameNameFiles = samePlace && LoadFlag(kOtherExtensionsValue, FALSE);
}

CFileDeleteDlg::~CFileDeleteDlg() {
  if (m_hIcon) DestroyIcon(m_hIcon);
}

BOOL CFileDeleteDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  wchar_t label[128] = {};
  ::GetDlgItemTextW(m_hWnd, kDetailsId, label, 128);
  // Kept without its arrows, because ApplyDetailsState appends " <<" or " >>" to this text on each
  // change and would otherwise pile them up.
  m_strDetailsLabel = label;
  CRect window, control;
  GetWindowRect(&window);
  ::GetWindowRect(::GetDlgItem(m_hWnd, kListId), &control);
  // Distance from the window's top edge to the list, used later as a window height: a window at
  // 100 with its list at 260 becomes 160 high, cut off just above the list.
  m_nListTop = control.top - window.top;
  ::GetWindowRect(::GetDlgItem(m_hWnd, kCompanionsLabelId), &control);
  m_nCompanionsTop = control.top - window.top;
  m_nFullHeight = window.Height();
  // An empty request closes the dialog before the list is attached, and leaves the request's
  // aborted flag as it was.
  if (m_sources.empty()) {
    m_nResult = kNothingToDelete;
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // The desktop offers no system icons: the dialog shows the application's own.
  m_hIcon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kApplicationIcon));
  const HWND placeholder = ::GetDlgItem(m_hWnd, kIconId);
  if (m_hIcon && placeholder) {
    CRect place;
    ::GetWindowRect(placeholder, &place);
    // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
    // client coordinates.
    ScreenToClient(&place);
    m_icon.Create(L"", WS_CHILD | WS_VISIBLE | WS_DISABLED | SS_ICON, place, this, kIconId + 1);
    m_icon.SetIcon(m_hIcon);
  }
  m_list.SubclassDlgItem(kListId, this);
  ::CheckDlgButton(m_hWnd, kExifBackupId, m_kinds.exifBackup ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kSoundId, m_kinds.audioNote ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kXmpId, m_kinds.xmpSideCar ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kThmId, m_kinds.thumbnailFile ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kOtherExtensionsId, m_kinds.sameNameFiles ? BST_CHECKED : BST_UNCHECKED);
  // With -1, ApplyDetailsState chooses the starting state instead of toggling. RefreshList has to
  // run before it, because that choice depends on the number of entries.
  m_nDetails = -1;
  RefreshList();
  ApplyDetailsState();
  return TRUE;
}

BOOL CFileDeleteDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  switch (id) {
    case kDetailsId: ApplyDetailsState(); return TRUE;
    case kDeleteId: OnDelete(); return TRUE;
    case kCancelId: OnCancel(); return TRUE;
    case kExifBackupId:
    case kOtherExtensionsId:
    case kSoundId:
    case kThmId:
    case kXmpId:
    case kExtCheckListClickId:
      // Other notifications from these controls are consumed without effect. A click in the list
      // takes the same path as a companion box, which brings the summary and the Delete button up
      // to date.
      if (HIWORD(wParam) == BN_CLICKED) OnCompanionsChanged();
      return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

// Leaves without SaveChoices, so boxes changed before a cancel are not remembered.
void CFileDeleteDlg::OnCancel() {
  m_pRequest->aborted = true;
  m_nResult = kCancelled;
  EndDialog(IDCANCEL);
}

void CFileDeleteDlg::ReadCompanionBoxes() {
  const auto checked = [this](int id) { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; };
  m_kinds.exifBackup = checked(kExifBackupId);
  m_kinds.audioNote = checked(kSoundId);
  m_kinds.xmpSideCar = checked(kXmpId);
  m_kinds.thumbnailFile = checked(kThmId);
  m_kinds.sameNameFiles = checked(kOtherExtensionsId);
}

void CFileDeleteDlg::OnCompanionsChanged() {
  // Has to be taken before ReadCompanionBoxes overwrites m_kinds, or the change from off to on
  // could not be seen.
  const bool hadOtherExtensions = m_kinds.sameNameFiles;
  ReadCompanionBoxes();
  // The warning appears when the box goes from off to on, unless its show-once value is set. Its
  // answer is not used, so the box stays checked.
  if (m_kinds.sameNameFiles && !hadOtherExtensions && !KbaLoadRegBOOLW(kShowOnceKey, kOtherExtensionsValue, FALSE, 0)) {
    CWarningDlg warning(this, kOtherExtensionsHeading, kOtherExtensionsWarning, kOtherExtensionsValue, TRUE);
    warning.DoModal();
  }
  RefreshList();
}

bool CFileDeleteDlg::IsEntryFolder(const Entry& entry) const {
  return (entry.data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Rebuilds the entries from the sources while keeping what the user unchecked. Row i of the list
// must stay m_entries[i], since this method and OnDelete look paths up by row number.
void CFileDeleteDlg::RefreshList() {
  // Collected by path before the entries are cleared, because row numbers shift when companions
  // come or go. An entry that drops out of the list loses its mark and is checked again when it
  // returns.
  std::unordered_set<std::wstring> unchecked;
  for (int index = 0; index < m_list.GetCount() && index < static_cast<int>(m_entries.size()); ++index) {
    if (!m_list.GetCheck(index)) unchecked.insert(m_entries[index].path);
  }
  m_entries.clear();
  const bool companions = m_kinds.exifBackup || m_kinds.audioNote || m_kinds.xmpSideCar || m_kinds.thumbnailFile ||
                          m_kinds.sameNameFiles;
  // The same file met twice (a source that is another's companion) is listed once; names
  // differing in case are different files here.
  std::unordered_set<std::wstring> listed;
  for (const std::wstring& source : m_sources) {
    CAlignedArray<SCollectedFile> found;
    CollectFiles(source.c_str(), &found, nullptr, companions, &m_kinds, FALSE, nullptr, nullptr, 0, -1);
    for (int i = 0; i < found.GetSize(); ++i) {
      // insert().second is true at the first meeting only: with x.nef and x.xmp both as sources,
      // x.xmp is found twice but gets one row.
      if (listed.insert(found[i].path).second) m_entries.push_back({found[i].path, found[i].data});
    }
    FreeCollectedFiles(&found);
  }
  m_list.SendMessage(WM_SETREDRAW, FALSE);
  m_list.ResetContent();
  for (const Entry& entry : m_entries) {
    std::wstring shown = m_bOneFolder ? NameOf(entry.path) : entry.path;
    if (IsEntryFolder(entry)) shown += L'/';
    const int index = m_list.AddString(shown.c_str());
    m_list.SetCheck(index, unchecked.count(entry.path) ? 0 : 1);
  }
  // Changes made while redrawing was off were not painted, hence the Invalidate that follows.
  m_list.SendMessage(WM_SETREDRAW, TRUE);
  m_list.Invalidate();
  SetDlgItemText(kSummaryId, SummaryText().GetString());
  ::EnableWindow(::GetDlgItem(m_hWnd, kDeleteId), CheckedCount() > 0);
}

int CFileDeleteDlg::CheckedCount() const {
  int count = 0;
  for (int index = 0; index < m_list.GetCount(); ++index) count += m_list.GetCheck(index) != 0;
  return count;
}

// Names the entry when there is exactly one and the list is not open; otherwise it gives the
// number checked. With the list open a single entry can be unchecked, so a count fits there. The
// size test also keeps front() away from an empty vector.
CString CFileDeleteDlg::SummaryText() const {
  const auto pick = [this](const SummaryTexts& texts) { return m_bRecycle ? texts.trash : texts.permanent; };
  CString text;
  if (m_entries.size() != 1 || m_nDetails > 0) {
    text.Format(LoadText(pick(kCountTexts)).c_str(), CheckedCount());
  } else if (!IsEntryFolder(m_entries.front())) {
    text.Format(LoadText(pick(kFileTexts)).c_str(), NameOf(m_entries.front().path).c_str());
  } else {
    text.Format(LoadText(pick(kFolderTexts)).c_str(), NameOf(m_entries.front().path).c_str());
  }
  return text;
}

void CFileDeleteDlg::ApplyDetailsState() {
  // From 0 or 1 the state goes to 2; from -1 or 2 it goes to 0 for one entry and to 1 otherwise.
  // One photo alone runs -1, 0, 2, 0 over two clicks.
  m_nDetails = m_nDetails == 0 || m_nDetails == 1 ? 2 : (m_entries.size() == 1 ? 0 : 1);
  CRect window;
  GetWindowRect(&window);
  const int height = m_nDetails == 0 ? m_nListTop : m_nDetails == 1 ? m_nCompanionsTop : m_nFullHeight;
  SetWindowPos(nullptr, 0, 0, window.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetDlgItemText(kDetailsId, (m_strDetailsLabel + (m_nDetails == 2 ? L" <<" : L" >>")).GetString());
  // The shorter window merely cuts these controls off, so they are disabled as well and cannot be
  // reached from the keyboard.
  m_list.EnableWindow(m_nDetails >= 1);
  for (int id : {kExifBackupId, kSoundId, kXmpId, kThmId, kOtherExtensionsId}) {
    ::EnableWindow(::GetDlgItem(m_hWnd, id), m_nDetails == 2);
  }
  // The wording depends on m_nDetails, so the text is set again after the state has changed.
  SetDlgItemText(kSummaryId, SummaryText().GetString());
}

void CFileDeleteDlg::SaveChoices() const {
  KbaSaveRegBOOLW(kPreferencesKey, L"DeleteAuxExifBak", m_kinds.exifBackup, 0);
  KbaSaveRegBOOLW(kPreferencesKey, L"DeleteAuxSound", m_kinds.audioNote, 0);
  KbaSaveRegBOOLW(kPreferencesKey, L"DeleteAuxXMP", m_kinds.xmpSideCar, 0);
  KbaSaveRegBOOLW(kPreferencesKey, L"DeleteAuxTHM", m_kinds.thumbnailFile, 0);
  // Stored as off when the sources span several folders, since there is then no single folder to
  // tie the choice to.
  KbaSaveRegBOOLW(kPreferencesKey, kOtherExtensionsValue, m_kinds.sameNameFiles && m_bOneFolder, 0);
  KbaSaveRegIntW(kPreferencesKey, L"DeleteDetailsVisible", m_nDetails, 0);
  // Overwritten by each delete, so the other-extensions choice lasts until a delete somewhere else
  // replaces the folder.
  KbaSaveRegStringW(kPreferencesKey, L"DeleteExtComplementsLastPath", m_bOneFolder ? m_strFolder.c_str() : L"", 0);
}

void CFileDeleteDlg::OnDelete() {
  ReadCompanionBoxes();
  SaveChoices();
  std::vector<std::wstring> checked;
  // The paths are copied before anything is deleted, so running out of memory here leaves the
  // files untouched.
  try {
    for (int index = 0; index < m_list.GetCount(); ++index) {
      if (m_list.GetCheck(index)) checked.push_back(m_entries[index].path);
    }
  } catch (const std::bad_alloc&) {
    m_nResult = kOutOfMemory;
    EndDialog(IDCANCEL);
    return;
  }
  if (checked.empty()) {
    m_nResult = kNothingToDelete;
    EndDialog(IDCANCEL);
    return;
  }
  // The dialog disappears before the files go.
  ShowWindow(SW_HIDE);
  DeleteOutcome outcome = DeleteEntries(checked, m_bRecycle);
  // A volume without a trash cannot take the files back: a permanent delete is asked first.
  bool refused = false;
  if (!outcome.withoutTrash.empty()) {
    refused = AppMessageBoxId(m_pRequest->owner, kWithoutTrashQuestion, MB_YESNO | MB_ICONWARNING, -1) != IDYES;
    // Declined files count as failures; accepted ones go through a second, permanent pass that
    // adds its own failures to those of the first.
    outcome.failures += refused ? static_cast<int>(outcome.withoutTrash.size())
                                : DeleteEntries(outcome.withoutTrash, false).failures;
  }
  // A refusal outranks failures: with one of three files declined, failures is at least 1, yet the
  // result is kCancelled.
  m_nResult = refused ? kCancelled : outcome.failures ? kFailed : kDeleted;
  if (m_nResult != kDeleted) m_pRequest->aborted = true;
  // Asks the disk rather than the outcome, so after a partial failure the journal hears just of
  // entries that are gone. Unchecked entries still on disk are skipped.
  for (const Entry& entry : m_entries) {
    if (!Exists(entry.path)) KluJournalNotifyRemoveFileOrFolder(entry.path.c_str(), 0, nullptr);
  }
  // IDOK is also used after a failure or refusal; callers learn the difference from Result().
  EndDialog(IDOK);
}
