// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/ext_wizard/ext_wizard.h"

#include <algorithm>

#include "kba/registry.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/static_control.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kPresetLabelText = 39400;
constexpr UINT kPresetSaveText = 39401;
constexpr UINT kPresetDeleteText = 39402;

SIZE SizeOf(const RECT& r) { return SIZE{r.right - r.left, r.bottom - r.top}; }

RECT ChildRect(HWND parent, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

CExtWizard::CExtWizard(UINT caption, CWnd* parent, UINT firstPage, const wchar_t* key, UINT options)
    : CPropertySheet(LoadText(caption).c_str(), parent, firstPage), m_strKey(key), m_nOptions(options) {}

BOOL CExtWizard::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  if (m_nOptions & kExtWizardPresets) CreatePresetControls();
  if (m_nOptions & kExtWizardResizable) SetUpResizing();
  m_bLayoutReady = TRUE;
  return result;
}

// The frame that the current style adds around an empty client area.
SIZE CExtWizard::FrameSize() const {
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
  return SizeOf(frame);
}

void CExtWizard::SetUpResizing() {
  // The thicker frame goes round the client area the sheet laid out, which keeps its size.
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ModifyStyle(0, WS_CLIPCHILDREN | WS_THICKFRAME | WS_MAXIMIZEBOX);
  const SIZE frame = FrameSize();
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, client.right + frame.cx, client.bottom + frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  m_rcMinimum = window;
  const SIZE start = SizeOf(window);
  if (CPropertyPage* page = GetActivePage()) {
    const RECT r = ChildRect(m_hWnd, page->m_hWnd);
    m_pageMargin = SIZE{start.cx - (r.right - r.left), start.cy - (r.bottom - r.top)};
    m_pageOrigin = POINT{r.left, r.top};
  }
  if (CTabCtrl* tab = GetTabControl()) {
    const RECT r = ChildRect(m_hWnd, tab->m_hWnd);
    m_tabMargin = SIZE{start.cx - (r.right - r.left), start.cy - (r.bottom - r.top)};
  }
  // The button row keeps to the bottom right, the preset row to the bottom left.
  for (const int id : {IDOK, IDCANCEL, IDHELP, ID_APPLY_NOW}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  }
  if (m_presetCombo.GetSafeHwnd() != nullptr) {
    for (CWnd* control : {static_cast<CWnd*>(&m_presetLabel), static_cast<CWnd*>(&m_presetCombo),
                          static_cast<CWnd*>(&m_presetSave), static_cast<CWnd*>(&m_presetDelete)}) {
      m_resizeStack.AddWindow(control, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
    }
  }
  RestoreSize(start);
}

// The stored client size (never below the size the sheet was made with), or maximised with a
// restore rectangle of that size centred in the work area.
void CExtWizard::RestoreSize(SIZE minimum) {
  const SIZE frame = FrameSize();
  const wchar_t* key = m_strKey.GetString();
  const BOOL zoomed = KbaLoadRegBOOLW(key, L"bZoomed", FALSE, 0);
  const int cx = KbaLoadRegIntW(key, L"cx", minimum.cx - frame.cx, INT32_MIN, INT32_MAX, 0);
  const int cy = KbaLoadRegIntW(key, L"cy", minimum.cy - frame.cy, INT32_MIN, INT32_MAX, 0);
  const int width = std::max(cx + frame.cx, static_cast<int>(minimum.cx));
  const int height = std::max(cy + frame.cy, static_cast<int>(minimum.cy));
  if (zoomed) {
    MaximiseWithRestoreSize(m_hWnd, width, height);
    return;
  }
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CentreOverOwner(m_hWnd);
}

void CExtWizard::PlacePage(CPropertyPage* page) {
  if (!m_bLayoutReady || page == nullptr || page->GetSafeHwnd() == nullptr || !(m_nOptions & kExtWizardResizable)) return;
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  const SIZE size = SizeOf(window);
  ::SetWindowPos(page->m_hWnd, nullptr, m_pageOrigin.x, m_pageOrigin.y, size.cx - m_pageMargin.cx,
                 size.cy - m_pageMargin.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The grip at the client area's bottom right corner, while the sheet is not maximised.
void CExtWizard::DrawSizeGrip() {
  if (::IsZoomed(m_hWnd)) {
    m_rcGrip = RECT{};
    return;
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const HDC dc = ::GetDC(m_hWnd);
  if (dc == nullptr) return;
  m_rcGrip = theThemeManager.DrawSizeGrip(POINT{client.right - 1, client.bottom - 1}, dc, FALSE);
  ::ReleaseDC(m_hWnd, dc);
}

void CExtWizard::OnSize(int cx, int cy) {
  if (cx == 0 || cy == 0) return;
  // The grip's old place and its new one are painted again.
  if (!IsRectEmpty(&m_rcGrip)) {
    ::InvalidateRect(m_hWnd, &m_rcGrip, TRUE);
    const RECT corner{cx - (m_rcGrip.right - m_rcGrip.left), cy - (m_rcGrip.bottom - m_rcGrip.top), cx, cy};
    ::InvalidateRect(m_hWnd, &corner, TRUE);
  }
  m_resizeStack.Resize(this);
  if (!m_bLayoutReady) return;
  PlacePage(GetActivePage());
  if (CTabCtrl* tab = GetTabControl()) {
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const SIZE size = SizeOf(window);
    ::SetWindowPos(tab->m_hWnd, nullptr, 0, 0, size.cx - m_tabMargin.cx, size.cy - m_tabMargin.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The client size, or the restore rectangle's less the frame when maximised.
void CExtWizard::SaveSize() {
  const bool zoomed = ::IsZoomed(m_hWnd) != FALSE;
  SIZE size{};
  if (zoomed) {
    size = RestoreClientSize(m_hWnd, FrameSize());
  } else {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    size = SizeOf(client);
  }
  const wchar_t* key = m_strKey.GetString();
  KbaSaveRegBOOLW(key, L"bZoomed", zoomed ? TRUE : FALSE, 0);
  KbaSaveRegIntW(key, L"cx", size.cx, 0);
  KbaSaveRegIntW(key, L"cy", size.cy, 0);
}

// The label, combo and two buttons go from the sheet's left edge along the row of OK.
void CExtWizard::CreatePresetControls() {
  CWnd* ok = GetDlgItem(IDOK);
  if (ok == nullptr) return;
  RECT row{};
  ok->GetWindowRect(&row);
  ScreenToClient(&row);
  const int height = row.bottom - row.top;
  CFont* font = ok->GetFont();
  int x = 7;
  auto place = [&](CWnd& control, int width) {
    if (font != nullptr) control.SetFont(font, FALSE);
    x += width + 4;
  };
  m_presetLabel.Create(LoadText(kPresetLabelText).c_str(), WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE,
                       RECT{x, row.top, x + 36, row.bottom}, this, kPresetLabelId);
  place(m_presetLabel, 36);
  m_presetCombo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                       RECT{x, row.top, x + 110, row.top + 200}, this, kPresetComboId);
  place(m_presetCombo, 110);
  m_presetSave.Create(LoadText(kPresetSaveText).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                      RECT{x, row.top, x + 52, row.top + height}, this, kPresetSaveId);
  place(m_presetSave, 52);
  m_presetDelete.Create(LoadText(kPresetDeleteText).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                        RECT{x, row.top, x + 52, row.top + height}, this, kPresetDeleteId);
  place(m_presetDelete, 52);
}

CExtPropertyPage* CExtWizard::GetActiveExtPage() const { return dynamic_cast<CExtPropertyPage*>(GetActivePage()); }

void CExtWizard::AttachPresets() {
  const CExtPropertyPage* page = GetActiveExtPage();
  if (page == nullptr || m_presetCombo.GetSafeHwnd() == nullptr) return;
  FreeItemData();
  CPresetManager::Attach(this, &m_presetCombo, &m_presetDelete, page->GetRegistryKey().GetString(), FALSE);
}

void CExtWizard::LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) {
  if (CExtPropertyPage* page = GetActiveExtPage()) page->LoadSettings(key, useDefaults, isLastUsed);
}

void CExtWizard::SaveSettings(CString key, BOOL /*isLastUsed*/) {
  if (CExtPropertyPage* page = GetActiveExtPage()) page->SaveSettings(key);
}

void CExtWizard::OnPresetApplied() {
  if (CExtPropertyPage* page = GetActiveExtPage()) page->OnPresetApplied();
}

BOOL CExtWizard::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kPresetComboId && code == CBN_SELCHANGE) {
    ApplySelected();
    return TRUE;
  }
  if (id == kPresetSaveId && code == BN_CLICKED) {
    SaveAs();
    return TRUE;
  }
  if (id == kPresetDeleteId && code == BN_CLICKED) {
    DeleteSelected();
    return TRUE;
  }
  return CPropertySheet::OnCommand(wParam, lParam);
}

LRESULT CExtWizard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool resizable = (m_nOptions & kExtWizardResizable) != 0;
  if (resizable && message == WM_DESTROY) SaveSize();
  if (resizable && message == WM_NCHITTEST) {
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ScreenToClient(m_hWnd, &point);
    if (PtInRect(&m_rcGrip, point)) return HTBOTTOMRIGHT;
  }
  const LRESULT result = CPropertySheet::WindowProc(message, wParam, lParam);
  // The combo's entries carry key names of their own, freed as the sheet ends: once its
  // window is being destroyed the combo no longer answers.
  const bool ending = message == WM_CLOSE || (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL));
  if (ending) FreeItemData();
  if (resizable && message == WM_SIZE) OnSize(LOWORD(lParam), HIWORD(lParam));
  if (resizable && message == WM_PAINT) DrawSizeGrip();
  if (resizable && message == WM_GETMINMAXINFO && !IsRectEmpty(&m_rcMinimum)) {
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{m_rcMinimum.right - m_rcMinimum.left, m_rcMinimum.bottom - m_rcMinimum.top};
  }
  return result;
}
