// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/image_selection/image_select_page.h"

#include <algorithm>
#include <map>
#include <utility>

#include "kba/folder_api.h"
#include "kba/media_events.h"
#include "kba/registry.h"
#include "klu/shell/app/help_topics.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "platform/com/unknown.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

// Turns the wizard's source folder into ticked thumbnail rows and lets the ticks drive the count
// text and the Next button. Opening a folder, setting up the page and a change in the folder all
// end in FillList, which reads the wizard's m_pSourceFolder, so that pointer must be set first.
// Folder events leave the list alone: the sink posts one message, and its handler rebuilds the
// rows if the item count differs. The sink has to exist before the first fill and is closed when
// the window is destroyed.
constexpr UINT kBrowseBitmap = 4019;
constexpr COLORREF kBrowseMask = RGB(192, 192, 192);
constexpr UINT kBrowseTitleText = 31154;
constexpr UINT kCountText = 31383;
constexpr wchar_t kThumbnailSizeValue[] = L"ListCtrlThumbnailSize";
constexpr wchar_t kSkipValue[] = L"bSkipImageSelectPage";
constexpr int kDefaultThumbnailSize = 120;
constexpr int32_t kSortMode = 2;
constexpr int32_t kRasterType = 1;
constexpr int32_t kVectorType = 2;
// Counted with the terminating null, so a path buffer holds at most 259 characters.
constexpr size_t kPathLength = 260;
constexpr size_t kComboTextLength = 520;
// Posted to the page by its sink: the folder's events of one delivery are in.
constexpr UINT kFolderChangedMessage = WM_APP + 148;

// The file name after the last separator.
std::wstring FileNameOf(const std::wstring& path) {
  // Both separators count: "pics/a.jpg" gives "a.jpg". A path without one comes back whole.
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The folder-model object of a folder handle, which the handle's reference then passes to.
IKdaFolder* TakeFolderObject(IUnknown* handle) {
  // The query takes its own reference before the handle's is given up, so the object outlives the
  // close. The result stays null if there is no handle or the query fails.
  IKdaFolder* folder = nullptr;
  if (handle != nullptr) handle->QueryInterface(IID_IKdaFolder, reinterpret_cast<void**>(&folder));
  KdaFolderClose(handle);
  return folder;
}

}  // namespace

CExtImageSelectPage::CExtImageSelectPage() : CExtPropertyPage(kTemplate) {}

CExtImageSelectPage::~CExtImageSelectPage() = default;

int CExtImageSelectPage::GetImageCount() const { return m_list.GetItemCount(); }

int CExtImageSelectPage::GetCheckedCount() const { return m_list.GetCheckedCount(); }

BOOL CExtImageSelectPage::IsImageChecked(int index) const {
  return index >= 0 && index < m_list.GetItemCount() && m_list.IsItemChecked(index) ? TRUE : FALSE;
}

std::wstring CExtImageSelectPage::GetImagePath(int index) const {
  if (index < 0 || index >= m_list.GetItemCount()) return {};
  const wchar_t* path = m_list.GetItemText(index);
  // A std::wstring must not be built from a null pointer, so a row without text gives an empty
  // path.
  return path != nullptr ? path : L"";
}

BOOL CExtImageSelectPage::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  // Null when the parent is not a CExtWizard; the other methods test m_pWizard before using it.
  m_pWizard = dynamic_cast<CExtWizard*>(GetParent());
  m_browseButton.SubclassDlgItem(kBrowseId, this);
  m_browseButton.SetBitmaps(kBrowseBitmap, kBrowseMask, FALSE, FALSE);
  m_folderCombo.SubclassDlgItem(kFolderComboId, this);
  // Cells are square, so one stored number serves both sides; OnKillActive writes the width back
  // under the same name.
  const int cell = KbaLoadRegIntW(m_strRegistryKey.GetString(), kThumbnailSizeValue, kDefaultThumbnailSize, 0, 0, 0);
  m_list.SetItemSize(cell, cell);
  m_list.EnableDrag(FALSE);
  if (m_pWizard != nullptr && m_pWizard->m_pContext != nullptr) m_list.EnableMediaNotifications(m_pWizard->m_pContext, TRUE);
  m_list.CreateFromPlaceholder(this, kListId, TRUE);

  m_resizeStack.AddDlgItem(m_hWnd, kFolderComboId, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  m_resizeStack.AddDlgItem(m_hWnd, kBrowseId, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  m_resizeStack.AddDlgItem(m_hWnd, kSkipId, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  for (const int id : {kCheckAllId, kCheckNoneId, kCountId}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  }
  m_resizeStack.AddWindow(&m_list, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);

  // Must come before the folder is loaded and listed: ListenTo returns at once while there is no
  // sink, and the page would then miss the folder's events.
  if (m_pWizard != nullptr && m_pWizard->m_pContext != nullptr) {
    m_pFolderSink = KdaNotifyCreateFromCallback(m_pWizard->m_pContext, &CExtImageSelectPage::OnFolderEvent, this);
  }
  LoadFolderHistory();
  // Lists a folder the wizard was given. If LoadFolderHistory opened one itself, the rows are
  // built again from that same folder.
  FillList();
  UpdateState();
  // The box follows the wizard's flag; the page writes the registry value but does not read it.
  if (m_pWizard != nullptr && m_pWizard->m_bSkipImagePage) ::CheckDlgButton(m_hWnd, kSkipId, BST_CHECKED);
  return FALSE;
}

// A later page opens the folder of its history (or the default folder); a first page shows
// the folder the wizard was started on at the top of the history.
void CExtImageSelectPage::LoadFolderHistory() {
  const bool haveFolder = m_pWizard != nullptr && m_pWizard->m_pSourceFolder != nullptr;
  if (m_bHasPreviousPage) {
    ::ShowWindow(::GetDlgItem(m_hWnd, kSkipId), SW_HIDE);
    // With entries in the history the method ends here, so a folder the wizard was given is listed
    // without being added to the history.
    if (m_folderCombo.LoadHistory(m_strHistoryName.GetString()) > 0) {
      if (!haveFolder) OpenFolder(ComboText().c_str());
      return;
    }
    if (!haveFolder) OpenDefaultFolder();
  } else {
    m_folderCombo.LoadHistory(m_strHistoryName.GetString());
  }
  // Looks at the pointer again instead of haveFolder, because OpenDefaultFolder may just have set
  // it.
  if (m_pWizard == nullptr || m_pWizard->m_pSourceFolder == nullptr) return;
  kp::ComPtr<IKdaItem> own;
  wchar_t path[kPathLength] = {};
  if (SUCCEEDED(m_pWizard->m_pSourceFolder->GetItem(nullptr, own.Put(), kOwnItemFlags)) && own &&
      SUCCEEDED(own->GetFilePath(path, kPathLength)) && path[0] != 0) {
    m_folderCombo.AddToHistory(path, FALSE);
  }
}

// The pictures folder of the options, else the system's pictures folder, else the documents.
void CExtImageSelectPage::OpenDefaultFolder() {
  std::wstring folder;
  if (CKluCoordinator* coordinator = GetCoordinator()) {
    const wchar_t* pictures = coordinator->GetMyPicturesFolder(false);
    if (pictures != nullptr) folder = pictures;
  }
  wchar_t path[kPathLength] = {};
  // Compared with S_OK, not tested with SUCCEEDED: the system answers S_FALSE for a known folder
  // that does not exist, and that must lead on to the next choice.
  if (folder.empty() && (SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, 0, path) == S_OK ||
                         SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path) == S_OK)) {
    folder = path;
  }
  if (!folder.empty()) OpenFolder(folder.c_str());
}

void CExtImageSelectPage::OpenFolder(const wchar_t* path) {
  if (m_pWizard != nullptr && path != nullptr && path[0] != 0) {
    IKdaFolder* folder = TakeFolderObject(KdaFolderOpenFromPathW(m_pWizard->m_pContext, path));
    if (folder != nullptr) {
      // Filter and sort mode are in place before the folder is read below, so the first listing
      // already follows them.
      KdaFolderSetFilter(folder, static_cast<uint32_t>(m_nKindMask));
      folder->SetSortMode(kSortMode);
      // The folder lists its items when it next checks for events: now, so they can be shown.
      folder->Refresh();
      folder->CheckForEvents();
      // A folder the wizard was merely given is left to its holder. The sink still sits on the old
      // folder here; the reference taken in ListenTo keeps that object usable until FillList moves
      // the sink.
      if (m_pWizard->m_bFolderOwned && m_pWizard->m_pSourceFolder != nullptr) KdaFolderClose(m_pWizard->m_pSourceFolder);
      m_pWizard->m_pSourceFolder = folder;
      m_pWizard->m_bFolderOwned = TRUE;
      FillList();
    }
  }
  UpdateState();
}

bool CExtImageSelectPage::IsOffered(IKdaItem* item) const {
  uint32_t flags = 0;
  int32_t type = 0, width = 0, height = 0, bits = 0;
  uint32_t previewFlags = 0;
  // A successful TestFlags does not mean the flag is set; the answer is in flags.
  if (FAILED(item->TestFlags(KDA_ITEM_ANSWERS_FLAGS, &flags)) || !(flags & KDA_ITEM_ANSWERS_FLAGS) ||
      FAILED(item->GetImageInfo(&type, &width, &height, &bits, &previewFlags))) {
    return false;
  }
  // Type numbers and mask bits differ, so they are paired by hand: type 1 needs bit 4, type 2
  // needs bit 8. With the default mask of 4 a type 2 item is refused.
  return (type == kRasterType && (m_nKindMask & kRasterImages)) || (type == kVectorType && (m_nKindMask & kVectorDocuments));
}

// Every offered item of the wizard's folder as a row: all ticked when the folder has no
// selection, else only the selected ones.
void CExtImageSelectPage::FillList() {
  m_list.DeleteAllItems();
  IKdaFolder* folder = m_pWizard != nullptr ? m_pWizard->m_pSourceFolder : nullptr;
  ListenTo(folder);
  // Counts the folder's items, not the rows, since FolderChanged compares it with the same kind of
  // count. It is taken before the enumeration, so an item arriving later makes the two differ at
  // the next check.
  m_nListedItems = FolderItemCount();
  kp::ComPtr<IKdaFolderEnum> items;
  if (folder != nullptr && SUCCEEDED(folder->EnumItems(KDA_LIST_ITEMS, TRUE, items.Put())) && items) {
    int32_t selected = 0;
    // The selection may hold items that get no row: with just a text file selected the count is 1
    // and the photos all start unticked.
    folder->GetItemCount(&selected, KDA_LIST_SELECTION);
    for (KDAITEM handle = nullptr; items->Next(&handle) == S_OK;) {
      kp::ComPtr<IKdaItem> item;
      // An item that cannot be fetched ends the listing with the rows so far; one that is not
      // offered or has no file path is merely passed over.
      if (FAILED(folder->GetItem(handle, item.Put(), 0)) || !item) break;
      wchar_t path[kPathLength] = {};
      if (!IsOffered(item.Get()) || item->GetFilePath(path, kPathLength) != S_OK || path[0] == 0) continue;
      ExtListItem* row = NewExtListItem(path);
      // The row owns this string, so the old one is freed before the bare name takes its place.
      // The full path stays the row's text, which GetImagePath returns.
      delete row->file;
      row->file = new CString(FileNameOf(path).c_str());
      row->check = selected == 0 || folder->IsItemSelected(handle) == S_OK ? 1 : 0;
      m_list.AddItem(row, FALSE, FALSE);
    }
  }
  // One layout and one repaint serve the whole fill, and also clear the view when there is no
  // folder.
  m_list.RecalcLayout();
  m_list.Invalidate(FALSE);
}

int CExtImageSelectPage::FolderItemCount() const {
  int32_t count = 0;
  IKdaFolder* folder = m_pWizard != nullptr ? m_pWizard->m_pSourceFolder : nullptr;
  if (folder == nullptr || FAILED(folder->GetItemCount(&count, KDA_LIST_ITEMS))) return 0;
  return count;
}

// The sink moves to the folder (null: none); other sinks of either folder stay.
void CExtImageSelectPage::ListenTo(IKdaFolder* folder) {
  // Refills come through here with an unchanged folder, and leaving early keeps the sink advised
  // on it just once.
  if (folder == m_pListenedFolder || m_pFolderSink == nullptr) return;
  if (m_pListenedFolder != nullptr) {
    KdaFolderUnadvise(m_pListenedFolder, m_pFolderSink);
    m_pListenedFolder->Release();
  }
  m_pListenedFolder = folder;
  if (folder == nullptr) return;
  // Balanced by the Release above, at the next change of folder or when the window is destroyed.
  folder->AddRef();
  KdaFolderAdvise(folder, m_pFolderSink);
}

// A scan fires an event per item: one check is posted for them all.
HRESULT CExtImageSelectPage::OnFolderEvent(void* page, tagKdaContext*, int32_t, KdaOperation*, void*) {
  auto* self = static_cast<CExtImageSelectPage*>(page);
  // The flag is set only if the post succeeded. FolderChanged alone clears it, so setting it after
  // a failed post would block later checks.
  if (!self->m_bFolderCheckPosted && ::PostMessageW(self->m_hWnd, kFolderChangedMessage, 0, 0)) {
    self->m_bFolderCheckPosted = true;
  }
  return S_OK;
}

// The page compares the folder's item count with the one it listed.
void CExtImageSelectPage::FolderChanged() {
  // Cleared first, so an event that comes during the refill can post another check.
  m_bFolderCheckPosted = false;
  if (FolderItemCount() == m_nListedItems) return;
  RefillList();
  UpdateState();
  // A refill can change the number of ticked rows, so a derived page is told just as after a
  // click.
  OnCheckedChanged();
}

void CExtImageSelectPage::RefillList() {
  // Ticks are kept by full path because row numbers shift when items come or go. A path not seen
  // before keeps the tick FillList gave it: a+, b-, c+ plus a new d becomes a+, b-, c+, d+ if the
  // folder has no selection.
  std::map<std::wstring, int> ticks;
  for (int i = 0; i < m_list.GetItemCount(); ++i) ticks[GetImagePath(i)] = m_list.IsItemChecked(i) ? 1 : 0;
  FillList();
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    const auto kept = ticks.find(GetImagePath(i));
    if (kept != ticks.end()) m_list.SetItemCheck(i, kept->second);
  }
  m_list.Invalidate(FALSE);
}

void CExtImageSelectPage::SetButtons() {
  if (m_pWizard == nullptr) return;
  const bool checked = m_list.GetCheckedCount() > 0;
  // Back and Next each land in exactly one mask: usable, or shown greyed. A first page with no
  // ticks gives enabled 0 and shown Back and Next; a later page with ticks gives the reverse.
  const DWORD enabled = (checked ? PSWIZB_NEXT : 0) | (m_bHasPreviousPage ? PSWIZB_BACK : 0);
  const DWORD shown = (m_bHasPreviousPage ? 0 : PSWIZB_BACK) | (checked ? 0 : PSWIZB_NEXT);
  m_pWizard->SetWizardButtonsEx(enabled, shown);
}

void CExtImageSelectPage::UpdateState() {
  const std::wstring count =
      LoadTextFilled(kCountText, {std::to_wstring(m_list.GetCheckedCount()), std::to_wstring(m_list.GetItemCount())});
  ::SetDlgItemTextW(m_hWnd, kCountId, count.c_str());
  SetButtons();
}

void CExtImageSelectPage::CheckAll(int state) {
  m_list.CheckAll(state);
  UpdateState();
  OnCheckedChanged();
}

std::wstring CExtImageSelectPage::ComboText() const {
  // Text beyond 519 characters is cut off; the zeroed buffer gives an empty string if nothing is
  // read.
  wchar_t text[kComboTextLength] = {};
  ::GetWindowTextW(m_folderCombo.m_hWnd, text, static_cast<int>(kComboTextLength));
  return text;
}

// The picker starts at the combo's folder; the chosen folder goes on top of the history
// until another one replaces it, and is listed.
void CExtImageSelectPage::Browse() {
  wchar_t path[kPathLength] = {};
  // Cut to 259 characters, so the copy leaves the last zero of the buffer as terminator. The same
  // buffer then receives the picker's choice.
  const std::wstring start = ComboText().substr(0, kPathLength - 1);
  std::copy(start.begin(), start.end(), path);
  if (BrowseForFolder(m_hWnd, kBrowseTitleText, path) && path[0] != 0) {
    m_folderCombo.AddToHistory(path, TRUE);
    OpenFolder(path);
  }
  m_folderCombo.SetFocus();
}

BOOL CExtImageSelectPage::OnSetActive() {
  // The buttons belong to the wizard and are shared by its pages, so they are set anew each time
  // this page comes up.
  SetButtons();
  return CExtPropertyPage::OnSetActive();
}

BOOL CExtImageSelectPage::OnKillActive() {
  m_folderCombo.SaveHistory();
  const wchar_t* key = m_strRegistryKey.GetString();
  KbaSaveRegBOOLW(key, kSkipValue, m_pWizard != nullptr && m_pWizard->m_bSkipImagePage ? TRUE : FALSE, 0);
  KbaSaveRegIntW(key, kThumbnailSizeValue, m_list.GetItemSize().cx, 0);
  return CExtPropertyPage::OnKillActive();
}

BOOL CExtImageSelectPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == BN_CLICKED && (id == kCheckAllId || id == kCheckNoneId)) {
    CheckAll(id == kCheckAllId ? 1 : 0);
    return TRUE;
  }
  if (code == BN_CLICKED && id == kSkipId) {
    // Only the wizard's flag changes here; the registry value follows in OnKillActive.
    if (m_pWizard != nullptr) m_pWizard->m_bSkipImagePage = ::IsDlgButtonChecked(m_hWnd, kSkipId) == BST_CHECKED;
    return TRUE;
  }
  if (code == BN_CLICKED && id == kBrowseId) {
    Browse();
    return TRUE;
  }
  if (id == kFolderComboId && code == CBN_SELENDOK) {
    // The selected entry reaches the edit only after this notice.
    OpenFolder(ComboGetCurrentText(m_folderCombo).GetString());
    return TRUE;
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CExtImageSelectPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_EXTLIST_NOTIFY && HIWORD(wParam) == kExtListCheckToggled) {
    UpdateState();
    OnCheckedChanged();
    return 0;
  }
  if (message == kFolderChangedMessage) {
    FolderChanged();
    return 0;
  }
  if (message == WM_DESTROY) {
    // Must run while m_pFolderSink is still set, as ListenTo does nothing without it: the sink is
    // taken off the folder and the folder reference released, then the sink is closed. The message
    // still goes on to the base class.
    ListenTo(nullptr);
    if (m_pFolderSink != nullptr) KdaNotifyClose(std::exchange(m_pFolderSink, nullptr));
  }
  if (message == WM_HELP && m_nHelpTopic != 0) {
    ShowHelpTopic(this, static_cast<UINT>(m_nHelpTopic), m_hWnd);
    return TRUE;
  }
  return CExtPropertyPage::WindowProc(message, wParam, lParam);
}
