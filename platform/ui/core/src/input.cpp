// SPDX-License-Identifier: GPL-3.0-or-later
// Input from the host: routing mouse and key events to windows as queued messages, key
// states, TranslateMessage and TrackMouseEvent.
#include "platform/ui/core/src/input.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cwctype>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/focus.h"
#include "platform/ui/core/src/hook_chain.h"
#include "platform/ui/core/src/hot_keys.h"
#include "platform/ui/core/src/message_send.h"
#include "platform/ui/core/src/window.h"
#include "platform/ui/core/src/window_pos.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/window_host.h"

namespace kp::ui {
namespace {

constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;
constexpr UINT kDoubleClickTime = 500;
constexpr DWORD kDefaultHoverTime = 400;

// The keys as the hardware has them now (GetAsyncKeyState) and as the thread's messages
// have shown them (GetKeyState).
std::array<std::atomic<BYTE>, 256> g_async_keys{};
thread_local std::array<BYTE, 256> t_keys{};

// The last button press, for double clicks.
// When a press happened: by the input device's own clock (milliseconds, wrapping at 2^32)
// when the host tells it, else when it is handled, by the host's clock.
struct PressTime {
  uint64_t ms = 0;
  bool device = false;
};

struct LastClick {
  HWND hwnd = nullptr;
  UINT message = 0;
  POINT pt{};
  PressTime time;
  bool was_double = false;
};
std::mutex g_click_lock;
LastClick g_last_click;

POINT g_cursor{};  // without a host

// The texts a host gave with key presses, each with the key message it belongs to, until a
// reader takes that message out of its queue; then the reading thread keeps the last one for
// TranslateMessage. Readers take their key messages in the order they were posted, so the
// first match is the right one even for repeated keys; a match drops the thread's older
// texts (of messages gone some other way), and the list keeps the newest only.
struct KeyText {
  DWORD thread = 0;
  MSG msg{};
  std::wstring text;
};
constexpr size_t kMaxKeyTexts = 256;
std::mutex g_key_text_lock;
// Built on first use, so that loading the library builds nothing, and never destroyed: it
// holds only memory.
std::deque<KeyText>& KeyTexts() {
  static auto* const texts = new std::deque<KeyText>;
  return *texts;
}
thread_local std::optional<KeyText> t_read_key_text;

// Whether another key went down while Alt was held: Alt then comes up as WM_KEYUP, not as the
// WM_SYSKEYUP that opens the window menu.
std::atomic<bool> g_alt_combined{false};

bool AsyncDown(int vk) { return (g_async_keys[static_cast<size_t>(vk & 0xFF)].load() & kDown) != 0; }

void SetAsync(int vk, bool down) {
  auto& slot = g_async_keys[static_cast<size_t>(vk & 0xFF)];
  BYTE value = slot.load();
  if (down && !(value & kDown)) value ^= kToggled;
  value = down ? static_cast<BYTE>(value | kDown) : static_cast<BYTE>(value & ~kDown);
  slot.store(value);
}

// The generic key of a left or right one, and back.
int GenericKey(UINT vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return static_cast<int>(vk);
  }
}

WPARAM MouseKeys() {
  WPARAM keys = 0;
  if (AsyncDown(VK_LBUTTON)) keys |= MK_LBUTTON;
  if (AsyncDown(VK_RBUTTON)) keys |= MK_RBUTTON;
  if (AsyncDown(VK_MBUTTON)) keys |= MK_MBUTTON;
  if (AsyncDown(VK_XBUTTON1)) keys |= MK_XBUTTON1;
  if (AsyncDown(VK_XBUTTON2)) keys |= MK_XBUTTON2;
  if (AsyncDown(VK_SHIFT)) keys |= MK_SHIFT;
  if (AsyncDown(VK_CONTROL)) keys |= MK_CONTROL;
  return keys;
}

void SetCursorPosition(POINT screen) {
  if (WindowHost* host = CurrentWindowHost()) {
    host->SetCursorPos(screen);
  } else {
    g_cursor = screen;
  }
}

// Input for the thread of its window; keyboard input `to_focus` goes to that thread's focus as
// it is when read.
void PostInputMessage(const MSG& msg, bool to_focus = false) {
  const auto queue = FindThreadQueue(WindowThread(msg.hwnd));
  if (queue) queue->PostInput(msg, to_focus);
}

void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT screen) {
  PostInputMessage(MSG{hwnd, message, wParam, lParam, MessageTime(), screen});
}

void RememberKeyText(const MSG& msg, std::wstring_view text) {
  const std::lock_guard lock(g_key_text_lock);
  if (KeyTexts().size() >= kMaxKeyTexts) KeyTexts().pop_front();
  KeyTexts().push_back(KeyText{WindowThread(msg.hwnd), msg, std::wstring(text)});
}

// A key message as its plain form: one read without a focus comes as a system key.
UINT PlainKeyMessage(UINT message) {
  return message == WM_SYSKEYDOWN ? WM_KEYDOWN : message == WM_SYSKEYUP ? WM_KEYUP : message;
}

// The same key message of the thread, whichever window it went to (the focus it is read for)
// and whether it came as a system key for want of a focus.
bool SameMessage(const MSG& a, const MSG& b) {
  return PlainKeyMessage(a.message) == PlainKeyMessage(b.message) && a.wParam == b.wParam && a.lParam == b.lParam &&
         a.time == b.time;
}

// The text the host gave with this key message, taken out of the list with the calling
// thread's older texts; nothing for a key message the host sent without text.
std::optional<KeyText> TakeKeyText(const MSG& msg) {
  const DWORD thread = CurrentThreadId();
  const std::lock_guard lock(g_key_text_lock);
  const auto found = std::find_if(KeyTexts().begin(), KeyTexts().end(), [&](const KeyText& entry) {
    return entry.thread == thread && SameMessage(entry.msg, msg);
  });
  if (found == KeyTexts().end()) return std::nullopt;
  KeyText taken = std::move(*found);
  const auto end = std::next(found);
  const auto of_thread = [&](const KeyText& entry) { return entry.thread == thread; };
  KeyTexts().erase(std::remove_if(KeyTexts().begin(), end, of_thread), end);
  return taken;
}

// The window mouse input goes to and the hit-test code: the capture takes everything.
HWND MouseTarget(POINT screen, LRESULT& hit) {
  if (const HWND capture = ThreadCapture(); capture && IsWindow(capture)) {
    hit = HTCLIENT;
    return capture;
  }
  return WindowAtPoint(screen, &hit);
}

LPARAM ClientPoint(HWND hwnd, POINT screen) {
  POINT pt = screen;
  ScreenToClient(hwnd, &pt);
  return PointToLParam(pt);
}

// A mouse message with its client (HTCLIENT) or non-client form.
void PostMouse(HWND hwnd, LRESULT hit, UINT client_message, WPARAM extra, POINT screen) {
  if (hit == HTCLIENT) {
    PostInput(hwnd, client_message, MouseKeys() | extra, ClientPoint(hwnd, screen), screen);
    return;
  }
  const UINT nonclient = client_message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
  const WPARAM wParam = (extra >> 16) ? MAKEWPARAM(static_cast<WORD>(hit), HIWORD(extra)) : static_cast<WPARAM>(hit);
  PostInput(hwnd, nonclient, wParam, PointToLParam(screen), screen);
}

void LeaveTracked(HWND target, bool nonclient) {
  ThreadInput& input = CurrentInput();
  if (!input.tracked || !(input.tracked_flags & TME_LEAVE)) return;
  const bool wants_nonclient = (input.tracked_flags & TME_NONCLIENT) != 0;
  if (target == input.tracked && wants_nonclient == nonclient) return;
  PostInput(input.tracked, wants_nonclient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0, HostCursorPos());
  input.tracked_flags &= ~(TME_LEAVE | TME_HOVER);
  input.tracked = nullptr;
}

void RestartHover(POINT screen) {
  ThreadInput& input = CurrentInput();
  if (!(input.tracked_flags & TME_HOVER)) return;
  const LONG dx = screen.x - input.hover_origin.x;
  const LONG dy = screen.y - input.hover_origin.y;
  if (dx * dx + dy * dy <= 16) return;
  input.hover_origin = screen;
  input.hover_due = HostNowMs() + input.hover_time;
}

void MouseMove(POINT screen) {
  SetCursorPosition(screen);
  LRESULT hit = HTNOWHERE;
  const HWND target = MouseTarget(screen, hit);
  LeaveTracked(target, hit != HTCLIENT);
  RestartHover(screen);
  CurrentInput().mouse_window = target;
  if (!target) return;
  if (!ThreadCapture()) {
    SendToWindow(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                 MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
  }
  if (hit != HTERROR) PostMouse(target, hit, WM_MOUSEMOVE, 0, screen);
}

struct ButtonInfo {
  int vk;
  UINT down_message;
  WORD xbutton;
};

ButtonInfo Button(MouseButton button) {
  switch (button) {
    case MouseButton::kRight: return {VK_RBUTTON, WM_RBUTTONDOWN, 0};
    case MouseButton::kMiddle: return {VK_MBUTTON, WM_MBUTTONDOWN, 0};
    case MouseButton::kX1: return {VK_XBUTTON1, WM_XBUTTONDOWN, XBUTTON1};
    case MouseButton::kX2: return {VK_XBUTTON2, WM_XBUTTONDOWN, XBUTTON2};
    default: return {VK_LBUTTON, WM_LBUTTONDOWN, 0};
  }
}

bool HasDoubleClicks(HWND hwnd) {
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  return window && (window->window_class->style & CS_DBLCLKS);
}

// Whether `later` came within the double-click time of `earlier`. Presses are compared by the
// device's times when both have one: a program that handles its input late (a busy machine)
// must not make two separate clicks one double click.
bool SoonAfter(const PressTime& earlier, const PressTime& later) {
  if (earlier.device != later.device) return false;
  const uint64_t elapsed = later.device ? static_cast<uint32_t>(later.ms - earlier.ms) : later.ms - earlier.ms;
  return elapsed <= kDoubleClickTime;
}

// A second press of the same button on the same window, soon and near enough, is a double
// click (for windows whose class asks for them); a third starts again.
bool IsDoubleClick(HWND hwnd, UINT message, POINT screen, LRESULT hit, PressTime now) {
  const std::lock_guard lock(g_click_lock);
  const LONG half_x = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
  const LONG half_y = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  const LastClick& last = g_last_click;
  const bool near = std::abs(screen.x - last.pt.x) <= half_x && std::abs(screen.y - last.pt.y) <= half_y;
  const bool repeat = !last.was_double && last.hwnd == hwnd && last.message == message &&
                      SoonAfter(last.time, now) && near;
  const bool is_double = repeat && (hit != HTCLIENT || HasDoubleClicks(hwnd));
  g_last_click = LastClick{hwnd, message, screen, now, is_double};
  return is_double;
}

// Clicking a window of an inactive top-level window activates it unless it answers
// WM_MOUSEACTIVATE with MA_NOACTIVATE(ANDEAT); the ...ANDEAT answers swallow the click.
// A window of another thread is activated by that thread, and becomes the foreground window.
bool ActivateOnClick(HWND target, LRESULT hit, UINT message) {
  const HWND top = GetAncestor(target, GA_ROOT);
  if (!top || IsActiveForeground(top)) return true;
  const LRESULT answer =
      SendToWindow(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
  if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) ActivateForeground(top, true);
  return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT;
}

void MouseButtonEvent(MouseButton button, bool down, POINT screen, PressTime time) {
  SetCursorPosition(screen);
  const ButtonInfo info = Button(button);
  SetAsync(info.vk, down);
  LRESULT hit = HTNOWHERE;
  const HWND target = MouseTarget(screen, hit);
  if (!target) return;
  const WPARAM extra = info.xbutton ? MAKEWPARAM(0, info.xbutton) : 0;
  if (!down) {
    if (hit != HTERROR) PostMouse(target, hit, info.down_message + 1, extra, screen);
    return;
  }
  if (hit == HTERROR) {
    // A disabled window (the owner of a modal dialog) refuses the press.
    SendToWindow(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                 MAKELPARAM(static_cast<WORD>(HTERROR), static_cast<WORD>(info.down_message)));
    return;
  }
  if (!ThreadCapture()) {
    if (!ActivateOnClick(target, hit, info.down_message)) return;
    SendToWindow(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                 MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(info.down_message)));
  }
  const bool is_double = IsDoubleClick(target, info.down_message, screen, hit, time);
  PostMouse(target, hit, info.down_message + (is_double ? 2 : 0), extra, screen);
}

// Keys go to the thread that has the foreground window, and there to its focus as it is when the
// thread reads them: a click just before them may move the focus, or give the thread one. The
// message is posted to the active window, which gets it as a system key when the thread has no
// focus then.
HWND KeyTarget() {
  const KeyboardWindows keyboard = KeyboardTarget();
  if (keyboard.active && IsWindow(keyboard.active)) return keyboard.active;
  return keyboard.focus && IsWindow(keyboard.focus) ? keyboard.focus : nullptr;
}

// Set-1 scan codes of the keys that tests and programs usually press.
BYTE DefaultScanCode(UINT vk) {
  static constexpr char kLetters[] = "\x1e\x30\x2e\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18\x19\x10\x13\x1f\x14\x16\x2f\x11\x2d\x15\x2c";
  if (vk >= 'A' && vk <= 'Z') return static_cast<BYTE>(kLetters[vk - 'A']);
  if (vk >= '1' && vk <= '9') return static_cast<BYTE>(0x02 + (vk - '1'));
  if (vk >= VK_F1 && vk <= VK_F10) return static_cast<BYTE>(0x3B + (vk - VK_F1));
  switch (vk) {
    case '0': return 0x0B;
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL:
    case VK_LCONTROL: return 0x1D;
    case VK_SHIFT:
    case VK_LSHIFT: return 0x2A;
    case VK_RSHIFT: return 0x36;
    case VK_MENU:
    case VK_LMENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_HOME: return 0x47;
    case VK_UP: return 0x48;
    case VK_PRIOR: return 0x49;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_END: return 0x4F;
    case VK_DOWN: return 0x50;
    case VK_NEXT: return 0x51;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
    default: return 0;
  }
}

// The hot-key modifiers (MOD_*) held down now.
UINT HeldModifiers() {
  UINT modifiers = 0;
  if (AsyncDown(VK_MENU)) modifiers |= MOD_ALT;
  if (AsyncDown(VK_CONTROL)) modifiers |= MOD_CONTROL;
  if (AsyncDown(VK_SHIFT)) modifiers |= MOD_SHIFT;
  if (AsyncDown(VK_LWIN) || AsyncDown(VK_RWIN)) modifiers |= MOD_WIN;
  return modifiers;
}

// A key press or release; `text` (key presses only) is what the host's layout makes of it.
void KeyEvent(UINT vk, bool down, UINT scan_code, bool extended, const std::wstring_view* text) {
  const int generic = GenericKey(vk);
  const bool was_down = AsyncDown(generic);
  SetAsync(static_cast<int>(vk), down);
  if (generic != static_cast<int>(vk)) SetAsync(generic, down);
  const bool alt = AsyncDown(VK_MENU);
  if (generic == VK_MENU && down && !was_down) g_alt_combined = false;
  if (generic != VK_MENU && down && alt) g_alt_combined = true;
  const bool alt_up_after_combination = generic == VK_MENU && !down && g_alt_combined.exchange(false);
  if (down && PostHotKey(HeldModifiers(), static_cast<UINT>(generic))) return;
  const bool sys = (alt && !AsyncDown(VK_CONTROL)) || (generic == VK_MENU && !alt_up_after_combination) || vk == VK_F10;
  const HWND target = KeyTarget();
  if (!target) return;
  const BYTE scan = static_cast<BYTE>(scan_code ? scan_code : DefaultScanCode(vk));
  const LPARAM lParam = MakeKeyLParam(1, scan, extended, alt && sys, down ? was_down : true, !down);
  const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  const MSG msg{target, message, static_cast<WPARAM>(generic), lParam, MessageTime(), HostCursorPos()};
  // The text is in place before the message can be read.
  if (text && down) RememberKeyText(msg, *text);
  PostInputMessage(msg, true);
}

// The character of a digit or punctuation key on a US keyboard; 0 for none.
wchar_t ShiftedSymbol(UINT vk, bool shift) {
  static constexpr wchar_t kDigits[] = L")!@#$%^&*(";
  if (vk >= '0' && vk <= '9') return shift ? kDigits[vk - '0'] : static_cast<wchar_t>(vk);
  switch (vk) {
    case VK_OEM_1: return shift ? L':' : L';';
    case VK_OEM_PLUS: return shift ? L'+' : L'=';
    case VK_OEM_COMMA: return shift ? L'<' : L',';
    case VK_OEM_MINUS: return shift ? L'_' : L'-';
    case VK_OEM_PERIOD: return shift ? L'>' : L'.';
    case VK_OEM_2: return shift ? L'?' : L'/';
    case VK_OEM_3: return shift ? L'~' : L'`';
    case VK_OEM_4: return shift ? L'{' : L'[';
    case VK_OEM_5: return shift ? L'|' : L'\\';
    case VK_OEM_6: return shift ? L'}' : L']';
    case VK_OEM_7: return shift ? L'"' : L'\'';
    default: return 0;
  }
}

// The character a key makes on a US keyboard in the given shift state; 0 for none.
wchar_t UsKeyboardChar(UINT vk, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return static_cast<wchar_t>(vk - 'A' + 1);
    return (shift != caps) ? static_cast<wchar_t>(vk) : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(vk)));
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<wchar_t>(L'0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_SPACE: return L' ';
    case VK_RETURN: return ctrl ? L'\n' : L'\r';
    case VK_TAB: return L'\t';
    case VK_BACK: return L'\b';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return L'*';
    case VK_ADD: return L'+';
    case VK_SUBTRACT: return L'-';
    case VK_DECIMAL: return L'.';
    case VK_DIVIDE: return L'/';
    default: return ctrl ? 0 : ShiftedSymbol(vk, shift);
  }
}

// The character a key makes with the thread's shift state.
wchar_t CharForKey(UINT vk) {
  const bool shift = (t_keys[VK_SHIFT] & kDown) != 0;
  const bool ctrl = (t_keys[VK_CONTROL] & kDown) != 0;
  const bool caps = (t_keys[VK_CAPITAL] & kToggled) != 0;
  return UsKeyboardChar(vk, shift, ctrl, caps);
}

// The first key from `first` to `last` that makes `ch` (Caps Lock off), with the fewest
// modifiers: the virtual key in the low byte, Shift (1) and Ctrl (2) in the high byte.
std::optional<SHORT> FindKeyFor(wchar_t ch, UINT first, UINT last) {
  for (UINT vk = first; vk <= last; ++vk) {
    for (UINT state = 0; state < 4; ++state) {
      if (UsKeyboardChar(vk, state & 1, state & 2, false) == ch) return static_cast<SHORT>(state << 8 | vk);
    }
  }
  return std::nullopt;
}

// The key of a character: the main keyboard before the keypad, as a layout lists them.
SHORT KeyScan(wchar_t ch) {
  static constexpr std::pair<UINT, UINT> kRanges[] = {
      {1, VK_NUMPAD0 - 1}, {VK_DIVIDE + 1, 0xFE}, {VK_NUMPAD0, VK_DIVIDE}};
  if (ch == 0) return -1;
  for (const auto& [first, last] : kRanges) {
    if (const auto key = FindKeyFor(ch, first, last)) return *key;
  }
  return -1;
}

bool HasControlCharacter(std::wstring_view text) {
  return std::any_of(text.begin(), text.end(), [](wchar_t ch) { return ch < L' ' || ch == 0x7F; });
}

// The characters of a key message: the host's text for its layout, else the US table.
std::wstring CharsForKey(const MSG& msg) {
  const bool with_text = t_read_key_text && SameMessage(t_read_key_text->msg, msg);
  const bool ctrl_only = (t_keys[VK_CONTROL] & kDown) && !(t_keys[VK_MENU] & kDown);
  if (with_text && !ctrl_only && !HasControlCharacter(t_read_key_text->text)) {
    return t_read_key_text->text;  // empty: a dead key
  }
  const wchar_t ch = CharForKey(static_cast<UINT>(msg.wParam));
  return ch ? std::wstring(1, ch) : std::wstring();
}

BOOL Translate(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // The characters are posted messages, not input: readers take them before input that
  // already waits, such as the key's release.
  const auto queue = FindThreadQueue(WindowThread(msg->hwnd));
  if (!queue) return TRUE;
  for (const wchar_t ch : CharsForKey(*msg)) {
    queue->Post(MSG{msg->hwnd, message, static_cast<WPARAM>(ch), msg->lParam, MessageTime(), msg->pt},
                PostedCursorPos(msg->pt));
  }
  return TRUE;
}

BOOL Track(TRACKMOUSEEVENT* tme) {
  if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ThreadInput& input = CurrentInput();
  if (tme->dwFlags & TME_QUERY) {
    *tme = TRACKMOUSEEVENT{sizeof(TRACKMOUSEEVENT), input.tracked ? input.tracked_flags : 0, input.tracked,
                           input.hover_time};
    return TRUE;
  }
  if (!IsWindow(tme->hwndTrack)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const DWORD asked = tme->dwFlags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT);
  if (tme->dwFlags & TME_CANCEL) {
    if (input.tracked == tme->hwndTrack) input.tracked_flags &= ~asked;
    return TRUE;
  }
  input.tracked = tme->hwndTrack;
  input.tracked_flags = asked;
  input.hover_time = (tme->dwHoverTime == HOVER_DEFAULT || tme->dwHoverTime == 0) ? kDefaultHoverTime : tme->dwHoverTime;
  input.hover_origin = HostCursorPos();
  input.hover_due = HostNowMs() + input.hover_time;
  // Asking for the leave of a window the mouse is not over answers at once.
  if ((asked & TME_LEAVE) && input.mouse_window != tme->hwndTrack) LeaveTracked(nullptr, false);
  return TRUE;
}

void NoteKey(int vk, bool down) {
  BYTE& slot = t_keys[static_cast<size_t>(vk & 0xFF)];
  if (down && !(slot & kDown)) slot ^= kToggled;
  slot = down ? static_cast<BYTE>(slot | kDown) : static_cast<BYTE>(slot & ~kDown);
}

}  // namespace

void NoteInputMessage(const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      if (down) t_read_key_text = TakeKeyText(msg);
      NoteKey(static_cast<int>(msg.wParam), down);
      // A system key message says whether Alt is down; a plain one says nothing of it (Alt
      // held with Ctrl makes plain messages).
      if (msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP) NoteKey(VK_MENU, (msg.lParam >> 29) & 1);
      return;
    }
    default: break;
  }
  if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) return;
  const WPARAM keys = msg.message == WM_MOUSEWHEEL || msg.message == WM_MOUSEHWHEEL ? LOWORD(msg.wParam) : msg.wParam;
  NoteKey(VK_LBUTTON, keys & MK_LBUTTON);
  NoteKey(VK_RBUTTON, keys & MK_RBUTTON);
  NoteKey(VK_MBUTTON, keys & MK_MBUTTON);
  NoteKey(VK_SHIFT, keys & MK_SHIFT);
  NoteKey(VK_CONTROL, keys & MK_CONTROL);
}

bool KeyboardHookDiscards(const MSG& msg, bool remove) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
    return false;
  }
  const bool discards = CallHookChain(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, msg.wParam, msg.lParam) != 0;
  if (discards) TakeKeyText(msg);  // the reader drops the message, so its text is of no use
  return discards;
}

void PollMouseHover() {
  ThreadInput& input = CurrentInput();
  if (!input.tracked || !(input.tracked_flags & TME_HOVER) || HostNowMs() < input.hover_due) return;
  input.tracked_flags &= ~TME_HOVER;
  const bool nonclient = (input.tracked_flags & TME_NONCLIENT) != 0;
  const POINT screen = HostCursorPos();
  PostInput(input.tracked, nonclient ? WM_NCMOUSEHOVER : WM_MOUSEHOVER, nonclient ? HTCLIENT : MouseKeys(),
            nonclient ? PointToLParam(screen) : ClientPoint(input.tracked, screen), screen);
}

POINT HostCursorPos() {
  WindowHost* const host = CurrentWindowHost();
  return host ? host->CursorPos() : g_cursor;
}

void InjectMouseMove(POINT screen) {
  RunGuarded<bool>(false, [&] {
    MouseMove(screen);
    return true;
  });
}

void InjectMouseButton(MouseButton button, bool down, POINT screen) {
  RunGuarded<bool>(false, [&] {
    MouseButtonEvent(button, down, screen, PressTime{HostNowMs(), false});
    return true;
  });
}

void InjectMouseButtonAt(MouseButton button, bool down, POINT screen, uint32_t device_ms) {
  RunGuarded<bool>(false, [&] {
    MouseButtonEvent(button, down, screen, PressTime{device_ms, true});
    return true;
  });
}

void InjectMouseWheel(POINT screen, int delta, bool horizontal) {
  RunGuarded<bool>(false, [&] {
    SetCursorPosition(screen);
    HWND target = KeyboardTarget().focus;
    if (!target || !IsWindow(target)) target = WindowAtPoint(screen, nullptr);
    if (target) {
      const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(MouseKeys()), static_cast<WORD>(static_cast<SHORT>(delta)));
      PostInput(target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, wParam, PointToLParam(screen), screen);
    }
    return true;
  });
}

void InjectKey(UINT vk, bool down, UINT scan_code, bool extended) {
  RunGuarded<bool>(false, [&] {
    KeyEvent(vk, down, scan_code, extended, nullptr);
    return true;
  });
}

void InjectKeyWithText(UINT vk, std::wstring_view text, UINT scan_code, bool extended) {
  RunGuarded<bool>(false, [&] {
    KeyEvent(vk, true, scan_code, extended, &text);
    return true;
  });
}

void InjectChar(wchar_t ch) {
  RunGuarded<bool>(false, [&] {
    const HWND focus = KeyboardTarget().focus;
    if (focus && IsWindow(focus)) {
      PostInputMessage(MSG{focus, WM_CHAR, static_cast<WPARAM>(ch), 1, MessageTime(), HostCursorPos()}, true);
    }
    return true;
  });
}

}  // namespace kp::ui

BOOL TranslateMessage(const MSG* lpMsg) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return kp::ui::Translate(lpMsg); });
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return kp::ui::Track(lpEventTrack); });
}

SHORT GetKeyState(int nVirtKey) {
  const BYTE state = kp::ui::t_keys[static_cast<size_t>(nVirtKey & 0xFF)];
  return static_cast<SHORT>(((state & kp::ui::kDown) ? 0x8000 : 0) | (state & kp::ui::kToggled));
}

SHORT GetAsyncKeyState(int vKey) { return kp::ui::AsyncDown(vKey) ? static_cast<SHORT>(0x8000) : 0; }

BOOL GetKeyboardState(BYTE* lpKeyState) {
  if (!lpKeyState) return FALSE;
  std::copy(kp::ui::t_keys.begin(), kp::ui::t_keys.end(), lpKeyState);
  return TRUE;
}

BOOL SetKeyboardState(BYTE* lpKeyState) {
  if (!lpKeyState) return FALSE;
  std::copy(lpKeyState, lpKeyState + kp::ui::t_keys.size(), kp::ui::t_keys.begin());
  return TRUE;
}

SHORT VkKeyScanW(WCHAR ch) { return kp::ui::KeyScan(ch); }

UINT GetDoubleClickTime() { return kp::ui::kDoubleClickTime; }
