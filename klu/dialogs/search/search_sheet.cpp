// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/search/search_sheet.h"

#include <vector>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/user.h"

// Joins the search pages into one sheet that works on a single filter and registry key. The
// constructor hands the filter to the pages of both modes but adds only those for the folder or
// the archive search. The pages are members and live as long as the sheet, while m_spFilter holds
// the filter for them. OnInitDialog arranges the buttons, makes the page windows and returns to
// the remembered tab. WindowProc catches the Reset button and saves the active tab as the sheet is
// destroyed.
CSearchSheet::CSearchSheet(UINT captionId, CWnd* parent, IKdaFilter* filter, KluSearchLocations* locations,
                           IKluPath* current, int filterMode, IKdaArchive* archive)
    : CResizePropertySheet(captionId, parent, 0), m_spFilter(filter), m_nFilterMode(filterMode),
      m_nArchiveMode(archive != nullptr ? 1 : 0) {
  m_pageFile.Prepare(filter, locations, current, filterMode);
  m_pageArchive.Prepare(filter, archive);
  m_pageDate.SetFilter(filter);
  m_pageExif.SetFilter(filter);
  m_pageKeywords.SetFilter(filter);
  m_pageAdvExif.SetFilter(filter);
  m_pageGps.SetFilter(filter);
  m_pageText.SetFilter(filter);
  // The archive answers no camera data, position or text conditions.
  const std::vector<CCheckPropertyPage*> pages =
      m_nArchiveMode ? std::vector<CCheckPropertyPage*>{&m_pageArchive, &m_pageDate, &m_pageExif, &m_pageKeywords}
                     : std::vector<CCheckPropertyPage*>{&m_pageFile,     &m_pageDate, &m_pageExif, &m_pageKeywords,
                                                        &m_pageAdvExif, &m_pageGps,  &m_pageText};
  for (CCheckPropertyPage* page : pages) {
    AddPage(page);
    // Must be set before a page's window is made: the keywords and text pages load their values
    // from this key in OnInitDialog.
    page->SetRegistryKey(kRegistryKey);
  }
  EnableStackedTabs(FALSE);
}

BOOL CSearchSheet::OnInitDialog() {
  CResizePropertySheet::OnInitDialog();
  PlaceButtons();
  if (!m_nFilterMode) SetDlgItemText(IDOK, LoadText(kSearchText).c_str());
  // Every page makes its window once, so that each takes part in OK.
  for (int i = 0; i < GetPageCount(); ++i) SetActivePage(i);
  const int active = KbaLoadRegIntW(kRegistryKey, kActivePageValue, 0, 0, 0x7fff, 0);
  // Both modes share the stored index. A 5 saved by the seven-page folder search is too high for
  // the archive's four pages, so the sheet then stays on index 3, the last one activated by the
  // loop.
  if (active < GetPageCount()) SetActivePage(active);
  // The shown page's first field takes the keys (the name, on the first page).
  if (CPropertyPage* page = GetActivePage()) {
    if (const HWND first = ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE)) {
      ::SetFocus(first);
      // FALSE tells the dialog manager that the focus is already set; with TRUE it would move it
      // to its own default control.
      return FALSE;
    }
  }
  return TRUE;
}

// Cancel takes Apply's place, OK goes beside it, and Reset stands on the left.
void CSearchSheet::PlaceButtons() {
  const auto placeOf = [this](int id) {
    RECT place{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, id), &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    return place;
  };
  const HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW);
  const HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
  const HWND ok = ::GetDlgItem(m_hWnd, IDOK);
  RECT cancelPlace = placeOf(IDCANCEL);
  const int width = cancelPlace.right - cancelPlace.left;
  if (apply != nullptr) {
    const RECT applyPlace = placeOf(ID_APPLY_NOW);
    // The right edges are aligned and Cancel keeps its width: with Cancel at 100 to 175 and Apply
    // at 181 to 256, Cancel moves to 181 to 256.
    cancelPlace.left = applyPlace.right - width;
    cancelPlace.right = applyPlace.right;
    ::SetWindowPos(cancel, nullptr, cancelPlace.left, cancelPlace.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::ShowWindow(apply, SW_HIDE);
  }
  // OK ends 8 pixels left of Cancel's final place: in the same example an OK 75 wide starts at 181
  // - 8 - 75 = 98. Without an Apply button Cancel stays put and OK is placed by it.
  const RECT okPlace = placeOf(IDOK);
  ::SetWindowPos(ok, nullptr, cancelPlace.left - 8 - (okPlace.right - okPlace.left), cancelPlace.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
  // Takes Cancel's width, height and row so that the three buttons line up. Its click arrives as
  // WM_COMMAND in WindowProc.
  m_hReset = ::CreateWindowExW(0, L"Button", LoadText(kResetId).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 6,
                               cancelPlace.top, width, cancelPlace.bottom - cancelPlace.top, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kResetId)), nullptr, nullptr);
  HFONT font = theThemeManager.GetDialogFont();
  // A button made by hand starts with the system font, so without a theme font it borrows
  // Cancel's.
  if (font == nullptr) font = reinterpret_cast<HFONT>(::SendMessageW(cancel, WM_GETFONT, 0, 0));
  ::SendMessageW(m_hReset, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void CSearchSheet::Reset() {
  // The split must match the page lists in the constructor; the date, information and keywords
  // pages belong to both modes.
  if (m_nArchiveMode) {
    m_pageArchive.Reset();
  } else {
    m_pageFile.Reset();
    m_pageAdvExif.Reset();
    m_pageGps.Reset();
    m_pageText.Reset();
  }
  m_pageDate.Reset();
  m_pageExif.Reset();
  m_pageKeywords.Reset();
}

LRESULT CSearchSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kResetId && HIWORD(wParam) == BN_CLICKED) {
    Reset();
    return 0;
  }
  if (message == WM_DESTROY) {
    // The tab control still stands while the sheet is told it goes.
    const HWND tabs = reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
    const auto active = tabs != nullptr ? ::SendMessageW(tabs, TCM_GETCURSEL, 0, 0) : 0;
    // Runs however the sheet is closed, Cancel included. Without a tab control, index 0 is stored.
    KbaSaveRegIntW(kRegistryKey, kActivePageValue, static_cast<int>(active), 0);
  }
  return CResizePropertySheet::WindowProc(message, wParam, lParam);
}
