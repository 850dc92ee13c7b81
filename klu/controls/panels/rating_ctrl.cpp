// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/panels/rating_ctrl.h"

#include <cmath>

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/image_drawing.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/draw.h"
#include "platform/ui/cursor.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Painting and clicking share one piece of state, nRating in the single-choice mode or the
// abSelected flags in the multiple-choice one, and both use CellRect, so a click lands on the icon
// that is drawn there. A click goes from WindowProc to Pick, which changes the state, repaints and
// then sends WM_EXT_RATINGPICKED to the owner. Create must run first, because it fetches the icon
// strips that Paint draws from.
constexpr wchar_t kClassName[] = L"KLU_WND_EXTRATINGCTRL";
constexpr int kDisabledAlpha = -100;

}  // namespace

CExtRatingCtrl::CExtRatingCtrl() : clrBack(::GetSysColor(COLOR_BTNFACE)) {}

CExtRatingCtrl::~CExtRatingCtrl() {
  DestroyWindow();
  // The dimmed strip is the one image this class makes itself; the colour and grey strips come
  // from theThemeManager and are not deleted here.
  if (hDisabledStrip) KIMDeleteImage(hDisabledStrip);
}

BOOL CExtRatingCtrl::Create(CWnd* parent, const RECT& rect, int rating, UINT id, BOOL visible, BOOL transparent) {
  if (!RegisterControlClass(kClassName, CS_SAVEBITS)) return FALSE;
  nRating = rating;
  bTransparent = transparent;
  hColorStrip = theThemeManager.GetOverlayImage(TRUE);
  hGreyStrip = theThemeManager.GetOverlayImage(FALSE);
  // A second Create would otherwise lose the handle of the strip made by the first.
  if (hDisabledStrip) KIMDeleteImage(hDisabledStrip);
  hDisabledStrip = CreateDimmedImage(hColorStrip, kDisabledAlpha);
  pNotifyWnd = parent;
  return CreateEx(0, kClassName, L"ExtRatingCtrl", WS_CHILD | (visible ? WS_VISIBLE : 0), rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

BOOL CExtRatingCtrl::CreateFromPlaceholder(CWnd* dialog, UINT id, int rating, BOOL visible, BOOL transparent) {
  RECT rect{};
  if (!dialog || !TakePlaceholder(dialog->m_hWnd, id, &rect)) return FALSE;
  return Create(dialog, rect, rating, id, visible, transparent);
}

void CExtRatingCtrl::Repaint() {
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// The value is not range-checked: -1, for example, matches no cell, so in the single-choice mode
// all six icons come out grey. The owner is not told.
void CExtRatingCtrl::SetRating(int rating) {
  nRating = rating;
  Repaint();
}

RECT CExtRatingCtrl::CellRect(int cell) const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  // Centres the row and rounds halves up: a client height of 21 gives (21 - 14) / 2 = 3.5, so top
  // is 4. Below 14 the top goes negative and the icons are cut at both edges.
  const int top = static_cast<int>(std::floor((client.bottom - kCellSize) / 2.0 + 0.5));
  return RECT{cell * kCellSize, top, (cell + 1) * kCellSize, top + kCellSize};
}

void CExtRatingCtrl::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  if (bTransparent) {
    PaintParentBackground(m_hWnd, dc);
  } else {
    FillSolidRect(dc, RECT{0, 0, client.right + 1, client.bottom + 1}, clrBack);
  }
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  for (int i = 0; i < kCells; ++i) {
    const bool chosen = bMultiSelect ? abSelected[i] != 0 : i == nRating;
    // Disabling changes the strip of a chosen cell only, as the others are grey in either state.
    // Cell 3 takes icon 9 + 3 = 12 of whichever strip is picked.
    const HIMAGE strip = !chosen ? hGreyStrip : enabled ? hColorStrip : hDisabledStrip;
    const RECT cell = CellRect(i);
    DrawStripImageTransparent(dc, strip, kFirstIcon + i, cell.left, cell.top, kCellSize, kCellSize);
  }
}

void CExtRatingCtrl::Pick(POINT point) {
  int cell = 0;
  for (; cell < kCells; ++cell) {
    const RECT rect = CellRect(cell);
    if (::PtInRect(&rect, point)) break;
  }
  // PtInRect leaves out the right and bottom edges, so cell 3 covers x from 42 to 55, and a click
  // at x = 84 or beyond picks nothing.
  if (cell == kCells) return;
  const WPARAM wParam = MAKEWPARAM(::GetDlgCtrlID(m_hWnd), cell);
  const HWND owner = pNotifyWnd ? pNotifyWnd->m_hWnd : ::GetParent(m_hWnd);
  if (bMultiSelect) {
    // Flipped before the message goes out, so the owner already reads the new flag; its answer is
    // ignored in this mode.
    abSelected[cell] = !abSelected[cell];
    Repaint();
    ::SendMessageW(owner, WM_EXT_RATINGPICKED, wParam, reinterpret_cast<LPARAM>(m_hWnd));
    return;
  }
  const int old = nRating;
  // The new rating is in place while the owner handles the message, so GetRating gives the picked
  // cell there. A nonzero answer puts the old value back, even over a rating the handler set
  // itself.
  nRating = cell;
  Repaint();
  if (::SendMessageW(owner, WM_EXT_RATINGPICKED, wParam, reinterpret_cast<LPARAM>(m_hWnd)) != 0) {
    nRating = old;
    Repaint();
  }
}

LRESULT CExtRatingCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    // Paint fills the whole background in its buffer, so a separate erase would only add flicker.
    case WM_ERASEBKGND: return 0;
    case WM_ENABLE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // The chosen icon's strip depends on the enabled state, so the change has to be drawn at
      // once.
      Repaint();
      return result;
    }
    case WM_LBUTTONDOWN:
      if (::IsWindowEnabled(m_hWnd))
        Pick(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      break;
    case WM_SETCURSOR: ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); return TRUE;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void DDX_ExtRatingCtrl(CDataExchange* pDX, CExtRatingCtrl& control, int& value) {
  if (!::IsWindow(control.m_hWnd)) return;
  // Saving copies the control's rating into value; loading writes nRating directly and redraws, as
  // SetRating does.
  if (pDX->m_bSaveAndValidate) {
    value = control.nRating;
  } else {
    control.nRating = value;
    ::RedrawWindow(control.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}
