// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/drive_combo_box.h"

#include <string>

#include "kba/media/aggregator_path.h"
#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/favorite_folders.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/win/text.h"
#include "platform/com/unknown.h"
#include "platform/shell/idlist.h"
#include "platform/shell/namespace.h"

namespace {

// Keeps a drop-down list of locations in which each row's item data points to an SDriveComboEntry
// that the row owns. Rows above the first heading are the history; headed sections of folders,
// drives and favourites follow. Selecting a location that has no reusable row puts a new one on
// top, and opening the list rebuilds the favourites, prunes the history and moves a selected
// history row to the top. CDriveComboBox wraps the combo box in a window that sizes it and reports
// the user's choices to its parent. LocationFromTypedText turns typed text into a location without
// touching the list.
constexpr int kMaxHistory = 15;
constexpr wchar_t kHistoryName[] = L"DriveComboBoxHistory";

// Null for a null item or when the item yields no path, so callers test the result before
// comparing or saving it.
kp::ComPtr<IKluPath> PathOf(IKdaItem* item) {
  kp::ComPtr<IKluPath> path;
  if (item) item->GetPath(path.Put());
  return path;
}

std::wstring FilePath(IKdaItem* item) {
  wchar_t text[1024] = {};
  return SUCCEEDED(item->GetFilePath(text, std::size(text))) ? text : L"";
}

std::wstring DisplayName(IKdaItem* item) {
  wchar_t text[1024] = {};
  return SUCCEEDED(item->GetDisplayName(text, std::size(text))) ? text : L"";
}

// The caller gets the item's reference and must release it, which it normally does by storing the
// item in an entry. A null path gives null.
IKdaItem* MakeItem(IKluPath* path) {
  IKdaItem* item = nullptr;
  if (!path || FAILED(path->CreateItem(GetAppMediaContext(), &item, 0, nullptr))) return nullptr;
  return item;
}

constexpr wchar_t kQueryScheme[] = L"index://";

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  const size_t length = std::wcslen(prefix);
  // The length test comes first, so text shorter than the prefix is never taken for a match.
  return text.size() >= length && kp::CompareNoCase(std::wstring_view(text).substr(0, length), prefix) == 0;
}

// A folder path of the typed text, resolved against the base; empty when it does not resolve.
std::wstring Resolved(const std::wstring& text, const wchar_t* base) {
  wchar_t out[MAX_PATH] = {};
  return ResolvePath(base ? base : L"", text.c_str(), out, nullptr, FALSE) ? out : L"";
}

kp::ComPtr<IKluPath> ShellLocation(const std::wstring& path) {
  kp::ComPtr<IKluPath> location;
  if (path.empty() || !(path == L"/" || DirectoryExists(path.c_str(), FALSE)) ||
      FAILED(KluCreateShellPathFromPath(path.c_str(), location.Put()))) {
    location.Reset();
  }
  return location;
}

kp::ComPtr<IKluPath> QueryLocation(const std::wstring& query) {
  kp::ComPtr<IKluPath> location;
  if (FAILED(KluCreateIndexQueryPath(query.c_str(), location.Put()))) location.Reset();
  return location;
}

// '*"first"+"second"': every quoted folder resolved and made a location, all of them one group.
kp::ComPtr<IKluPath> GroupLocation(const std::wstring& text, const wchar_t* base) {
  std::vector<kp::ComPtr<IKluPath>> members;
  const std::wstring separator = L"\"+\"";
  std::wstring rest = text.substr(2);
  if (!rest.empty() && rest.back() == L'"') rest.pop_back();
  for (size_t start = 0;;) {
    const size_t end = rest.find(separator, start);
    const std::wstring part = rest.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    // A part longer than the path limit ends the whole group before it is resolved.
    if (part.size() > MAX_PATH) return {};
    kp::ComPtr<IKluPath> member = ShellLocation(Resolved(part, base));
    if (!member) return {};
    members.push_back(member);
    if (end == std::wstring::npos) break;
    start = end + separator.size();
  }
  std::vector<IKluPath*> raw;
  for (const auto& member : members) raw.push_back(member.Get());
  kp::ComPtr<IKluPath> group;
  if (FAILED(KluCreateAggregatorPath(raw.data(), static_cast<int>(raw.size()), group.Put()))) group.Reset();
  return group;
}

// The words as a full-text query unless they name a search field of their own.
std::wstring QueryText(std::wstring text) {
  // Text of blanks only is erased entirely, since the search then returns npos and erase takes
  // everything.
  text.erase(0, text.find_first_not_of(L" \t"));
  if (StartsWithNoCase(text, kQueryScheme)) return text;
  for (const wchar_t* field : {L"ct:", L"ft:", L"gps:", L"label:", L"rating:", L"folder:"}) {
    if (StartsWithNoCase(text, field)) return kQueryScheme + text;
  }
  return kQueryScheme + (L"ft:" + text);
}

}  // namespace

kp::ComPtr<IKluPath> LocationFromTypedText(const std::wstring& text, const wchar_t* base) {
  if (text.empty()) return {};
  // The scheme and group forms are tested before the text is resolved as a path, so neither is
  // looked up as a folder name.
  if (StartsWithNoCase(text, kQueryScheme)) return QueryLocation(text);
  if (text.size() > 2 && text[0] == L'*' && text[1] == L'"') return GroupLocation(text, base);
  const std::wstring path = Resolved(text, base);
  if (path.empty()) return QueryLocation(QueryText(text));
  return ShellLocation(path);
}

// An entry owns one reference to each of its items, so deleting the entry is all the clean-up a
// row needs.
SDriveComboEntry::~SDriveComboEntry() {
  for (IKdaItem* item : items) item->Release();
}

// Takes the entry over whatever happens: the row owns it on success and it is deleted on failure.
// Callers must not use it afterwards. A negative index appends.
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
  IKdaItem* item = MakeItem(path);
  if (!item) return -1;
  auto* entry = new SDriveComboEntry;
  entry->items.push_back(item);
  // The display name also serves when a file path was wanted but the item has none, so the row is
  // not left blank for that reason.
  std::wstring text = displayName ? L"" : FilePath(item);
  if (text.empty()) text = DisplayName(item);
  return Insert(index, text.c_str(), entry);
}

int CDriveComboBoxCtl::AddGroup(int index, const std::vector<IKluPath*>& paths, const wchar_t* text, int32_t flags) {
  auto* entry = new SDriveComboEntry;
  entry->flags = flags;
  for (IKluPath* path : paths) {
    IKdaItem* item = MakeItem(path);
    if (!item) {
      // A group is added whole or not at all; deleting the entry releases the items made so far.
      delete entry;
      return -1;
    }
    entry->items.push_back(item);
  }
  return Insert(index, text, entry);
}

int CDriveComboBoxCtl::AddHeading(const wchar_t* text, int32_t flags) {
  // A section without heading text gets no heading row, and its locations can still be added after
  // it.
  if (!text || !*text) return -1;
  auto* entry = new SDriveComboEntry;
  entry->kind = 1;
  entry->flags = flags;
  return Insert(-1, text, entry);
}

// Returns the row of the first folder added, or -1 when none was. The heading goes in first and
// stays even then.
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
    // A failed add leaves first at -1, so the next folder that succeeds sets it.
    if (first < 0) first = added;
  }
  return first;
}

int CDriveComboBoxCtl::AddMyComputer(const wchar_t* heading) {
  AddHeading(heading, SDriveComboEntry::kOrdinary);
  PIDLIST_ABSOLUTE computer = nullptr;
  // The heading is already in the list at this point, so a failure here leaves it without rows.
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer))) return -1;
  int first = -1;
  for (PIDLIST_ABSOLUTE child : kp::shell::ShellChildren(computer, true, false)) {
    kp::ComPtr<IKluPath> path;
    // The path takes the child's list over.
    const int added = SUCCEEDED(KluCreateShellPathFromPidl(child, 0, path.Put())) ? AddLocation(-1, path.Get(), TRUE)
                                                                                   : -1;
    if (first < 0) first = added;
  }
  // Only the parent's list is freed here, after the children have been walked.
  ILFree(computer);
  return first;
}

// The pointer still belongs to the row and is good only until that row is deleted. An index out of
// range gives null, so the -1 that GetCurSel returns for no selection can be passed straight in.
const SDriveComboEntry* CDriveComboBoxCtl::Entry(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  const LRESULT data = SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index));
  return data == CB_ERR ? nullptr : reinterpret_cast<const SDriveComboEntry*>(data);
}

// The history is the range from 0 up to, but not including, this index. Without any heading or
// favourite the whole list counts as history.
int CDriveComboBoxCtl::FirstHeading() const {
  for (int i = 0; i < GetCount(); ++i) {
    const SDriveComboEntry* entry = Entry(i);
    // The favourites section also ends the history when its heading has no text.
    if (entry && (entry->kind == 1 || (entry->flags & SDriveComboEntry::kFavorite))) return i;
  }
  return GetCount();
}

// Headings have no item and groups have several, so neither matches a single location.
bool CDriveComboBoxCtl::HoldsLocation(int index, IKluPath* path) const {
  const SDriveComboEntry* entry = Entry(index);
  if (!entry || entry->items.size() != 1) return false;
  const kp::ComPtr<IKluPath> own = PathOf(entry->items[0]);
  return own && own->IsEqual(path) == S_OK;
}

// Returns the selected row, or -1 with the selection unchanged when the path is null or no row
// could be made.
int CDriveComboBoxCtl::SelectLocation(IKluPath* path) {
  if (!path) return -1;
  int index = -1;
  for (int i = 0; i < GetCount() && index < 0; ++i) {
    if (HoldsLocation(i, path)) index = i;
  }
  // The first match wins, so a history row is found before a favourite with the same location. If
  // the match is a favourite, its flag makes a new history row at 0 instead, which survives the
  // next rebuild of the favourites.
  if (index < 0 || (Entry(index)->flags & SDriveComboEntry::kNeverReselected)) index = AddLocation(0, path, FALSE);
  if (index >= 0) SetCurSel(index);
  return index;
}

void CDriveComboBoxCtl::AddFavorites() {
  // Walks from the bottom, because each deletion moves the rows below it up and would make a
  // forward loop skip one.
  for (int i = GetCount() - 1; i >= 0; --i) {
    const SDriveComboEntry* entry = Entry(i);
    if (entry && (entry->flags & (SDriveComboEntry::kFavoritesHeading | SDriveComboEntry::kFavorite))) DeleteString(i);
  }
  CFavoriteFolders favorites;
  // The old section is already gone here, so an empty or unreadable set of favourites leaves no
  // heading behind.
  if (!favorites.Load() || favorites.GetCount() == 0) return;
  CString heading;
  heading.LoadStringW(30288);
  AddHeading(heading, SDriveComboEntry::kFavoritesHeading);
  for (int i = 0; i < favorites.GetCount(); ++i) {
    const SFavoriteFolder* favorite = favorites.GetAt(i, nullptr);
    AddGroup(-1, {favorite->path.Get()}, favorite->name.c_str(), SDriveComboEntry::kFavorite | SDriveComboEntry::kNeverReselected);
  }
}

// Deletes history entries whose location comes again further down and keeps at most 15,
// the selected one included; groups and the selected entry stay.
void CDriveComboBoxCtl::PruneHistory() {
  // Going upwards keeps the indexes still to be visited valid and lets the lowest copy of a
  // repeated location survive.
  for (int i = FirstHeading() - 1; i >= 0; --i) {
    // Read again on each round, since deleting a row can change the index of the selected one.
    const int selected = GetCurSel();
    const SDriveComboEntry* entry = Entry(i);
    if (i == selected || !entry || entry->items.size() != 1) continue;
    const kp::ComPtr<IKluPath> path = PathOf(entry->items[0]);
    bool repeated = false;
    // The search runs to the end of the list, not just of the history, so a folder that also
    // appears in a later section loses its history row.
    for (int later = i + 1; later < GetCount() && !repeated && path; ++later) repeated = HoldsLocation(later, path.Get());
    // A selected row further down needs one of the 15 places. With 17 single rows and row 16
    // selected, the limit is 14: rows 15 and 14 go, and 14 rows plus the selected one remain. With
    // row 3 selected the limit is 15, and rows 16 and 15 go.
    const int limit = (selected < 0 || selected < i) ? kMaxHistory : kMaxHistory - 1;
    if (repeated || i >= limit) DeleteString(i);
  }
}

// Favourites are rebuilt before pruning, so that history rows repeating a favourite are found. The
// selection is read only after both steps, because they can shift it.
void CDriveComboBoxCtl::PrepareDropDown() {
  if (showFavorites) AddFavorites();
  PruneHistory();
  const int selected = GetCurSel();
  // No selection, a row already on top, and a row below the first heading all stay where they are.
  if (selected <= 0 || FirstHeading() < selected) return;
  CString text;
  GetLBText(selected, text);
  void* entry = GetItemDataPtr(selected);
  SetItemDataPtr(selected, nullptr);  // the moved record must outlive the deleted entry
  DeleteString(selected);
  // The same entry goes back under the new row, so its items are neither copied nor released.
  SetItemDataPtr(InsertString(0, text), entry);
  SetCurSel(0);
}

// Only single locations are stored; groups are passed over.
void CDriveComboBoxCtl::SaveHistory(const wchar_t* key) const {
  int written = 0;
  for (int i = 0; i < FirstHeading(); ++i) {
    const SDriveComboEntry* entry = Entry(i);
    if (!entry || entry->items.size() != 1) continue;
    const kp::ComPtr<IKluPath> path = PathOf(entry->items[0]);
    const std::wstring name = kHistoryName + std::to_wstring(written);
    // The number advances only after a successful save, so names run without gaps: a folder, a
    // group and a folder are stored under 0 and 1 with a count of 2.
    if (path && SUCCEEDED(KbaSaveRegObjectW(key, name.c_str(), path.Get(), 0))) ++written;
  }
  KbaSaveRegIntW(key, L"DriveComboBoxHistoryCount", written, 0);
}

void CDriveComboBoxCtl::LoadHistory(const wchar_t* key) {
  // The present history is cleared first; the sections below it stay.
  for (int i = FirstHeading() - 1; i >= 0; --i) DeleteString(i);
  const int count = KbaLoadRegIntW(key, L"DriveComboBoxHistoryCount", 0, 0, kMaxHistory, 0);
  // Read from last to first because each row is inserted at 0, which brings number 0 back to the
  // top. An entry that fails to load is skipped.
  for (int i = count - 1; i >= 0; --i) {
    const std::wstring name = kHistoryName + std::to_wstring(i);
    kp::ComPtr<IKluPath> path;
    if (SUCCEEDED(KbaLoadRegObjectInterfaceW(key, name.c_str(), IID_IKluPath, path.PutVoid(), 0)) && path) {
      AddLocation(0, path.Get(), FALSE);
    }
  }
}

void CDriveComboBoxCtl::MeasureItem(LPMEASUREITEMSTRUCT item) {
  // The font height plus 4 pixels: a height of 16 gives rows of 20.
  item->itemHeight = static_cast<UINT>(theThemeManager.GetDialogFontHeight() + 4);
}

// Frees the record when its row goes. A null pointer is harmless, which PrepareDropDown relies on
// when it detaches a record before deleting the row.
void CDriveComboBoxCtl::DeleteItem(LPDELETEITEMSTRUCT item) {
  delete reinterpret_cast<SDriveComboEntry*>(item->itemData);
}

BOOL CDriveComboBoxCtl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The list is put in order when it is about to open; the base class still gets the message
  // afterwards.
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_DROPDOWN) PrepareDropDown();
  return CThemeComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CDriveComboBox::Create(CWnd* parent, const RECT& rect, UINT id, DWORD style) {
  // The mask drops the low 16 style bits, which have control-specific meanings: 0x00800003 becomes
  // 0x00800000.
  if (!CWnd::Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | (style & ~0xFFFFu), rect, parent, id)) {
    return FALSE;
  }
  RECT client{};
  GetClientRect(&client);
  // A drop-down combo box's height includes its open list, so a window 25 pixels high gives a
  // control 375 high. Layout adds the same amount.
  client.bottom += 350;  // the drop-down list's height
  return combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                      client, this, kComboId);
}

int CDriveComboBox::AddSpecialFolders() {
  CString heading;
  heading.LoadStringW(30985);
  return combo.AddSpecialFolders(heading);
}

int CDriveComboBox::AddMyComputer() {
  CString heading;
  heading.LoadStringW(30287);
  return combo.AddMyComputer(heading);
}

void CDriveComboBox::SelectPath(IKluPath* path) {
  if (!path) return;
  if (fileSystemOnly) {
    wchar_t text[1024] = {};
    // With fileSystemOnly set, a location that has no path text is ignored and the selection
    // stays.
    if (FAILED(KluGetPathStringFromShellPathObjHack(path, text, std::size(text))) || !*text) return;
  }
  combo.SelectLocation(path);
}

// 0 for a heading or no selection, 1 for a single location, and the member count for a group.
// GetSelectedPathPart accepts n below this number.
int CDriveComboBox::GetSelectedPathDepth() const {
  const SDriveComboEntry* entry = combo.Entry(combo.GetCurSel());
  return entry ? static_cast<int>(entry->items.size()) : 0;
}

void CDriveComboBox::GetSelectedPathPart(int n, IKluPath** out) const {
  if (!out) return;
  *out = nullptr;
  const SDriveComboEntry* entry = combo.Entry(combo.GetCurSel());
  if (!entry || n < 0 || n >= static_cast<int>(entry->items.size())) return;
  // The caller receives the path through out and releases it; out was cleared first, so an early
  // return leaves null there.
  entry->items[static_cast<size_t>(n)]->GetPath(out);
}

void CDriveComboBox::Layout() {
  RECT client{};
  GetClientRect(&client);
  combo.SetWindowPos(nullptr, client.left, client.top, client.right - client.left,
                     client.bottom - client.top + 350, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDriveComboBox::NotifySelection(UINT code) {
  const SDriveComboEntry* entry = combo.Entry(combo.GetCurSel());
  // Headings and groups have no single path to report, so choosing one sends nothing.
  if (!entry || entry->items.size() != 1) return;
  const kp::ComPtr<IKluPath> path = PathOf(entry->items[0]);
  if (!path) return;
  NMDRIVECOMBO notice{{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code}, path.Get()};
  if (CWnd* parent = GetParent()) {
    // SendMessage returns only after the parent has handled the notice, so the notice on the stack
    // and the path held here stay valid throughout.
    parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&notice));
  }
}

LRESULT CDriveComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: Layout(); break;
    // The font belongs to the inner combo box, so the message ends here and does not reach the
    // base class.
    case WM_SETFONT: combo.SendMessage(WM_SETFONT, wParam, lParam); return 0;
    case WM_COMMAND:
      // CBN_SELCHANGE comes from the user's choice and not from SetCurSel, so SelectPath does not
      // notify the parent.
      if (LOWORD(wParam) == kComboId && HIWORD(wParam) == CBN_SELCHANGE) NotifySelection(kDriveComboSelChange);
      break;
    // The combo box is destroyed while this window, its owner, still exists to receive its
    // messages.
    case WM_DESTROY: combo.DestroyWindow(); break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
