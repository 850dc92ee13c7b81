// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/assign/assign_dialog.h"

#include "kba/registry.h"
#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/shell/once_only_warnings.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

// The order of this list counts throughout: it sets the tab order and the stored page index, and
// is the order in which pages are loaded, validated and applied. The pages are members of the
// dialog, so the list holds plain pointers and frees nothing.
CDlgAssign::CDlgAssign() : CDialog(kTemplate, nullptr) {
  m_pages = {&m_pageText, &m_pageKeywords, &m_pageDateTime};
}

CDlgAssign::~CDlgAssign() = default;

// A null array or a negative count gives zero photos. Every call clears the marks: 40 photos get
// 40 zeros, and the run starts again from the first.
void CDlgAssign::SetItems(IKdaItem* const* items, int count) {
  m_ppItems = items;
  m_nItems = items != nullptr && count > 0 ? count : 0;
  m_done.assign(m_nItems, 0);
}

std::wstring CDlgAssign::Caption() const {
  wchar_t caption[256] = {};
  ::GetWindowTextW(m_hWnd, caption, 256);
  return caption;
}

BOOL CDlgAssign::OnInitDialog() {
  CDialog::OnInitDialog();
  if (const HWND combo = ::GetDlgItem(m_hWnd, kPresetsId)) m_presets.SubclassWindow(combo);
  CreateSheet();
  InitSettings(0);
  return TRUE;
}

void CDlgAssign::CreateSheet() {
  // Every tab carries a switchable box, the first one included.
  m_sheet.m_bFixedFirstPage = 0;
  // The pages have no windows yet; adding them only fixes their order.
  for (CAssignTextPP* page : m_pages) m_sheet.AddPage(page);
  m_sheet.EnableStackedTabs(FALSE);
  if (!CreatePropertySheetEx(&m_sheet, this, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0)) return;
  // Lets the Tab key move from the dialog's own controls into those of the child sheet.
  m_sheet.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  if (const HWND place = ::GetDlgItem(m_hWnd, kSheetPlaceId)) {
    RECT rect{};
    ::GetWindowRect(place, &rect);
    ::DestroyWindow(place);
    ScreenToClient(&rect);
    m_sheet.SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Every page gets its window; then the page last shown comes back (the last one when the
  // stored index names none).
  const int count = static_cast<int>(m_pages.size());
  // A page's window is created when it is first activated. Without this pass, pages never visited
  // would have no controls for UpdateControls to fill or ReadControls to read.
  for (int i = 0; i < count; ++i) m_sheet.SetActivePage(i);
  const int page = KbaLoadRegIntW(m_strKey.c_str(), kPageValue, 0, 0, 0, 0);
  m_sheet.SetActivePage(page >= 0 && page < count ? page : count - 1);
}

void CDlgAssign::InitSettings(int defaults) {
  // Must follow the subclassing of the combo box and the creation of the sheet, since loading
  // reaches into both the preset list and the page windows.
  CPresetManager::Attach(this, &m_presets, GetDlgItem(kDeletePresetId), m_strKey.c_str(), FALSE);
  if (defaults) {
    SelectDefault();
    return;
  }
  if (!m_strKey.empty()) LoadLastUsed();
  SyncPages();
}

void CDlgAssign::LoadSettings(CString key, BOOL useDefaults, BOOL) {
  if (m_strKey.empty() && !useDefaults) return;
  for (CAssignTextPP* page : m_pages) page->LoadSettings(key.GetString(), useDefaults);
}

void CDlgAssign::SaveSettings(CString key, BOOL) {
  if (m_strKey.empty()) return;
  for (CAssignTextPP* page : m_pages) page->SaveSettings(key.GetString());
}

void CDlgAssign::OnPresetApplied() { SyncPages(); }

// UpdateControls has to come first: the keywords page reads its controls back into its members in
// SetChecked, so with the order reversed the old lists would overwrite the settings just loaded.
void CDlgAssign::SyncPages() {
  for (CAssignTextPP* page : m_pages) {
    page->UpdateControls();
    page->SetChecked(page->m_nChecked, 1);
  }
}

// Besides checking, this moves what the controls show into the pages' members, which saving and
// applying then use. The erase flags are gathered over the pages, so two pages that both erase a
// value lead to one question.
BOOL CDlgAssign::ValidatePages() {
  int erases = 0;
  for (CAssignTextPP* page : m_pages) {
    int flags = 0;
    if (!page->ReadControls(&flags)) return FALSE;
    erases |= flags & CAssignTextPP::kErasesValue;
  }
  return !erases || ConfirmAssignTextErase(this);
}

BOOL CDlgAssign::ApplyPages(IKdaItem* item) {
  for (CAssignTextPP* page : m_pages) {
    if (!page->ApplyToItem(item)) return FALSE;
  }
  return TRUE;
}

BOOL CDlgAssign::ApplyToItem(IKdaItem* item) {
  return AssignToItem(item, [this](IKdaItem* photo) { return ApplyPages(photo); });
}

void CDlgAssign::SavePageIndex() { KbaSaveRegIntW(m_strKey.c_str(), kPageValue, m_sheet.GetActiveIndex(), 0); }

// Validation comes first because SaveLastUsed stores the members it fills. When the run stops
// early the dialog stays open with m_done kept for the next OK.
void CDlgAssign::OnOK() {
  if (!ValidatePages()) return;
  SavePageIndex();
  SaveLastUsed();
  AssignRun run;
  run.owner = this;
  run.caption = Caption();
  const BOOL reachedEnd =
      run.Run(m_ppItems, m_nItems, m_done, [this](IKdaItem* photo) { return ApplyPages(photo); });
  if (reachedEnd) Close(IDOK);
}

// The combo's entries are gone by the time the dialog hears it is destroyed: their key names
// are freed while they still stand.
void CDlgAssign::Close(int result) {
  FreeItemData();
  EndDialog(result);
}

// Keeps the page index but not the settings, so edits made before cancelling do not become the
// last used ones.
void CDlgAssign::OnCancel() {
  SavePageIndex();
  Close(IDCANCEL);
}

BOOL CDlgAssign::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kSavePresetId && code == BN_CLICKED) {
    SaveAs();
    return TRUE;
  }
  if (id == kDeletePresetId && code == BN_CLICKED) {
    DeleteSelected();
    return TRUE;
  }
  if (id == kDefaultsId && code == BN_CLICKED) {
    SelectDefault();
    return TRUE;
  }
  if (id == kPresetsId && code == CBN_SELCHANGE) {
    ApplySelected();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Setting the combo's selection from code sends no CBN_SELCHANGE, so clearing it here does not
// come back through OnCommand and load a preset over the edit.
LRESULT CDlgAssign::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == CAssignTextPP::kChangedMessage) {
    // The shown settings are no longer a stored preset; the delete button keeps its state.
    m_presets.SetCurSel(-1);
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

int DoAssignDialog(CWnd*, IKdaItem* const* items, int count, const wchar_t* keywordStorage,
                   const wchar_t* registryKey, int keywordsOnly) {
  CDlgAssign dialog;
  // The setters must run before DoModal, as OnInitDialog already uses the key and the pages ask
  // their host for the keyword folder while their windows are created.
  dialog.SetItems(items, count);
  dialog.SetKeywordStorage(keywordStorage);
  dialog.SetRegistryKey(registryKey);
  dialog.SetKeywordsOnly(keywordsOnly);
  dialog.DoModal();
  return 1;
}
