// SPDX-License-Identifier: GPL-3.0-or-later
// The filter dialog's F10 key, which switches between the modal and the live dialog from any
// control of it, and the place of the live dialog, remembered by the corner nearest to it.
#include "kba/registry.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_dialog_state.h"
#include "klu/filters/filter_transparency_dialog.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/hooks.h"
#include "platform/ui/monitor.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

namespace {

constexpr const wchar_t* kBaseKey = L"Dialogs\\Filter2";
constexpr WPARAM kF10 = 0x79;

// One hook for all dialogs, without a count: installing again keeps the present one, and a single
// removal ends it.
HHOOK g_hook = nullptr;

// Walks from the focused control up through its parents to the first window that answers WM_USER
// with the dialog's identification. Bit 31 of the data is set when a key is released, so holding
// F10 down switches once, not at every repeat. While a window has the mouse captured the key is
// passed on. The click is posted, so that the switch, which ends the dialog, runs after the hook
// has returned.
LRESULT KeyboardHook(int code, WPARAM key, LPARAM data) {
  const bool released = (static_cast<DWORD>(data) & 0x80000000u) != 0;
  if (code >= 0 && ::GetCapture() == nullptr && key == kF10 && released) {
    for (HWND window = ::GetFocus(); window != nullptr; window = ::GetParent(window)) {
      if (::SendMessageW(window, WM_USER, 0, 0) == CFilterDialog2::kIdentification) {
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(CFilterDialog2::kSwitchId, BN_CLICKED), 0);
        // A nonzero answer keeps the key release from the focused control.
        return 1;
      }
    }
  }
  return ::CallNextHookEx(g_hook, code, key, data);
}

}  // namespace

void CFilterDialog2::InstallKeyboardHook() {
  // The hook covers only the calling thread, so this must run on the thread that owns the dialog.
  if (g_hook == nullptr) g_hook = ::SetWindowsHookExW(WH_KEYBOARD, KeyboardHook, nullptr, ::GetCurrentThreadId());
}

void CFilterDialog2::RemoveKeyboardHook() {
  if (g_hook != nullptr) ::UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
}

// A window from (1400, 700) to (1800, 1000) on a 1920 by 1080 monitor at the origin has its centre
// at (1600, 850), right of and below (960, 540): quadrant 4, corner (1800, 1000). A centre exactly
// on a middle line counts as right or lower.
int CFilterDialog2::QuadrantOf(const RECT& window, const RECT& monitor, POINT* corner) {
  const auto half = [](LONG length) { return static_cast<LONG>(length * 0.5 + 0.5); };
  const LONG cx = window.left + half(window.right - window.left), cy = window.top + half(window.bottom - window.top);
  const LONG mx = monitor.left + half(monitor.right - monitor.left), my = monitor.top + half(monitor.bottom - monitor.top);
  const bool left = cx < mx, upper = cy < my;
  *corner = POINT{left ? window.left : window.right, upper ? window.top : window.bottom};
  return upper ? (left ? 1 : 2) : (left ? 3 : 4);
}

// The inverse of QuadrantOf for a size that may have changed: corner (1800, 1000) in quadrant 4
// with a size of 300 by 200 gives (1500, 800) to (1800, 1000), so the edges nearest the monitor's
// corner stay where they were.
RECT CFilterDialog2::RectFromCorner(POINT corner, int quadrant, SIZE size) {
  switch (quadrant) {
    case 1:
      return RECT{corner.x, corner.y, corner.x + size.cx, corner.y + size.cy};
    case 2:
      return RECT{corner.x - size.cx, corner.y, corner.x, corner.y + size.cy};
    case 3:
      return RECT{corner.x, corner.y - size.cy, corner.x + size.cx, corner.y};
    case 4:
      return RECT{corner.x - size.cx, corner.y - size.cy, corner.x, corner.y};
    default:
      return RECT{};
  }
}

void CFilterDialog2::SaveLivePlace() {
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  MONITORINFO info{};
  // GetMonitorInfoW needs the size filled in before the call.
  info.cbSize = sizeof(info);
  ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
  POINT corner{};
  const int quadrant = QuadrantOf(window, info.rcMonitor, &corner);
  KbaSaveRegIntW(kBaseKey, L"posx", corner.x, 0);
  KbaSaveRegIntW(kBaseKey, L"posy", corner.y, 0);
  KbaSaveRegIntW(kBaseKey, L"quadrant", quadrant, 0);
}

void CFilterDialog2::RestoreLivePlace() {
  const int x = KbaLoadRegIntW(kBaseKey, L"posx", -1, -100000, 100000, 0);
  const int y = KbaLoadRegIntW(kBaseKey, L"posy", -1, -100000, 100000, 0);
  // The quadrant tells whether a place was stored. -1 is a possible coordinate, but as a quadrant
  // it makes RectFromCorner return an empty rectangle, and the dialog is centred.
  const int quadrant = KbaLoadRegIntW(kBaseKey, L"quadrant", -1, -1, 100, 0);
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  RECT place = RectFromCorner(POINT{x, y}, quadrant, SIZE{window.right - window.left, window.bottom - window.top});
  if (place.right == place.left) {
    CenterWindow();
    return;
  }
  // The monitors may have changed since the place was saved, so the rectangle is fitted before its
  // upper left corner is used.
  FitRectToMonitor(place);
  ::SetWindowPos(m_hWnd, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CFilterDialog2::IsTransparent() const { return impl_->transparent; }

void CFilterDialog2::ApplyTransparency() {
  SetWindowTransparency(m_hWnd, impl_->transparent, CFilterTransparencyDialog::AlphaOf(impl_->transparency));
}

void CFilterDialog2::OnOptionsCommand(UINT command) {
  switch (command) {
    case kTransparentCommand:
      impl_->transparent = !impl_->transparent;
      ApplyTransparency();
      break;
    case kTransparencyCommand: {
      CFilterTransparencyDialog dialog(this, impl_->transparency);
      if (dialog.DoModal() == IDOK) impl_->transparency = dialog.GetTransparency();
      // Runs after a cancel too, and then sets the window from the value kept before.
      ApplyTransparency();
      break;
    }
    case kHistogramCommand:
    case kBlowoutCommand:
      // The view switches its display and reports back through SetHistogram or SetBlowout.
      if (view_ != nullptr && m_pParentWnd != nullptr) m_pParentWnd->SendMessage(WM_COMMAND, command, 0);
      break;
    default:
      break;
  }
}

void CFilterDialog2::ShowOptionsMenu() {
  if (view_ == nullptr) return;
  const HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kOptionsMenu));
  if (menu == nullptr) return;
  const HMENU options = ::GetSubMenu(menu, 0);
  const auto check = [options](UINT item, BOOL on) { ::CheckMenuItem(options, item, on ? MF_CHECKED : MF_UNCHECKED); };
  check(kHistogramCommand, view_->IsHistogramShown());
  check(kBlowoutCommand, view_->IsBlowoutShown());
  check(kTransparentCommand, impl_->transparent);
  ::EnableMenuItem(options, kTransparencyCommand, impl_->transparent ? MF_ENABLED : MF_GRAYED);
  RECT button{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, 21136), &button);
  // TPM_RETURNCMD makes the menu return the chosen id instead of sending it. A dismissed menu
  // returns 0, which OnOptionsCommand ignores.
  const UINT command = ExtTrackPopupMenu(options, TPM_RETURNCMD, button.left, button.bottom, 0, m_hWnd, nullptr, FALSE);
  ::DestroyMenu(menu);
  OnOptionsCommand(command);
  ::SetFocus(m_hWnd);
}
