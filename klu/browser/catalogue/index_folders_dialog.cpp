// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/catalogue/index_folders_dialog.h"

#include <cwchar>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/folder_items.h"
#include "kba/media_context.h"
#include "kba/media_formats.h"
#include "kba/registry.h"
#include "klu/browser/catalogue/index_folders_walk.h"
#include "klu/dialogs/progress/modal_progress.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "platform/com/com.h"
#include "platform/shell/file_info.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// Lets the user choose between the current folder and a stored list of folders, and indexes the
// chosen ones on a worker thread behind a modal progress dialog. The list control itself holds the
// folders: it is filled from the registry at the start, read back as a double-zero-terminated list
// for a run, and written to the registry on closing. The run takes such a list, hands the worker a
// record of borrowed pointers and waits for the thread before it releases anything. Its result
// decides whether the dialog closes.
constexpr COLORREF kButtonMask = RGB(192, 192, 192);
constexpr UINT kProgressText = 30166;
// These are the positions of the two radio buttons in their group, as DDX_Radio reads and writes
// them in m_nChoice.
constexpr int kCurrentChoice = 0, kListChoice = 1;

// What the worker thread is handed.
struct CatalogueIndexRecord {
  // All pointers are borrowed from RunCatalogueIndexing, which keeps their targets alive until the
  // thread has ended.
  CModalProgress* progress;
  const wchar_t* folders;
  tagKdaContext* context;
  const KdaExtFilter* filter;
};

DWORD CatalogueIndexThreadProc(LPVOID parameter) {
  const auto* record = static_cast<const CatalogueIndexRecord*>(parameter);
  CoInitialize(nullptr);
  // The worker uses a context of its own made from the caller's. If that fails the walk is
  // skipped, but Finish must still run, or the modal loop would not end.
  if (tagKdaContext* context = KdaContextCreate_ThreadTransfer(record->context)) {
    IndexFolderList(context, record->progress, record->filter, record->folders);
    KdaContextClose(context);
  }
  // Closes the progress dialog with IDOK; a cancelled one is closed already.
  record->progress->Finish();
  CoUninitialize();
  return 0;
}

// Every format of the media format table that the options do not switch off; null without
// memory.
KdaExtFilter* EnabledFormatsFilter(const CKluCoordinator& coordinator) {
  KdaExtFilter* filter = KdaFormatCreateExtFilter();
  const int count = KdaFormatGetCount();
  for (int index = 0; filter != nullptr && index < count; ++index) {
    DWORD kind = 0;
    const wchar_t* extension = KdaFormatGetInfoW(index, &kind);
    if (extension == nullptr || coordinator.GetFormatEnabled(extension) == 0) continue;
    KdaExtFilter* grown = KdaFormatAddExtensionW(filter, extension);
    // When an extension cannot be added, the filter built so far is freed and the null result ends
    // the loop.
    if (grown == nullptr) KdaFormatDeleteExtFilter(filter);
    filter = grown;
  }
  return filter;
}

// A double-zero-terminated list holding the texts.
std::unique_ptr<wchar_t[]> MakeFolderList(const std::vector<std::wstring>& folders) {
  size_t size = 2;
  for (const std::wstring& folder : folders) size += folder.size() + 1;
  auto list = std::make_unique<wchar_t[]>(size);
  wchar_t* end = list.get();
  for (const std::wstring& folder : folders) {
    std::wmemcpy(end, folder.c_str(), folder.size() + 1);
    end += folder.size() + 1;
  }
  return list;
}

}  // namespace

// Answers 1, the value of IDOK, for a finished run and also when the cache is switched off and
// there is nothing to do. A failure to start gives 2, the value of IDCANCEL, so a caller has to
// test just for 1.
INT_PTR RunCatalogueIndexing(CWnd* owner, const wchar_t* folders) {
  const CKluCoordinator* coordinator = GetCoordinator();
  if (coordinator != nullptr && !coordinator->GetCacheEnabled()) return 1;
  // Without the application's media context nothing could be prepared: a failure, not a run.
  tagKdaContext* context = GetAppMediaContext();
  if (coordinator == nullptr || context == nullptr || folders == nullptr || *folders == L'\0') return 2;
  CModalProgress progress(owner, kProgressText, -1);
  KdaExtFilter* filter = EnabledFormatsFilter(*coordinator);
  if (filter == nullptr) return 2;
  CatalogueIndexRecord record{&progress, folders, context, filter};
  const HANDLE thread = CreateThread(nullptr, 0, CatalogueIndexThreadProc, &record, 0, nullptr);
  if (thread == nullptr) {
    KdaFormatDeleteExtFilter(filter);
    return 2;
  }
  // The lower priority leaves the processor to the progress dialog and the rest of the program
  // first.
  SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
  const INT_PTR result = progress.DoModal();
  // A cancelled walk stops after its current entry.
  WaitForSingleObject(thread, INFINITE);
  // The thread has ended here. The filter must not be freed earlier, because the walk reads it
  // through the record.
  CloseHandle(thread);
  KdaFormatDeleteExtFilter(filter);
  return result;
}

CCatalogueIndexFoldersDlg::CCatalogueIndexFoldersDlg(CWnd* parent, IKluPath* location) : CDialog(kTemplate, parent) {
  // An empty text stands for having no current folder, which is also the outcome when the location
  // has no path string. The dialog then offers the list alone.
  if (location != nullptr && FAILED(KluGetPathStringFromShellPathObjHack(location, m_szCurrentFolder, MAX_PATH))) {
    m_szCurrentFolder[0] = L'\0';
  }
}

void CCatalogueIndexFoldersDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kListId, m_wndList);
  DDX_Control(pDX, kAddId, m_btnAdd);
  DDX_Control(pDX, kRemoveId, m_btnRemove);
  // The identifier names the first button of the group; m_nChoice counts from it, starting at 0.
  DDX_Radio(pDX, kCurrentChoiceId, m_nChoice);
}

BOOL CCatalogueIndexFoldersDlg::OnInitDialog() {
  // The base class call below moves m_nChoice into the radio buttons and attaches the control
  // members, so the choice is set before it and the controls are used after it.
  m_nChoice = m_szCurrentFolder[0] == L'\0' ? kListChoice : kCurrentChoice;
  CDialog::OnInitDialog();
  m_btnAdd.SetBitmaps(kAddBitmap, kButtonMask, FALSE, FALSE);
  m_btnRemove.SetBitmaps(kRemoveBitmap, kButtonMask, FALSE, FALSE);
  SetDlgItemTextW(m_hWnd, kCurrentFolderId, m_szCurrentFolder);
  m_wndList.SetExtendedStyle(m_wndList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // AddFolder stores system icon indexes in the items, so this image list has to be the one they
  // refer to.
  m_wndList.SetImageList(KdaFolderGetImageList(0), LVSIL_SMALL);
  RECT client{};
  m_wndList.GetClientRect(&client);
  m_wndList.InsertColumn(0, L"", LVCFMT_LEFT, client.right - client.left);
  FillList();
  UpdateData(FALSE);
  // Comes after the list is filled, because the state of the OK button depends on the item count.
  UpdateControls();
  return TRUE;
}

void CCatalogueIndexFoldersDlg::FillList() {
  wchar_t* stored = KbaLoadRegDNTStringW(kRegistryKey, kRegistryValue, nullptr, 0);
  if (stored == nullptr) {
    // Never stored: the pictures folder. A stored empty list stays empty.
    CKluCoordinator* coordinator = GetCoordinator();
    if (coordinator != nullptr) AddFolder(coordinator->GetMyPicturesFolder(false));
    return;
  }
  // Each step skips a text and its zero; the empty text at the end of the list stops the loop.
  for (const wchar_t* folder = stored; *folder != L'\0'; folder += std::wcslen(folder) + 1) AddFolder(folder);
  // The loaded text is owned by this method and is released as an array.
  delete[] stored;
}

// Answers the row of the folder. A path already listed, compared without regard to case, gives its
// existing row and adds nothing; a null or empty path gives -1.
int CCatalogueIndexFoldersDlg::AddFolder(const wchar_t* path) {
  if (path == nullptr || *path == L'\0') return -1;
  const int count = m_wndList.GetItemCount();
  for (int index = 0; index < count; ++index) {
    if (kp::EqualsNoCase(m_wndList.GetItemText(index, 0).GetString(), path)) return index;
  }
  SHFILEINFOW info{};
  // If the shell cannot describe the path, the zeroed record leaves icon 0 and the folder is still
  // added.
  SHGetFileInfoW(path, 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = count;
  item.pszText = const_cast<wchar_t*>(path);
  item.iImage = info.iIcon;
  return m_wndList.InsertItem(&item);
}

std::unique_ptr<wchar_t[]> CCatalogueIndexFoldersDlg::GetFolderList() {
  std::vector<std::wstring> folders;
  const int count = m_wndList.GetItemCount();
  for (int index = 0; index < count; ++index) folders.emplace_back(m_wndList.GetItemText(index, 0).GetString());
  return MakeFolderList(folders);
}

// Works from m_nChoice, not from the radio buttons, so UpdateData(TRUE) has to come first after a
// click.
void CCatalogueIndexFoldersDlg::UpdateControls() {
  const bool hasCurrent = m_szCurrentFolder[0] != L'\0';
  const bool listChosen = m_nChoice == kListChoice;
  ::EnableWindow(::GetDlgItem(m_hWnd, kCurrentChoiceId), hasCurrent);
  ::EnableWindow(::GetDlgItem(m_hWnd, kCurrentFolderId), m_nChoice == kCurrentChoice);
  for (const int id : {kListId, kAddId, kRemoveId}) ::EnableWindow(::GetDlgItem(m_hWnd, id), listChosen);
  // A run needs at least one folder: a row in the list when the list is chosen, otherwise a
  // current folder.
  const bool runnable = listChosen ? m_wndList.GetItemCount() > 0 : m_nChoice == kCurrentChoice && hasCurrent;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), runnable);
}

void CCatalogueIndexFoldersDlg::Refresh() {
  UpdateData(TRUE);
  UpdateControls();
}

void CCatalogueIndexFoldersDlg::OnAdd() {
  wchar_t folder[MAX_PATH] = {};
  // Cancelling the folder picker adds nothing; a folder already listed is not added twice.
  if (BrowseForFolder(m_hWnd, kBrowseTitle, folder)) AddFolder(folder);
  Refresh();
}

void CCatalogueIndexFoldersDlg::OnRemove() {
  // From the end, so that the indexes still to come stay valid.
  for (int index = m_wndList.GetItemCount() - 1; index >= 0; --index) {
    // All selected rows go at once. Deleting row 2 moves row 3 down to 2, which does no harm here
    // as row 3 was visited before.
    if (m_wndList.GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED) m_wndList.DeleteItem(index);
  }
  Refresh();
}

BOOL CCatalogueIndexFoldersDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kAddId:
        OnAdd();
        return TRUE;
      case kRemoveId:
        OnRemove();
        return TRUE;
      case kCurrentChoiceId:
      case kListChoiceId:
        Refresh();
        return TRUE;
      default:
        break;
    }
  }
  // The remaining commands, OK and Cancel among them, reach their handlers through the base class.
  return CDialog::OnCommand(wParam, lParam);
}

// Saves the rows of the list whichever choice is active. An empty list is written as well, which
// FillList tells apart from a value that was never stored.
void CCatalogueIndexFoldersDlg::StoreList() {
  KbaSaveRegDNTStringW(kRegistryKey, kRegistryValue, GetFolderList().get(), 0);
}

void CCatalogueIndexFoldersDlg::OnOK() {
  UpdateData(TRUE);
  // The list must outlive the run, since the worker reads this memory directly; the run returns
  // after the thread has ended.
  const std::unique_ptr<wchar_t[]> folders =
      m_nChoice == kCurrentChoice ? MakeFolderList({m_szCurrentFolder}) : GetFolderList();
  // A cancelled or failed run leaves the dialog open and stores nothing.
  if (RunCatalogueIndexing(this, folders.get()) != 1) return;
  // Reached also when the cache is switched off, as that counts as a finished run.
  StoreList();
  EndDialog(IDOK);
}

// Cancelling gives up the run but not the edits: folders added or removed are kept for the next
// time.
void CCatalogueIndexFoldersDlg::OnCancel() {
  StoreList();
  CDialog::OnCancel();
}
