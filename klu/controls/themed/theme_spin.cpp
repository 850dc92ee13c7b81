// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_spin.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_pressable.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/window_placement.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/edit.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Runs a numeric field around one stored float, of which the child edit's text is a formatted
// copy. Buttons, arrow keys, the wheel and dragging clamp a new value, store it and rewrite the
// text; that write makes the edit send EN_CHANGE to this window, which passes it to the owner
// while the notify flag is set. Typed text goes the other way and reaches the value when
// GetValueFromEdit is called; if focus leaves before that, the stored value is written back.
// Create must come first, as it makes the edit and sets the button width used in hit tests.
constexpr wchar_t kClassName[] = L"KLUThemeSpin";
constexpr wchar_t kDefaultFormat[] = L"%3.0f";
constexpr UINT kEditId = 1000;
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatMs = 100;
// The repeat starts with this tick, about 600 ms after the press.
constexpr int kRepeatStart = 6;
// Texts and formats are held in buffers of this many characters with the terminator.
constexpr int kTextBuffer = 20;
constexpr int kFormatRoom = 1024;
// Typed text is read up to this length.
constexpr int kReadLength = 18;
constexpr int kBandHalf = 2;

// Strips spaces at both ends, no other white space. Text of spaces alone returns early, so the
// second search always finds a character: "  7" gives first 2, last 2 and a length of 1.
std::wstring Trimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

}  // namespace

CThemeSpin::CThemeSpin() { RegisterThemedControlClass(kClassName); }

// The window goes first, while the object is still a CThemeSpin: its own WindowProc then gets
// WM_DESTROY and uses the edit pointer, which must still be valid there.
CThemeSpin::~CThemeSpin() {
  DestroyWindow();
  delete edit;
}

// Stores format and range but writes no value, so the edit stays empty until the first SetValue.
BOOL CThemeSpin::Create(CWnd* parent, const RECT* rect, UINT id, float low, float high, float by, const CString& text) {
  format = text;
  minimum = low;
  maximum = high;
  step = by;
  if (!CreateEx(0, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN, rect->left, rect->top, rect->right - rect->left,
                rect->bottom - rect->top, parent ? parent->GetSafeHwnd() : nullptr,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))) {
    return FALSE;
  }
  buttonWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  const int width = rect->right - rect->left, height = rect->bottom - rect->top;
  delete edit;  // of an earlier window of this spin
  edit = new CThemeEdit;
  edit->useScheme = useScheme;
  // The edit takes what the buttons leave: a spin 60 wide with 17-pixel buttons gets an edit of 60
  // - 17 - 4 = 39 pixels starting at 2.
  if (!edit->CreateEx(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 2, 3, width - buttonWidth - 4,
                      height - 6, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)))) {
    return FALSE;
  }
  edit->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), FALSE);
  return TRUE;
}

BOOL CThemeSpin::CreateFromPlaceholder(CWnd* dialog, UINT id, float low, float high, float by, const CString& text,
                                       BOOL useSchemeColours) {
  if (!dialog) return FALSE;
  const HWND item = ::GetDlgItem(dialog->m_hWnd, static_cast<int>(id));
  if (!item) return FALSE;
  // The place must be read before the item is destroyed, and the item must be gone before Create
  // so that the id is not in use twice in the dialog.
  RECT place{};
  ::GetWindowRect(item, &place);
  ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  ::DestroyWindow(item);
  // Set before Create, which copies it into the edit.
  useScheme = useSchemeColours;
  if (!Create(dialog, &place, id, low, high, by, text)) return FALSE;
  ShowWindow(SW_SHOWNA);
  return TRUE;
}

CString CThemeSpin::FormatValue(float shown) const {
  // Formats and texts are held to 19 characters; the format is formatted in a buffer ample
  // for any conversion of a float such a format can ask for, and the text then cut.
  const std::wstring pattern =
      std::wstring(format.IsEmpty() ? kDefaultFormat : format.GetString()).substr(0, kTextBuffer - 1);
  wchar_t buffer[kFormatRoom]{};
  // A failed conversion yields empty text. With the default format 7 becomes "  7", and trimming
  // leaves "7".
  if (std::swprintf(buffer, kFormatRoom, pattern.c_str(), static_cast<double>(shown)) < 0) buffer[0] = L'\0';
  return CString(Trimmed(std::wstring(buffer).substr(0, kTextBuffer - 1)).c_str());
}

// SetWindowText sends EN_CHANGE before it returns, so the flag is in force exactly while
// WindowProc handles it; afterwards the owner's own setting is put back.
void CThemeSpin::WriteText(BOOL notifyOwner) {
  const int kept = notify;
  notify = notifyOwner;
  if (edit && edit->m_hWnd) edit->SetWindowText(FormatValue(value).GetString());
  notify = kept;
}

void CThemeSpin::SetValue(float wanted, BOOL notifyOwner, BOOL force) {
  // The clamp needs minimum <= maximum, a rule callers of Create and SetRange have to keep.
  const float clamped = std::clamp(wanted, minimum, maximum);
  // The value starts at 4294967296, beyond ordinary ranges, so a first unforced call with 0 still
  // writes the text.
  if (clamped == value && !force) return;
  // Stored before the text is written, because an owner notified during the write may ask for
  // GetValue.
  value = clamped;
  WriteText(notifyOwner);
}

// Updates the value but leaves the text as typed. "2,5" reads as 2.5; empty or non-numeric text
// reads as 0 and is then clamped, so a range of 1 to 10 gives 1.
float CThemeSpin::GetValueFromEdit() {
  wchar_t text[kReadLength + 1]{};
  if (edit && edit->m_hWnd) ::GetWindowTextW(edit->m_hWnd, text, kReadLength + 1);
  if (wchar_t* comma = std::wcschr(text, L',')) *comma = L'.';
  value = std::clamp(static_cast<float>(std::wcstod(text, nullptr)), minimum, maximum);
  return value;
}

// Forced, so the text is rewritten even if the value still fits, and silent: with a value of 80, a
// new range of 0 to 50 shows 50 without telling the owner.
void CThemeSpin::SetRange(float low, float high, float by) {
  minimum = low;
  maximum = high;
  step = by;
  SetValue(value, FALSE, TRUE);
}

void CThemeSpin::SetFormat(const CString& text) {
  format = text;
  SetValue(value, FALSE, TRUE);
}

void CThemeSpin::Step(float delta) {
  const float next = std::clamp(value + delta, minimum, maximum);
  // At a limit nothing is written or reported: with maximum 100 and step 1, 99.5 goes to 100 and
  // the next step up ends here.
  if (next == value) return;
  value = next;
  WriteText(TRUE);
}

RECT CThemeSpin::UpButton() const {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Rounds half up, so an odd height gives the up button the extra row: 21 rows split into 11 and
  // 10.
  return RECT{client.right - buttonWidth, client.top, client.right,
              client.top + static_cast<int>((client.bottom - client.top) * 0.5 + 0.5)};
}

RECT CThemeSpin::DownButton() const {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  return RECT{client.right - buttonWidth, UpButton().bottom, client.right, client.bottom};
}

int CThemeSpin::HitTest(POINT point) const {
  const RECT up = UpButton(), down = DownButton();
  const RECT band{up.left, up.bottom - kBandHalf, up.right, down.top + kBandHalf};
  // The band overlaps two rows of each button, so it has to be tested before them. With the split
  // at row 11 it covers rows 9 to 12.
  if (::PtInRect(&band, point)) return kPartBand;
  if (::PtInRect(&up, point)) return kPartUp;
  if (::PtInRect(&down, point)) return kPartDown;
  return kPartNone;
}

int CThemeSpin::ButtonState(int part) const {
  if (!::IsWindowEnabled(m_hWnd)) return kButtonDisabled;
  // A button held by the mouse looks pressed only while the pointer is on it; one held by its key
  // looks pressed wherever the pointer is.
  if ((pressed && pressedPart == part && hotPart == part) || keyPart == part) return kButtonPressed;
  // During a press the pressed button alone can look hot, even if the pointer has moved to the
  // other one.
  if (hover && (pressed ? pressedPart : hotPart) == part) return kButtonHot;
  return kButtonNormal;
}

void CThemeSpin::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  const HWND parent = ::GetParent(m_hWnd);
  // A spin inside a slider takes its background from the slider's parent rather than from the
  // slider.
  if (dynamic_cast<CThemeSlider*>(CWnd::FromHandlePermanent(parent))) {
    DrawParentBackground(m_hWnd, ::GetParent(parent), dc);
  } else {
    DrawParentBackground(m_hWnd, parent, dc);
  }
  const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  RECT inner = client;
  ::InflateRect(&inner, -1, -1);
  inner.right -= 1;
  inner.bottom -= 1;
  FillSolidRectInclusive(dc, inner, enabled ? scheme->clrWindow : scheme->clrFace);
  theThemeManager.DrawEditFrame(dc, m_hWnd, client, enabled ? 1 : 4, useScheme);
  theThemeManager.DrawSpinButton(dc, m_hWnd, UpButton(), TRUE, ButtonState(kPartUp), useScheme);
  theThemeManager.DrawSpinButton(dc, m_hWnd, DownButton(), FALSE, ButtonState(kPartDown), useScheme);
}

void CThemeSpin::Repaint() {
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CThemeSpin::MouseDown(POINT point) {
  const int part = HitTest(point);
  if (part == kPartBand) {
    dragging = 1;
    dragPoint = point;
    ::SetCapture(m_hWnd);
    return;
  }
  if (part != kPartUp && part != kPartDown) return;
  pressed = 1;
  pressedPart = part;
  Repaint();
  Step(part == kPartUp ? step : -step);
  ::SetCapture(m_hWnd);
  // Ticks are counted afresh for each press: the first five do nothing, the sixth steps, and so
  // does each later one, every 100 ms.
  repeatCount = 0;
  repeatTimer = ::SetTimer(m_hWnd, kRepeatTimer, kRepeatMs, nullptr);
}

void CThemeSpin::DragTo(POINT point) {
  if (point.y != dragPoint.y) {
    // Upward movement lowers y and so raises the value: from row 50 to row 47 with step 0.5 adds
    // 1.5.
    const float next = std::clamp(value - static_cast<float>(point.y - dragPoint.y) * step, minimum, maximum);
    if (next != value) {
      value = next;
      WriteText(TRUE);
    }
  }
  dragPoint = point;
  // At the screen's top or bottom row the pointer jumps to the row next to the other edge (not
  // onto the edge itself, where it would jump straight back), so the drag goes on; the drag
  // point moves by the same jump, so the value does not.
  RECT monitor{};
  GetWindowMonitorRect(&monitor, m_hWnd, FALSE);
  POINT cursor{};
  ::GetCursorPos(&cursor);
  // On a monitor with rows 0 to 1079, a pointer at row 0 jumps by 1078 to row 1078, and one at row
  // 1079 jumps by -1078 to row 1. Neither target triggers another jump.
  int jump = 0;
  if (cursor.y <= monitor.top) {
    jump = monitor.bottom - 2 - cursor.y;
  } else if (cursor.y >= monitor.bottom - 1) {
    jump = monitor.top + 1 - cursor.y;
  }
  if (!jump) return;
  dragPoint.y += jump;
  ::SetCursorPos(cursor.x, cursor.y + jump);
}

void CThemeSpin::MouseMove(POINT point) {
  if (!hover) {
    // Leave tracking ends once WM_MOUSELEAVE is sent; that message clears hover, so the next move
    // asks for it again.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    ::TrackMouseEvent(&track);
    hover = 1;
    hotPart = HitTest(point);
    Repaint();
    return;
  }
  if (dragging) DragTo(point);
  const int part = HitTest(point);
  if (part == hotPart) return;
  hotPart = part;
  Repaint();
}

void CThemeSpin::EndPress() {
  if (focusWindow) ::SetFocus(focusWindow);
}

void CThemeSpin::MouseUp() {
  if (pressed) {
    ::ReleaseCapture();
    ::KillTimer(m_hWnd, kRepeatTimer);
    repeatTimer = 0;
    pressed = 0;
    pressedPart = kPartNone;
    Repaint();
    EndPress();
  }
  if (dragging) {
    ::ReleaseCapture();
    dragging = 0;
    pressedPart = kPartNone;
    EndPress();
  }
}

bool CThemeSpin::HandleKey(const MSG& msg) {
  if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
    // Drops typed text that was not read by writing the stored value back. The key is then
    // reported as unhandled, so the base class still gets it.
    SetValue(value, FALSE, TRUE);
    if (focusWindow) ::SetFocus(focusWindow);
    return false;
  }
  if (msg.wParam != VK_UP && msg.wParam != VK_DOWN) return false;
  const int part = msg.wParam == VK_UP ? kPartUp : kPartDown;
  if (msg.message == WM_KEYDOWN) {
    keyPart = part;
    // Auto-repeated key-downs step without repainting the buttons, since the pressed look is
    // already shown.
    if (keyReleased) Repaint();
    keyReleased = 0;
    Step(part == kPartUp ? step : -step);
    return true;
  }
  if (msg.message == WM_KEYUP) {
    keyPart = kPartNone;
    Repaint();
    keyReleased = 1;
  }
  return false;
}

// Keys are caught here because the edit has the focus, and the message passes through its parents'
// PreTranslateMessage before it is dispatched.
BOOL CThemeSpin::PreTranslateMessage(MSG* msg) {
  if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && HandleKey(*msg)) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

// The owner sees the EN_CHANGE of an ordinary edit, but with the spin's id and window. It is sent,
// not posted, so the owner has finished with it before stepping goes on.
void CThemeSpin::NotifyOwner() {
  ::SendMessageW(NotificationTarget(m_hWnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), EN_CHANGE),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CThemeSpin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  // The halves are read as signed, because with the mouse captured the pointer can be left of or
  // above the window.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: MouseDown(point); return 0;
    case WM_MOUSEMOVE: MouseMove(point); return 0;
    case WM_LBUTTONUP: MouseUp(); return 0;
    case WM_TIMER:
      if (wParam != kRepeatTimer) break;
      // The repeat pauses while the pointer is off the pressed button and resumes when it returns.
      if (++repeatCount >= kRepeatStart && pressedPart == hotPart) Step(pressedPart == kPartUp ? step : -step);
      return 0;
    case WM_MOUSELEAVE:
      hover = 0;
      hotPart = kPartNone;
      Repaint();
      return 0;
    // One step per message; only the sign of the wheel's movement counts.
    case WM_MOUSEWHEEL: Step(static_cast<short>(HIWORD(wParam)) > 0 ? step : -step); return TRUE;
    case WM_SETCURSOR: {
      // This message carries no position, so the pointer is asked for and converted to client
      // coordinates.
      POINT cursor{};
      ::GetCursorPos(&cursor);
      ::ScreenToClient(m_hWnd, &cursor);
      if (HitTest(cursor) != kPartBand) break;
      ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENS));
      return TRUE;
    }
    case WM_SETFOCUS:
      if (!GetEditWindow()) break;
      ::SetFocus(GetEditWindow());
      ::SendMessageW(GetEditWindow(), EM_SETSEL, 0, -1);
      ::SendMessageW(GetEditWindow(), EM_SCROLLCARET, 0, 0);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) != kEditId) break;
      // Typed text the owner has not read by now is replaced by the stored value.
      if (HIWORD(wParam) == EN_KILLFOCUS) SetValue(value, FALSE, TRUE);
      if (HIWORD(wParam) == EN_CHANGE && notify) NotifyOwner();
      return 0;
    case WM_ENABLE:
      if (GetEditWindow()) ::EnableWindow(GetEditWindow(), static_cast<BOOL>(wParam));
      Repaint();
      return 0;
    case WM_DESTROY:
      // The object goes with the spin object, or with the next Create.
      if (edit) edit->DestroyWindow();
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// Values pass through a float: a typed 0.1 is saved as about 0.1000000015.
void DDX_ThemeSpin(CDataExchange* dx, CThemeSpin& spin, double& value) {
  if (!spin.m_hWnd) return;
  if (dx->m_bSaveAndValidate) {
    value = spin.GetValueFromEdit();
  } else {
    spin.SetValue(static_cast<float>(value), FALSE, FALSE);
  }
}
