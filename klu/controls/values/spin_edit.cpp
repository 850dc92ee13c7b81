// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/values/spin_edit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cwctype>
#include <utility>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/values/value_parent.h"
#include "klu/controls/values/value_text.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/language_cursor.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Edits a number as text in an edit control with a spin control beside it, inside a host window
// that reports changes to the dialog. The spin control holds value, range, step and format;
// typing, arrows, wheel and dragging all end in text in the edit, whose EN_CHANGE reaches the
// host. The host reads the value back from the text and tells the dialog, usually after a delay
// that each new change restarts. The change reason stored in the edit travels beside the text: it
// must be set before the text changes, because the host looks at it while the text is being set.
// Changes made by the program are kept quiet through the host's inUpdate flag.
constexpr UINT_PTR kNotifyTimer = 1;
constexpr int kDragBandHalf = 2;
// The language module's vertical-drag cursor over the drag band.
constexpr UINT kDragCursorId = 21226;
constexpr int kArrowUp = 1, kArrowDown = 2;
// The look object's button states.
constexpr int kButtonNormal = 1, kButtonPressed = 3, kButtonDisabled = 4;

void RedrawNow(HWND hwnd) {
  if (::IsWindow(hwnd)) ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Whether the class name starts, ignoring case, with the prefix.
bool ClassStartsWith(const wchar_t* name, const wchar_t* prefix) {
  // A name shorter than the prefix fails at its terminating zero, so the loop never reads past its
  // end.
  for (; *prefix; ++name, ++prefix) {
    if (std::towlower(*name) != std::towlower(*prefix)) return false;
  }
  return true;
}

}  // namespace

// ---- CExtSliderSpin ----

CExtSliderSpin::~CExtSliderSpin() {
  // The spin control goes first and its member is already null, so messages sent while the edit's
  // window is destroyed find no spin to use.
  delete std::exchange(spin, nullptr);
  DestroyWindow();
}

void CExtSliderSpin::SetRangeEx(float minimum, float maximum, float step, float unused, BOOL enterSendsOkFlag) {
  // The first call only creates the spin control; enterSendsOk is taken from that call and ignored
  // in later ones.
  if (!spin) {
    enterSendsOk = enterSendsOkFlag;
    spin = new CExtSliderFloatSpin;
    spin->Create(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | UDS_ALIGNRIGHT, RECT{0, 0, 10, 10}, GetParent(),
                 static_cast<UINT>(GetDlgCtrlID()), this, minimum, maximum, step, unused, L"");
    return;
  }
  // Later calls accept the ends in either order, and a step of 0 keeps the present one.
  if (minimum > maximum) std::swap(minimum, maximum);
  spin->minimum = minimum;
  spin->maximum = maximum;
  if (step != 0) spin->step = step;
  spin->value = std::clamp(spin->value, minimum, maximum);
  spin->WriteText(changeReason);
}

float CExtSliderSpin::GetValue() { return spin ? spin->ReadText() : 0.0f; }

void CExtSliderSpin::SetValue(float value) {
  // An equal value returns at once, before the text is touched, so text that parses to the same
  // value keeps its form.
  if (value == GetValue()) return;
  CExtSpinParent* host = SpinParent();
  if (host) {
    // While inUpdate is set the host ignores EN_CHANGE. Recording the value as already told also
    // keeps a later change to the same value quiet.
    host->inUpdate = 1;
    host->lastNotified = value;
  }
  if (spin) {
    // The value that stands for an empty field may lie outside the range: with range 0 to 100 and
    // empty value -1, setting -1 blanks the field instead of showing 0.
    if (spin->hasEmptyValue && std::fabs(value - spin->emptyValue) < 0.001f) {
      SetWindowText(L"");
    } else {
      spin->value = std::clamp(value, spin->minimum, spin->maximum);
      spin->WriteText(SCR_NONE);
    }
  }
  if (host) host->inUpdate = 0;
  RedrawNow(m_hWnd);
}

void CExtSliderSpin::SetFormat(const wchar_t* format) {
  if (!spin) return;
  spin->format = LimitValueFormat(format);
  if (changeReason != SCR_NONE) {
    spin->WriteText(changeReason);
    return;
  }
  // The rewrite sends EN_CHANGE while it runs, and that notification carries SCR_TYPING;
  // afterwards the reason is neutral again.
  spin->WriteText(SCR_TYPING);
  changeReason = SCR_NONE;
}

BOOL CExtSliderSpin::Enable(BOOL enable) {
  const BOOL previous = ::EnableWindow(m_hWnd, enable);
  CExtSpinParent* host = SpinParent();
  // The host's WM_ENABLE handler calls back into this method. That ends by itself, because
  // WM_ENABLE is sent only when the enabled state really changes.
  if (host) ::EnableWindow(host->m_hWnd, enable);
  if (spin) ::EnableWindow(spin->m_hWnd, enable);
  RedrawNow(m_hWnd);
  if (host) RedrawNow(host->m_hWnd);
  if (spin) RedrawNow(spin->m_hWnd);
  return previous;
}

void CExtSliderSpin::FocusWithSelection() {
  ::SetFocus(m_hWnd);
  SetSel(0, -1, FALSE);
}

CExtSpinParent* CExtSliderSpin::SpinParent() const {
  // Looks only among windows that have a lasting object attached; the result is null when the
  // parent is no CExtSpinParent, and callers test for that.
  return dynamic_cast<CExtSpinParent*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
}

bool CExtSliderSpin::HandleKey(UINT key) {
  // With enterSendsOk the key goes to the parent window as an OK click, and the text is neither
  // read nor rewritten here.
  if (key == VK_RETURN && enterSendsOk) {
    ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
  }
  int reason = 0;
  switch (key) {
    case VK_RETURN: reason = SCR_ENTER; break;
    case VK_ESCAPE: reason = SCR_ESCAPE; break;
    case VK_TAB: {
      // The next control in the dialog's tab order after the host placeholder.
      const HWND host = ::GetParent(m_hWnd);
      const HWND dialog = ::GetParent(host);
      const HWND next = dialog ? ::GetNextDlgTabItem(dialog, host, (::GetKeyState(VK_SHIFT) & 0x8000) != 0) : nullptr;
      // Moving the focus runs OnFocusLost before SetFocus returns, so the text is already
      // committed there; the write below then repeats it with SCR_TAB as the reason.
      if (next && next != host) ::SetFocus(next);
      reason = SCR_TAB;
      break;
    }
    default: return false;
  }
  if (spin) {
    // Reading and writing back commits what was typed, clamped and formatted: with a range of 0 to
    // 100, "250" turns into 100. Escape commits as well and does not restore the earlier value.
    spin->ReadText();
    spin->WriteText(reason);
  }
  changeReason = SCR_NONE;
  if (focusTarget) ::SetFocus(focusTarget);
  return true;
}

void CExtSliderSpin::OnFocusLost(HWND newFocus) {
  if (spin) {
    spin->ReadText();
    // SCR_FOCUSOUT here means that the spin control has just written the text and is moving the
    // focus away itself, so a second write is left out.
    if (changeReason != SCR_FOCUSOUT) spin->WriteText(SCR_FOCUSOUT);
  }
  changeReason = SCR_NONE;
  // The focus is taken back after the commit, and only from windows that KeepsFocusFrom names.
  if (newFocus && KeepsFocusFrom(newFocus)) ::SetFocus(m_hWnd);
}

LRESULT CExtSliderSpin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Without this answer the dialog would use Tab itself and HandleKey would never see it.
    case WM_GETDLGCODE: return CThemeEdit::WindowProc(message, wParam, lParam) | DLGC_WANTTAB;
    case WM_KEYDOWN:
      if (HandleKey(static_cast<UINT>(wParam))) return 0;
      break;
    case WM_CHAR:
      // Enter, Tab and Escape were handled as keys.
      if (wParam == L'\r' || wParam == L'\t' || wParam == 0x1B) return 0;
      // Set before the base class inserts the character, because EN_CHANGE is sent from inside
      // that call.
      changeReason = SCR_TYPING;
      break;
    case WM_SETFOCUS: changeReason = SCR_NONE; break;
    case WM_KILLFOCUS: {
      // The base class finishes losing the focus first, since OnFocusLost may set it again.
      const LRESULT result = CThemeEdit::WindowProc(message, wParam, lParam);
      OnFocusLost(reinterpret_cast<HWND>(wParam));
      return result;
    }
    case WM_SHOWWINDOW:
      // The spin control is a sibling window and not a child, so it has to be shown and hidden
      // along with the edit.
      if (spin) ::ShowWindow(spin->m_hWnd, wParam ? SW_SHOWNA : SW_HIDE);
      break;
    case WM_EXT_FLUSHCHANGE: return ::SendMessageW(::GetParent(m_hWnd), WM_EXT_FLUSHCHANGE, wParam, lParam);
    default: break;
  }
  return CThemeEdit::WindowProc(message, wParam, lParam);
}

// ---- CExtSliderFloatSpin ----

BOOL CExtSliderFloatSpin::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, CExtSliderSpin* buddyEdit,
                                 float minimumValue, float maximumValue, float stepValue, float, const wchar_t* fmt) {
  if (!CSpinButtonCtrl::Create(style, rect, parent, id)) return FALSE;
  buddy = buddyEdit;
  value = 0;
  minimum = minimumValue;
  maximum = maximumValue;
  step = stepValue;
  format = LimitValueFormat(fmt);
  if (buddy->changeReason == SCR_NONE) {
    WriteText(SCR_TYPING);
    buddy->changeReason = SCR_NONE;
  } else {
    WriteText(buddy->changeReason);
  }
  ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
  ::ShowWindow(m_hWnd, SW_SHOWNA);
  // Attaching the buddy puts the spin control at the edit's right end and narrows the edit; the
  // rectangle given at creation is only provisional.
  SetBuddy(buddy);
  return TRUE;
}

float CExtSliderFloatSpin::Clamped(float v) const { return std::clamp(v, minimum, maximum); }

float CExtSliderFloatSpin::ReadText() {
  CString text;
  if (buddy) buddy->GetWindowText(text);
  // An empty field leaves the stored value as it was and answers with the empty value, unclamped.
  if (hasEmptyValue && text.IsEmpty()) return emptyValue;
  // Only the stored value is clamped; the field goes on showing what was typed until WriteText
  // runs.
  value = Clamped(static_cast<float>(ParseValueText(text.GetString())));
  return value;
}

// The text is parsed again whenever the value is read, so the format must show as many decimals as
// the step needs: with two decimals, 1.236 comes back as 1.24.
void CExtSliderFloatSpin::WriteText(int reason) {
  if (!buddy || !::IsWindow(buddy->m_hWnd)) return;
  // The reason is stored first, because SetWindowText sends EN_CHANGE before it returns and the
  // host then decides by the reason.
  buddy->changeReason = reason;
  buddy->SetWindowText(FormatValueText(format.GetString(), value).GetString());
  ::InvalidateRect(buddy->m_hWnd, nullptr, TRUE);
}

void CExtSliderFloatSpin::SetMinMax(float minimumValue, float maximumValue) {
  if (minimumValue > maximumValue) std::swap(minimumValue, maximumValue);
  minimum = minimumValue;
  maximum = maximumValue;
  value = Clamped(value);
  // The present reason is passed on, so a new range does not change how the host treats the field.
  WriteText(buddy ? buddy->changeReason : SCR_NONE);
}

void CExtSliderFloatSpin::StepBy(float amount, int reason) {
  // A step that would pass an end stops there: 99.5 plus 1 with a maximum of 100 gives 100.
  value = Clamped(value + amount);
  WriteText(reason);
}

void CExtSliderFloatSpin::StepByWheel(BOOL forward) {
  // Typed text is read first, so a step counts from what the field shows: after typing 8, one step
  // of 1 gives 9.
  ReadText();
  if (!dragging) StepBy(forward ? step : -step, SCR_SPIN);
}

bool CExtSliderFloatSpin::InDragBand(int y) const {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int middle = client.bottom / 2;
  // The band is 4 pixels high: in a control 20 high the middle is 10 and the rows 8 to 11 belong
  // to it.
  return y >= middle - kDragBandHalf && y < middle + kDragBandHalf;
}

BOOL CExtSliderFloatSpin::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // The message is tested before the header is read, since lParam is a pointer only for WM_NOTIFY.
  if (message != WM_NOTIFY || !header || header->code != UDN_DELTAPOS) {
    return CSpinButtonCtrl::OnChildNotify(message, wParam, lParam, pResult);
  }
  // Every press is allowed: the value, not the buttons' position, moves.
  const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
  ReadText();
  if (!dragging) {
    // With the control's default range the up arrow reports a negative delta, hence the sign: -1
    // with a step of 0.5 adds 0.5, and a larger delta from a held arrow adds several steps at
    // once.
    StepBy(-static_cast<float>(change->iDelta) * step, SCR_SPIN);
    if (buddy) buddy->changeReason = SCR_NONE;
  }
  if (pResult) *pResult = 0;
  return TRUE;
}

RECT CExtSliderFloatSpin::UpArrow() const {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // An odd height gives the upper arrow the extra row: of 21 rows it gets 11 and the lower one 10.
  client.bottom = client.top + static_cast<int>((client.bottom - client.top) * 0.5 + 0.5);
  return client;
}

void CExtSliderFloatSpin::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  const int useScheme = buddy ? buddy->useScheme : 0;
  const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
  const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
  FillSolidRect(dc, client, enabled ? scheme->clrWindow : scheme->clrFace);
  const RECT up = UpArrow();
  const RECT down{client.left, up.bottom, client.right, client.bottom};
  const auto state = [&](int arrow) {
    if (!enabled) return kButtonDisabled;
    return pressedArrow == arrow ? kButtonPressed : kButtonNormal;
  };
  theThemeManager.DrawSpinButton(dc, m_hWnd, up, TRUE, state(kArrowUp), useScheme);
  theThemeManager.DrawSpinButton(dc, m_hWnd, down, FALSE, state(kArrowDown), useScheme);
}

LRESULT CExtSliderFloatSpin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  // Meaningful for mouse messages only. The signed cast matters while the mouse is captured, when
  // a pointer above the window has a negative y.
  const int y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    // Erasing is skipped, because Paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_NCPAINT: PaintThemedEditFrame(m_hWnd, buddy ? buddy->useScheme : 0, FALSE); return 0;
    case WM_SETCURSOR: {
      // This message carries no coordinates, so the pointer's position is asked for.
      POINT point{};
      ::GetCursorPos(&point);
      ::ScreenToClient(m_hWnd, &point);
      // During a drag the cursor stays the same even when the pointer has left the band.
      if (!dragging && !InDragBand(point.y)) break;
      ::SetCursor(LoadLanguageCursor(kDragCursorId, IDC_SIZENS));
      return TRUE;
    }
    case WM_MOUSEMOVE:
      overBand = InDragBand(y) ? 1 : 0;
      if (!dragging) break;
      // Rows count downwards, so the sign makes upward movement raise the value: 3 pixels up with
      // a step of 0.5 add 1.5.
      if (y != previousY) StepBy(-static_cast<float>(y - previousY) * step, SCR_DRAG);
      previousY = y;
      return 0;
    case WM_LBUTTONDOWN:
      if (!InDragBand(y)) {
        // The press goes on to the base class, whose UDN_DELTAPOS notification then makes the
        // step.
        pressedArrow = y < UpArrow().bottom ? kArrowUp : kArrowDown;
        break;
      }
      ::SetCapture(m_hWnd);
      dragging = 1;
      previousY = y;
      // The drag starts from the text in the field, including text that was typed but not yet
      // committed.
      ReadText();
      ::SetCursor(LoadLanguageCursor(kDragCursorId, IDC_SIZENS));
      return 0;
    case WM_LBUTTONUP: {
      pressedArrow = 0;
      LRESULT result = 0;
      if (dragging) {
        // Cleared before the capture is released, because the release sends WM_CAPTURECHANGED at
        // once.
        dragging = 0;
        ::ReleaseCapture();
        WriteText(SCR_DRAG);
        RedrawNow(m_hWnd);
      } else {
        result = CSpinButtonCtrl::WindowProc(message, wParam, lParam);
      }
      // This last write tidies the text without a notification, as the host ignores SCR_FOCUSOUT.
      // The reason stays in place while the focus moves, so that OnFocusLost does not write again,
      // and only then returns to SCR_NONE.
      WriteText(SCR_FOCUSOUT);
      if (buddy && buddy->focusTarget) ::SetFocus(buddy->focusTarget);
      if (buddy) buddy->changeReason = SCR_NONE;
      return result;
    }
    case WM_CAPTURECHANGED:
      // Capture going to another window, or to none, ends a drag or a press; the control taking it
      // again itself does not.
      if (reinterpret_cast<HWND>(lParam) != m_hWnd) {
        dragging = 0;
        pressedArrow = 0;
      }
      break;
    default: break;
  }
  return CSpinButtonCtrl::WindowProc(message, wParam, lParam);
}

// ---- CExtSpinParent ----

CExtSpinParent::CExtSpinParent()
    : notifyDelay(theThemeManager.GetFilterPreviewTimer()), pendingValue(FLT_MAX), lastNotified(FLT_MAX) {}

// The command carries the placeholder's own id, so the dialog handles the placeholder as if it
// were the edit.
void CExtSpinParent::SendChange() {
  ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), EN_CHANGE),
                 reinterpret_cast<LPARAM>(spinEdit ? spinEdit->m_hWnd : nullptr));
}

void CExtSpinParent::Notify(float value) {
  if (value == lastNotified) return;
  // Recorded before sending: the dialog may set another value while it handles the command, and
  // that newer record must survive.
  lastNotified = value;
  SendChange();
}

void CExtSpinParent::CancelTimer() {
  if (timer) ::KillTimer(m_hWnd, kNotifyTimer);
  timer = 0;
}

// Sends a waiting change at once and does nothing when none waits. It does not compare with the
// last value told: going from 5 to 6 and back to 5 within the delay is sent here, whereas the
// timer would stay silent.
void CExtSpinParent::Flush() {
  if (!timer) return;
  lastNotified = pendingValue;
  SendChange();
  CancelTimer();
  pendingValue = FLT_MAX;
}

void CExtSpinParent::OnFieldChange() {
  // Ignored are changes before the field is linked, changes made by the program, and the
  // reformatting when the field is left, whose value has already been reported.
  if (!spinEdit || inUpdate || spinEdit->GetChangeReason() == SCR_FOCUSOUT) return;
  const float value = spinEdit->GetValue();
  // Each change restarts the delay, so the dialog hears only the last value: with a delay of 500
  // ms, changes at 0, 200 and 400 ms give one notification at about 900 ms.
  CancelTimer();
  if (notifyDelay > 0) {
    pendingValue = value;
    timer = ::SetTimer(m_hWnd, kNotifyTimer, static_cast<UINT>(notifyDelay), nullptr);
  } else {
    Notify(value);
  }
}

LRESULT CExtSpinParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kValueEditId && HIWORD(wParam) == EN_CHANGE) {
        OnFieldChange();
        return 0;
      }
      break;
    case WM_TIMER:
      if (wParam != kNotifyTimer) break;
      // A timer message already queued when the timer was killed can still arrive, and is dropped
      // here.
      if (timer) {
        Notify(pendingValue);
        CancelTimer();
        pendingValue = FLT_MAX;
      }
      return 0;
    case WM_EXT_FLUSHCHANGE: Flush(); return 0;
    case WM_SETFOCUS:
      // The placeholder never keeps the focus; it hands it to the field with all its text
      // selected.
      if (spinEdit) spinEdit->FocusWithSelection();
      return 0;
    case WM_GETDLGCODE:
      // A label that holds the field answers for it: the dialog's keys no longer pass over it as
      // a label, so the mnemonic of the field's own label reaches it.
      if (spinEdit) return CWnd::WindowProc(message, wParam, lParam) & ~static_cast<LRESULT>(DLGC_STATIC);
      break;
    case WM_ENABLE:
      if (spinEdit) spinEdit->Enable(static_cast<BOOL>(wParam));
      return 0;
    case WM_PAINT: ValidatePaint(m_hWnd); return 0;
    case WM_ERASEBKGND: return TRUE;
    // A change still waiting for the timer is dropped, not sent.
    case WM_DESTROY: CancelTimer(); break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- CExtSpinEdit ----

BOOL CExtSpinEdit::CreateFromPlaceholder(UINT id, CWnd* owner, float minimum, float maximum, float step,
                                         const wchar_t* format, int, BOOL windowRect) {
  const HWND placeholder = owner ? ::GetDlgItem(owner->m_hWnd, static_cast<int>(id)) : nullptr;
  if (!placeholder || !parent.SubclassWindow(placeholder)) return FALSE;
  dialog = owner;
  ctrlId = id;
  RECT rect{};
  // With windowRect the edit takes the size of the whole placeholder, border included. Mapped to
  // client coordinates, a border of 2 pixels puts left and top at -2.
  if (windowRect) {
    ::GetWindowRect(placeholder, &rect);
    ::MapWindowPoints(nullptr, placeholder, reinterpret_cast<POINT*>(&rect), 2);
  } else {
    ::GetClientRect(placeholder, &rect);
  }
  if (!CreateEx(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | ES_AUTOHSCROLL, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, placeholder,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kValueEditId)))) {
    return FALSE;
  }
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), FALSE);
  // Creates the spin control, without which the value and format below could not be set.
  SetRangeEx(minimum, maximum, step, 0, FALSE);
  // A value below the range is never equal to the clamped present one, so the call goes through:
  // the field shows the minimum, while the host remembers minimum - 1 as the last value told and
  // will report the first real change.
  SetValue(minimum - 1);
  SetFormat(format);
  ShowWindow(SW_SHOW);
  // Linked last, so the text changes made during creation are not reported to the dialog.
  parent.spinEdit = this;
  return TRUE;
}

BOOL CExtSpinEdit::CreateFromPlaceholderInt(UINT id, CWnd* owner, int minimum, int maximum, int step,
                                            const wchar_t* format, int unused, BOOL windowRect) {
  return CreateFromPlaceholder(id, owner, static_cast<float>(minimum), static_cast<float>(maximum),
                               static_cast<float>(step), format, unused, windowRect);
}

void CExtSpinEdit::SetRange(float minimum, float maximum) {
  // Clamping may change the value and always rewrites the text; the flag keeps both from the
  // dialog, which has to read the new value itself if it needs it.
  parent.inUpdate = 1;
  SetRangeEx(minimum, maximum, 0, 0, FALSE);
  parent.inUpdate = 0;
}

void CExtSpinEdit::SetStepAndFormat(float step, const wchar_t* format) {
  parent.inUpdate = 1;
  if (GetSpin() && step != 0) GetSpin()->step = step;
  SetFormat(format);
  parent.inUpdate = 0;
}

void CExtSpinEdit::SetEmptyValue(float value, BOOL enable) {
  // Has no effect before creation. The field itself is not touched; the setting counts from the
  // next read or write of the value.
  if (!GetSpin()) return;
  GetSpin()->emptyValue = value;
  GetSpin()->hasEmptyValue = enable ? 1 : 0;
}

bool CExtSpinEdit::KeepsFocusFrom(HWND window) const {
  if (!keepFocusForEmbedded) return false;
  wchar_t name[64] = {};
  if (::GetClassNameW(window, name, 64) <= 0) return false;
  // Prefixes are enough, as such class names often go on with a suffix, as in "Internet
  // Explorer_Server".
  return ClassStartsWith(name, L"AfxOleControl") || ClassStartsWith(name, L"Internet Explorer") ||
         ClassStartsWith(name, L"Shell Embedding");
}

// ---- Data exchange ----

void DDX_ExtSpinEditFloat(CDataExchange* pDX, CExtSpinEdit& edit, float& value) {
  if (!::IsWindow(edit.m_hWnd) || !edit.GetSpin()) return;
  if (pDX->m_bSaveAndValidate) {
    value = edit.GetValue();
  } else {
    edit.SetValue(value);
  }
}

void DDX_ExtSpinEditInt(CDataExchange* pDX, CExtSpinEdit& edit, int& value) {
  if (!::IsWindow(edit.m_hWnd) || !edit.GetSpin()) return;
  if (pDX->m_bSaveAndValidate) {
    // The fraction is cut off and not rounded: 2.9 is stored as 2.
    value = static_cast<int>(edit.GetValue());
  } else {
    edit.SetValue(static_cast<float>(value));
  }
}
