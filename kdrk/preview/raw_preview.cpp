// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/preview/raw_preview.h"

#include <algorithm>

#include "kdrk/app/command_rules.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace kdrk {

namespace {

// Hosts the image view in a child window and stands between it and the main window. Commands come
// in as WM_COMMAND or direct calls, change the flags or settings kept here, are handed to the view
// and end in a repaint. Notifications go the other way, from the view through WindowProc to the
// parent. The view's window exists only after Create, so code that touches it tests its handle
// first, while plain state can be set earlier.
constexpr wchar_t kClassName[] = L"KDA_WND_SINGLEPREVIEW";
// The pie's square at the view's top-right corner.
constexpr int kPieSquare = 36;
// The transform codes of a quarter turn left and right, added to the stored transform.
constexpr int kTurnLeft = 0x40000005, kTurnRight = 0x40000003;

}  // namespace

BOOL CRawPreview::Create(CWnd* parent, RECT& rect, UINT id) {
  if (!RegisterControlClass(kClassName, CS_DBLCLKS)) return FALSE;
  if (!CreateEx(0, kClassName, L"SinglePreview", WS_CHILD | WS_CLIPCHILDREN, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))) {
    return FALSE;
  }
  ShowWindow(SW_SHOW);
  ::GetClientRect(m_hWnd, &rect);
  preview_.Create(this, rect, this, id);
  // Creating and showing the container can already send WM_SIZE; until this is cleared, WindowProc
  // leaves the view's size alone.
  creating_ = FALSE;
  return TRUE;
}

int CRawPreview::SetProgressPos(int position) {
  const int old = preview_.progress_pos;
  // The upper limit is applied first and the lower one last: in a range of 0 to 100, 150 becomes
  // 100 and -5 becomes 0.
  preview_.progress_pos = std::max(std::min(position, preview_.progress_max), preview_.progress_min);
  if (preview_.m_hWnd) {
    RECT client{};
    ::GetClientRect(preview_.m_hWnd, &client);
    // In a client area 400 wide this is 365..401 by -1..35, so only the pie's square is repainted
    // and not the whole picture.
    const RECT corner{client.right - kPieSquare + 1, client.top - 1, client.right + 1, client.top + kPieSquare - 1};
    ::InvalidateRect(preview_.m_hWnd, &corner, FALSE);
  }
  return old;
}

void CRawPreview::GetProgressRange(int* low, int* high) const {
  if (low) *low = preview_.progress_min;
  if (high) *high = preview_.progress_max;
}

void CRawPreview::SetProgressRange(int low, int high) {
  preview_.progress_min = low;
  preview_.progress_max = high;
}

// Leaves the drawing to the next WM_PAINT, so several calls in a row can end in one repaint;
// Refresh paints before it returns.
void CRawPreview::RefreshPreview() {
  preview_.cache_stale = TRUE;
  if (preview_.m_hWnd) ::InvalidateRect(preview_.m_hWnd, nullptr, TRUE);
}

void CRawPreview::Refresh() {
  preview_.cache_stale = TRUE;
  // The stale mark is already set here, so it holds even when there is no window yet.
  if (!preview_.m_hWnd) return;
  ::InvalidateRect(preview_.m_hWnd, nullptr, FALSE);
  ::UpdateWindow(preview_.m_hWnd);
}

BOOL CRawPreview::ToggleBlowouts() {
  show_blowouts_ = !show_blowouts_;
  preview_.show_blowouts = show_blowouts_;
  Refresh();
  return show_blowouts_;
}

BOOL CRawPreview::ToggleCropMode() {
  crop_mode_ = !crop_mode_;
  preview_.SetCropMode(crop_mode_);
  Refresh();
  return crop_mode_;
}

void CRawPreview::SetGuideMode(int mode, BOOL repaint) {
  preview_.crop_state.guide_mode = mode;
  if (!repaint) return;
  preview_.cache_stale = FALSE;
  if (!preview_.m_hWnd) return;
  ::InvalidateRect(preview_.m_hWnd, nullptr, FALSE);
  ::UpdateWindow(preview_.m_hWnd);
}

void CRawPreview::SetParamLib(CParamLib* params) {
  params_ = params;
  preview_.params = params;
}

void CRawPreview::RotateLeft() {
  // Without settings the crop is not turned either, which keeps it in step with the stored
  // transform.
  if (!params_) return;
  params_->SetInt(kParamTransform, kTurnLeft, 1);
  preview_.RotateCropQuarter(5);
}

void CRawPreview::RotateRight() {
  if (!params_) return;
  params_->SetInt(kParamTransform, kTurnRight, 1);
  preview_.RotateCropQuarter(3);
}

void CRawPreview::ExecuteCommand(UINT id) {
  // SetCursor returns the cursor it replaces. Each case must leave by break, since a return would
  // skip the line that puts it back.
  const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  switch (id) {
    case IDM_RAW_BLOWOUT: ToggleBlowouts(); break;
    case IDM_RAW_CROP: ToggleCropMode(); break;
    case IDM_RAW_ROTATE_LEFT: RotateLeft(); break;
    case IDM_RAW_ROTATE_RIGHT: RotateRight(); break;
    case IDM_RAW_ZOOM_100: preview_.SetZoom(1, nullptr); break;
    case IDM_RAW_ZOOM_FIT: preview_.SetZoom(0, nullptr); break;
    case IDM_RAW_ZOOM_IN: preview_.ZoomIn(nullptr); break;
    case IDM_RAW_ZOOM_OUT: preview_.ZoomOut(nullptr); break;
    default: break;
  }
  SetCursor(before);
}

LRESULT CRawPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // A minimized window reports 0 x 0; the view then keeps its last size.
      if (LOWORD(lParam) && HIWORD(lParam) && !creating_ && preview_.m_hWnd) {
        ::SetWindowPos(preview_.m_hWnd, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
      }
      return result;
    }
    case WM_KDRK_VIEW_SETTLED:
      // Posted, so this returns before the main window reacts; a pick is sent and returns only
      // once it has been handled.
      if (const HWND parent = ::GetParent(m_hWnd)) ::PostMessageW(parent, message, wParam, lParam);
      return 0;
    case WM_KDRK_PICK:
      if (const HWND parent = ::GetParent(m_hWnd)) ::SendMessageW(parent, message, wParam, lParam);
      return 0;
    case WM_ERASEBKGND: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      // GetClientRect gives exclusive right and bottom edges, but the fill includes them: a width
      // of 400 ends at column 399.
      client.right -= 1;
      client.bottom -= 1;
      FillSolidRectInclusive(reinterpret_cast<HDC>(wParam), client, theThemeManager.GetColorScheme(TRUE)->clrFace);
      return TRUE;
    }
    case WM_COMMAND:
      // Menu items and button clicks carry 0 here; accelerators carry 1 and go on to the base
      // class.
      if (HIWORD(wParam) == 0) {
        ExecuteCommand(LOWORD(wParam));
        return 0;
      }
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace kdrk
