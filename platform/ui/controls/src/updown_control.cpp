// SPDX-License-Identifier: GPL-3.0-or-later
// The up-down control: two arrow buttons that move a position between a lower and an upper
// bound (lower 100, upper 0 at first, so that the up arrow counts down until a range is
// set). An arrow press, held with repeats, or Up / Down in the buddy with UDS_ARROWKEYS,
// first asks the parent with UDN_DELTAPOS (always, even at an end, so that a parent keeping
// its own value hears every press), then moves the position (wrapping with UDS_WRAP, else
// stopping at the end), writes it into the buddy with UDS_SETBUDDYINT and reports
// WM_VSCROLL (WM_HSCROLL with UDS_HORZ) SB_THUMBPOSITION; the release reports SB_ENDSCROLL.
#include "platform/ui/updown.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <optional>
#include <string>
#include <utility>

#include "platform/gdi/dc.h"
#include "platform/ui/controls/src/common_control_classes.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/frame_control.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

constexpr UINT_PTR kRepeatTimerId = 1;
// A held arrow waits 500 ms before its second step; Repeat then restarts the timer at the shorter
// interval, so a short click moves just one step.
constexpr UINT kFirstRepeatDelayMs = 500;
constexpr UINT kRepeatDelayMs = 100;
// The buddy's properties while the control watches its arrow keys.
constexpr wchar_t kBuddyOwnerProp[] = L"kp.updown.owner";
// Holds the window procedure the buddy had before. Its presence also marks the buddy as already
// subclassed, which WatchBuddyKeys relies on.
constexpr wchar_t kBuddyProcProp[] = L"kp.updown.proc";
// Sent by the buddy's subclass: wParam TRUE for Up, lParam TRUE for the key's release.
constexpr UINT kArrowKeyMessage = WM_USER + 0x7F0;

enum class Arrow { kNone, kUp, kDown };

struct UpDownState {
  int lower = 100;
  int upper = 0;
  // Kept between the two bounds, whichever is larger: SetRange, SetPosition, ReadBuddy and Step
  // store only values that are in the range.
  int position = 0;
  // Not owned, and it can be destroyed while this control lives, so it is checked with IsWindow
  // before use.
  HWND buddy = nullptr;
  Arrow pressed = Arrow::kNone;
  // Follows the pointer during a press. The press steps and is drawn pushed only while this equals
  // pressed.
  Arrow under_pointer = Arrow::kNone;
};

bool IsHorizontal(HWND hwnd) { return (WindowStyle(hwnd) & UDS_HORZ) != 0; }

// The bounds may be in either order, while std::clamp needs the smaller one first. With lower 100
// and upper 0, 150 becomes 100 and -5 becomes 0. Taking 64 bits lets callers pass sums or parsed
// numbers that don't fit an int.
int Clamp(const UpDownState& state, int64_t position) {
  return static_cast<int>(std::clamp<int64_t>(position, std::min(state.lower, state.upper),
                                              std::max(state.lower, state.upper)));
}

bool InRange(const UpDownState& state, int64_t position) { return Clamp(state, position) == position; }

// ---- The buddy's text ----

std::wstring PositionText(int position, bool thousands) {
  // Widened before negating, since the negative of the smallest int does not fit an int.
  std::wstring digits = std::to_wstring(position < 0 ? -int64_t{position} : int64_t{position});
  if (thousands) {
    // Works from the right, so each insertion leaves the places still to come unmoved: 1234567
    // becomes 1234,567 and then 1,234,567.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), L",");
  }
  return position < 0 ? L"-" + digits : digits;
}

// The buddy's text as a decimal number (blanks around it and thousands separators allowed);
// nothing when it is none.
std::optional<int64_t> ParsePosition(const std::wstring& text) {
  size_t at = 0;
  while (at < text.size() && std::iswspace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) negative = text[at++] == L'-';
  int64_t value = 0;
  int digits = 0;
  for (; at < text.size() && (std::iswdigit(text[at]) || text[at] == L','); ++at) {
    // Commas are skipped wherever they stand, without checking groups of three, so "1,2,3" reads
    // as 123.
    if (text[at] == L',') continue;
    value = value * 10 + (text[at] - L'0');
    // Checked after every digit, so a long run of digits stops here before it could overflow the
    // 64-bit value.
    if (value > INT32_MAX) return std::nullopt;
    ++digits;
  }
  while (at < text.size() && std::iswspace(text[at])) ++at;
  // Refuses an empty text, a lone sign or comma, and anything left over, such as "12a".
  if (digits == 0 || at != text.size()) return std::nullopt;
  return negative ? -value : value;
}

void WriteBuddy(HWND hwnd, const UpDownState& state) {
  const DWORD style = WindowStyle(hwnd);
  if (!(style & UDS_SETBUDDYINT) || !IsWindow(state.buddy)) return;
  SetWindowTextW(state.buddy, PositionText(state.position, !(style & UDS_NOTHOUSANDS)).c_str());
}

// With UDS_SETBUDDYINT the position follows the buddy's text when that is a position in the
// range; answers false when it is not (or there is no buddy to read).
bool ReadBuddy(HWND hwnd, UpDownState& state) {
  // Without the style the text has no say, and the stored position counts as valid.
  if (!(WindowStyle(hwnd) & UDS_SETBUDDYINT)) return true;
  if (!IsWindow(state.buddy)) return false;
  const std::optional<int64_t> value = ParsePosition(ControlText(state.buddy));
  // The position stays as it was on refusal: with the range 0 to 100, the text "250" changes
  // nothing.
  if (!value || !InRange(state, *value)) return false;
  state.position = static_cast<int>(*value);
  return true;
}

// ---- The buddy ----

LRESULT BuddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read before anything else, because the WM_NCDESTROY branch removes the property and the
  // message must still be passed on afterwards.
  const auto previous = reinterpret_cast<WNDPROC>(GetPropW(buddy, kBuddyProcProp));
  const auto owner = static_cast<HWND>(GetPropW(buddy, kBuddyOwnerProp));
  if (!previous) return DefWindowProcW(buddy, message, wParam, lParam);
  const bool arrow = wParam == VK_UP || wParam == VK_DOWN;
  if ((message == WM_KEYDOWN || message == WM_KEYUP) && arrow && IsWindow(owner)) {
    // Sent, not posted, so the step is finished before the key message returns. The key is not
    // handed to the previous procedure, so the buddy doesn't act on it as well.
    SendMessageW(owner, kArrowKeyMessage, wParam == VK_UP, message == WM_KEYUP);
    return 0;
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropW(buddy, kBuddyProcProp);
    RemovePropW(buddy, kBuddyOwnerProp);
  }
  return CallWindowProcW(previous, buddy, message, wParam, lParam);
}

void WatchBuddyKeys(HWND hwnd, HWND buddy) {
  // Already subclassed, so only the owner changes. Subclassing again would store BuddyProc as its
  // own previous procedure, and it would then call itself without end.
  if (GetPropW(buddy, kBuddyProcProp)) {
    SetPropW(buddy, kBuddyOwnerProp, hwnd);
    return;
  }
  SetPropW(buddy, kBuddyOwnerProp, hwnd);
  const LONG_PTR previous = SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
  SetPropW(buddy, kBuddyProcProp, reinterpret_cast<HANDLE>(previous));
}

void UnwatchBuddyKeys(HWND hwnd, HWND buddy) {
  // Another up-down control may have taken over this buddy since; its watch must be left alone.
  if (!IsWindow(buddy) || GetPropW(buddy, kBuddyOwnerProp) != hwnd) return;
  const auto previous = reinterpret_cast<WNDPROC>(GetPropW(buddy, kBuddyProcProp));
  // Restored only while BuddyProc is the outermost procedure. If someone subclassed the buddy
  // later, putting the old one back would cut them out; BuddyProc then stays in the chain with its
  // stored procedure and, having no owner, passes arrow keys through.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC)) == &BuddyProc && previous) {
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropW(buddy, kBuddyProcProp);
  }
  RemovePropW(buddy, kBuddyOwnerProp);
}

// Puts the control over the buddy's right (left) end, as high as the buddy, and narrows the
// buddy by the control's width (the width of a scroll bar when the control has none).
void AlignToBuddy(HWND hwnd, HWND buddy) {
  const DWORD style = WindowStyle(hwnd);
  if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
  RECT own{};
  GetWindowRect(hwnd, &own);
  const int width = own.right > own.left ? own.right - own.left : GetSystemMetrics(SM_CXVSCROLL);
  RECT rect{};
  GetWindowRect(buddy, &rect);
  // GetWindowRect answers in screen coordinates, while SetWindowPos takes a child's place relative
  // to its parent.
  MapWindowPoints(nullptr, GetParent(buddy), reinterpret_cast<POINT*>(&rect), 2);
  const int height = rect.bottom - rect.top;
  const int buddy_width = std::max(0, rect.right - rect.left - width);
  const bool right = (style & UDS_ALIGNRIGHT) != 0;
  // For a buddy from 10 to 110 and a control 17 wide, right alignment leaves the buddy at 10 to 93
  // with the control at 93; left alignment puts the control at 10 and the buddy at 27 to 110.
  const int buddy_left = right ? rect.left : rect.left + width;
  SetWindowPos(buddy, nullptr, buddy_left, rect.top, buddy_width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  const int own_left = right ? buddy_left + buddy_width : rect.left;
  SetWindowPos(hwnd, nullptr, own_left, rect.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT SetBuddy(HWND hwnd, UpDownState& state, HWND buddy) {
  // A handle that is not a window is stored as null, which detaches the control. The old buddy is
  // unwatched before the new one is watched, so setting the same buddy again ends with it watched.
  const HWND previous = std::exchange(state.buddy, IsWindow(buddy) ? buddy : nullptr);
  UnwatchBuddyKeys(hwnd, previous);
  if (state.buddy) {
    if (WindowStyle(hwnd) & UDS_ARROWKEYS) WatchBuddyKeys(hwnd, state.buddy);
    AlignToBuddy(hwnd, state.buddy);
    WriteBuddy(hwnd, state);
  }
  return reinterpret_cast<LRESULT>(previous);
}

// ---- Stepping ----

void Report(HWND hwnd, int code, int position) {
  // Only the low 16 bits of the position fit in the message: 70000 arrives as 4464. UDM_GETPOS32
  // gives the whole value.
  const WPARAM wparam = MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position));
  SendMessageW(GetParent(hwnd), IsHorizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL, wparam, reinterpret_cast<LPARAM>(hwnd));
}

void Step(HWND hwnd, UpDownState& state, Arrow arrow) {
  // Picks up a number typed since the last step. The result is ignored: with unusable text the
  // step starts from the stored position.
  ReadBuddy(hwnd, state);
  // Up always heads for the upper bound, so its sign depends on the order of the bounds: -1 for
  // 100 and 0, +1 for 0 and 100.
  const int toward_upper = state.upper >= state.lower ? 1 : -1;
  NMUPDOWN change{};
  change.iPos = state.position;
  change.iDelta = arrow == Arrow::kUp ? toward_upper : -toward_upper;
  // A nonzero answer from the parent cancels the step. The parent may also have destroyed this
  // window while handling the notification, hence the second test.
  if (NotifyParentOf(hwnd, change.hdr, UDN_DELTAPOS) || !IsWindow(hwnd)) return;
  // Uses iDelta as the parent left it, so the parent can change the size or direction of the step.
  // The sum is taken in 64 bits so that it can't overflow.
  int64_t next = int64_t{state.position} + change.iDelta;
  if (!InRange(state, next)) {
    const bool wrap = (WindowStyle(hwnd) & UDS_WRAP) != 0;
    const bool past_high = next > std::max(state.lower, state.upper);
    // Wrapping lands exactly on the opposite end and drops the overshoot: in 0 to 10, a step of +3
    // from 9 gives 0, not 1.
    next = wrap ? (past_high ? std::min(state.lower, state.upper) : std::max(state.lower, state.upper))
                : Clamp(state, next);
  }
  state.position = static_cast<int>(next);
  WriteBuddy(hwnd, state);
  Report(hwnd, SB_THUMBPOSITION, state.position);
}

// The arrow under a client point: the upper (right, with UDS_HORZ) half is the up arrow.
Arrow ArrowAt(HWND hwnd, POINT point) {
  RECT client{};
  GetClientRect(hwnd, &client);
  if (!PtInRect(&client, point)) return Arrow::kNone;
  if (IsHorizontal(hwnd)) return point.x >= client.right / 2 ? Arrow::kUp : Arrow::kDown;
  return point.y < client.bottom / 2 ? Arrow::kUp : Arrow::kDown;
}

// The macros keep the sign, which matters during capture, when the pointer can be left of or above
// the client area.
POINT PointFromLParam(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void Repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void BeginPress(HWND hwnd, UpDownState& state, LPARAM lParam) {
  const Arrow arrow = ArrowAt(hwnd, PointFromLParam(lParam));
  // A press already under way is kept, so a second button-down starts no second one.
  if (arrow == Arrow::kNone || state.pressed != Arrow::kNone) return;
  state.pressed = state.under_pointer = arrow;
  SetCapture(hwnd);
  Repaint(hwnd);
  // Capture and timer are set before Step calls out to the parent. If the parent takes the capture
  // meanwhile, EndPress runs and finds the timer there to stop.
  SetTimer(hwnd, kRepeatTimerId, kFirstRepeatDelayMs, nullptr);
  Step(hwnd, state, arrow);
}

void Repeat(HWND hwnd, UpDownState& state) {
  if (state.pressed == Arrow::kNone) return;
  // Setting the same timer id replaces its interval. The timer keeps running while the pointer is
  // off the arrow, so stepping resumes when it comes back.
  SetTimer(hwnd, kRepeatTimerId, kRepeatDelayMs, nullptr);
  if (state.under_pointer == state.pressed) Step(hwnd, state, state.pressed);
}

void EndPress(HWND hwnd, UpDownState& state) {
  // Cleared first, because ReleaseCapture below sends WM_CAPTURECHANGED, which enters EndPress
  // again; that inner call returns here, and SB_ENDSCROLL is reported once.
  if (std::exchange(state.pressed, Arrow::kNone) == Arrow::kNone) return;
  KillTimer(hwnd, kRepeatTimerId);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (!IsWindow(hwnd)) return;
  Repaint(hwnd);
  Report(hwnd, SB_ENDSCROLL, state.position);
}

void OnArrowKey(HWND hwnd, UpDownState& state, bool up, bool released) {
  if (released) {
    Report(hwnd, SB_ENDSCROLL, state.position);
    return;
  }
  Step(hwnd, state, up ? Arrow::kUp : Arrow::kDown);
}

// ---- Painting ----

void PaintArrows(HWND hwnd, const UpDownState& state, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const bool horizontal = IsHorizontal(hwnd);
  RECT up = client;
  RECT down = client;
  if (horizontal) {
    // The same split as in ArrowAt, so that the drawn arrow is the one a click hits.
    down.right = up.left = client.right / 2;
  } else {
    up.bottom = down.top = client.bottom / 2;
  }
  const UINT disabled = IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE;
  const auto pushed = [&](Arrow arrow) { return state.pressed == arrow && state.under_pointer == arrow ? DFCS_PUSHED : 0; };
  DrawFrameControl(dc, &up, DFC_SCROLL, (horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLUP) | disabled | pushed(Arrow::kUp));
  DrawFrameControl(dc, &down, DFC_SCROLL,
                   (horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN) | disabled | pushed(Arrow::kDown));
}

// ---- Messages ----

LRESULT SetPosition(HWND hwnd, UpDownState& state, int64_t position) {
  // The answer is the stored position before the change; the buddy's text is not read for it.
  const int previous = state.position;
  state.position = Clamp(state, position);
  WriteBuddy(hwnd, state);
  return previous;
}

LRESULT SetRange(UpDownState& state, int lower, int upper) {
  state.lower = lower;
  state.upper = upper;
  // The position is pulled into the new range at once, but the buddy's text is not rewritten here.
  state.position = Clamp(state, state.position);
  return 0;
}

LRESULT GetPosition(HWND hwnd, UpDownState& state, LPARAM error) {
  const bool valid = ReadBuddy(hwnd, state);
  if (error) *reinterpret_cast<BOOL*>(error) = valid ? FALSE : TRUE;
  return state.position;
}

LRESULT GetRange32(const UpDownState& state, WPARAM lower, LPARAM upper) {
  if (lower) *reinterpret_cast<int*>(lower) = state.lower;
  if (upper) *reinterpret_cast<int*>(upper) = state.upper;
  return 0;
}

LRESULT OnUpDownMessage(HWND hwnd, UpDownState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case UDM_SETRANGE:
      // The upper bound is in the low word and the lower bound in the high word. The casts to
      // SHORT keep negative bounds: 0xFFFF becomes -1.
      return SetRange(state, static_cast<SHORT>(HIWORD(lParam)), static_cast<SHORT>(LOWORD(lParam)));
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(state.upper), static_cast<WORD>(state.lower));
    case UDM_SETRANGE32:
      return SetRange(state, static_cast<int>(wParam), static_cast<int>(lParam));
    case UDM_GETRANGE32:
      return GetRange32(state, wParam, lParam);
    case UDM_SETPOS:
      return SetPosition(hwnd, state, static_cast<SHORT>(LOWORD(lParam)));
    case UDM_SETPOS32:
      return SetPosition(hwnd, state, static_cast<int>(lParam));
    case UDM_GETPOS: {
      BOOL error = FALSE;
      const LRESULT position = GetPosition(hwnd, state, reinterpret_cast<LPARAM>(&error));
      // The low word carries the position cut to 16 bits, the high word is 1 when the buddy's text
      // could not be used.
      return MAKELONG(static_cast<WORD>(position), error ? 1 : 0);
    }
    case UDM_GETPOS32:
      return GetPosition(hwnd, state, lParam);
    case UDM_SETBUDDY:
      return SetBuddy(hwnd, state, reinterpret_cast<HWND>(wParam));
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(state.buddy);
    case kArrowKeyMessage:
      OnArrowKey(hwnd, state, wParam != 0, lParam != 0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT HandleUpDown(HWND hwnd, UpDownState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (WindowStyle(hwnd) & UDS_AUTOBUDDY) SetBuddy(hwnd, state, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case WM_DESTROY:
      // Without this, a buddy that outlives the control would keep its subclass and a dead owner
      // handle.
      UnwatchBuddyKeys(hwnd, state.buddy);
      return 0;
    case WM_PAINT:
      PaintClient(hwnd, [&](HDC dc) { PaintArrows(hwnd, state, dc); });
      return 0;
    case WM_ERASEBKGND:
      // Claims the erasing as done: the two arrows cover the whole client area, so a background
      // fill would only flicker.
      return 1;
    case WM_ENABLE:
      Repaint(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second of two quick clicks arrives as this message, and it must step
    // like the first.
    case WM_LBUTTONDBLCLK:
      BeginPress(hwnd, state, lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (state.pressed != Arrow::kNone) {
        const Arrow under = ArrowAt(hwnd, PointFromLParam(lParam));
        if (std::exchange(state.under_pointer, under) != under) Repaint(hwnd);
      }
      return 0;
    case WM_LBUTTONUP:
      EndPress(hwnd, state);
      return 0;
    case WM_CAPTURECHANGED:
      // Covers a capture lost without a button release, which would otherwise leave the arrow
      // repeating.
      if (reinterpret_cast<HWND>(lParam) != hwnd) EndPress(hwnd, state);
      return 0;
    case WM_TIMER:
      if (wParam == kRepeatTimerId) Repeat(hwnd, state);
      return 0;
    default:
      return OnUpDownMessage(hwnd, state, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterUpDownClass() {
  // The redraw styles repaint the whole control on a size change, since both halves depend on the
  // client size.
  return RegisterControlClass(UPDOWN_CLASSW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              &ControlWindowProc<UpDownState, &HandleUpDown>);
}

}  // namespace kp::ui
