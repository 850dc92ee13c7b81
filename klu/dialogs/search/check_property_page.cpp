// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/search/check_property_page.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/app/help_topics.h"
#include "klu/shell/shell_helpers.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"

namespace {

// The tab control of the sheet that holds `page`.
HWND SheetTabsOf(HWND page) {
  // A page without a parent gives null, which callers check before they send the tab control
  // anything.
  const HWND sheet = ::GetParent(page);
  return sheet != nullptr ? reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)) : nullptr;
}

// The preset -1 remains if the control fills in no image. ToggleAt then takes the tab for an
// unchecked one, since -1 is neither kFixed nor kChecked.
int TabImage(HWND tabs, int index) {
  TCITEMW item{};
  item.mask = TCIF_IMAGE;
  item.iImage = -1;
  ::SendMessageW(tabs, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
  return item.iImage;
}

void SetTabImage(HWND tabs, int index, int image) {
  TCITEMW item{};
  item.mask = TCIF_IMAGE;
  item.iImage = image;
  ::SendMessageW(tabs, TCM_SETITEMW, index, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

// The state is stored before the window is tested, so a page that has no window yet still keeps
// it. The tab is left alone unless the sheet object, its tab control and this page's index are all
// found.
void CCheckPropertyPage::SetChecked(int state, int updateTab) {
  m_nChecked = state;
  if (!updateTab || m_hWnd == nullptr) return;
  // FromHandlePermanent finds only windows that already have a CWnd object; a null result passes
  // through the cast and ends the call below.
  auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
  const HWND tabs = SheetTabsOf(m_hWnd);
  if (sheet == nullptr || tabs == nullptr) return;
  const int index = sheet->GetPageIndex(this);
  if (index >= 0) SetTabImage(tabs, index, state ? CCheckTabCtrl::kChecked : CCheckTabCtrl::kUnchecked);
}

LRESULT CCheckPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // ToggleAt has already changed the tab's image, hence the 0. The call is virtual, so a derived
  // page enables or disables its controls here; the message still goes on to the base class.
  if (message == kCheckChangedMessage) SetChecked(static_cast<int>(wParam), 0);
  // The help of the page's own template.
  if (message == WM_HELP) {
    // The template pointer carries an integer resource id, not the address of a name.
    const auto templateId = static_cast<int>(reinterpret_cast<uintptr_t>(m_psp.pszTemplate));
    ShowHelpTopic(this, static_cast<UINT>(HelpTopicFromId(templateId)), m_hWnd);
    return 0;
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}

// The steps depend on their order: the message box is closed first, then the page is brought to
// the front, and only then can a control on it usefully take the focus.
BOOL CCheckPropertyPage::Refuse(UINT textId, int focusId) {
  AppMessageBoxId(m_hWnd, textId, MB_OK | MB_ICONWARNING, -1);
  if (auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)))) {
    sheet->SetActivePage(this);
  }
  ::SetFocus(::GetDlgItem(m_hWnd, focusId));
  return FALSE;
}

LRESULT CCheckTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONUP) {
    // The coordinates are signed 16-bit halves; without the casts a release left of or above the
    // control would turn into a large positive position.
    ToggleAt(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
  }
  return CTabCtrl::WindowProc(message, wParam, lParam);
}

void CCheckTabCtrl::ToggleAt(POINT point) {
  for (int i = 0; i < GetItemCount(); ++i) {
    RECT place{};
    if (!GetItemRect(i, &place)) continue;
    // PtInRect leaves out the right and bottom edges. For a tab at left 100, top 2 the box runs
    // from (106, 6) to (119, 19), so x = 118 hits and x = 119 misses.
    const RECT box{place.left + kBoxLeft, place.top + kBoxTop, place.left + kBoxLeft + kBoxSize,
                   place.top + kBoxTop + kBoxSize};
    if (!::PtInRect(&box, point)) continue;
    const int old = TabImage(m_hWnd, i);
    if (old == kFixed) continue;
    const int image = old == kChecked ? kUnchecked : kChecked;
    SetTabImage(m_hWnd, i, image);
    auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
    CPropertyPage* page = sheet != nullptr ? sheet->GetPage(i) : nullptr;
    // The image number doubles as the new state: kUnchecked is 0 and kChecked is 1, just what the
    // message carries in wParam.
    if (page != nullptr && page->m_hWnd != nullptr) ::SendMessageW(page->m_hWnd, CCheckPropertyPage::kCheckChangedMessage, image, 0);
  }
}

CResizePropertySheet::~CResizePropertySheet() {
  // A tab control does not destroy the image list it was given, so the sheet owns it and frees it
  // here.
  if (m_hCheckImages != nullptr) ImageList_Destroy(m_hCheckImages);
}

BOOL CResizePropertySheet::OnInitDialog() {
  CModelessPropertySheet::OnInitDialog();
  const HWND tabs = reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
  if (tabs == nullptr) return TRUE;
  const int count = static_cast<int>(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  m_initialImages.assign(count, CCheckTabCtrl::kUnchecked);
  if (m_bFixedFirstPage && count > 0) m_initialImages[0] = CCheckTabCtrl::kFixed;
  // Must come before MakeCheckImages, which draws for the window of m_tabs and hands the image
  // list to it. The tabs get their image numbers last, when the list they refer to is in place.
  m_tabs.SubclassWindow(tabs);
  MakeCheckImages();
  m_tabs.SetPadding(SIZE{CCheckTabCtrl::kBoxLeft, CCheckTabCtrl::kBoxTop});
  for (int i = 0; i < count; ++i) SetTabImage(tabs, i, m_initialImages[i]);
  return TRUE;
}

// Three boxes side by side: unchecked, checked, and checked but inactive.
void CResizePropertySheet::MakeCheckImages() {
  constexpr int kSize = CCheckTabCtrl::kBoxSize;
  const HDC screen = ::GetDC(nullptr);
  const HDC dc = ::CreateCompatibleDC(screen);
  // Made to match the screen, not the memory DC: a new memory DC holds a monochrome bitmap, and a
  // bitmap compatible with it would have no colours.
  const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 3 * kSize, kSize);
  const HGDIOBJ old = ::SelectObject(dc, bitmap);
  const RECT all{0, 0, 3 * kSize, kSize};
  const HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  ::FillRect(dc, &all, face);
  ::DeleteObject(face);
  // In the order of kUnchecked, kChecked and kFixed, so that a tab's image number picks the right
  // box.
  const int states[] = {1, 5, 8};
  for (int i = 0; i < 3; ++i) {
    theThemeManager.DrawCheckBox(dc, m_tabs.m_hWnd, RECT{i * kSize, 0, (i + 1) * kSize, kSize}, states[i]);
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  // The bitmap was taken out of the DC above, which the image list needs. ImageList_Add copies the
  // 39 pixel wide strip as three images of 13, so the bitmap can be deleted afterwards.
  m_hCheckImages = ImageList_Create(kSize, kSize, ILC_COLORDDB, 3, 1);
  ImageList_Add(m_hCheckImages, bitmap, nullptr);
  m_tabs.SetImageList(m_hCheckImages);
  ::DeleteObject(bitmap);
}
