// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/keyword_page.h"

#include <algorithm>
#include <cwchar>
#include <optional>

#include "kba/kim_info.h"
#include "kbadlgs/res/keyword_page_ids.h"
#include "klu/utils/control_messages.h"
#include "klu/utils/item_detail.h"
#include "platform/gdi/objects.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/list_view.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

// Keeps a photo's keywords in three places that must agree: the keyword set, which is what gets
// saved, the sorted list rows, and the grayed nodes of the keyword tree, which mark what is
// already assigned. LoadData fills them from the item and keeps the raw list for IsModified to
// compare with. Assign, PasteKeywords and Remove change the set and the rows together, and
// SaveData turns the set back into a zero-separated list. New keywords go into the tree and reach
// the photo only when assigned.
constexpr uint32_t kKeywordsItem = 9;
constexpr size_t kMaxPastedCharacters = 16384;
constexpr size_t kMaxPastedKeyword = 127;
constexpr int kMaxRowText = 1024;
constexpr int kMaxNewName = 512;

// The keywords of a list of wide strings, each ended by a zero, the list by one more.
std::vector<const wchar_t*> ListEntries(const std::vector<wchar_t>& list) {
  std::vector<const wchar_t*> entries;
  // Each step skips a string and its zero: "sea", "sky" start at 0 and 4, and the extra zero at 8
  // ends the walk. The entries point into the list, so it must outlive them unchanged.
  for (size_t at = 0; at < list.size() && list[at];) {
    entries.push_back(&list[at]);
    at += std::wcslen(&list[at]) + 1;
  }
  return entries;
}

// The value of item 9, bounded by the size the item gives and ended by two zeros; empty when it
// cannot be read.
std::vector<wchar_t> ReadKeywords(IKdaItem* item) {
  const std::optional<ItemDetail> detail = ReadItemDetail(item, kKeywordsItem, DetailBuffers::kTextsAndLists);
  if (!detail || detail->buffer.empty()) return {};
  const auto* text = reinterpret_cast<const wchar_t*>(detail->buffer.data());
  // The buffer size is in bytes; an odd last byte is dropped by the division.
  return std::vector<wchar_t>(text, text + detail->buffer.size() / sizeof(wchar_t));
}

}  // namespace

CKeywordPP::CKeywordPP() : CPropertiesPP(IDD_KEYWORD_PAGE, 0) {}

CKeywordPP::~CKeywordPP() {
  if (tree) {
    // The tree's window has to go before the object behind it is freed.
    tree->Destroy();
    KwgFreeKeywordsCtrl(tree);
  }
  KimDeleteKeywordSet(keywords);
}

BOOL CKeywordPP::OnInitDialog() {
  CPropertiesPP::OnInitDialog();
  CreateTree();
  list.SubclassDlgItem(IDC_KP_LIST, this);
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  list.InsertColumn(0, L"");
  FitColumn();
  SendDlgItemMessageW(m_hWnd, IDC_KP_NEW_NAME, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                      FALSE);
  // The tree grows only in height; the list beside it takes up the extra width. Without a tree
  // object there is nothing to anchor.
  if (tree) AddToResizeStack(tree, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  AddToResizeStack(IDC_KP_LIST, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (const int id : {IDC_KP_NEW_NAME, IDC_KP_NEW, IDC_KP_DELETE})
    AddToResizeStack(id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  UpdateNewButton();
  return TRUE;
}

// The tree takes the placeholder's place and its place in the tab order, after the tree's
// label; a double click in it assigns.
void CKeywordPP::CreateTree() {
  const HWND place = ::GetDlgItem(m_hWnd, IDC_KP_TREE);
  tree = KwgAllocateKeywordsCtrl();
  // If the placeholder is missing, the tree object exists without a window, which is why other
  // methods test its window handle as well as the pointer.
  if (!tree || !place) return;
  RECT r{};
  ::GetWindowRect(place, &r);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  ::DestroyWindow(place);
  // The double click arrives as the Assign button's command, so OnCommand handles both in the same
  // way.
  tree->SetCmdNotify_LButtonDblClk(IDC_KP_ASSIGN);
  if (FAILED(tree->Create(r, this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE))) return;
  ::SetWindowLongPtrW(tree->m_hWnd, GWLP_ID, IDC_KP_TREE);
  ::SetWindowPos(tree->m_hWnd, ::GetDlgItem(m_hWnd, IDC_KP_TREE_LABEL), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Covers a folder that SetPaths was given before the tree had a window; a later SetPaths call
  // passes it on directly.
  if (!keywordFolder.empty()) tree->SetKeywordStorage(keywordFolder.c_str());
}

void CKeywordPP::FitColumn() {
  // A size message can arrive before the list is attached, and there is no column to fit then.
  if (!list.m_hWnd) return;
  RECT client{};
  list.GetClientRect(&client);
  // Leaves room for the vertical scroll bar, so its appearance does not bring up a horizontal one.
  list.SetColumnWidth(0, client.right - GetSystemMetrics(SM_CXVSCROLL));
}

BOOL CKeywordPP::OnSetActive() {
  FitColumn();
  return CPropertiesPP::OnSetActive();
}

void CKeywordPP::SetPaths(const wchar_t* folder, const wchar_t* /*audioEditor*/) {
  keywordFolder = folder ? folder : L"";
  if (tree && tree->m_hWnd && !keywordFolder.empty()) tree->SetKeywordStorage(keywordFolder.c_str());
}

void CKeywordPP::SaveTreeState(const wchar_t* key) const {
  if (tree && key && *key) tree->SaveToRegistry(key);
}

void CKeywordPP::LoadTreeState(const wchar_t* key) {
  if (tree && key && *key) tree->LoadFromRegistry(key);
}

std::vector<std::wstring> CKeywordPP::Keywords() const {
  std::vector<std::wstring> names;
  // Positions are handles, not indexes; 0 means there is no further keyword.
  for (uintptr_t at = keywords ? KimGetFirstKeywordPos(keywords) : 0; at; at = KimGetNextKeywordPos(keywords, at))
    names.emplace_back(KimGetKeywordAtPosW(keywords, at));
  return names;
}

int CKeywordPP::ClearData() {
  keywordsAtLoad.clear();
  // Empties the set but keeps it allocated, so LoadData creates it only once.
  if (keywords) KimClearKeywordSet(keywords);
  return 1;
}

void CKeywordPP::LoadData(IKdaItem* item) {
  ClearData();
  if (!keywords) keywords = KimCreateKeywordSet();
  // The set and the copy for comparison are filled even when the page has no window, so IsModified
  // and SaveData work for a page that was never shown.
  if (item) keywordsAtLoad = ReadKeywords(item);
  for (const wchar_t* keyword : ListEntries(keywordsAtLoad)) KimAddKeywordW(keywords, keyword);
  if (m_hWnd) {
    list.DeleteAllItems();
    // Clears the marks of the previous photo before those of this one are set.
    if (tree) tree->UngrayAll();
    for (const std::wstring& keyword : Keywords()) {
      AddRow(keyword.c_str());
      if (tree) tree->GrayKeyword(tree->FindKeyword(keyword.c_str()));
    }
  }
  InfoItemDetails details{};
  details.id = kKeywordsItem;
  // Either reason is enough: the keywords item cannot be written at all, or the page is read-only.
  bContentsReadOnly = IsDetailReadOnly(details) || bReadOnly;
  if (!m_hWnd) return;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_KP_ASSIGN), !bContentsReadOnly);
  list.EnableWindow(!bContentsReadOnly);
  if (tree && tree->m_hWnd) tree->EnableWindow(!bContentsReadOnly);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_KP_REMOVE), FALSE);
}

int CKeywordPP::IsModified() {
  if (!keywords) return 0;
  const std::vector<const wchar_t*> atLoad = ListEntries(keywordsAtLoad);
  // Equal counts alone prove nothing: replacing "sea" with "sky" leaves one keyword, and the
  // lookup below then finds "sea" gone. Removing a keyword and assigning it again counts as
  // unmodified, and order plays no part.
  if (static_cast<size_t>(KimGetKeywordCount(keywords)) != atLoad.size()) return 1;
  return std::any_of(atLoad.begin(), atLoad.end(),
                     [this](const wchar_t* keyword) { return KimGetKeywordPosW(keywords, keyword) == 0; })
             ? 1
             : 0;
}

int CKeywordPP::SaveData(IKdaItem* item) {
  if (!item) return 0;
  try {
    std::vector<wchar_t> value;
    for (const std::wstring& keyword : Keywords()) {
      value.insert(value.end(), keyword.begin(), keyword.end());
      value.push_back(L'\0');
    }
    InfoItemDetails details{};
    details.id = kKeywordsItem;
    details.type = kInfoTypeTextList;
    // The list's closing zero. "sea" and "sky" make 4 + 4 + 1 = 9 characters, 18 bytes; with no
    // keywords nothing is added, and a null buffer of size 0 is written.
    if (!value.empty()) value.push_back(L'\0');
    details.size = static_cast<uint32_t>(value.size() * sizeof(wchar_t));
    return SUCCEEDED(item->SetDetailValue(value.empty() ? nullptr : value.data(), &details)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// The list stays sorted by name without regard to case.
void CKeywordPP::AddRow(const wchar_t* keyword) {
  // Finds the first row that sorts after the new name, so a name equal but for case goes behind
  // the existing one. With rows "Alps" and "Sea", "lake" lands at 1.
  int at = 0;
  const int count = list.GetItemCount();
  while (at < count && lstrcmpiW(list.GetItemText(at, 0).GetString(), keyword) <= 0) ++at;
  ListViewInsertItem(list.m_hWnd, at, keyword);
}

void CKeywordPP::Assign() {
  // With Ctrl and Shift held the command pastes instead; it falls through to the tree's selection
  // only when the clipboard yields no text.
  if ((GetKeyState(VK_CONTROL) < 0) && (GetKeyState(VK_SHIFT) < 0) && PasteKeywords()) return;
  if (!::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_KP_ASSIGN)) || !tree) return;
  const int count = tree->GetSelectionCount();
  std::vector<KwgKeywordHandle> selected(static_cast<size_t>(std::max(count, 0)));
  if (count > 0) tree->DumpSelection(selected.data(), count);
  for (const KwgKeywordHandle node : selected) {
    // A grayed node is already assigned, and adding it again would give the list a second row.
    if (!node || tree->IsKeywordGrayed(node)) continue;
    tree->GrayKeyword(node);
    const wchar_t* name = tree->GetKeywordName(node);
    AddRow(name);
    KimAddKeywordW(keywords, name);
  }
}

// The clipboard's text is read no further than its block: at most the block's characters and
// never more than the paste limit, whether or not a zero ends it.
bool CKeywordPP::PasteKeywords() {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(m_hWnd)) return false;
  const HANDLE data = GetClipboardData(CF_UNICODETEXT);
  const auto* text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
  if (!text) {
    CloseClipboard();
    return false;
  }
  const size_t limit = std::min(GlobalSize(data) / sizeof(wchar_t), kMaxPastedCharacters);
  // Copied while the block is locked; the clipboard can then be released before the list and set
  // are updated.
  const std::wstring pasted(text, std::find(text, text + limit, L'\0'));
  GlobalUnlock(data);
  CloseClipboard();
  size_t start = 0;
  // A missing separator is clamped to the text's end, so the last piece needs none. "sea;sky\r\n"
  // gives "sea", "sky" and two empty pieces, which are skipped.
  while (start <= pasted.size()) {
    const size_t end = std::min(pasted.find_first_of(L";\n\r", start), pasted.size());
    const std::wstring piece = pasted.substr(start, end - start);
    // An overlong piece is dropped, not shortened. Checking the set each time also stops a name
    // repeated within the pasted text.
    if (!piece.empty() && piece.size() <= kMaxPastedKeyword && !KimGetKeywordPosW(keywords, piece.c_str())) {
      AddRow(piece.c_str());
      KimAddKeywordW(keywords, piece.c_str());
    }
    start = end + 1;
  }
  // Reports that there was text, even if no piece was added, so Assign does not go on to the tree.
  return true;
}

void CKeywordPP::Remove() {
  // A double click in the list comes here without the button, so the button's state is what keeps
  // a read-only photo's keywords in place.
  if (!::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_KP_REMOVE))) return;
  // The search restarts at the top because deleting a row shifts the indexes after it. The name
  // must be read before the row goes, since the tree and the set are looked up by it.
  for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(-1, LVNI_SELECTED)) {
    wchar_t text[kMaxRowText] = {};
    ListViewGetItemText(list.m_hWnd, row, 0, text, kMaxRowText);
    if (tree) tree->UngrayKeyword(tree->FindKeyword(text));
    list.DeleteItem(row);
    KimRemoveKeywordW(keywords, text);
  }
  UpdateRemoveButton();
}

void CKeywordPP::NewKeyword() {
  wchar_t name[kMaxNewName] = {};
  ::GetDlgItemTextW(m_hWnd, IDC_KP_NEW_NAME, name, kMaxNewName);
  if (!name[0] || !tree) return;
  // An existing name is reported and stays in the box with the focus on it, ready to be changed.
  if (tree->FindKeyword(name)) {
    wchar_t caption[128] = {};
    ::GetWindowTextW(m_hWnd, caption, 128);
    ::MessageBoxW(m_hWnd, CString(MAKEINTRESOURCEW(IDS_KP_KEYWORD_EXISTS)).GetString(), caption, MB_OK | MB_ICONERROR);
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_KP_NEW_NAME));
    return;
  }
  KwgKeywordHandle node = nullptr;
  tree->AddKeyword(nullptr, name, nullptr, nullptr, 0, &node);
  if (!node) return;
  tree->EnsureVisible(node);
  ::SetDlgItemTextW(m_hWnd, IDC_KP_NEW_NAME, L"");
}

void CKeywordPP::UpdateRemoveButton() {
  const bool selected = list.m_hWnd && list.GetSelectedCount() > 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_KP_REMOVE), selected && !bContentsReadOnly);
}

void CKeywordPP::UpdateNewButton() {
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_KP_NEW), ::GetWindowTextLengthW(::GetDlgItem(m_hWnd, IDC_KP_NEW_NAME)) > 0);
}

BOOL CKeywordPP::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_KP_ASSIGN: Assign(); return TRUE;
    case IDC_KP_REMOVE: Remove(); return TRUE;
    case IDC_KP_NEW: NewKeyword(); return TRUE;
    case IDC_KP_DELETE:
      // Acts on the tree alone; the photo's set and rows are not changed here.
      if (tree) tree->DeleteSelectedKeywords();
      return TRUE;
    case IDC_KP_NEW_NAME:
      if (HIWORD(wParam) == EN_CHANGE) UpdateNewButton();
      return TRUE;
    default: return CPropertiesPP::OnCommand(wParam, lParam);
  }
}

BOOL CKeywordPP::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_KP_LIST) {
    switch (header->code) {
      case NM_DBLCLK: Remove(); break;
      case NM_CLICK:
      case LVN_KEYDOWN:
      case LVN_ITEMCHANGED:
      // These notifications can each follow or accompany a change of selection, so the button is
      // recomputed from the list instead of from the event.
      case NM_KILLFOCUS: UpdateRemoveButton(); break;
      default: break;
    }
  }
  return CPropertiesPP::OnNotify(wParam, lParam, pResult);
}

LRESULT CKeywordPP::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class goes first, so that any resizing it does to the list is finished before the
  // column is fitted.
  const LRESULT result = CPropertiesPP::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) FitColumn();
  return result;
}
