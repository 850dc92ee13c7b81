// SPDX-License-Identifier: GPL-3.0-or-later
// DefWindowProcW: the answers every window gives unless its procedure answers itself.
#include <algorithm>
#include <optional>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/keyboard_size_move.h"
#include "platform/ui/core/src/message_send.h"
#include "platform/ui/core/src/nonclient.h"
#include "platform/ui/core/src/scrollbar_nc.h"
#include "platform/ui/core/src/window.h"
#include "platform/ui/core/src/window_create.h"
#include "platform/ui/core/src/window_pos.h"
#include "platform/ui/cursor.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/window_host.h"

namespace kp::ui {
namespace {

// Holds a copy of the fields the handlers below decide by, so they can send messages without
// keeping the window lock. The defaults describe a window that was not found: no style bits, no
// parent, no brush.
struct DefaultInfo {
  DWORD style = 0;
  HWND parent = nullptr;
  HBRUSH background = nullptr;
  HCURSOR cursor = nullptr;
};

// Copies the fields under the lock. The copy is not refreshed, so a handler that sends a message
// goes on with the style from before it; those that change the window look it up again.
DefaultInfo ReadInfo(HWND hwnd) {
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  if (!window) return {};
  return DefaultInfo{window->style, window->parent, window->window_class->background, window->window_class->cursor};
}

// With an empty DefaultInfo this is false, so nothing is sent to the null parent.
bool IsChildWindow(const DefaultInfo& info) { return (info.style & WS_CHILD) != 0; }

// A class brush may name a system colour as COLOR_* + 1.
HBRUSH RealBrush(HBRUSH brush) {
  // COLOR_WINDOW is 5, so a class registers it as 6, and 6 becomes GetSysColorBrush(5) here. The
  // added one keeps colour 0 apart from a null brush, which passes through unchanged, as does a
  // value above the range, taken as a real handle.
  const auto value = reinterpret_cast<uintptr_t>(brush);
  if (value > 0 && value <= COLOR_MENUBAR + 1) return GetSysColorBrush(static_cast<int>(value - 1));
  return brush;
}

LRESULT SetText(HWND hwnd, LPCWSTR text) {
  bool caption = false;
  {
    const WindowGuard lock(WindowLock());
    Window* const window = FindWindowLocked(hwnd);
    if (!window) return FALSE;
    window->text = text ? text : L"";
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain test for
    // nonzero would take a window with only a border for one with a caption.
    caption = (window->style & WS_CAPTION) == WS_CAPTION && (window->style & WS_VISIBLE);
  }
  if (caption) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
  // The host hears only about root windows. The text of a child stays in the window record. Null
  // text is stored and reported as empty.
  WindowHost* const host = CurrentWindowHost();
  if (host && GetAncestor(hwnd, GA_ROOT) == hwnd) host->TopLevelTextChanged(hwnd, text ? text : L"");
  return TRUE;
}

LRESULT GetText(HWND hwnd, WPARAM size, LPWSTR buffer) {
  // Must come before the subtraction below: a size of 0 would wrap to a huge count.
  if (!buffer || size == 0) return 0;
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  if (!window) return 0;
  // The size includes the terminator: for "Hello" and a size of 4, three characters are copied,
  // buffer[3] gets the terminator and the answer is 3.
  const size_t count = std::min(window->text.size(), static_cast<size_t>(size - 1));
  window->text.copy(buffer, count);
  buffer[count] = L'\0';
  return static_cast<LRESULT>(count);
}

// The length leaves out the terminator, so a buffer for the whole text needs one character more.
LRESULT TextLength(HWND hwnd) {
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  return window ? static_cast<LRESULT>(window->text.size()) : 0;
}

// Answers the icon that was in the slot before and destroys neither; a null icon empties the slot.
// An unknown slot changes nothing and answers 0.
LRESULT SetIcon(HWND hwnd, WPARAM which, LPARAM icon) {
  HICON previous = nullptr, big = nullptr, small = nullptr;
  {
    const WindowGuard lock(WindowLock());
    Window* const window = FindWindowLocked(hwnd);
    if (!window || (which != ICON_BIG && which != ICON_SMALL)) return 0;
    HICON& slot = which == ICON_BIG ? window->icon_big : window->icon_small;
    previous = slot;
    slot = reinterpret_cast<HICON>(icon);
    // Both icons are copied under the same lock, because the host is given the pair even when one
    // of them changed.
    big = window->icon_big;
    small = window->icon_small;
  }
  WindowHost* const host = CurrentWindowHost();
  if (host && GetAncestor(hwnd, GA_ROOT) == hwnd) host->TopLevelIconChanged(hwnd, big, small);
  return reinterpret_cast<LRESULT>(previous);
}

LRESULT GetIcon(HWND hwnd, WPARAM which) {
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  if (!window) return 0;
  if (which == ICON_BIG) return reinterpret_cast<LRESULT>(window->icon_big);
  if (which == ICON_SMALL) return reinterpret_cast<LRESULT>(window->icon_small);
  if (which != ICON_SMALL2) return 0;
  // ICON_SMALL2 asks for the icon to show at small size, so the big one stands in when no small
  // one is set. ICON_SMALL reports its slot as it is.
  return reinterpret_cast<LRESULT>(window->icon_small ? window->icon_small : window->icon_big);
}

LRESULT NcCreate(HWND hwnd, const CREATESTRUCTW* cs) {
  // A name may be a resource number in place of a pointer; reading it as a string would fault, so
  // such a name leaves the text alone. The answer is TRUE in either case, which lets the creation
  // go on.
  if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
    {
      const WindowGuard lock(WindowLock());
      if (Window* window = FindWindowLocked(hwnd)) window->text = cs->lpszName;
    }
    WindowHost* const host = CurrentWindowHost();
    if (host && GetAncestor(hwnd, GA_ROOT) == hwnd) host->TopLevelTextChanged(hwnd, cs->lpszName);
  }
  return TRUE;
}

LRESULT EraseBackground(HWND hwnd, HDC hdc, const DefaultInfo& info) {
  const HBRUSH brush = RealBrush(info.background);
  // Answering 0 tells the sender that the background still has to be erased.
  if (!brush) return 0;
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(hdc, &client, brush);
  return 1;
}

// Draws nothing, but BeginPaint and EndPaint validate the update region; without them WM_PAINT
// would keep coming back.
LRESULT Paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT NcActivate(HWND hwnd, WPARAM active) {
  bool framed = false;
  {
    const WindowGuard lock(WindowLock());
    Window* const window = FindWindowLocked(hwnd);
    if (!window) return TRUE;
    // Stored before WM_NCPAINT is sent, so that the frame is painted in its new state.
    window->nc_active = active != 0;
    framed = (window->style & WS_VISIBLE) && (window->style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER));
  }
  // Sent after the lock is released and through the window's own procedure, so a window that
  // paints its own frame takes part. The 1 stands for the whole frame.
  if (framed) SendToWindow(hwnd, WM_NCPAINT, 1, 0);
  return TRUE;
}

// Sizable and overlapped windows keep within the limits WM_GETMINMAXINFO gives.
LRESULT PosChanging(HWND hwnd, WINDOWPOS* pos, const DefaultInfo& info) {
  // With SWP_NOSIZE the cx and cy fields carry no meaning and must not be limited.
  if (!pos || (pos->flags & SWP_NOSIZE)) return 0;
  // Without a sizing border only an overlapped window, neither child nor popup, is limited. A
  // popup with WS_THICKFRAME is limited, a plain one is not.
  if (!(info.style & WS_THICKFRAME) && (info.style & (WS_CHILD | WS_POPUP))) return 0;
  if (info.style & (WS_MINIMIZE | WS_MAXIMIZE)) return 0;
  const MINMAXINFO limits = WindowMinMaxInfo(hwnd);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow. With a least width of 200 and a greatest of 150 the bound becomes 200, and so does
  // cx.
  pos->cx = std::clamp<int>(pos->cx, limits.ptMinTrackSize.x, std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
  pos->cy = std::clamp<int>(pos->cy, limits.ptMinTrackSize.y, std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
  return 0;
}

LPCWSTR CursorForHit(LRESULT hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return IDC_ARROW;
  }
}

// Children ask their parent first; the client area shows the class cursor.
LRESULT SetCursorDefault(WPARAM wParam, LPARAM lParam, const DefaultInfo& info) {
  // A nonzero answer from the parent ends the matter, so a parent can override the cursors of its
  // children. A parent that is itself a child asks its own parent by the same default.
  if (IsChildWindow(info) && SendToWindow(info.parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  // The hit code is signed: HTERROR is -2 and arrives as 65534 in the low word, which would not
  // compare equal without the cast.
  const auto hit = static_cast<SHORT>(LOWORD(lParam));
  if (hit == HTERROR) return FALSE;
  if (hit == HTCLIENT) {
    // Without a class cursor the current one stays, and the message still counts as handled.
    if (info.cursor) SetCursor(info.cursor);
    return TRUE;
  }
  SetCursor(LoadCursorW(nullptr, CursorForHit(hit)));
  return TRUE;
}

// When the parent also leaves the message to this default, it climbs on, up to the first window
// without WS_CHILD, where the answer is 0.
LRESULT ToParentFirst(UINT message, WPARAM wParam, LPARAM lParam, const DefaultInfo& info) {
  return IsChildWindow(info) ? SendToWindow(info.parent, message, wParam, lParam) : 0;
}

LRESULT MouseActivate(WPARAM wParam, LPARAM lParam, const DefaultInfo& info) {
  // A 0 from the parent counts as no answer, and the click then activates the window.
  if (const LRESULT answer = ToParentFirst(WM_MOUSEACTIVATE, wParam, lParam, info)) return answer;
  return MA_ACTIVATE;
}

LRESULT ControlColor(UINT message, HDC hdc) {
  const bool window_colored = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  const int background = window_colored ? COLOR_WINDOW : COLOR_3DFACE;
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(hdc, GetSysColor(background));
  // The brush has the same colour as the text background set above, so text does not stand out in
  // boxes. It is a system brush, which the receiver must not delete.
  return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

// Moving and sizing with the mouse (the low bits of the command name the caption or the
// edge) go to the host's window manager; from the keyboard (no bits) they run here.
void MoveOrSize(HWND hwnd, WPARAM command) {
  const auto edge = static_cast<LRESULT>(command & 0x000F);
  // Only a root window in its normal state can be moved or sized here; for others the command is
  // dropped.
  if (GetAncestor(hwnd, GA_ROOT) != hwnd || IsZoomed(hwnd) || IsIconic(hwnd)) return;
  const bool size = (command & 0xFFF0) == SC_SIZE;
  // Sizing from the keyboard needs a sizing border; moving does not.
  if (!edge && size && !(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_THICKFRAME)) return;
  if (!edge) return MoveOrSizeWithKeys(hwnd, size);
  // Turns the edge back into a hit code: SC_SIZE with 8 gives HTLEFT + 8 - 1 = 17, which is
  // HTBOTTOMRIGHT. For SC_MOVE the nonzero low bits count as the caption, whatever their value.
  const LRESULT hit = (command & 0xFFF0) == SC_MOVE ? HTCAPTION : HTLEFT + edge - 1;
  if (WindowHost* host = CurrentWindowHost()) host->BeginSystemMove(hwnd, hit);
}

// A press on the caption or a sizing border asks for a move (SC_MOVE + HTCAPTION) or a
// size (SC_SIZE + the WMSZ_ edge, which follow the HT codes' order), as on Windows.
LRESULT NcLeftButtonDown(HWND hwnd, WPARAM hit, LPARAM lParam) {
  const auto code = static_cast<LRESULT>(hit);
  if (code == HTCAPTION) {
    // Sent as a message and not called directly, so the window can see or refuse the command
    // before SysCommand runs it.
    SendToWindow(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
  } else if (code >= HTLEFT && code <= HTBOTTOMRIGHT) {
    // HTBOTTOM is 15 and HTLEFT is 10, so the bottom edge gives 15 - 10 + 1 = 6, which is
    // WMSZ_BOTTOM. MoveOrSize reverses this sum, so the two must change together.
    SendToWindow(hwnd, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(code - HTLEFT + 1), lParam);
  }
  return 0;
}

LRESULT SysCommand(HWND hwnd, WPARAM command) {
  // The low four bits may carry the edge or the caption code; unmasked, SC_SIZE with an edge would
  // match no case.
  switch (command & 0xFFF0) {
    case SC_MOVE:
    case SC_SIZE: MoveOrSize(hwnd, command); break;
    // Goes through WM_CLOSE so that the window can refuse; only the default answer to that message
    // destroys it.
    case SC_CLOSE: SendToWindow(hwnd, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    default: break;
  }
  return 0;
}

// Alt+F4 closes the top-level window from whichever of its windows has the keyboard, unless
// its class has no close command; posted, so the keys finish first.
LRESULT SysKeyDown(HWND hwnd, WPARAM key) {
  if (key != VK_F4) return 0;
  const HWND top = GetAncestor(hwnd, GA_ROOT);
  if (top && !(GetClassLongPtrW(top, GCL_STYLE) & CS_NOCLOSE)) PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
  return 0;
}

// F1 asks for help about the window (WM_HELP); Shift+F10 and the menu key for its menu.
LRESULT KeyDown(HWND hwnd, WPARAM key) {
  if (key == VK_F1) {
    // The structure lives on this stack frame, so its address is good only while the message is
    // being answered.
    HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(hwnd), hwnd, 0, HostCursorPos()};
    SendToWindow(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
  } else if (key == VK_APPS || (key == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000))) {
    // A position of -1 tells the receiver that the menu was asked for from the keyboard and has no
    // mouse point.
    SendToWindow(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
  }
  return 0;
}

LRESULT RightButtonUp(HWND hwnd, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // WM_RBUTTONUP gives client coordinates, WM_CONTEXTMENU takes screen coordinates.
  ClientToScreen(hwnd, &pt);
  SendToWindow(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), PointToLParam(pt));
  return 0;
}

// The X buttons stand for the browser's back and forward commands.
LRESULT XButtonUp(HWND hwnd, WPARAM wParam) {
  const WORD command =
      GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? APPCOMMAND_BROWSER_BACKWARD : APPCOMMAND_BROWSER_FORWARD;
  SendToWindow(hwnd, WM_APPCOMMAND, reinterpret_cast<WPARAM>(hwnd),
               MAKELPARAM(GET_KEYSTATE_WPARAM(wParam), static_cast<WORD>(command | FAPPCOMMAND_MOUSE)));
  return TRUE;
}

LRESULT Print(HWND hwnd, HDC hdc, LPARAM options) {
  // The background comes first, or it would cover what WM_PRINTCLIENT draws.
  if (options & PRF_ERASEBKGND) SendToWindow(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  if (options & PRF_CLIENT) SendToWindow(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), options);
  return 0;
}

// Turning redraw off clears WS_VISIBLE, so code that tests this bit takes the window for hidden
// meanwhile. Turning it on sets the bit even if the window was hidden before, and invalidates
// nothing: the caller asks for the repaint.
LRESULT SetRedraw(HWND hwnd, WPARAM redraw) {
  const WindowGuard lock(WindowLock());
  Window* const window = FindWindowLocked(hwnd);
  if (!window) return 0;
  window->redraw = redraw != 0;
  if (redraw) {
    window->style |= WS_VISIBLE;
  } else {
    window->style &= ~WS_VISIBLE;
  }
  return 0;
}

bool IsScrollBarMessage(UINT message) {
  switch (message) {
    case WM_NCHITTEST:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCLBUTTONUP:
    case WM_NCMOUSEMOVE: return true;
    default: return false;
  }
}

// The messages of the frame and the window's own state.
std::optional<LRESULT> WindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const DefaultInfo& info) {
  switch (message) {
    case WM_NCCREATE: return NcCreate(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_NCCALCSIZE: return DefaultNcCalcSize(hwnd, wParam, lParam);
    case WM_NCHITTEST: return DefaultNcHitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: DefaultNcPaint(hwnd); return 0;
    case WM_NCACTIVATE: return NcActivate(hwnd, wParam);
    case WM_SETTEXT: return SetText(hwnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT: return GetText(hwnd, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: return TextLength(hwnd);
    case WM_SETICON: return SetIcon(hwnd, wParam, lParam);
    case WM_GETICON: return GetIcon(hwnd, wParam);
    case WM_ERASEBKGND: return EraseBackground(hwnd, reinterpret_cast<HDC>(wParam), info);
    case WM_PAINT: return Paint(hwnd);
    case WM_WINDOWPOSCHANGING: return PosChanging(hwnd, reinterpret_cast<WINDOWPOS*>(lParam), info);
    case WM_WINDOWPOSCHANGED:
      if (lParam) SendWindowPosChangedDefault(hwnd, *reinterpret_cast<const WINDOWPOS*>(lParam));
      return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SETREDRAW: return SetRedraw(hwnd, wParam);
    case WM_SYSCOMMAND: return SysCommand(hwnd, wParam);
    case WM_NOTIFYFORMAT: return NFR_UNICODE;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_PRINT: return Print(hwnd, reinterpret_cast<HDC>(wParam), lParam);
    case WM_CANCELMODE:
      // Checked first, so that cancelling one window does not take the capture from another.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    default: return std::nullopt;
  }
}

// The messages of input, activation and the messages children pass on to their parent.
LRESULT InputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const DefaultInfo& info) {
  switch (message) {
    case WM_SETCURSOR: return SetCursorDefault(wParam, lParam, info);
    case WM_MOUSEACTIVATE: return MouseActivate(wParam, lParam, info);
    case WM_ACTIVATE:
      // The high word is set for a minimized window, which does not take the focus when activated.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hwnd);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
    case WM_APPCOMMAND:
    case WM_HELP: return ToParentFirst(message, wParam, lParam, info);
    case WM_RBUTTONUP: return RightButtonUp(hwnd, lParam);
    case WM_NCLBUTTONDOWN: return NcLeftButtonDown(hwnd, wParam, lParam);
    case WM_XBUTTONUP: return XButtonUp(hwnd, wParam);
    case WM_KEYDOWN: return KeyDown(hwnd, wParam);
    case WM_SYSKEYDOWN: return SysKeyDown(hwnd, wParam);
    default: return IsControlColorMessage(message) ? ControlColor(message, reinterpret_cast<HDC>(wParam)) : 0;
  }
}

LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const DefaultInfo info = ReadInfo(hwnd);
  // Scroll bars lie in the non-client area, so they are asked before the frame; otherwise
  // DefaultNcHitTest would answer for their points first. What they decline goes on to the
  // handlers below.
  if ((info.style & (WS_HSCROLL | WS_VSCROLL)) && IsScrollBarMessage(message)) {
    LRESULT result = 0;
    if (HandleScrollBarNonClient(hwnd, message, wParam, lParam, &result)) return result;
  }
  if (const auto answer = WindowMessage(hwnd, message, wParam, lParam, info)) return *answer;
  return InputMessage(hwnd, message, wParam, lParam, info);
}

}  // namespace
}  // namespace kp::ui

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return kp::ui::RunGuarded<LRESULT>(0, [&] { return kp::ui::DefaultProc(hWnd, Msg, wParam, lParam); });
}
