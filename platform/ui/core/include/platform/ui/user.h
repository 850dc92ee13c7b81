// SPDX-License-Identifier: GPL-3.0-or-later
// The window functions: classes, windows and their procedures, sent and dispatched
// messages, geometry, showing and enabling, timers, capture, focus and activation, keyboard
// state, painting, window regions and window DCs. Windows semantics throughout; a window
// belongs to the thread that created it, and the functions that change a window are called
// on that thread (SendMessageW from another thread waits for the owner to answer).
#pragma once

#include "platform/ui/hooks.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/ui/styles.h"
#include "platform/win/export.h"
#include "platform/win/resource.h"
#include "platform/win/types.h"

using WNDPROC = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND hwnd, UINT message, UINT_PTR id, DWORD time);
using WNDENUMPROC = BOOL (*)(HWND hwnd, LPARAM lParam);

// Atom names passed where a string is expected (resource names: platform/win/resource.h).
inline LPCWSTR MAKEINTATOM(ATOM atom) { return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)); }

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};
using LPCREATESTRUCTW = CREATESTRUCTW*;

// WH_CBT with HCBT_CREATEWND: lParam points at this.
struct CBT_CREATEWNDW {
  CREATESTRUCTW* lpcs;
  HWND hwndInsertAfter;
};
// WH_CBT with HCBT_ACTIVATE.
struct CBTACTIVATESTRUCT {
  BOOL fMouse;
  HWND hWndActive;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};
using LPWINDOWPOS = WINDOWPOS*;

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};
static_assert(sizeof(MINMAXINFO) == 40);

struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  WINDOWPOS* lppos;
};

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;  // the control, or the HMENU for ODT_MENU
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

struct DELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  ULONG_PTR itemData;
};
using LPDELETEITEMSTRUCT = DELETEITEMSTRUCT*;

struct COMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  ULONG_PTR itemData1;
  UINT itemID2;
  ULONG_PTR itemData2;
  DWORD dwLocaleId;
};
using LPCOMPAREITEMSTRUCT = COMPAREITEMSTRUCT*;

struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};
using LPHELPINFO = HELPINFO*;

// WM_STYLECHANGING and WM_STYLECHANGED: lParam points at this, wParam is GWL_STYLE or
// GWL_EXSTYLE.
struct STYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
};
using LPSTYLESTRUCT = STYLESTRUCT*;

struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;

// ---- Window classes ----
// A class is found by name (case-insensitive) or atom together with the instance; classes
// with CS_GLOBALCLASS, and those registered with a null instance, are found from any.
extern "C" KPLATFORM_API ATOM RegisterClassExW(const WNDCLASSEXW* wc);
extern "C" KPLATFORM_API ATOM RegisterClassW(const WNDCLASSW* wc);
// Fails with ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
extern "C" KPLATFORM_API BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
extern "C" KPLATFORM_API BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx);
extern "C" KPLATFORM_API BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASSW* lpWndClass);
extern "C" KPLATFORM_API ULONG_PTR GetClassLongPtrW(HWND hWnd, int nIndex);
extern "C" KPLATFORM_API ULONG_PTR SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
extern "C" KPLATFORM_API DWORD GetClassLongW(HWND hWnd, int nIndex);
extern "C" KPLATFORM_API int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);

// ---- Windows ----
extern "C" KPLATFORM_API HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                                              DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                              HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
inline HWND CreateWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                          int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  return CreateWindowExW(0, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent, hMenu,
                         hInstance, lpParam);
}
extern "C" KPLATFORM_API BOOL DestroyWindow(HWND hWnd);
extern "C" KPLATFORM_API BOOL IsWindow(HWND hWnd);
extern "C" KPLATFORM_API LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
extern "C" KPLATFORM_API LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                                 LPARAM lParam);
// Indexes >= 0 address the window's extra bytes; the GWL_ / GWLP_ values its fields.
extern "C" KPLATFORM_API LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
extern "C" KPLATFORM_API LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
extern "C" KPLATFORM_API LONG GetWindowLongW(HWND hWnd, int nIndex);
extern "C" KPLATFORM_API LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);
extern "C" KPLATFORM_API BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
extern "C" KPLATFORM_API int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
extern "C" KPLATFORM_API int GetWindowTextLengthW(HWND hWnd);
extern "C" KPLATFORM_API BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData);
extern "C" KPLATFORM_API HANDLE GetPropW(HWND hWnd, LPCWSTR lpString);
extern "C" KPLATFORM_API HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString);
extern "C" KPLATFORM_API DWORD GetWindowThreadProcessId(HWND hWnd, DWORD* lpdwProcessId);
extern "C" KPLATFORM_API BOOL IsWindowUnicode(HWND hWnd);

// ---- The window tree ----
// The desktop: the parent of top-level windows, covering the screen.
extern "C" KPLATFORM_API HWND GetDesktopWindow();
// A child's parent, else a top-level window's owner.
extern "C" KPLATFORM_API HWND GetParent(HWND hWnd);
extern "C" KPLATFORM_API HWND SetParent(HWND hWndChild, HWND hWndNewParent);
extern "C" KPLATFORM_API HWND GetWindow(HWND hWnd, UINT uCmd);
extern "C" KPLATFORM_API HWND GetAncestor(HWND hwnd, UINT gaFlags);
extern "C" KPLATFORM_API BOOL IsChild(HWND hWndParent, HWND hWnd);
extern "C" KPLATFORM_API HWND GetTopWindow(HWND hWnd);
extern "C" KPLATFORM_API HWND GetNextWindow(HWND hWnd, UINT wCmd);
extern "C" KPLATFORM_API BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
extern "C" KPLATFORM_API BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
extern "C" KPLATFORM_API BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);
extern "C" KPLATFORM_API int GetDlgCtrlID(HWND hWnd);
extern "C" KPLATFORM_API HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
// The first top-level window with the class (name or atom; null: any) and title (null:
// any), compared without case; null with last error 0 when there is none.
extern "C" KPLATFORM_API HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
extern "C" KPLATFORM_API HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
// The same among the children of hWndParent (null: top-level windows) after hWndChildAfter.
extern "C" KPLATFORM_API HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass,
                                            LPCWSTR lpszWindow);

// ---- Geometry ----
extern "C" KPLATFORM_API BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                                           UINT uFlags);
extern "C" KPLATFORM_API BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
extern "C" KPLATFORM_API BOOL BringWindowToTop(HWND hWnd);
// Screen coordinates of the whole window.
extern "C" KPLATFORM_API BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
// The client area in client coordinates: left and top are 0.
extern "C" KPLATFORM_API BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
extern "C" KPLATFORM_API BOOL ClientToScreen(HWND hWnd, POINT* lpPoint);
extern "C" KPLATFORM_API BOOL ScreenToClient(HWND hWnd, POINT* lpPoint);
// From the client coordinates of one window (null: screen) to another's; answers the
// offset as MAKELONG(dx, dy).
extern "C" KPLATFORM_API int MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* lpPoints, UINT cPoints);
extern "C" KPLATFORM_API BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
extern "C" KPLATFORM_API BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);
// The deepest visible, enabled window under a screen point whose WM_NCHITTEST does not
// answer HTTRANSPARENT (windows of other threads count as opaque).
extern "C" KPLATFORM_API HWND WindowFromPoint(POINT Point);
// The child of hWndParent under a point in its client coordinates, the parent itself when
// no child is there but the point is inside, null outside.
extern "C" KPLATFORM_API HWND ChildWindowFromPoint(HWND hWndParent, POINT Point);
extern "C" KPLATFORM_API HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags);
extern "C" KPLATFORM_API BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl);
extern "C" KPLATFORM_API BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl);
extern "C" KPLATFORM_API BOOL IsIconic(HWND hWnd);
extern "C" KPLATFORM_API BOOL IsZoomed(HWND hWnd);

// ---- Rectangles ----
extern "C" KPLATFORM_API BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
extern "C" KPLATFORM_API BOOL SetRectEmpty(LPRECT lprc);
extern "C" KPLATFORM_API BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
extern "C" KPLATFORM_API BOOL InflateRect(LPRECT lprc, int dx, int dy);
extern "C" KPLATFORM_API BOOL OffsetRect(LPRECT lprc, int dx, int dy);
extern "C" KPLATFORM_API BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
extern "C" KPLATFORM_API BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
extern "C" KPLATFORM_API BOOL SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
extern "C" KPLATFORM_API BOOL EqualRect(const RECT* lprc1, const RECT* lprc2);
extern "C" KPLATFORM_API BOOL IsRectEmpty(const RECT* lprc);
extern "C" KPLATFORM_API BOOL PtInRect(const RECT* lprc, POINT pt);

// ---- Showing and enabling ----
// Answers whether the window was visible before.
extern "C" KPLATFORM_API BOOL ShowWindow(HWND hWnd, int nCmdShow);
// Visible: WS_VISIBLE on the window and all its ancestors.
extern "C" KPLATFORM_API BOOL IsWindowVisible(HWND hWnd);
// Answers whether the window was disabled before; sends WM_ENABLE on a change.
extern "C" KPLATFORM_API BOOL EnableWindow(HWND hWnd, BOOL bEnable);
extern "C" KPLATFORM_API BOOL IsWindowEnabled(HWND hWnd);

// ---- Messages ----
// Calls the window procedure at once on the owning thread (through WH_CALLWNDPROC and
// WH_CALLWNDPROCRET); from another thread it waits and answers messages sent to its own
// windows meanwhile.
extern "C" KPLATFORM_API LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
extern "C" KPLATFORM_API LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Like SendMessageW on the window's own thread; to another thread it is queued as a sent
// message and the caller does not wait.
extern "C" KPLATFORM_API BOOL SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Calls the procedure of msg->hwnd; a WM_TIMER with a TIMERPROC in lParam calls that.
extern "C" KPLATFORM_API LRESULT DispatchMessageW(const MSG* lpMsg);
// Posts WM_CHAR (WM_SYSCHAR) for a WM_KEYDOWN (WM_SYSKEYDOWN) that makes a character.
extern "C" KPLATFORM_API BOOL TranslateMessage(const MSG* lpMsg);
// Whether the calling thread is answering a message sent by another thread.
extern "C" KPLATFORM_API BOOL InSendMessage();
// Answers the sender of the message being handled now, so it can go on.
extern "C" KPLATFORM_API BOOL ReplyMessage(LRESULT lResult);
// Cursor position and time of the last message read from the queue.
extern "C" KPLATFORM_API DWORD GetMessagePos();
extern "C" KPLATFORM_API LONG GetMessageTime();
// Runs the WH_MSGFILTER hooks for a message of a modal loop (code MSGF_*); TRUE when one
// of them handled it.
extern "C" KPLATFORM_API BOOL CallMsgFilterW(LPMSG lpMsg, int nCode);
// A message number 0xC000-0xFFFF for a name, the same for names that differ in case.
extern "C" KPLATFORM_API UINT RegisterWindowMessageW(LPCWSTR lpString);

// ---- Timers ----
// With a window: replaces that window's timer of the same id and answers the id. Without
// one: a new thread timer whose id is answered. 0 on failure.
extern "C" KPLATFORM_API UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
extern "C" KPLATFORM_API BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
// Timer periods are clamped to this range.
constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// ---- Capture, focus and activation ----
extern "C" KPLATFORM_API HWND SetCapture(HWND hWnd);
extern "C" KPLATFORM_API BOOL ReleaseCapture();
extern "C" KPLATFORM_API HWND GetCapture();
// Another thread's input state, as far as this layer keeps one: its active, focus and capture
// windows (the other fields stay zero). FALSE with ERROR_INVALID_PARAMETER for a wrong cbSize or
// a thread that never held a focus, an activation or a capture.
struct GUITHREADINFO {
  DWORD cbSize;
  DWORD flags;
  HWND hwndActive;
  HWND hwndFocus;
  HWND hwndCapture;
  HWND hwndMenuOwner;
  HWND hwndMoveSize;
  HWND hwndCaret;
  RECT rcCaret;
};
extern "C" KPLATFORM_API BOOL GetGUIThreadInfo(DWORD idThread, GUITHREADINFO* pgui);
extern "C" KPLATFORM_API HWND SetFocus(HWND hWnd);
extern "C" KPLATFORM_API HWND GetFocus();
extern "C" KPLATFORM_API HWND SetActiveWindow(HWND hWnd);
extern "C" KPLATFORM_API HWND GetActiveWindow();
extern "C" KPLATFORM_API BOOL SetForegroundWindow(HWND hWnd);
extern "C" KPLATFORM_API HWND GetForegroundWindow();
extern "C" KPLATFORM_API BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
// Bit 15: down; bit 0: toggled (Caps Lock and the like), as the thread's messages saw it.
extern "C" KPLATFORM_API SHORT GetKeyState(int nVirtKey);
// Bit 15: down now.
extern "C" KPLATFORM_API SHORT GetAsyncKeyState(int vKey);
extern "C" KPLATFORM_API BOOL GetKeyboardState(BYTE* lpKeyState);
// Sets the calling thread's key states (GetKeyState) from 256 bytes as GetKeyboardState gives them.
extern "C" KPLATFORM_API BOOL SetKeyboardState(BYTE* lpKeyState);
// The key that types `ch` on the US keyboard TranslateMessage uses without a host's text: the
// virtual key in the low byte, the shift state in the high byte (1 Shift, 2 Ctrl); -1 when no
// key makes the character.
extern "C" KPLATFORM_API SHORT VkKeyScanW(WCHAR ch);
extern "C" KPLATFORM_API UINT GetDoubleClickTime();

// ---- Painting ----
extern "C" KPLATFORM_API BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
extern "C" KPLATFORM_API BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
extern "C" KPLATFORM_API BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
extern "C" KPLATFORM_API BOOL ValidateRgn(HWND hWnd, HRGN hRgn);
extern "C" KPLATFORM_API BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
extern "C" KPLATFORM_API int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
extern "C" KPLATFORM_API BOOL UpdateWindow(HWND hWnd);
extern "C" KPLATFORM_API BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
extern "C" KPLATFORM_API HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
extern "C" KPLATFORM_API BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// DCs on the top-level window's surface with the window's origin and visible region.
extern "C" KPLATFORM_API HDC GetDC(HWND hWnd);
extern "C" KPLATFORM_API HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags);
extern "C" KPLATFORM_API HDC GetWindowDC(HWND hWnd);
extern "C" KPLATFORM_API int ReleaseDC(HWND hWnd, HDC hDC);
// What the calling program drew through window DCs it keeps (outside a paint) since the last
// flush or release reaches the screen.
extern "C" KPLATFORM_API BOOL GdiFlush();
extern "C" KPLATFORM_API HWND WindowFromDC(HDC hDC);
extern "C" KPLATFORM_API int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip,
                                            HRGN hrgnUpdate, LPRECT prcUpdate, UINT flags);
extern "C" KPLATFORM_API BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect,
                                           const RECT* lpClipRect);
extern "C" KPLATFORM_API BOOL LockWindowUpdate(HWND hWndLock);

// ---- Window regions ----
// The system owns hRgn afterwards; null removes the region.
extern "C" KPLATFORM_API int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw);
// Copies the window's region (window coordinates) into hRgn; ERROR when it has none.
extern "C" KPLATFORM_API int GetWindowRgn(HWND hWnd, HRGN hRgn);

namespace kp::ui {

// Runs a nested message loop for a modal state (a dialog, a menu, a drag): reads with
// PeekMessageW/GetMessageW, offers each message to the WH_MSGFILTER hooks with `msgf_code`
// through CallMsgFilterW (nonzero: handled, skip it), then to `filter` (true: handled,
// skip it), then translates and dispatches it. When the queue is empty `idle` runs once
// (the caller sends WM_ENTERIDLE from it) before the loop waits in the host. The loop ends when `done`
// answers true (checked after each message) or WM_QUIT arrives; WM_QUIT is then posted
// again for the outer loop. Answers false when it ended by WM_QUIT.
using ModalFilter = bool (*)(MSG& msg, void* context);
using ModalCheck = bool (*)(void* context);
using ModalIdle = void (*)(void* context);
struct ModalLoop {
  int msgf_code = MSGF_DIALOGBOX;
  ModalCheck done = nullptr;
  ModalFilter filter = nullptr;
  ModalIdle idle = nullptr;
  void* context = nullptr;
};
KPLATFORM_API bool RunModalLoop(const ModalLoop& loop);

}  // namespace kp::ui
