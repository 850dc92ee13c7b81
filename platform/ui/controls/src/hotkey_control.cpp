// SPDX-License-Identifier: GPL-3.0-or-later
// The hot-key field: a sunken box that shows "Ctrl + Shift + K" for the key it holds and
// "None" when it holds none. A key pressed while it has the focus becomes its key with the
// modifiers held; the modifier keys alone change nothing.
#include "platform/ui/hotkey.h"

#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/controls/src/hotkey_control_class.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

// State shared by the window procedure's handlers and the painter: TakeKey and HKM_SETHOTKEY write
// the key, HotKeyText and HKM_GETHOTKEY read it, and HKM_SETRULES fills the two rule fields that
// TakeKey applies. A key of 0 means none, whatever the modifiers hold. The modifiers are HOTKEYF_
// bits, forbidden is a set of HKCOMB_ bits, and replacement is what a forbidden combination turns
// into.
struct HotKeyState {
  CaptionBasics basics;
  BYTE key = 0;
  BYTE modifiers = 0;
  WORD forbidden = 0;
  BYTE replacement = 0;
};

// The rule bit that stands for a set of modifiers.
WORD CombinationBit(BYTE modifiers) {
  // The index is the modifier bits themselves, Shift 1, Control 2 and Alt 4, so the order of the
  // table matters: Ctrl + Alt is 2 | 4 = 6, which picks HKCOMB_CA. The mask drops other bits, such
  // as HOTKEYF_EXT, and keeps the index within 0 to 7.
  static constexpr WORD kBits[8] = {HKCOMB_NONE, HKCOMB_S,  HKCOMB_C,  HKCOMB_SC,
                                    HKCOMB_A,    HKCOMB_SA, HKCOMB_CA, HKCOMB_SCA};
  return kBits[modifiers & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT)];
}

// A system key's message says itself whether Alt is held (bit 29 of lParam).
BYTE ModifiersHeld(LPARAM keyData) {
  BYTE modifiers = 0;
  if (GetKeyState(VK_SHIFT) < 0) modifiers |= HOTKEYF_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) modifiers |= HOTKEYF_CONTROL;
  if (GetKeyState(VK_MENU) < 0 || (keyData & (1 << 29))) modifiers |= HOTKEYF_ALT;
  return modifiers;
}

std::wstring KeyText(BYTE key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::wstring(1, static_cast<wchar_t>(key));
  // The function keys F1 to F24 have consecutive codes, so VK_F5 - VK_F1 + 1 gives "F5".
  if (key >= VK_F1 && key < VK_F1 + 24) return L"F" + std::to_wstring(key - VK_F1 + 1);
  switch (key) {
    case VK_BACK: return L"Backspace";
    case VK_RETURN: return L"Enter";
    case VK_ESCAPE: return L"Esc";
    case VK_SPACE: return L"Space";
    case VK_PRIOR: return L"Page Up";
    case VK_NEXT: return L"Page Down";
    case VK_END: return L"End";
    case VK_HOME: return L"Home";
    case VK_LEFT: return L"Left";
    case VK_UP: return L"Up";
    case VK_RIGHT: return L"Right";
    case VK_DOWN: return L"Down";
    case VK_INSERT: return L"Insert";
    case VK_DELETE: return L"Delete";
    // A key without a name here shows its virtual-key code in decimal: Tab, code 9, reads "#9".
    default: return L"#" + std::to_wstring(key);
  }
}

std::wstring HotKeyText(const HotKeyState& state) {
  if (state.key == 0) return L"None";
  std::wstring text;
  if (state.modifiers & HOTKEYF_CONTROL) text += L"Ctrl + ";
  if (state.modifiers & HOTKEYF_SHIFT) text += L"Shift + ";
  if (state.modifiers & HOTKEYF_ALT) text += L"Alt + ";
  return text + KeyText(state.key);
}

void PaintHotKey(HWND hwnd, const HotKeyState& state, HDC dc) {
  RECT box{};
  GetClientRect(hwnd, &box);
  // BF_ADJUST shrinks the box to the inside of the edge, so that the fill and the text below leave
  // the edge standing.
  DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  const bool disabled = !IsWindowEnabled(hwnd);
  FillSysColor(dc, box, disabled ? COLOR_BTNFACE : COLOR_WINDOW);
  const ScopedSelect font(dc, state.basics.DrawingFont());
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  box.left += 2;
  DrawControlText(dc, HotKeyText(state), box, DT_SINGLELINE | DT_VCENTER | DT_LEFT, disabled);
}

// The new key must be in the state before this runs: the parent handles EN_CHANGE inside
// SendMessageW and may ask for the key with HKM_GETHOTKEY there.
void Changed(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, FALSE);
  SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), EN_CHANGE), reinterpret_cast<LPARAM>(hwnd));
}

void TakeKey(HWND hwnd, HotKeyState& state, WPARAM key, LPARAM keyData) {
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return;
  BYTE modifiers = ModifiersHeld(keyData);
  // The replacement takes the place of the held modifiers and is not added to them: with Shift
  // alone forbidden and Ctrl + Alt as the replacement, Shift + K is stored as Ctrl + Alt + K.
  if (state.forbidden & CombinationBit(modifiers)) modifiers = state.replacement;
  state.key = static_cast<BYTE>(key);
  state.modifiers = modifiers;
  Changed(hwnd);
}

LRESULT HandleHotKey(HWND hwnd, HotKeyState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCaptionBasics(hwnd, state.basics, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_PAINT:
      PaintClient(hwnd, [&](HDC dc) { PaintHotKey(hwnd, state, dc); });
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Answering here, without DefWindowProcW, is what makes Alt + F4 a hot key and not a command
      // to close the window.
      TakeKey(hwnd, state, wParam, message == WM_SYSKEYDOWN ? lParam : 0);
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case HKM_SETHOTKEY:
      // A key set by message repaints but sends no EN_CHANGE; that notice is for keys the user
      // presses.
      state.key = LOBYTE(LOWORD(wParam));
      state.modifiers = HIBYTE(LOWORD(wParam));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case HKM_GETHOTKEY:
      // The same layout as HKM_SETHOTKEY takes, key in the low byte: Ctrl + Shift + K is 0x4B | (3
      // << 8) = 0x034B.
      return state.key | (state.modifiers << 8);
    case HKM_SETRULES:
      state.forbidden = static_cast<WORD>(wParam);
      state.replacement = static_cast<BYTE>(LOWORD(lParam));
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterHotKeyClass() {
  return RegisterControlClass(HOTKEY_CLASSW, CS_HREDRAW | CS_VREDRAW, &ControlWindowProc<HotKeyState, &HandleHotKey>);
}

}  // namespace kp::ui
