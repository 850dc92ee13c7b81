// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's filter and search: the browser filter is the master copy, changed first and then
// copied into the open folder's own filter group by group, after which the folder lists its items
// again through it. A search shows its results as a location of its own whose folder runs a search
// worker; the browser starts and stops it and polls it until it is done.
#include <cwchar>

#include "kba/archive.h"
#include "kba/media_events.h"
#include "klu/browser/browser_frame.h"
#include "klu/dialogs/search/search_sheet.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/cursor.h"

namespace {

// Condition groups: the type filter that follows the formats options, and what the user sets.
constexpr uint32_t kTypeGroups = KDA_FILTER_KINDS | KDA_FILTER_EXTENSIONS;
constexpr uint32_t kUserGroups = 0xFFFC;

constexpr UINT kFilterCaption = 30267;
constexpr UINT kSearchCaption = 30270;
// Search bar and status texts.
constexpr UINT kStopText = 30088;
constexpr UINT kStartText = 30089;
constexpr UINT kSearchingText = 30090;
constexpr UINT kSearchDoneText = 30092;
constexpr UINT kNotStartedText = 30093;

// The keyword panel's browse-filter commands and the quick-filter mode each gives.
struct QuickFilterCommand {
  UINT command;
  int mode;
};
constexpr QuickFilterCommand kQuickFilterCommands[] = {
    {10493, 0}, {10489, 1}, {10492, 2}, {10491, 3}, {10490, 4},
};

}  // namespace

IKdaFilter* CKluBrowser::BrowserFilter() {
  if (m_folder.GetFilter() == nullptr) {
    kp::ComPtr<IKdaFilter> made;
    made.Attach(KdaCreateFilter(GetAppMediaContext()));
    m_folder.SetFilter(made.Get());
  }
  return m_folder.GetFilter();
}

bool CKluBrowser::IsFilterEmpty() const {
  IKdaFilter* filter = m_folder.GetFilter();
  return filter == nullptr || !filter->HasConditions(kUserGroups);
}

// ---- Filter changes ----

void CKluBrowser::ApplyFilterChange(uint32_t groups, bool clear, bool relayout) {
  IKdaFilter* browser = BrowserFilter();
  if (browser == nullptr) return;
  if (clear) browser->Reset(groups);
  IKdaFolder* folder = m_folder.GetFolder();
  kp::ComPtr<IKdaFilter> own;
  if (folder == nullptr || FAILED(folder->GetFilter(own.Put())) || !own) return;
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  // The reload's folder events only mark what changed; the view is drawn once at the end.
  m_folder.BeginReload();
  if (clear) {
    own->Reset(groups);
  } else {
    browser->CopyTo(groups, own.Get());
  }
  if (relayout) RecalcLayout();
  own->Prepare();
  folder->Refresh();
  KdaCheckForEvents(0);
  m_folder.FinishReload();
  ::SetCursor(previous);
}

void CKluBrowser::ViewRefreshAll() {
  if (m_wndThumbs.GetSafeHwnd() == nullptr) return;
  // The same items keep their pictures; only the cells are placed again.
  m_wndThumbs.RecalcLayout(4);
  m_wndThumbs.Redraw(FALSE);
}

void CKluBrowser::RunFilterDialog() {
  IKdaFilter* filter = BrowserFilter();
  if (filter == nullptr) return;
  CSearchSheet sheet(kFilterCaption, this, filter, nullptr, nullptr, 1);
  if (sheet.DoModal() == IDOK) ApplyFilterChange(kUserGroups, false, true);
}

void CKluBrowser::ClearFilter() {
  if (IsFilterEmpty()) {
    RunFilterDialog();
  } else {
    ApplyFilterChange(kUserGroups, true, true);
  }
}

void CKluBrowser::SetTypeFilter(uint32_t imageTypes, const KdaExtFilter* extensions) {
  IKdaFilter* filter = BrowserFilter();
  if (filter == nullptr) return;
  filter->SetImageTypeMask(imageTypes);
  filter->SetExtFilter(extensions);
  ApplyFilterChange(kTypeGroups, false, false);
}

BOOL CKluBrowser::SetQuickFilter(BOOL test, const wchar_t* keywords, int mode) {
  if (test) return TRUE;
  const bool needsList = mode != 0 && mode != 4;
  if (needsList && (keywords == nullptr || *keywords == L'\0')) return FALSE;
  IKdaFilter* filter = BrowserFilter();
  if (filter == nullptr) return FALSE;
  filter->SetKeywordMode(mode);
  filter->SetKeywords(needsList ? keywords : nullptr);
  ApplyFilterChange(KDA_FILTER_KEYWORDS, false, true);
  return TRUE;
}

int CKluBrowser::QuickFilterModeOf(UINT command) {
  for (const QuickFilterCommand& entry : kQuickFilterCommands) {
    if (entry.command == command) return entry.mode;
  }
  return -1;
}

// ---- Searches ----

void CKluBrowser::RunSearchDialog() {
  if (!m_folder.HasFolder()) return;
  void* archive = nullptr;
  if (SUCCEEDED(m_folder.GetFolder()->BindItemToObject(nullptr, IID_IKdaArchive, &archive, FALSE)) && archive) {
    kp::ComPtr<IKdaArchive> held;
    held.Attach(static_cast<IKdaArchive*>(archive));
    RunArchiveSearchDialog(held.Get());
    return;
  }
  StopSearch();
  kp::ComPtr<IKdaFilter> condition;
  condition.Attach(KdaCreateFilter(GetAppMediaContext()));
  if (!condition) return;
  SetFocus();
  KluSearchLocations locations;
  CSearchSheet sheet(kSearchCaption, this, condition.Get(), &locations, m_folder.GetPath(), 0);
  if (sheet.DoModal() == IDOK) SearchInFolder(locations.paths, locations.includeSubfolders, condition.Get());
}

BOOL CKluBrowser::SearchInFolder(const std::vector<kp::ComPtr<IKluPath>>& locations, int includeSubfolders,
                                 IKdaFilter* condition) {
  StopSearch();
  if (condition == nullptr) return FALSE;
  if (IKdaFilter* browser = BrowserFilter()) browser->CopyTo(kTypeGroups, condition);
  std::vector<IKluPath*> roots;
  for (const kp::ComPtr<IKluPath>& location : locations) roots.push_back(location.Get());
  kp::ComPtr<IKluPath> results;
  if (roots.empty() || FAILED(KluCreateSearchPath(roots.data(), static_cast<int>(roots.size()), includeSubfolders,
                                                  condition, results.Put()))) {
    return FALSE;
  }
  if (!m_folder.OpenPath(0, results.Get(), nullptr)) return FALSE;
  if (m_spSearch) StartSearch();
  return TRUE;
}

BOOL CKluBrowser::OpenQuery(IKluPath* queryLocation, IKdaFilter* filter) {
  if (queryLocation == nullptr || filter == nullptr) return FALSE;
  kp::ComPtr<IKdaFilter> previous(BrowserFilter());
  kp::ComPtr<IKdaFilter> taken(m_folder.GetSavedFilter());
  m_folder.SetSavedFilter(nullptr);
  kp::ComPtr<IKdaFilter> aside = taken;
  if (!aside) {
    aside.Attach(KdaCreateFilter(GetAppMediaContext()));
    if (aside && previous) previous->CopyTo(KDA_FILTER_ALL, aside.Get());
  }
  // A query over the location already shown is not bound again: the open folder takes the
  // new condition instead.
  const bool shown = m_folder.GetPath() != nullptr && m_folder.GetPath()->IsEqual(queryLocation) == S_OK;
  m_folder.SetFilter(filter);
  if (shown ? RefusesFolders() : !m_folder.OpenPath(0, queryLocation, nullptr)) {
    // Nothing is shown: the folder and its filter stay as they were.
    m_folder.SetFilter(previous.Get());
    m_folder.SetSavedFilter(taken.Get());
    return FALSE;
  }
  m_folder.SetSavedFilter(aside.Get());
  if (shown) ApplyFilterChange(KDA_FILTER_ALL, false, false);
  return TRUE;
}

void CKluBrowser::StartSearch() {
  if (!m_spSearch) return;
  // A search with nothing to walk, or one that ran, refuses; the bar then stays as it was.
  m_spSearch->Start();
  m_nLaidOutResults = -1;
  SetTimer(kSearchTimer, kSearchPollMs, nullptr);
  UpdateSearchBar();
  RecalcLayout();
  if (m_wndThumbs.GetSafeHwnd() != nullptr) m_wndThumbs.Invalidate(TRUE);
}

void CKluBrowser::StopSearch() {
  if (!m_spSearch) return;
  if (GetSafeHwnd() != nullptr) KillTimer(kSearchTimer);
  m_spSearch->Stop();
  if (GetSafeHwnd() != nullptr) {
    UpdateSearchBar();
    RecalcLayout();
  }
  m_spSearch = nullptr;
}

void CKluBrowser::OnSearchTimer() {
  ShowNewSearchResults();
  if (m_spSearch && m_spSearch->IsStarted() && m_spSearch->IsFinished() == 1) StopSearch();
}

void CKluBrowser::ShowNewSearchResults() {
  int32_t count = 0;
  if (!m_folder.HasFolder() || FAILED(m_folder.GetFolder()->GetItemCount(&count, KDA_LIST_ITEMS)) ||
      count == m_nLaidOutResults) {
    return;
  }
  m_nLaidOutResults = count;
  ViewRefreshAll();
}

void CKluBrowser::OnSearchChanged() {
  kp::ComPtr<IKdaSearch> search;
  if (IUnknown* object = m_folder.GetSearch()) object->QueryInterface(IID_IKdaSearch, search.PutVoid());
  // A search of the folder that goes is stopped first.
  if (m_spSearch && m_spSearch.Get() != search.Get()) StopSearch();
  m_spSearch = search;
  UpdateSearchBar();
  RecalcLayout();
}

bool CKluBrowser::IsSearchPending() const { return m_spSearch && !m_spSearch->IsStarted(); }

bool CKluBrowser::IsSearchBarShown() const {
  return m_spSearch && !(m_spSearch->IsStarted() && m_spSearch->IsFinished() == 1);
}

void CKluBrowser::UpdateSearchBar() {
  if (!m_spSearch) return;
  UINT pane = 0;
  if (!m_spSearch->IsStarted()) {
    m_searchBar = {kNotStartedText, kStartText, kStartSearchCommand};
  } else if (m_spSearch->IsFinished() == 1) {
    pane = kSearchDoneText;
  } else {
    pane = kSearchingText;
    m_searchBar = {kSearchingText, kStopText, kStopSearchCommand};
  }
  m_strStatusText = pane != 0 ? LoadText(pane).c_str() : L"";
  if (m_wndStatusBar.GetSafeHwnd() != nullptr) m_wndStatusBar.SetPaneText(0, m_strStatusText);
  ShowSearchBarState();
}

// ---- Commands ----

BOOL CKluBrowser::OnSearchCommand(UINT id) {
  switch (id) {
    case kFilterDialogCommand:
      RunFilterDialog();
      return TRUE;
    case kClearFilterCommand:
      ClearFilter();
      return TRUE;
    case kSearchDialogCommand:
      RunSearchDialog();
      return TRUE;
    case kStartSearchCommand:
      StartSearch();
      return TRUE;
    case kStopSearchCommand:
      StopSearch();
      return TRUE;
    case kToggleSearchCommand:
      if (m_spSearch) {
        StopSearch();
      } else {
        RunSearchDialog();
      }
      return TRUE;
    case kEscapeCommand:
      // A search stops first; else the selection goes; else the filter bar's condition panels close.
      if (m_spSearch) {
        StopSearch();
      } else if (m_folder.HasSelection()) {
        SendMessage(WM_COMMAND, kDeselectAllCommand, 0);
      } else {
        CloseFilterPanels();
      }
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CKluBrowser::UpdateSearchCommand(CCmdUI* state) {
  if (state->m_nID == kClearFilterCommand) {
    state->Enable(!IsFilterEmpty());
    return TRUE;
  }
  if (state->m_nID == kToggleSearchCommand) {
    state->Enable(TRUE);
    state->SetCheck(m_spSearch ? 1 : 0);
    return TRUE;
  }
  return FALSE;
}
