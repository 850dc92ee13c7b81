// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/drive_combo/drive_combo_ctl.h"

#include <cstdlib>
#include <string>

#include "kba/registry.h"
#include "klu/controls/drive_combo/drive_combo_edit.h"
#include "klu/controls/drive_combo/location_items.h"
#include "klu/controls/drive_combo/mounted_drives.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/favorite_folders.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/shell/idlist.h"
#include "platform/shell/namespace.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// A combo box keeps a heap-allocated record in the item data of its entries: a heading without
// locations, a single location, or a group of several. History entries stand at the top and the
// sections follow; FirstHeading finds the border, on which pruning, moving, saving and loading the
// history rely. Selecting a location that the list lacks inserts it at the top, and opening the
// list refreshes the favourites, prunes the history and moves a selected history entry to the
// front. Records are freed through DeleteItem once an entry owns them. An edit laid over the field
// takes typed text and hands it to the sink when it closes.
constexpr int kMaxHistory = 15;
constexpr wchar_t kHistoryName[] = L"DriveComboBoxHistory";

}  // namespace

SDriveComboEntry::~SDriveComboEntry() {
  // The record owns one reference to each of its items, so deleting a half-filled record also
  // cleans up correctly.
  for (IKdaItem* item : items) item->Release();
}

bool CDriveComboListBoxCtl::IsHeadingAt(POINT client) const {
  RECT area{};
  ::GetClientRect(m_hWnd, &area);
  // LB_ITEMFROMPOINT names the nearest item even for a point outside the list, so such points are
  // ruled out first.
  if (!::PtInRect(&area, client)) return false;
  const LRESULT hit = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
  if (HIWORD(hit)) return false;
  const SDriveComboEntry* entry = combo->Entry(static_cast<int>(LOWORD(hit)));
  return entry && entry->kind == 1;
}

LRESULT CDriveComboListBoxCtl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool press = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_LBUTTONUP;
  // The release is swallowed along with the press, because a drop-down list makes its choice on
  // button up; a click on a heading thus neither selects it nor closes the list.
  if (press && IsHeadingAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) return 0;
  return CThemeComboListBox::WindowProc(message, wParam, lParam);
}

CDriveComboBoxCtl::CDriveComboBoxCtl() = default;

// The window goes while this class can still free the entries' records.
CDriveComboBoxCtl::~CDriveComboBoxCtl() {
  // The flag makes CommitEdit return at once, so tearing down the window can't report typed text
  // to the sink.
  if (edit) edit->beingDestroyed = TRUE;
  DestroyWindow();
}

CThemeComboListBox* CDriveComboBoxCtl::CreateListBox() { return new CDriveComboListBoxCtl(this); }

// Takes ownership of the record in both outcomes: the list item holds it on success, and it is
// deleted on failure. A negative index appends.
int CDriveComboBoxCtl::Insert(int index, const wchar_t* text, SDriveComboEntry* entry) {
  const int at = index < 0 ? AddString(text) : InsertString(index, text);
  if (at < 0) {
    delete entry;
    return -1;
  }
  SetItemDataPtr(at, entry);
  return at;
}

int CDriveComboBoxCtl::AddLocation(int index, IKluPath* path, BOOL displayName) {
  IKdaItem* item = MakeLocationItem(path);
  if (!item) return -1;
  auto* entry = new SDriveComboEntry;
  entry->items.push_back(item);
  // The path is preferred unless a display name is asked for; an item without a file path falls
  // back to its display name.
  std::wstring text = displayName ? L"" : ItemFilePath(item);
  if (text.empty()) text = ItemDisplayName(item);
  return Insert(index, text.c_str(), entry);
}

int CDriveComboBoxCtl::AddGroup(int index, const std::vector<IKluPath*>& paths, const wchar_t* text, int32_t flags) {
  auto* entry = new SDriveComboEntry;
  entry->flags = flags;
  for (IKluPath* path : paths) {
    IKdaItem* item = MakeLocationItem(path);
    // A group is all or nothing: one location that can't be made drops the whole record, and its
    // destructor releases the items gathered so far.
    if (!item) {
      delete entry;
      return -1;
    }
    entry->items.push_back(item);
  }
  return Insert(index, text, entry);
}

int CDriveComboBoxCtl::AddHeading(const wchar_t* text, int32_t flags) {
  // Without a text no heading is added. The entries that follow then have no border above them,
  // and FirstHeading counts them as history unless they carry the favourite flag.
  if (!text || !*text) return -1;
  auto* entry = new SDriveComboEntry;
  entry->kind = 1;
  entry->flags = flags;
  return Insert(-1, text, entry);
}

int CDriveComboBoxCtl::AddSpecialFolders(const wchar_t* heading) {
  AddHeading(heading, SDriveComboEntry::kOrdinary);
  CKluCoordinator* coordinator = GetCoordinator();
  if (!coordinator) return -1;
  using Getter = bool (CKluCoordinator::*)(kp::ComPtr<IKluPath>&, bool);
  int first = -1;
  for (Getter getter : {&CKluCoordinator::GetMyPicturesShellPath, &CKluCoordinator::GetDerivedShellPath1,
                        &CKluCoordinator::GetDerivedShellPath2, &CKluCoordinator::GetDerivedShellPath3}) {
    kp::ComPtr<IKluPath> path;
    if (!(coordinator->*getter)(path, false)) continue;
    const int added = AddLocation(-1, path.Get(), TRUE);
    // `first` stays negative until an entry has really been added, so a failed insertion doesn't
    // become the result.
    if (first < 0) first = added;
  }
  return first;
}

int CDriveComboBoxCtl::AddUserFolders(const wchar_t* heading) {
  AddHeading(heading, SDriveComboEntry::kOrdinary);
  std::wstring desktop, pictures;
  for (const kp::shell::UserFolder& folder : kp::shell::ExistingUserFolders()) {
    if (folder.name == L"Desktop") desktop = folder.path;
    if (folder.name == L"Pictures") pictures = folder.path;
  }
  const char* home = std::getenv("HOME");
  // HOME is used only when it is an absolute path, and the next line drops it unless the directory
  // exists.
  std::wstring homeFolder = home && *home == '/' ? kp::Utf8ToWide(home) : L"";
  if (!DirectoryExists(homeFolder.c_str(), FALSE)) homeFolder.clear();
  int first = -1, picturesIndex = -1;
  for (const std::wstring* folder : {&desktop, &homeFolder, &pictures}) {
    kp::ComPtr<IKluPath> path;
    if (folder->empty() || FAILED(KluCreateShellPathFromPath(folder->c_str(), path.Put()))) continue;
    const int added = AddLocation(-1, path.Get(), TRUE);
    if (first < 0) first = added;
    // The loop runs over the addresses of the three strings, so this compares identity, not text:
    // a home folder with the same path isn't mistaken for the pictures folder.
    if (folder == &pictures) picturesIndex = added;
  }
  return picturesIndex >= 0 ? picturesIndex : first;
}

// The volumes in the computer folder's order; each child's list goes over to its location.
int CDriveComboBoxCtl::AddComputerVolumes(int* cdIndex, const std::vector<kp::MountedVolume>& mounted) {
  // Set before the first return, so the caller reads -1 when there is no computer folder or no CD
  // drive.
  if (cdIndex) *cdIndex = -1;
  PIDLIST_ABSOLUTE computer = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer))) return -1;
  int first = -1;
  for (PIDLIST_ABSOLUTE child : kp::shell::ShellChildren(computer, true, false)) {
    wchar_t folder[MAX_PATH] = {};
    const kp::MountedVolume* volume = SHGetPathFromIDListW(child, folder) ? VolumeMountedAt(mounted, folder) : nullptr;
    // A child without a mounted volume stays if its folder exists; floppy volumes are left out
    // even when mounted. A skipped child must be freed here, since no location takes it over.
    if ((!volume && !DirectoryExists(folder, FALSE)) || (volume && IsFloppyVolume(*volume))) {
      ILFree(child);
      continue;
    }
    kp::ComPtr<IKluPath> path;
    const int added = SUCCEEDED(KluCreateShellPathFromPidl(child, 0, path.Put())) ? AddLocation(-1, path.Get(), TRUE)
                                                                                   : -1;
    if (first < 0) first = added;
    // Only the first CD drive that was added is reported; later ones leave the index alone.
    if (cdIndex && *cdIndex < 0 && added >= 0 && volume && volume->drive_type == DRIVE_CDROM) *cdIndex = added;
  }
  ILFree(computer);
  return first;
}

int CDriveComboBoxCtl::AddMyComputer(const wchar_t* heading, int* cdIndex,
                                     const std::vector<kp::MountedVolume>& mounted) {
  AddHeading(heading, SDriveComboEntry::kOrdinary);
  return AddComputerVolumes(cdIndex, mounted);
}

int CDriveComboBoxCtl::AddDrives(const wchar_t* heading, const wchar_t* groupName,
                                 const std::vector<kp::MountedVolume>& mounted) {
  AddHeading(heading, SDriveComboEntry::kOrdinary);
  const std::vector<std::wstring> roots = FixedDriveRoots(mounted);
  int group = -1;
  if (roots.size() >= 2) {
    std::vector<kp::ComPtr<IKluPath>> locations;
    std::wstring text = std::wstring(groupName ? groupName : L"") + L" (";
    for (const std::wstring& root : roots) {
      kp::ComPtr<IKluPath> location;
      if (FAILED(KluCreateShellPathFromPath(root.c_str(), location.Put()))) continue;
      // The separator depends on the locations gathered, not on the loop position, so a first root
      // that fails leaves no leading semicolon. Roots A and B under the name N give "N (A;B)".
      if (!locations.empty()) text += L';';
      text += root;
      locations.push_back(location);
    }
    std::vector<IKluPath*> members;
    for (const auto& location : locations) members.push_back(location.Get());
    // Roots can fail in the loop above, so the count is tested again: a group of one would only
    // repeat a single drive. The raw pointers are borrowed from `locations`, which outlives the
    // call.
    if (members.size() >= 2) group = AddGroup(-1, members, (text + L')').c_str(), SDriveComboEntry::kOrdinary);
  }
  const int first = AddComputerVolumes(nullptr, mounted);
  return group >= 0 ? group : first;
}

const SDriveComboEntry* CDriveComboBoxCtl::Entry(int index) const {
  // Callers may pass GetCurSel() directly, as -1 for no selection gives null here. A null result
  // is also possible for an item whose data isn't set, so callers test for it.
  if (index < 0 || index >= GetCount()) return nullptr;
  const LRESULT data = SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index));
  return data == CB_ERR ? nullptr : reinterpret_cast<const SDriveComboEntry*>(data);
}

int CDriveComboBoxCtl::FirstHeading() const {
  for (int i = 0; i < GetCount(); ++i) {
    const SDriveComboEntry* entry = Entry(i);
    // The favourites section also ends the history when its heading has no text.
    if (entry && (entry->kind == 1 || (entry->flags & SDriveComboEntry::kFavorite))) return i;
  }
  // Without a section the whole list counts as history.
  return GetCount();
}

bool CDriveComboBoxCtl::HoldsLocation(int index, IKluPath* path) const {
  const SDriveComboEntry* entry = Entry(index);
  // A group never matches, even if the location is one of its members.
  if (!entry || entry->items.size() != 1) return false;
  const kp::ComPtr<IKluPath> own = LocationOf(entry->items[0]);
  return own && own->IsEqual(path) == S_OK;
}

int CDriveComboBoxCtl::SelectLocation(IKluPath* path) {
  if (!path) return -1;
  int index = -1;
  for (int i = 0; i < GetCount() && index < 0; ++i) {
    if (HoldsLocation(i, path)) index = i;
  }
  // A match among entries flagged kNeverReselected, as the favourites are, isn't selected itself;
  // the location is inserted at the top as a history entry instead. The index test must come first
  // because Entry gives null for -1.
  if (index < 0 || (Entry(index)->flags & SDriveComboEntry::kNeverReselected)) index = AddLocation(0, path, FALSE);
  if (index >= 0) SetCurSel(index);
  return index;
}

void CDriveComboBoxCtl::AddFavorites() {
  // Runs from the end so that a deletion doesn't shift the indexes still to be visited. The old
  // section goes before loading, so it also disappears when there are no favourites now.
  for (int i = GetCount() - 1; i >= 0; --i) {
    const SDriveComboEntry* entry = Entry(i);
    if (entry && (entry->flags & (SDriveComboEntry::kFavoritesHeading | SDriveComboEntry::kFavorite))) DeleteString(i);
  }
  CFavoriteFolders favorites;
  if (!favorites.Load() || favorites.GetCount() == 0) return;
  CString heading;
  heading.LoadStringW(AfxGetResourceHandle(), 30288);
  AddHeading(heading, SDriveComboEntry::kFavoritesHeading);
  for (int i = 0; i < favorites.GetCount(); ++i) {
    const SFavoriteFolder* favorite = favorites.GetAt(i, nullptr);
    AddGroup(-1, {favorite->path.Get()}, favorite->name.c_str(), SDriveComboEntry::kFavorite | SDriveComboEntry::kNeverReselected);
  }
}

// Deletes history entries whose location comes again further down and keeps at most 15,
// the selected one included; groups and the selected entry stay.
void CDriveComboBoxCtl::PruneHistory() {
  for (int i = FirstHeading() - 1; i >= 0; --i) {
    // Read again in each round, because deleting an entry above the selected one moves the
    // selection up by one.
    const int selected = GetCurSel();
    const SDriveComboEntry* entry = Entry(i);
    if (i == selected || !entry || entry->items.size() != 1) continue;
    const kp::ComPtr<IKluPath> path = LocationOf(entry->items[0]);
    bool repeated = false;
    // The search runs through the sections too, so a history entry gives way to the same drive or
    // favourite further down.
    for (int later = i + 1; later < GetCount() && !repeated && path; ++later) repeated = HoldsLocation(later, path.Get());
    // A selected entry below i takes one of the 15 places. With the selection at 20, indexes 14 to
    // 19 go and 0 to 13 stay, which makes 15 with the selected one; with the selection at 3,
    // indexes 0 to 14 stay.
    const int limit = (selected < 0 || selected < i) ? kMaxHistory : kMaxHistory - 1;
    if (repeated || i >= limit) DeleteString(i);
  }
}

void CDriveComboBoxCtl::PrepareDropDown() {
  // Favourites are rebuilt first so that pruning compares the history with the current ones; the
  // selection is read after both, since they can shift indexes.
  if (showFavorites) AddFavorites();
  PruneHistory();
  const int selected = GetCurSel();
  // With the first heading at 5, a selected entry 3 moves to the top, while entry 7 belongs to a
  // section and stays in place.
  if (selected <= 0 || FirstHeading() < selected) return;
  CString text;
  GetLBText(selected, text);
  void* entry = GetItemDataPtr(selected);
  SetItemDataPtr(selected, nullptr);  // the moved record must outlive the deleted entry
  DeleteString(selected);
  SetItemDataPtr(InsertString(0, text), entry);
  // Deleting the selected entry cleared the selection, so it is set again on the moved one.
  SetCurSel(0);
}

void CDriveComboBoxCtl::SaveHistory(const wchar_t* key) const {
  int written = 0;
  for (int i = 0; i < FirstHeading(); ++i) {
    const SDriveComboEntry* entry = Entry(i);
    if (!entry || entry->items.size() != 1) continue;
    const kp::ComPtr<IKluPath> path = LocationOf(entry->items[0]);
    const std::wstring name = kHistoryName + std::to_wstring(written);
    // The number advances only after a successful save, so the stored names run without gaps and
    // match the count written at the end.
    if (path && SUCCEEDED(KbaSaveRegObjectW(key, name.c_str(), path.Get(), 0))) ++written;
  }
  KbaSaveRegIntW(key, L"DriveComboBoxHistoryCount", written, 0);
}

void CDriveComboBoxCtl::LoadHistory(const wchar_t* key) {
  // Only the history is replaced; the sections below keep their entries.
  for (int i = FirstHeading() - 1; i >= 0; --i) DeleteString(i);
  const int count = KbaLoadRegIntW(key, L"DriveComboBoxHistoryCount", 0, 0, kMaxHistory, 0);
  // Each location goes in at index 0, so reading from the highest number down restores the order:
  // with a count of 3, values 2, 1 and 0 are inserted and 0 ends on top. A value that can't be
  // read is skipped.
  for (int i = count - 1; i >= 0; --i) {
    const std::wstring name = kHistoryName + std::to_wstring(i);
    kp::ComPtr<IKluPath> path;
    if (SUCCEEDED(KbaLoadRegObjectInterfaceW(key, name.c_str(), IID_IKluPath, path.PutVoid(), 0)) && path) {
      AddLocation(0, path.Get(), FALSE);
    }
  }
}

void CDriveComboBoxCtl::MeasureItem(LPMEASUREITEMSTRUCT item) {
  item->itemHeight = static_cast<UINT>(theThemeManager.GetDialogFontHeight() + 4);
}

void CDriveComboBoxCtl::DeleteItem(LPDELETEITEMSTRUCT item) {
  // Runs for deleted entries and when the list is destroyed. PrepareDropDown relies on a null
  // pointer being harmless to delete.
  delete reinterpret_cast<SDriveComboEntry*>(item->itemData);
}

std::wstring CDriveComboBoxCtl::EditText(int index) const {
  const SDriveComboEntry* entry = Entry(index);
  // Headings and groups have no single path, so their edit opens empty.
  if (!entry || entry->items.size() != 1) return L"";
  const std::wstring path = ItemFilePath(entry->items[0]);
  return path.empty() ? ItemTargetPath(entry->items[0]) : path;
}

RECT CDriveComboBoxCtl::EditRect() const {
  RECT client{};
  GetClientRect(&client);
  // For a client area of 200 by 24 and a scroll bar width of 17, this gives left 23, top 5, right
  // 180 and bottom 21, which leaves the drop-down button free.
  return RECT{client.left + 23, client.top + 5, client.right - ::GetSystemMetrics(SM_CXVSCROLL) - 3, client.bottom - 3};
}

BOOL CDriveComboBoxCtl::OpenEdit() {
  const int selected = GetCurSel();
  if (selected < 0) return FALSE;
  if (edit) {
    // The flag goes up before the window is destroyed, so replacing an open edit doesn't commit
    // its text.
    edit->beingDestroyed = TRUE;
    edit->DestroyWindow();
  }
  // The edit closed last is kept by CommitEdit and freed only here, when a new one is about to
  // open.
  closedEdit.reset();
  edit = std::make_unique<CDriveComboEditCtl>(this);
  edit->useScheme = 1;
  if (!edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, EditRect(), this, CDriveComboEditCtl::kId)) {
    edit.reset();
    return FALSE;
  }
  edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), FALSE);
  edit->SetWindowText(EditText(selected).c_str());
  edit->SetSel(0, -1);
  edit->SetFocus();
  if (editSink) editSink->OnEditOpened();
  return TRUE;
}

void CDriveComboBoxCtl::CommitEdit() {
  if (!edit || edit->beingDestroyed) return;
  // Destroying the window can lead back into this method, for example through the loss of focus;
  // the flag ends such a second call at the top.
  edit->beingDestroyed = TRUE;
  CString text;
  if (!edit->cancelled) edit->GetWindowText(text);
  edit->DestroyWindow();
  // The object is parked instead of deleted, because the call may come from one of its own message
  // handlers. `edit` is already empty when the sink is told, so the sink finds no open edit.
  closedEdit = std::move(edit);
  if (editSink) editSink->OnEditClosed(text.GetString());
}

bool CDriveComboBoxCtl::TakesPress(UINT message, POINT point) {
  if (GetDroppedState()) {
    auto* dropped = static_cast<CDriveComboListBoxCtl*>(GetListBox());
    if (!dropped || !dropped->m_hWnd) return false;
    // The point arrives in the combo's client coordinates and has to pass through screen
    // coordinates to be tested against the separate list window.
    ClientToScreen(&point);
    ::ScreenToClient(dropped->m_hWnd, &point);
    return dropped->IsHeadingAt(point);
  }
  RECT field{};
  GetClientRect(&field);
  field.right -= ::GetSystemMetrics(SM_CXVSCROLL);
  // The strip of the drop-down button was cut off above, so a press there still opens the list. A
  // release never opens the edit, and if OpenEdit fails the press gets its normal handling.
  if (message == WM_LBUTTONUP || !editable || GetCurSel() < 0 || !::PtInRect(&field, point)) return false;
  return OpenEdit() != FALSE;
}

LRESULT CDriveComboBoxCtl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
      if (TakesPress(message, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) return 0;
      break;
    case WM_SIZE: {
      const LRESULT result = CThemeComboBox::WindowProc(message, wParam, lParam);
      // The base class handles the new size first, and the open edit is then fitted to the new
      // client area.
      if (edit && edit->m_hWnd) edit->MoveWindow(EditRect());
      return result;
    }
    case WM_DESTROY:
      // The edit's window goes with the combo's children; its object stays until then.
      if (edit) edit->beingDestroyed = TRUE;
      if (edit) closedEdit = std::move(edit);
      break;
    default: break;
  }
  return CThemeComboBox::WindowProc(message, wParam, lParam);
}

BOOL CDriveComboBoxCtl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // CBN_DROPDOWN comes just before the list becomes visible, so the changes made here already show
  // when it opens.
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN) PrepareDropDown();
  return CThemeComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

