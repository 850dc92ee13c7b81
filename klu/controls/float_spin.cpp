// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/float_spin.h"

#include <algorithm>
#include <cmath>

#include "klu/utils/language_cursor.h"
#include "klu/controls/values/value_text.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/updown.h"
#include "platform/ui/user.h"

namespace {

// Couples an edit with an up-down control to enter a float by typing, arrows or vertical dragging.
// The edit creates and owns the spin in Setup, which must run before a value or format can be set;
// the spin holds value, range and format. Text is parsed and clamped into the value, and the value
// is formatted back into the edit. While text is written, the edit's change reason tells why, and
// programSets marks writes made by the program.
constexpr int kDragBandHalf = 2;
constexpr UINT kDragCursorId = 21226;

HCURSOR DragCursor() { return LoadLanguageCursor(kDragCursorId, IDC_SIZENS); }

bool IsCommitKey(UINT key) { return key == VK_RETURN || key == VK_TAB || key == VK_ESCAPE; }

}  // namespace

// ---- CFloatSpin ----

BOOL CFloatSpin::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, CSpinEdit* buddyEdit, float minimumValue,
                        float maximumValue, float stepValue, float fourthValue, const CString& fmt) {
  value = 0;
  minimum = minimumValue;
  maximum = maximumValue;
  step = stepValue;
  fourth = fourthValue;
  format = LimitValueFormat(fmt.GetString());
  buddy = buddyEdit;
  // Needs just the edit's window, so it can run before the spin's own window is created.
  RewriteInFormat();
  return CSpinButtonCtrl::Create(style, rect, parent, id);
}

float CFloatSpin::Clamped(float v) const {
  if (v > maximum) v = maximum;
  if (v < minimum) v = minimum;
  return v;
}

void CFloatSpin::SetRange(float a, float b, float stepValue, float fourthValue) {
  // The bounds may come in either order. A step or fourth value of 0 keeps the present one.
  minimum = std::min(a, b);
  maximum = std::max(a, b);
  if (stepValue != 0) step = stepValue;
  if (fourthValue != 0) fourth = fourthValue;
  // Works from the stored value, not from the edit: text typed but not yet parsed is overwritten
  // by WriteBuddy.
  value = Clamped(value);
  WriteBuddy();
}

void CFloatSpin::SetValue(float v) {
  value = Clamped(v);
  Rewrite(SPIN_NONE);
}

float CFloatSpin::GetValue() {
  // The text is what counts, so digits the format does not show are lost. Text out of range is
  // clamped in the result while the edit keeps showing it.
  ParseBuddy();
  return value;
}

void CFloatSpin::SetFormat(const CString& newFormat) {
  format = LimitValueFormat(newFormat.GetString());
  RewriteInFormat();
}

void CFloatSpin::RewriteInFormat() {
  // With no reason in force the rewrite is marked as typed and then reset. A reason already set,
  // as during typing, is left alone by the plain write.
  if (buddy && buddy->GetChangeReason() == SPIN_NONE) {
    Rewrite(SPIN_TYPED);
  } else {
    WriteBuddy();
  }
}

int CFloatSpin::ModifyFlags(int remove, int add) {
  // Bits are removed before they are added, so a bit given in both arguments ends up set.
  if (remove & 1) wrapPointer = FALSE;
  if (remove & 2) noErase = FALSE;
  if (add & 1) wrapPointer = TRUE;
  if (add & 2) noErase = TRUE;
  return 0;
}

void CFloatSpin::ParseBuddy() {
  if (!buddy || !buddy->m_hWnd) return;
  CString text;
  buddy->GetWindowText(text);
  value = Clamped(static_cast<float>(ParseValueText(text.GetString())));
}

void CFloatSpin::WriteBuddy() {
  if (!buddy || !buddy->m_hWnd) return;
  ::SetWindowTextW(buddy->m_hWnd, FormatValueText(format.GetString(), value).GetString());
  ::InvalidateRect(buddy->m_hWnd, nullptr, TRUE);
}

void CFloatSpin::Rewrite(int reason) {
  if (buddy) buddy->SetChangeReason(reason);
  // The reason is in force while the text changes, so a handler run by that change can read it;
  // afterwards it returns to SPIN_NONE.
  WriteBuddy();
  if (buddy) buddy->SetChangeReason(SPIN_NONE);
}

bool CFloatSpin::InDragBand(int y) const {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int middle = client.bottom / 2;
  // The band is five rows high: for a client height of 20 it covers rows 8 to 12.
  return y >= middle - kDragBandHalf && y <= middle + kDragBandHalf;
}

void CFloatSpin::OnDragMove(int y) {
  if (y == lastY) return;
  // Moving up raises the value: from row 50 to 47 with step 0.5 adds 1.5.
  value -= static_cast<float>(y - lastY) * step;
  lastY = y;
  // Clamping at each move discards travel past a limit, so turning back takes effect at once.
  value = Clamped(value);
  if (wrapPointer) {
    POINT screen{0, y};
    ::ClientToScreen(m_hWnd, &screen);
    const int h = ::GetSystemMetrics(SM_CYFULLSCREEN);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (screen.y < 20) {
      // Wraps the pointer to the other screen edge and shifts lastY by the same distance, so the
      // jump does not count as movement. With h = 1000, going from row 19 to 980 is 961 rows,
      // which is h - 39. The lower edge mirrors this, from 981 to 20.
      lastY += h - 39;
      ::SetCursorPos(cursor.x, h - 20);
    } else if (screen.y > h - 20) {
      lastY -= h - 39;
      ::SetCursorPos(cursor.x, 20);
    }
  }
  Rewrite(SPIN_DRAG);
}

BOOL CFloatSpin::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (message != WM_NOTIFY || !header || header->code != UDN_DELTAPOS) {
    return CSpinButtonCtrl::OnChildNotify(message, wParam, lParam, pResult);
  }
  const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
  // Parsing first makes an arrow step start from what the user has just typed.
  ParseBuddy();
  if (!dragging) {
    // The delta is subtracted: a delta of -1 with step 0.5 turns 2 into 2.5.
    value = Clamped(value - static_cast<float>(change->iDelta) * step);
    Rewrite(SPIN_ARROW);
  }
  if (pResult) *pResult = 0;
  return TRUE;
}

LRESULT CFloatSpin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const int y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_NCHITTEST: {
      POINT p{GET_X_LPARAM(lParam), y};
      ::ScreenToClient(m_hWnd, &p);
      // WM_SETCURSOR carries no position, so the result of the preceding hit test is kept for it.
      overBand = InDragBand(p.y);
      break;
    }
    case WM_SETCURSOR: {
      const LRESULT result = CSpinButtonCtrl::WindowProc(message, wParam, lParam);
      if (!overBand) return result;
      ::SetCursor(DragCursor());
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      lastY = y;
      // Outside the band the press goes to the base class, which works the arrows. A drag returns
      // 0 instead, so no arrow starts repeating.
      if (!InDragBand(y)) break;
      dragging = TRUE;
      ::SetCapture(m_hWnd);
      ParseBuddy();
      ::SetCursor(DragCursor());
      ParseBuddy();
      return 0;
    case WM_MOUSEMOVE:
      if (!dragging) break;
      OnDragMove(y);
      return 0;
    case WM_LBUTTONUP: {
      if (dragging) {
        dragging = FALSE;
        ::ReleaseCapture();
        Rewrite(SPIN_DRAG);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
      }
      const LRESULT result = CSpinButtonCtrl::WindowProc(message, wParam, lParam);
      // The focus change below makes the edit handle WM_KILLFOCUS. Finding SPIN_FOCUSOUT already
      // set, it does not write the text a second time.
      if (buddy) buddy->SetChangeReason(SPIN_FOCUSOUT);
      WriteBuddy();
      if (buddy) {
        buddy->SetFocusToTarget();
        buddy->SetChangeReason(SPIN_NONE);
      }
      return result;
    }
    case WM_ERASEBKGND:
      if (noErase) return TRUE;
      break;
    default: break;
  }
  return CSpinButtonCtrl::WindowProc(message, wParam, lParam);
}

// ---- CSpinEdit ----

CSpinEdit::~CSpinEdit() {
  // The window must be destroyed before the object that receives its messages is deleted.
  if (spin && spin->m_hWnd) spin->DestroyWindow();
  delete spin;
}

BOOL CSpinEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CEdit::Create(style, rect, parent, id);
}

void CSpinEdit::Setup(float minimum, float maximum, float step, float fourth, BOOL enterOk, BOOL defer, BOOL keys) {
  // A later call changes range and steps alone; the three option arguments are ignored then.
  if (spin) {
    programSets = 1;
    spin->SetRange(minimum, maximum, step, fourth);
    programSets = 0;
    return;
  }
  enterIsOK = enterOk;
  spin = new CFloatSpin;
  // Set before Create, because Create already writes the first text into the edit.
  programSets = 1;
  const CWnd* parent = CWnd::FromHandle(::GetParent(m_hWnd));
  spin->Create(WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS, RECT{}, const_cast<CWnd*>(parent),
               static_cast<UINT>(::GetDlgCtrlID(m_hWnd)), this, minimum, maximum, step, fourth, CString());
  programSets = 0;
  ::ShowWindow(spin->m_hWnd, SW_SHOWNA);
  dialogKeys = keys;
  deferBuddy = defer;
  // Attaching aligns the spin to the edit. When deferred, this happens the first time the edit is
  // shown, in WM_SHOWWINDOW.
  if (!deferBuddy) spin->SetBuddy(this);
}

void CSpinEdit::SetValue(float value) {
  if (!spin) return;
  programSets = 1;
  spin->SetValue(value);
  programSets = 0;
}

float CSpinEdit::GetValue() { return spin ? spin->GetValue() : 0.0f; }

void CSpinEdit::SetFormat(const CString& format) {
  if (!spin) return;
  programSets = 1;
  spin->SetFormat(format);
  programSets = 0;
}

void CSpinEdit::SetFocusToTarget() {
  if (focusTarget) ::SetFocus(focusTarget);
}

bool CSpinEdit::CommitKey(UINT key) {
  if (!IsCommitKey(key)) return false;
  if (spin) spin->ParseBuddy();
  // Parsing, then writing, replaces the typed text by the clamped and formatted value: 500 with a
  // maximum of 100 becomes 100. Escape commits in the same way and does not restore the earlier
  // value.
  changeReason = key == VK_RETURN ? SPIN_ENTER : key == VK_TAB ? SPIN_TAB : SPIN_ESCAPE;
  if (spin) spin->WriteBuddy();
  SetFocusToTarget();
  return true;
}

BOOL CSpinEdit::PreTranslateMessage(MSG* message) {
  if (message->hwnd == m_hWnd && message->message == WM_KEYDOWN) {
    const UINT key = static_cast<UINT>(message->wParam);
    // Caught here, before dialog navigation can use Enter, Tab or Escape for itself.
    if (dialogKeys && CommitKey(key)) return TRUE;
    if (!dialogKeys && enterIsOK && key == VK_RETURN) {
      ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, IDOK, 0);
      return TRUE;
    }
  }
  return CEdit::PreTranslateMessage(message);
}

void CSpinEdit::FollowMove(int x, int y) {
  if (!spin || !spin->m_hWnd) return;
  RECT frame{};
  ::GetWindowRect(m_hWnd, &frame);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&frame), 2);
  ::SetWindowPos(spin->m_hWnd, nullptr, x + frame.right - 1, y + frame.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

LRESULT CSpinEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS: {
      const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
      changeReason = SPIN_NONE;
      return result;
    }
    case WM_KILLFOCUS: {
      const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
      if (spin) {
        spin->ParseBuddy();
        // The value is parsed in any case, but the text is written just once per loss of focus.
        if (changeReason != SPIN_FOCUSOUT) {
          changeReason = SPIN_FOCUSOUT;
          spin->WriteBuddy();
        }
      }
      changeReason = SPIN_NONE;
      return result;
    }
    case WM_CHAR:
      // Set before the base class inserts the character, so that the resulting change is seen as
      // typed.
      changeReason = SPIN_TYPED;
      break;
    case WM_KEYDOWN:
      if (CommitKey(static_cast<UINT>(wParam))) return 0;
      break;
    case WM_MOVE: {
      const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
      FollowMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return result;
    }
    case WM_SIZE:
      if (!keepWidth) rememberedWidth = static_cast<short>(LOWORD(lParam));
      break;
    case WM_SHOWWINDOW:
      if (spin && spin->m_hWnd) {
        ::ShowWindow(spin->m_hWnd, wParam ? SW_SHOWNA : SW_HIDE);
        if (wParam && deferBuddy) {
          spin->SetBuddy(this);
          deferBuddy = FALSE;
        }
      }
      break;
    case WM_ENABLE: {
      const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
      if (spin && spin->m_hWnd) {
        ::EnableWindow(spin->m_hWnd, static_cast<BOOL>(wParam));
        ::RedrawWindow(spin->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      }
      return result;
    }
    default: break;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

void DDX_SpinEdit(CDataExchange* pDX, CSpinEdit& edit, float& value) {
  // Without a window or before Setup the exchange is skipped and the variable keeps its value.
  if (!edit.m_hWnd || !edit.GetSpin()) return;
  if (pDX->m_bSaveAndValidate) {
    value = edit.GetValue();
  } else {
    edit.SetValue(value);
  }
}

void DDX_SpinEdit(CDataExchange* pDX, CSpinEdit& edit, int& value) {
  if (!edit.m_hWnd || !edit.GetSpin()) return;
  if (pDX->m_bSaveAndValidate) {
    // The fraction is cut off toward zero, so 2.9 becomes 2, whereas IntSpinEditValue rounds to 3.
    value = static_cast<int>(edit.GetValue());
  } else {
    edit.SetValue(static_cast<float>(value));
  }
}

void SetupIntSpinEdit(CSpinEdit& spin, CWnd* dialog, int id, int minimum, int maximum, const wchar_t* format,
                      int value) {
  spin.SubclassDlgItem(id, dialog);
  // Setup has to come first: SetFormat and SetValue do nothing until the spin exists.
  spin.Setup(static_cast<float>(minimum), static_cast<float>(maximum), 1, 0, FALSE, FALSE, FALSE);
  spin.SetFormat(format);
  spin.SetValue(static_cast<float>(value));
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int IntSpinEditValue(CSpinEdit& spin) { return static_cast<int>(std::lround(spin.GetValue())); }

void EnableSpinEdit(CSpinEdit& spin, bool enabled) {
  spin.EnableWindow(enabled);
  // The edit passes WM_ENABLE on to the spin, but Windows sends it just when the state changes.
  // This call also covers an edit already in the wanted state.
  if (CFloatSpin* buddy = spin.GetSpin()) buddy->EnableWindow(enabled);
}
