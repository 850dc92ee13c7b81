// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/setup_sheet.h"

#include <algorithm>
#include <iterator>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/preferences/advanced_page.h"
#include "klu/dialogs/preferences/appearance_page.h"
#include "klu/dialogs/preferences/batch_filter_page.h"
#include "klu/dialogs/preferences/cache_page.h"
#include "klu/dialogs/preferences/certificate_page.h"
#include "klu/dialogs/preferences/colour_labels_page.h"
#include "klu/dialogs/preferences/colour_management_page.h"
#include "klu/dialogs/preferences/editor_page.h"
#include "klu/dialogs/preferences/file_types_page.h"
#include "klu/dialogs/preferences/folders_page.h"
#include "klu/dialogs/preferences/formats_page.h"
#include "klu/dialogs/preferences/general_page.h"
#include "klu/dialogs/preferences/gps_page.h"
#include "klu/dialogs/preferences/metadata_page.h"
#include "klu/dialogs/preferences/misc_page.h"
#include "klu/dialogs/preferences/outside_programs_page.h"
#include "klu/dialogs/preferences/plugin_folders_page.h"
#include "klu/dialogs/preferences/raw_page.h"
#include "klu/dialogs/preferences/thumbnail_pages.h"
#include "klu/dialogs/preferences/viewer_page.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/gdi/text.h"
#include "platform/ui/keys.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/user.h"

namespace {

using PageMaker = std::unique_ptr<CPropertyPage> (*)();

// Turns a page type into a plain function pointer, so that kPages can be a constant table and the
// page objects are made anew for each sheet.
template <typename Page>
std::unique_ptr<CPropertyPage> Make() {
  return std::make_unique<Page>();
}

// The pages in the order of the list: adding a page is one row here.
constexpr PageMaker kPages[] = {
    Make<CSetupSkinPage>,       Make<CSetupGeneralPage>,    Make<CSetupFormatsPage>,
    Make<CSetupCachePage>,      Make<CSetupThumbnails2Page>, Make<CSetupThumbnailsPage>,
    Make<CSetupEditorPage>,     Make<CSetupViewerPage>,     Make<CSetupFoldersPage>,
    Make<CSetupFileTypesPage>,  Make<CSetupICMPage>,        Make<CSetupInfoPage>,
    Make<CSetupLabelsPage>,     Make<CSetupRawPage>,        Make<CSetupUserAppsPage>,
    Make<CSetupCertificatePage>, Make<CSetupMiscPage>,      Make<CSetupFilterPage>,
    Make<CSetupPluginsPage>,    Make<CSetupGPSPage>,        Make<CSetupAdvancedPage>,
};

// The dialog template a page was made from.
UINT TemplateOf(const CPropertyPage& page) {
  // The pages are made from numeric template ids, which Windows carries in the pointer's value
  // itself; the cast reads the id back and nothing is dereferenced.
  return static_cast<UINT>(reinterpret_cast<uintptr_t>(page.m_psp.pszTemplate));
}

// The buttons' texts from the language module.
constexpr struct {
  // The order of the rows matters: PlaceControls pairs each row by its index with a shift.
  int id;
  UINT text;
} kButtonTexts[] = {{IDOK, 31758}, {IDCANCEL, 31753}, {ID_APPLY_NOW, 31751}, {IDHELP, 31756}};

constexpr UINT kDefaultsText = 39200;
// The caption band's height, and the room it takes above the page.
constexpr int kBandHeight = 40;

// The child's place in the client coordinates of the parent, which is what SetWindowPos expects
// for a child window. The null source window means screen coordinates, and the rectangle is mapped
// as two points.
RECT ChildRect(HWND parent, HWND child) {
  RECT place{};
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// A button the sheet does not have is passed over; size and stacking order are kept.
void MoveBy(HWND parent, int id, int dx, int dy) {
  const HWND item = ::GetDlgItem(parent, id);
  if (item == nullptr) return;
  const RECT place = ChildRect(parent, item);
  ::SetWindowPos(item, nullptr, place.left + dx, place.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Used both for measuring the captions and for the defaults button; when the theme has no dialog
// font, the sheet's own font serves.
HFONT SheetFont(HWND sheet) {
  HFONT font = theThemeManager.GetDialogFont();
  return font != nullptr ? font : reinterpret_cast<HFONT>(::SendMessageW(sheet, WM_GETFONT, 0, 0));
}

}  // namespace

// The options record must exist, as m_options is bound to it here. The sheet owns the page objects
// through m_pages and gives the base bare pointers to them, so the pages have to stay in m_pages
// for as long as the sheet is in use. A negative start page becomes 0.
CSetupSheet::CSetupSheet(UINT captionId, CWnd* parent, int startPage, UINT startTemplate)
    : CPropertySheet(LoadText(captionId).c_str(), parent, static_cast<UINT>(std::max(0, startPage))),
      m_options(*GetCoordinator()) {
  for (const PageMaker make : kPages) {
    m_pages.push_back(make());
    AddPage(m_pages.back().get());
  }
  // A remembered index may lie past the end of the list: with the 21 pages of kPages, 20 opens the
  // last page, while 21 and above open the first.
  if (startPage >= static_cast<int>(m_pages.size())) m_psh.nStartPage = 0;
  // A requested page is the first made, so that the others wait until they are shown.
  for (size_t i = 0; i < m_pages.size(); ++i) {
    // Zero stands for no requested page. Template 3335, the RAW page, is the fourteenth row of
    // kPages and gives index 13.
    if (startTemplate != 0 && TemplateOf(*m_pages[i]) == startTemplate) m_nRequestedIndex = static_cast<int>(i);
  }
  if (m_nRequestedIndex >= 0) m_psh.nStartPage = static_cast<UINT>(m_nRequestedIndex);
  // With several rows of tabs the page would begin further down, and PlaceControls measures the
  // distance between the top of the tabs and the page.
  EnableStackedTabs(FALSE);
}

CSetupSheet::~CSetupSheet() = default;

// The sheet keeps ownership of the page; the result is null when no page was made from that
// template.
CPropertyPage* CSetupSheet::FindPage(UINT templateId) const {
  for (const auto& page : m_pages) {
    if (TemplateOf(*page) == templateId) return page.get();
  }
  return nullptr;
}

// Reads the captions back from the tab control, so the sheet's window must exist. The tab control
// is hidden later but goes on answering. A caption is cut at 127 characters, as the buffer of 128
// includes the ending zero.
std::vector<std::wstring> CSetupSheet::PageCaptions() const {
  std::vector<std::wstring> captions;
  const HWND tabs = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETTABCONTROL, 0, 0));
  for (int i = 0; i < GetPageCount(); ++i) {
    wchar_t text[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    ::SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    captions.emplace_back(text);
  }
  return captions;
}

BOOL CSetupSheet::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  for (const auto& button : kButtonTexts) {
    if (const HWND item = ::GetDlgItem(m_hWnd, button.id)) ::SetWindowTextW(item, LoadText(button.text).c_str());
  }
  // The navigation is as wide as the widest caption in the sheet's font, and 25 pixels more.
  const std::vector<std::wstring> captions = PageCaptions();
  int widest = 0;
  const HDC dc = ::GetDC(m_hWnd);
  // Text is measured in the font selected into the device context, so the font goes in before the
  // loop, and the previous one returns before the context is released.
  const HGDIOBJ previous = ::SelectObject(dc, SheetFont(m_hWnd));
  for (const std::wstring& caption : captions) {
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    widest = std::max(widest, static_cast<int>(extent.cx));
  }
  ::SelectObject(dc, previous);
  ::ReleaseDC(m_hWnd, dc);
  // Must come before the rows are added and the page is shown: it creates the list and the caption
  // band, and sets the page origin that ShowPage uses.
  PlaceControls(widest + 25);
  // The rows go in page order because ShowPage and the list's notice take a row index as a page
  // index.
  for (const std::wstring& caption : captions) {
    ExtListItem* row = NewExtListItem(caption.c_str());
    row->file = new CString(caption.c_str());
    m_list.AddItem(row, FALSE, TRUE);
  }
  ShowPage(GetActiveIndex());
  // Clears the changes noted before the user can act, so that ApplyOptions works from those made
  // while the sheet is open.
  m_options.ClearChanges();
  // ShowPage gave the page list the keyboard; FALSE keeps it there instead of the first tab
  // stop, which may be a list of the page that the arrow keys would change.
  return FALSE;
}

// The sheet grows by the navigation on the left and the caption band above the page; the
// buttons, the hidden tab control and the page move with it.
void CSetupSheet::PlaceControls(int navigationWidth) {
  const HWND tabs = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETTABCONTROL, 0, 0));
  const HWND page = GetActivePage()->m_hWnd;
  // Both places are taken before anything moves, as every later position is worked out from them.
  const RECT tabPlace = ChildRect(m_hWnd, tabs);
  const RECT pagePlace = ChildRect(m_hWnd, page);
  const int margin = tabPlace.left;
  // The tabs' own height already gives part of the band's room, so only the rest is added. With
  // the page 25 pixels below the top of the tabs, everything moves down by 15, and the band then
  // starts exactly at the tabs' old top, level with the list.
  const int down = kBandHeight - (pagePlace.top - tabPlace.top);
  RECT outer{};
  ::GetWindowRect(m_hWnd, &outer);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, outer.right - outer.left + navigationWidth - margin,
                 outer.bottom - outer.top + down, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  // Margins held back from each button's move, in the order of kButtonTexts. The sheet widens by
  // the navigation less one margin, so Apply and Help keep their distance from the right edge,
  // while Cancel and OK fall one and two margins further left and the gaps between them widen.
  // With navigation 160 and margin 10, the sheet grows by 150 and the moves are 130, 140, 150 and
  // 150.
  const int shifts[] = {3, 2, 1, 1};
  for (size_t i = 0; i < std::size(kButtonTexts); ++i) {
    MoveBy(m_hWnd, kButtonTexts[i].id, navigationWidth - shifts[i] * margin, down);
  }
  ::SetWindowPos(tabs, nullptr, tabPlace.left + navigationWidth, tabPlace.top + down, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(tabs, SW_HIDE);
  // Kept for ShowPage, which has to move each page here after activating it, since the base sheet
  // knows nothing of the navigation and the band.
  m_pageOrigin = POINT{pagePlace.left + navigationWidth, pagePlace.top + down};
  const int pageWidth = pagePlace.right - pagePlace.left, pageHeight = pagePlace.bottom - pagePlace.top;
  const RECT pageNow{m_pageOrigin.x, m_pageOrigin.y, m_pageOrigin.x + pageWidth, m_pageOrigin.y + pageHeight};

  m_list.Create(RECT{margin, tabPlace.top, margin + navigationWidth, pageNow.bottom}, this, kPageListId, TRUE);
  // Seven dialog units, turned into pixels by the page's font, inset the band on both sides in
  // proportion to the page's text.
  RECT inset{7, 0, 7, 0};
  ::MapDialogRect(page, &inset);
  const HWND band = ::CreateWindowExW(0, L"Static", L"Caption", WS_CHILD | WS_VISIBLE, pageNow.left + inset.left,
                                      pageNow.top - kBandHeight, pageWidth - inset.left - inset.right, kBandHeight,
                                      m_hWnd, nullptr, nullptr, nullptr);
  m_caption.SetStyle(CExtDivStaticCtrl::kLargeHeader, TRUE);
  m_caption.SubclassWindow(band);
  m_line.Create(L"", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, RECT{margin, pageNow.bottom, pageNow.right - 2, pageNow.bottom + 2},
                this, 0xFFFF);
  // Measured after the buttons have moved, so the defaults button lands on their final row. It is
  // one and a half times as wide as OK: 75 pixels give 112.
  const RECT ok = ChildRect(m_hWnd, ::GetDlgItem(m_hWnd, IDOK));
  const int okWidth = ok.right - ok.left;
  m_defaults.Create(LoadText(kDefaultsText).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                    RECT{margin, ok.top, margin + okWidth * 3 / 2, ok.bottom}, this, kDefaultsId);
  // A button created directly does not take over the dialog's font, so it is set here.
  m_defaults.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(SheetFont(m_hWnd)), TRUE);
}

// The one way to change the page from the list and at the start: it keeps the active page, the
// list's selection, the caption and m_nActiveIndex in step. An index out of range, such as -1 for
// no selection, changes nothing.
void CSetupSheet::ShowPage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  SetActivePage(index);
  m_nActiveIndex = index;
  CPropertyPage* page = GetActivePage();
  ::SetWindowPos(page->m_hWnd, nullptr, m_pageOrigin.x, m_pageOrigin.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // When the user's choice in the list led here, the row is current already and is not set again.
  if (m_list.GetCurSel() != index) m_list.SetCurSel(index, FALSE, TRUE);
  const std::vector<std::wstring> captions = PageCaptions();
  m_caption.SetWindowText(captions[static_cast<size_t>(index)].c_str());
  // Repainted with the page in the next paint, not at once: the band's glowing text is the
  // dearest thing the sheet draws.
  m_caption.Invalidate();
  // Activating a page can move the focus into it; taking it back lets the arrow keys go on through
  // the list.
  m_list.SetFocus();
}

// Also runs when the sheet is destroyed, however it was closed, and so covers settings that a
// page's action wrote before OK.
void CSetupSheet::ApplyOptions() { m_options.ApplyChanges(); }

BOOL CSetupSheet::PreTranslateMessage(MSG* message) {
  // Ctrl+Tab, Ctrl+Page Up and Ctrl+Page Down are swallowed because the base sheet would turn the
  // page by itself, past ShowPage, and leave the list and the caption on the old one. A negative
  // key state means the key is down.
  if (message->message == WM_KEYDOWN && ::GetKeyState(VK_CONTROL) < 0 &&
      (message->wParam == VK_TAB || message->wParam == VK_PRIOR || message->wParam == VK_NEXT)) {
    return TRUE;
  }
  return CPropertySheet::PreTranslateMessage(message);
}

LRESULT CSetupSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_EXTLIST_NOTIFY && LOWORD(wParam) == kPageListId && HIWORD(wParam) == kExtListCurrentChanged) {
    ShowPage(m_list.GetCurSel());
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kDefaultsId) {
    // The id is passed on unchanged, so it has to be the number the pages answer as
    // kPreferencesDefaultsCommand. Only the active page gets it; the other pages keep their
    // values.
    if (CPropertyPage* page = GetActivePage()) page->SendMessage(WM_COMMAND, kDefaultsId, 0);
    return 0;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == ID_APPLY_NOW)) {
    // The base hands OK and Apply to every page whose window exists, then the options follow:
    // after Apply at once, after OK when the ended sheet goes (applying may dispatch pending
    // messages, which must not swallow the end of the sheet's modal loop).
    WaitCursor wait;
    const LRESULT result = CPropertySheet::WindowProc(message, wParam, lParam);
    if (LOWORD(wParam) == ID_APPLY_NOW) ApplyOptions();
    return result;
  }
  if (message == WM_DESTROY) {
    const LRESULT result = CPropertySheet::WindowProc(message, wParam, lParam);
    // Uses the member because the tab control can no longer be asked once the base has handled the
    // destruction. A page opened by request and never left is not remembered: requested at index
    // 13 and closed there, nothing is saved, but closed on 14, 14 is.
    if (m_nActiveIndex != m_nRequestedIndex) KbaSaveRegIntW(kRegistryKey, kActivePageValue, m_nActiveIndex, 0);
    ApplyOptions();
    return result;
  }
  return CPropertySheet::WindowProc(message, wParam, lParam);
}

// The remembered page is only the fallback: a startTemplate that names a page overrides it in the
// constructor. Blocks until the sheet is closed and returns the result of DoModal.
INT_PTR OpenPreferences(CWnd* parent, UINT startTemplate) {
  const int remembered =
      KbaLoadRegIntW(CSetupSheet::kRegistryKey, CSetupSheet::kActivePageValue, 0, 0, 0x7fff, 0);
  CSetupSheet sheet(CSetupSheet::kCaption, parent, remembered, startTemplate);
  return sheet.DoModal();
}
