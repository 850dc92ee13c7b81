// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/search/search_keywords_page.h"

#include <vector>

#include "kba/registry.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

// Runs the dialog page that turns typed or picked keywords into the filter's keyword condition.
// OnInitDialog builds the tree first, then restores mode, history and check state, and ends in
// SetChecked, whose Enable works on the finished controls. While the page is open the controls
// hold the current values, and Read copies them into m_strText and m_nMode before AddSelection,
// OnApply or OnOK uses them. OnOK stores the page's state and then writes the filter; with a null
// m_pFilter only the stored state changes.
constexpr wchar_t kPageValue[] = L"PageKeywords";
constexpr wchar_t kModeValue[] = L"KeywordsMode";
constexpr wchar_t kHistory[] = L"SearchExifKeywords";

}  // namespace

// The object must go back through KwgFreeKeywordsCtrl, the counterpart of KwgAllocateKeywordsCtrl,
// and not through delete. A window that still exists is destroyed first.
void CSearchKeywordsPage::TreeFree::operator()(CKwgKeywords* tree) const {
  if (tree->GetSafeHwnd() != nullptr) tree->Destroy();
  KwgFreeKeywordsCtrl(tree);
}

CSearchKeywordsPage::CSearchKeywordsPage() : CCheckPropertyPage(kTemplate) {}

BOOL CSearchKeywordsPage::OnInitDialog() {
  CCheckPropertyPage::OnInitDialog();
  CreateTree();
  const wchar_t* key = m_strRegistryKey.c_str();
  m_nMode = KbaLoadRegIntW(key, kModeValue, 1, 0, kWithoutKeywords, 0);
  m_cmbText.SubclassDlgItem(kTextId, this);
  m_cmbText.LoadHistory(kHistory);
  m_cmbText.SubclassEdit();
  const HWND mode = ::GetDlgItem(m_hWnd, kModeId);
  for (const UINT text : kModeTexts) {
    ::SendMessageW(mode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text).c_str()));
  }
  ::SendMessageW(mode, CB_SETCURSEL, m_nMode, 0);
  SetChecked(KbaLoadRegBOOLW(key, kPageValue, FALSE, 0), 1);
  return TRUE;
}

// The tree takes the hidden placeholder's place and sends the add command on a double click.
void CSearchKeywordsPage::CreateTree() {
  const HWND placeholder = ::GetDlgItem(m_hWnd, kTreeId);
  m_pTree.reset(KwgAllocateKeywordsCtrl());
  // Without a placeholder the tree object stays but has no window, which is why Enable tests the
  // window as well as the pointer.
  if (!m_pTree || placeholder == nullptr) return;
  if (CKluCoordinator* coordinator = GetCoordinator()) {
    if (const wchar_t* folder = coordinator->GetKeywordsDataFolder(true)) m_pTree->SetKeywordStorage(folder);
  }
  RECT place{};
  ::GetWindowRect(placeholder, &place);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  ::ShowWindow(placeholder, SW_HIDE);
  m_pTree->SetCmdNotify_LButtonDblClk(kAddId);
  // A failed creation drops the object, so later code finds a null pointer and the page goes on
  // with typed keywords alone.
  if (FAILED(m_pTree->Create(place, this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0))) {
    m_pTree.reset();
    return;
  }
  m_pTree->LoadFromRegistry(m_strRegistryKey.c_str());
}

// The window test lets Reset uncheck the page while it has no window.
void CSearchKeywordsPage::SetChecked(int state, int updateTab) {
  CCheckPropertyPage::SetChecked(state, updateTab);
  if (m_hWnd != nullptr) Enable();
}

void CSearchKeywordsPage::Enable() {
  ::EnableWindow(::GetDlgItem(m_hWnd, kModeId), m_nChecked);
  const int mode = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kModeId, CB_GETCURSEL, 0, 0));
  // Modes 0 to 2 work on listed keywords, so the text, the add button and the tree are usable.
  // Mode 3 needs no keywords, and a combo without a selection gives -1; both switch them off.
  const BOOL listed = m_nChecked && mode >= 0 && mode < kWithoutKeywords;
  ::EnableWindow(::GetDlgItem(m_hWnd, kTextId), listed);
  ::EnableWindow(::GetDlgItem(m_hWnd, kAddId), listed);
  if (m_pTree && m_pTree->GetSafeHwnd() != nullptr) ::EnableWindow(m_pTree->GetSafeHwnd(), listed);
}

void CSearchKeywordsPage::Read() {
  CString text;
  m_cmbText.GetWindowText(text);
  m_strText = text.GetString();
  const auto mode = ::SendDlgItemMessageW(m_hWnd, kModeId, CB_GETCURSEL, 0, 0);
  // A combo without a selection falls back to 1, the same default as in OnInitDialog and Reset.
  m_nMode = mode < 0 ? 1 : static_cast<int>(mode);
}

// For example, text lake with the names red deer and fox gives lake "red deer" fox. With no names
// the text comes back unchanged, without a trailing blank.
std::wstring CSearchKeywordsPage::AddNames(const std::wstring& text, const std::wstring* names, int count) {
  std::wstring added;
  for (int i = 0; i < count; ++i) {
    if (!added.empty()) added += L' ';
    const bool quoted = names[i].find(L' ') != std::wstring::npos;
    added += quoted ? L"\"" + names[i] + L"\"" : names[i];
  }
  if (added.empty()) return text;
  return text.empty() ? added : text + L" " + added;
}

void CSearchKeywordsPage::AddSelection() {
  if (!m_pTree || !m_pTree->IsSelection()) return;
  // The first call only asks for the count, the second fills the buffer; just the entries that the
  // second call reports are used.
  const int count = m_pTree->DumpSelection(nullptr, 0);
  std::vector<KwgKeywordHandle> nodes(static_cast<size_t>(count));
  const int dumped = m_pTree->DumpSelection(nodes.data(), count);
  std::vector<std::wstring> names;
  for (int i = 0; i < dumped; ++i) {
    if (const wchar_t* name = m_pTree->GetKeywordName(nodes[static_cast<size_t>(i)])) names.emplace_back(name);
  }
  // Takes in what the user has typed so far, so that the names are added to it and do not replace
  // it.
  Read();
  const std::wstring text = AddNames(m_strText, names.data(), static_cast<int>(names.size()));
  m_cmbText.SetCurSel(-1);
  m_cmbText.SetWindowText(text.c_str());
}

BOOL CSearchKeywordsPage::OnApply() {
  Read();
  // Text made of blanks alone counts as no keyword, so a checked page in modes 0 to 2 is refused
  // with it.
  if (m_nChecked && m_nMode != kWithoutKeywords && m_strText.find_first_not_of(L' ') == std::wstring::npos) {
    return Refuse(kNoKeywordText, kTextId);
  }
  return CCheckPropertyPage::OnApply();
}

void CSearchKeywordsPage::OnOK() {
  Read();
  const wchar_t* key = m_strRegistryKey.c_str();
  if (m_pTree) m_pTree->SaveToRegistry(key);
  // Stored for an unchecked page too, so its mode is back when the sheet is next opened.
  KbaSaveRegBOOLW(key, kPageValue, m_nChecked, 0);
  KbaSaveRegIntW(key, kModeValue, m_nMode, 0);
  if (!m_strText.empty()) m_cmbText.AddToHistory(m_strText.c_str(), FALSE);
  m_cmbText.SaveHistory();
  if (m_pFilter == nullptr) return;
  if (m_nChecked && m_nMode == kWithoutKeywords) {
    m_pFilter->SetKeywordMode(4);
    m_pFilter->SetKeywords(nullptr);
  } else if (m_nChecked && !m_strText.empty()) {
    // The filter's mode numbers are one above the combo's: entry 1 becomes 2. Above, 4 stands for
    // photos without keywords; below, 0 goes with cleared keywords.
    m_pFilter->SetKeywordMode(m_nMode + 1);
    m_pFilter->SetKeywordsText(m_strText.c_str());
  } else {
    m_pFilter->SetKeywordMode(0);
    m_pFilter->SetKeywords(nullptr);
  }
}

void CSearchKeywordsPage::Reset() {
  m_nMode = 1;
  m_strText.clear();
  if (m_hWnd != nullptr) {
    ::SendDlgItemMessageW(m_hWnd, kModeId, CB_SETCURSEL, m_nMode, 0);
    m_cmbText.SetCurSel(-1);
    m_cmbText.SetWindowText(L"");
  }
  // Comes last because Enable reads the mode selected above.
  SetChecked(0, 1);
}

BOOL CSearchKeywordsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id == kModeId && HIWORD(wParam) == CBN_SELCHANGE) {
    Enable();
  } else if (id == kAddId && (HIWORD(wParam) == BN_CLICKED || lParam == 0)) {
    AddSelection();
    return TRUE;
  }
  return CCheckPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CSearchKeywordsPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The tree's window goes with the page's children; the object is freed after them.
  if (message == WM_NCDESTROY) m_pTree.reset();
  return CCheckPropertyPage::WindowProc(message, wParam, lParam);
}
