// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's keyword panel at the left of the thumbnails with its splitter: made once the
// browser's window has shown, or when the layout first shows it, laid out and shown as the panel
// setting says, its store in the options' keywords data folder; its commands put the selected
// keywords into the selected photos or into the browse filter.
#include <algorithm>
#include <string>

#include "kbadlgs/keyword_tree.h"
#include "klu/browser/browser_frame.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/win/global_memory.h"

namespace {

// Ties the keyword control to the browser in two stages: MakeKeywordPanel allocates and configures
// it without a window, and EnsureKeywordPanel later makes the window and the splitter, then loads
// the store and the saved state. Layout reaches the second stage through PlaceKeywordPanel. Until
// m_bKeywordPanelMade is set, a store refresh does nothing and a registry key is only remembered.
// Commands are tested and run on the selection read from the control as a zero-separated list.
constexpr UINT kAddToSelectionCommand = 10488;

}  // namespace

// The control comes from KwgAllocateKeywordsCtrl, so it must go back through the matching free
// function, not through delete.
void CKluBrowser::KeywordPanelFree::operator()(CKwgKeywords* panel) const { KwgFreeKeywordsCtrl(panel); }

CKluBrowser::KeywordPanelPtr CKluBrowser::MakeKeywordPanel(BOOL themed) {
  KeywordPanelPtr panel(KwgAllocateKeywordsCtrl());
  // A failed allocation gives an empty pointer, which the other methods take as a browser without
  // a keyword panel.
  if (!panel) return panel;
  panel->UseTheme(themed);
  panel->UseDialogFont(0);
  panel->EnableDragDropSource(1);
  panel->EnableFocusMonitor(1);
  panel->EnableCaption(1);
  panel->EnableEditBar(1);
  AFX_MODULE_STATE* state = AfxGetStaticModuleState();
  // TestKeywordCommand and OnKeywordCommand compare with this same id, so it must change in all
  // three places together.
  panel->SetCmdNotify_IDM_KEYWORDS_ADDTOBROWSESELECTION(kAddToSelectionCommand, state, 0);
  panel->SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_AND(10489, state, 0);
  panel->SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_OR(10492, state, 0);
  panel->SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_NOT(10491, state, 0);
  panel->SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_NONE(10490, state, 0);
  panel->SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_WO(10493, state, 0);
  return panel;
}

BOOL CKluBrowser::CreateKeywordPanel() {
  if (!m_pKeywords) return FALSE;
  RECT client{};
  GetClientRect(&client);
  RECT panel = client;
  // In a client area 180 wide starting at 0, a stored width of 220 gives a right edge of 180.
  panel.right = std::min(client.right, client.left + m_nKeywordPanelWidth);
  const DWORD shown = m_bKeywordPanel ? WS_VISIBLE : 0;
  if (FAILED(m_pKeywords->Create(panel, this, WS_CHILD | shown, 0))) return FALSE;
  ::SetWindowLongPtrW(m_pKeywords->GetSafeHwnd(), GWLP_ID, kKeywordPanelId);
  const int width = CKluBrowserKeywordSplitter::GetWidth();
  return m_wndKeywordSplitter.CreateEx(0, nullptr, L"", WS_CHILD | shown, panel.right, panel.top, width,
                                       panel.bottom - panel.top, m_hWnd,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kKeywordSplitterId)));
}

BOOL CKluBrowser::EnsureKeywordPanel() {
  if (m_bKeywordPanelMade) return TRUE;
  // On failure the made flag stays unset, so the next call tries again.
  if (GetSafeHwnd() == nullptr || m_bDestroying || !CreateKeywordPanel()) return FALSE;
  // Set before the refresh below, which returns at once while the flag is false and would leave
  // the new panel without its store.
  m_bKeywordPanelMade = true;
  RefreshKeywordStorage();
  // The key was remembered by LoadKeywordPanelState, possibly before there was a window to load
  // into.
  if (!m_keywordPanelKey.empty()) m_pKeywords->LoadFromRegistry(m_keywordPanelKey.c_str());
  return TRUE;
}

void CKluBrowser::DestroyKeywordPanel() {
  if (m_pKeywords && m_pKeywords->GetSafeHwnd() != nullptr) m_pKeywords->Destroy();
  if (m_wndKeywordSplitter.GetSafeHwnd() != nullptr) m_wndKeywordSplitter.DestroyWindow();
}

void CKluBrowser::PlaceKeywordPanel(RECT& rest) {
  // EnsureKeywordPanel comes last in the test, so laying out a browser whose panel is switched off
  // does not create the window.
  const bool shown = m_bKeywordPanel && m_pKeywords && EnsureKeywordPanel();
  if (!shown) {
    if (m_pKeywords && m_pKeywords->GetSafeHwnd() != nullptr) m_pKeywords->ShowWindow(SW_HIDE);
    if (m_wndKeywordSplitter.GetSafeHwnd() != nullptr) m_wndKeywordSplitter.ShowWindow(SW_HIDE);
    return;
  }
  constexpr UINT kPlace = SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW;
  const int height = rest.bottom - rest.top;
  m_pKeywords->SetWindowPos(nullptr, rest.left, rest.top, m_nKeywordPanelWidth, height, kPlace);
  m_pKeywords->Invalidate(FALSE);
  const int width = CKluBrowserKeywordSplitter::GetWidth();
  m_wndKeywordSplitter.SetWindowPos(nullptr, rest.left + m_nKeywordPanelWidth, rest.top, width, height, kPlace);
  // With a rest from 0 to 200, a panel of 220 and a splitter of 4, the left edge stops at 200
  // instead of 224, so the width left is never negative.
  rest.left = std::min(rest.right, rest.left + m_nKeywordPanelWidth + width);
}

void CKluBrowser::RefreshKeywordStorage() {
  CKluCoordinator* coordinator = GetCoordinator();
  // A panel not made yet reads the store when it is.
  if (!m_pKeywords || !m_bKeywordPanelMade || coordinator == nullptr) return;
  if (const wchar_t* folder = coordinator->GetKeywordsDataFolder(true)) m_pKeywords->SetKeywordStorage(folder);
}

void CKluBrowser::SaveKeywordPanelState(const wchar_t* key) const {
  if (m_pKeywords) m_pKeywords->SaveToRegistry(key);
}

void CKluBrowser::LoadKeywordPanelState(const wchar_t* key) {
  // Kept even when the window exists; a null key is stored as empty, which EnsureKeywordPanel
  // takes as nothing to load.
  m_keywordPanelKey = key != nullptr ? key : L"";
  if (m_pKeywords && m_pKeywords->GetSafeHwnd() != nullptr) m_pKeywords->LoadFromRegistry(key);
}

std::wstring CKluBrowser::SelectedKeywords() const {
  std::wstring list;
  if (!m_pKeywords) return list;
  // The block belongs to this method from here on and is freed below whether or not it could be
  // locked.
  HGLOBAL block = m_pKeywords->DumpSelectionAsStringList();
  if (block == nullptr) return list;
  if (const auto* names = static_cast<const wchar_t*>(::GlobalLock(block))) {
    // Steps from name to name until it meets an empty one: for "a", "bc" and the final zero, end
    // moves from 0 to 2 to 5, and six characters are copied.
    const wchar_t* end = names;
    while (*end != L'\0') end += std::wcslen(end) + 1;
    // The names with their ends and the list's final zero.
    list.assign(names, end + 1);
    ::GlobalUnlock(block);
  }
  ::GlobalFree(block);
  return list;
}

// The leading TRUE asks the operations whether they could run, without running them. Adding needs
// at least one keyword, while a filter command is asked even without keywords, with null in their
// place.
BOOL CKluBrowser::TestKeywordCommand(UINT id) {
  const std::wstring keywords = SelectedKeywords();
  if (id == kAddToSelectionCommand) return !keywords.empty() && AddKeywordsToSelection(TRUE, keywords.c_str());
  const int mode = QuickFilterModeOf(id);
  return mode >= 0 && SetQuickFilter(TRUE, keywords.empty() ? nullptr : keywords.c_str(), mode);
}

BOOL CKluBrowser::OnKeywordCommand(UINT id) {
  const int mode = QuickFilterModeOf(id);
  // Foreign ids leave here, before the control is made to dump its selection.
  if (id != kAddToSelectionCommand && mode < 0) return FALSE;
  const std::wstring keywords = SelectedKeywords();
  if (id == kAddToSelectionCommand) {
    if (!keywords.empty()) AddKeywordsToSelection(FALSE, keywords.c_str());
  } else {
    SetQuickFilter(FALSE, keywords.empty() ? nullptr : keywords.c_str(), mode);
  }
  // An add command without keywords still counts as handled, so it is not offered to others.
  return TRUE;
}

bool CKluBrowser::IsKeywordEditorActive() const { return m_pKeywords && m_pKeywords->HasInplaceEditFocus(); }

bool CKluBrowser::IsKeywordPanelWindow(LPARAM window) const {
  // The test for zero matters: a panel without a window has a null handle, which a null window
  // would otherwise match.
  return m_pKeywords && window != 0 && reinterpret_cast<HWND>(window) == m_pKeywords->GetSafeHwnd();
}
