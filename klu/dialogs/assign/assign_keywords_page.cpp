// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/assign/assign_keywords_page.h"

#include "kba/kim_info.h"
#include "klu/dialogs/assign/keyword_list.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_view.h"
#include "platform/ui/user.h"

namespace {

constexpr DWORD kTreeOptions = 512;
constexpr int kEntryLength = 1024;

// The window test lets this be asked before the list is subclassed.
bool HasSelection(const CListCtrl& list) { return list.m_hWnd != nullptr && list.GetSelectedCount() > 0; }

}  // namespace

// The control's window is destroyed before its object is handed back to the library that allocated
// it.
void CAssignTextPPKeywords::TreeFree::operator()(CKwgKeywords* tree) const {
  if (tree == nullptr) return;
  tree->Destroy();
  KwgFreeKeywordsCtrl(tree);
}

CAssignTextPPKeywords::~CAssignTextPPKeywords() {
  KimDeleteKeywordSet(m_hRemove);
  KimDeleteKeywordSet(m_hAdd);
}

// Copies the set into strings, so callers can loop over it without holding positions into the set.
// Position 0 marks the end, and set 0 gives an empty result.
std::vector<std::wstring> CAssignTextPPKeywords::KeywordsOf(HKEYWORDSET set) {
  std::vector<std::wstring> keywords;
  if (set == 0) return keywords;
  for (uintptr_t at = KimGetFirstKeywordPos(set); at != 0; at = KimGetNextKeywordPos(set, at)) {
    if (const wchar_t* keyword = KimGetKeywordAtPosW(set, at)) keywords.emplace_back(keyword);
  }
  return keywords;
}

// Clears everything first, so nothing of the previous preset survives. A reset ends there: page
// checked, both sets empty, nothing removed. The lists stay empty until UpdateControls fills them
// from the sets.
void CAssignTextPPKeywords::LoadSettings(const std::wstring& key, int reset) {
  if (m_pTree && m_pTree->GetSafeHwnd() != nullptr) {
    m_pTree->LoadFromRegistry((key + L"\\KeywordPanel").c_str());
    m_pTree->DeselectAllKeywords();
    // Gray marks a keyword that already stands in one of the two lists. The lists are emptied
    // below, so all marks must go; FillList sets them again for the loaded keywords.
    m_pTree->UngrayAll();
  }
  m_bRemoveAll = 0;
  if (m_hRemove != 0) KimClearKeywordSet(m_hRemove);
  if (m_hAdd != 0) KimClearKeywordSet(m_hAdd);
  if (m_listRemove.m_hWnd != nullptr) m_listRemove.DeleteAllItems();
  if (m_listAdd.m_hWnd != nullptr) m_listAdd.DeleteAllItems();
  m_nChecked = 1;
  if (reset) return;
  KimLoadRegKeywordSet(key.c_str(), L"SetRemove", m_hRemove, 0);
  KimLoadRegKeywordSet(key.c_str(), L"SetAdd", m_hAdd, 0);
  LoadPageInt(key, L"RemoveAllK", m_bRemoveAll);
  LoadPageInt(key, L"KWEnabled", m_nChecked);
}

void CAssignTextPPKeywords::SaveSettings(const std::wstring& key) {
  SavePageInt(key, L"KWEnabled", m_nChecked);
  SavePageInt(key, L"RemoveAllK", m_bRemoveAll);
  KimSaveRegKeywordSet(key.c_str(), L"SetRemove", m_hRemove, 0);
  KimSaveRegKeywordSet(key.c_str(), L"SetAdd", m_hAdd, 0);
  if (m_pTree && m_pTree->GetSafeHwnd() != nullptr) m_pTree->SaveToRegistry((key + L"\\KeywordPanel").c_str());
}

// Replaces the set rather than adding to it, so keywords taken out of the list vanish from it too.
// The handle is passed by reference because the caller's old one is no longer valid after the
// deletion.
void CAssignTextPPKeywords::ReadList(const CListCtrl& list, HKEYWORDSET& set) {
  KimDeleteKeywordSet(set);
  set = KimCreateKeywordSet();
  for (int i = 0; i < list.GetItemCount(); ++i) KimAddKeywordW(set, list.GetItemText(i, 0).GetString());
}

int CAssignTextPPKeywords::ReadControls(int* flags) {
  if (flags != nullptr) *flags = 0;
  // Without a window the loaded members stand as they are; reading lists that do not exist would
  // empty the sets.
  if (m_hWnd == nullptr) return 1;
  m_bRemoveAll = ::IsDlgButtonChecked(m_hWnd, kRemoveAllId) == BST_CHECKED;
  ReadList(m_listAdd, m_hAdd);
  ReadList(m_listRemove, m_hRemove);
  return 1;
}

// Shows a set and grays its keywords in the tree, so that PutSelectionInto will not take them a
// second time. A keyword the tree does not know is still listed, and so is kept when the list is
// read back.
void CAssignTextPPKeywords::FillList(CListCtrl& list, HKEYWORDSET set) {
  list.DeleteAllItems();
  for (const std::wstring& keyword : KeywordsOf(set)) {
    if (m_pTree) {
      const KwgKeywordHandle node = m_pTree->FindKeyword(keyword.c_str());
      if (node != nullptr && !m_pTree->IsKeywordGrayed(node)) m_pTree->GrayKeyword(node);
    }
    list.InsertItem(0, keyword.c_str());
  }
}

void CAssignTextPPKeywords::UpdateControls() {
  if (m_hWnd == nullptr) return;
  ::CheckDlgButton(m_hWnd, kRemoveAllId, m_bRemoveAll ? BST_CHECKED : BST_UNCHECKED);
  FillList(m_listRemove, m_hRemove);
  FillList(m_listAdd, m_hAdd);
  EnableCreate();
  EnableLists();
}

void CAssignTextPPKeywords::EnableCreate() {
  const bool typed = ::GetWindowTextLengthW(::GetDlgItem(m_hWnd, kNewTextId)) > 0;
  EnableControl(kCreateId, typed && Enabled());
}

// Sets every control from three states: page checked, remove-all and list selection. With
// remove-all on, the remove list and its buttons are disabled while the add side stays usable, so
// a photo's keywords can be replaced by a new set.
void CAssignTextPPKeywords::EnableLists() {
  const bool enabled = Enabled();
  const bool removing = enabled && !m_bRemoveAll;
  if (m_pTree && m_pTree->GetSafeHwnd() != nullptr) ::EnableWindow(m_pTree->GetSafeHwnd(), enabled);
  for (int id : {kAddListId, kRemoveAllId, kNewTextId, kToAddId}) EnableControl(id, enabled);
  for (int id : {kRemoveListId, kToRemoveId}) EnableControl(id, removing);
  EnableControl(kOutOfRemoveId, removing && HasSelection(m_listRemove));
  EnableControl(kOutOfAddId, enabled && HasSelection(m_listAdd));
  EnableCreate();
}

void CAssignTextPPKeywords::SetChecked(int state, int updateTab) {
  int ignored = 0;
  // Brings list edits into the sets before the state changes. After loading settings,
  // UpdateControls must therefore run before this, or the sets are refilled from outdated lists.
  if (m_hWnd != nullptr) ReadControls(&ignored);
  CCheckPropertyPage::SetChecked(state, updateTab);
  if (m_hWnd != nullptr) EnableLists();
}

int CAssignTextPPKeywords::ApplyToItem(IKdaItem* item) {
  const std::vector<std::wstring> remove = KeywordsOf(m_hRemove), add = KeywordsOf(m_hAdd);
  // An unchecked page or one with nothing to do counts as success and leaves the photo's keywords
  // untouched. Remove-all with an empty add set does go on, since it has to clear them.
  if (!Enabled() || (!m_bRemoveAll && remove.empty() && add.empty())) return 1;
  std::vector<std::wstring> photo;
  // With remove-all the old keywords do not matter, so they are not read and the list starts
  // empty.
  if (!m_bRemoveAll) {
    InfoItemDetails details{};
    details.id = kKeywordsItem;
    details.type = kInfoTypeTextList;
    // The first call has no buffer and only asks for the size in bytes; the second fetches the
    // value.
    if (item->GetDetailValue(nullptr, &details) == S_OK && details.size > 0) {
      // One extra character keeps the text terminated. A size of 24 bytes gives 13 characters, of
      // which 12 are offered to the second call and passed to SplitKeywordList; the last stays
      // zero.
      std::vector<wchar_t> value(details.size / sizeof(wchar_t) + 1, L'\0');
      details.size = static_cast<uint32_t>((value.size() - 1) * sizeof(wchar_t));
      // Giving up here makes ApplyPages fail, so the old keywords are not replaced by a list built
      // without them.
      if (FAILED(item->GetDetailValue(value.data(), &details))) return 0;
      photo = SplitKeywordList(value.data(), value.size() - 1);
    }
  }
  const std::vector<wchar_t> value = JoinKeywordList(AssignKeywords(std::move(photo), m_bRemoveAll != 0, remove, add));
  InfoItemDetails details{};
  details.id = kKeywordsItem;
  details.type = kInfoTypeTextList;
  details.size = static_cast<uint32_t>(value.size() * sizeof(wchar_t));
  return item->SetDetailValue(value.empty() ? nullptr : value.data(), &details) == S_OK ? 1 : 0;
}

// Puts the keyword tree where the template's placeholder stands. The control may end up missing or
// without a window, which is why other methods test m_pTree and its window handle before use.
void CAssignTextPPKeywords::CreateTree() {
  const HWND placeholder = ::GetDlgItem(m_hWnd, kTreePlaceId);
  m_pTree.reset(KwgAllocateKeywordsCtrl());
  if (!m_pTree || placeholder == nullptr) return;
  RECT place{};
  ::GetWindowRect(placeholder, &place);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  ::ShowWindow(placeholder, SW_HIDE);
  ::DestroyWindow(placeholder);
  const std::wstring storage = GetKeywordStorage();
  if (!storage.empty()) m_pTree->SetKeywordStorage(storage.c_str());
  // A double click in the tree arrives as the command of the add button, so OnCommand handles both
  // alike.
  m_pTree->SetCmdNotify_LButtonDblClk(kToAddId);
  if (FAILED(m_pTree->Create(place, this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, kTreeOptions))) {
    m_pTree.reset();
    return;
  }
  // Places the tree behind this control in the z-order, which is also the order the Tab key
  // follows.
  if (const HWND after = ::GetDlgItem(m_hWnd, kTreeAfterId)) {
    ::SetWindowPos(m_pTree->GetSafeHwnd(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

BOOL CAssignTextPPKeywords::OnInitDialog() {
  CAssignTextPP::OnInitDialog();
  // The button is only hidden; OnCommand still answers its command.
  if (const HWND button = ::GetDlgItem(m_hWnd, kDeleteId)) ::ShowWindow(button, SW_HIDE);
  CreateTree();
  m_listAdd.SubclassWindow(::GetDlgItem(m_hWnd, kAddListId));
  m_listRemove.SubclassWindow(::GetDlgItem(m_hWnd, kRemoveListId));
  for (CListCtrl* list : {&m_listAdd, &m_listRemove}) {
    if (list->m_hWnd == nullptr) continue;
    RECT client{};
    list->GetClientRect(&client);
    list->InsertColumn(0, L"", LVCFMT_LEFT, client.right - 20);
    // The mask equals the value, so just this one style changes and the list's other extended
    // styles stay.
    list->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  }
  ::SendDlgItemMessageW(m_hWnd, kNewTextId, EM_LIMITTEXT, kNewTextLength, 0);
  UpdateControls();
  return TRUE;
}

// Moves the tree's selection into a list. Grayed keywords are skipped because they already stand
// in one of the lists; thus a keyword picked here cannot be both added and removed.
void CAssignTextPPKeywords::PutSelectionInto(CListCtrl& list) {
  if (!m_pTree) return;
  // The call without a buffer returns the number of selected keywords, which sizes the array for
  // the second call.
  const int count = m_pTree->DumpSelection(nullptr, 0);
  if (count <= 0) return;
  std::vector<KwgKeywordHandle> nodes(count, nullptr);
  const int taken = m_pTree->DumpSelection(nodes.data(), count);
  for (int i = 0; i < taken; ++i) {
    if (nodes[i] == nullptr || m_pTree->IsKeywordGrayed(nodes[i])) continue;
    m_pTree->GrayKeyword(nodes[i]);
    list.InsertItem(0, m_pTree->GetKeywordName(nodes[i]));
  }
  NotifyChanged();
}

void CAssignTextPPKeywords::TakeOutOf(CListCtrl& list) {
  if (!HasSelection(list)) return;
  // The index moves on only past rows that stay. With rows 1 and 2 of four selected, deleting row
  // 1 moves the old row 2 up to 1, where the next turn finds it.
  for (int i = 0; i < list.GetItemCount();) {
    if ((list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) == 0) {
      ++i;
      continue;
    }
    const CString text = list.GetItemText(i, 0).Left(kEntryLength);
    if (m_pTree) {
      // Frees the keyword in the tree, so that it can be put into either list again.
      if (const KwgKeywordHandle node = m_pTree->FindKeyword(text.GetString())) m_pTree->UngrayKeyword(node);
    }
    list.DeleteItem(i);
  }
  NotifyChanged();
}

// Adds the typed keyword to the tree only; it reaches a photo once it is put into the add list. A
// name the tree already has is refused, and the text stays in the box for correction, as it does
// when adding fails.
void CAssignTextPPKeywords::CreateKeyword() {
  wchar_t text[kNewTextLength + 1] = {};
  ::GetDlgItemTextW(m_hWnd, kNewTextId, text, kNewTextLength + 1);
  if (text[0] == L'\0' || !m_pTree) return;
  if (m_pTree->FindKeyword(text) != nullptr) {
    wchar_t title[256] = {};
    ::GetWindowTextW(m_hWnd, title, 256);
    AppMessageBox(m_hWnd, LoadText(kExistsText).c_str(), MB_OK | MB_ICONERROR, title);
    ::SetFocus(::GetDlgItem(m_hWnd, kNewTextId));
    return;
  }
  KwgKeywordHandle node = nullptr;
  if (SUCCEEDED(m_pTree->AddKeyword(nullptr, text, nullptr, nullptr, 0, &node)) && node != nullptr) {
    m_pTree->EnsureVisible(node);
    ::SetDlgItemTextW(m_hWnd, kNewTextId, L"");
  }
}

BOOL CAssignTextPPKeywords::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kNewTextId && code == EN_CHANGE) {
    EnableCreate();
    return TRUE;
  }
  if (code != BN_CLICKED) return CAssignTextPP::OnCommand(wParam, lParam);
  switch (id) {
    case kCreateId: CreateKeyword(); return TRUE;
    case kDeleteId:
      if (m_pTree) m_pTree->DeleteSelectedKeywords();
      return TRUE;
    case kRemoveAllId:
      // The member is switched here because EnableLists decides by it; ReadControls later takes
      // the value from the box itself.
      m_bRemoveAll = !m_bRemoveAll;
      EnableLists();
      NotifyChanged();
      return TRUE;
    case kToAddId: PutSelectionInto(m_listAdd); return TRUE;
    case kToRemoveId: PutSelectionInto(m_listRemove); return TRUE;
    case kOutOfAddId: TakeOutOf(m_listAdd); return TRUE;
    case kOutOfRemoveId: TakeOutOf(m_listRemove); return TRUE;
    default: return CAssignTextPP::OnCommand(wParam, lParam);
  }
}

BOOL CAssignTextPPKeywords::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  const bool add = header->idFrom == kAddListId, remove = header->idFrom == kRemoveListId;
  if (add || remove) {
    // These events can change the selection, on which the take-out buttons depend.
    if (header->code == NM_CLICK || header->code == LVN_KEYDOWN || header->code == NM_KILLFOCUS) {
      EnableLists();
      *pResult = 0;
      return TRUE;
    }
    // A double click on a row is turned into the matching take-out button's command, so both ways
    // run through TakeOutOf.
    if (header->code == NM_DBLCLK) {
      ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(add ? kOutOfAddId : kOutOfRemoveId, BN_CLICKED), 0);
      *pResult = 0;
      return TRUE;
    }
  }
  return CAssignTextPP::OnNotify(wParam, lParam, pResult);
}
