// SPDX-License-Identifier: GPL-3.0-or-later
// Message numbers, queue flags and hook ids of the user-interface core, with their
// Windows values, the structures that travel with notifications and commands, and the
// error values that its functions leave in GetLastError.
#pragma once

#include "platform/win/errors.h"
#include "platform/win/types.h"

// Gives senders and receivers of window messages one shared set of numbers, so a window procedure,
// a hook and the queue agree on what a value means. Messages carry their details in wParam and
// lParam; small helpers split or classify them, and the structures are what lParam points to for
// notifications and call hooks. Some numbers depend on their neighbours: range bounds and range
// tests work only while the messages they cover keep their places. Queue flags are bits to
// combine, while hook ids and error values are plain numbers to compare.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_QUERYOPEN = 0x0013;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
// The same number under a second name, so a switch cannot have a case for both.
constexpr UINT WM_WININICHANGE = WM_SETTINGCHANGE;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_FONTCHANGE = 0x001D;
constexpr UINT WM_TIMECHANGE = 0x001E;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_GETOBJECT = 0x003D;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
// On Windows the default handling of this message is what sends WM_SIZE and WM_MOVE; a window
// procedure that consumes it no longer gets those two.
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_INPUTLANGCHANGE = 0x0051;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_NOTIFYFORMAT = 0x0055;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
// The icons of WM_SETICON and WM_GETICON. A window keeps the handles it is given (the sender
// still owns them); ICON_SMALL2 answers the small icon, else the big one.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;
constexpr WPARAM ICON_SMALL2 = 2;
// The numbers do not give the order of arrival: on Windows WM_NCCREATE comes before WM_CREATE, and
// WM_NCDESTROY comes after WM_DESTROY as a window's last message.
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_SYNCPAINT = 0x0088;
// The non-client mouse messages lie 0x0160 below their client counterparts: 0x00A1 + 0x0160 =
// 0x0201, WM_LBUTTONDOWN. The gap at 0x00AA falls where the client set has WM_MOUSEWHEEL. On
// Windows their wParam holds the hit-test code, not MK_ flags, and their coordinates are screen
// coordinates.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
constexpr UINT WM_NCXBUTTONDOWN = 0x00AB;
constexpr UINT WM_NCXBUTTONUP = 0x00AC;
constexpr UINT WM_NCXBUTTONDBLCLK = 0x00AD;
// Lower bound of the keyboard range, for filters such as those of PeekMessage. It equals
// WM_KEYDOWN, so the two cannot be separate cases of one switch.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
// Each WM_SYS key message is its plain counterpart plus 4: 0x0100 becomes 0x0104 and 0x0103
// becomes 0x0107.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSDEADCHAR = 0x0107;
constexpr UINT WM_UNICHAR = 0x0109;
// Inclusive upper bound, equal to WM_UNICHAR. The composition messages of ime.h, 0x010D to 0x010F,
// lie beyond it, so a keyboard range filter does not take them.
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_MENURBUTTONUP = 0x0122;
constexpr UINT WM_UNINITMENUPOPUP = 0x0125;
constexpr UINT WM_MENUCOMMAND = 0x0126;
constexpr UINT WM_CHANGEUISTATE = 0x0127;
constexpr UINT WM_UPDATEUISTATE = 0x0128;
constexpr UINT WM_QUERYUISTATE = 0x0129;
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC: a control asks its parent for colours and a brush.
constexpr bool IsControlColorMessage(UINT message) {
  // Both ends are included and the seven numbers between 0x0132 and 0x0138 are consecutive, so two
  // comparisons are enough: 0x0133 passes, 0x0139 does not.
  return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// On Windows the wheel messages carry screen coordinates, while the other messages of the mouse
// range carry client coordinates. Code that handles the whole range has to convert the two kinds
// differently.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;
constexpr UINT WM_XBUTTONDBLCLK = 0x020D;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
// Inclusive upper bound, so the range covers the X buttons and both wheels. WM_MOUSEHOVER and
// WM_MOUSELEAVE lie outside it and need a filter of their own.
constexpr UINT WM_MOUSELAST = 0x020E;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_SIZING = 0x0214;
// WM_SIZING's wParam: the edge or corner being sized.
constexpr WPARAM WMSZ_LEFT = 1;
// These are numbers, not bit flags, since LEFT | RIGHT would be TOP. A corner is the sum of its
// edges: TOP 3 + RIGHT 2 = 5, TOPRIGHT, and BOTTOM 6 + LEFT 1 = 7, BOTTOMLEFT.
constexpr WPARAM WMSZ_RIGHT = 2;
constexpr WPARAM WMSZ_TOP = 3;
constexpr WPARAM WMSZ_TOPLEFT = 4;
constexpr WPARAM WMSZ_TOPRIGHT = 5;
constexpr WPARAM WMSZ_BOTTOM = 6;
constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_NCMOUSEHOVER = 0x02A0;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_NCMOUSELEAVE = 0x02A2;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
// lParam holds the modifiers in the low word and the virtual key in the high word: Ctrl+F5 arrives
// as 0x00740002. wParam is the id given to RegisterHotKey.
constexpr UINT WM_HOTKEY = 0x0312;
constexpr UINT WM_PRINT = 0x0317;
constexpr UINT WM_PRINTCLIENT = 0x0318;
constexpr UINT WM_APPCOMMAND = 0x0319;
constexpr UINT WM_THEMECHANGED = 0x031A;
// By Windows convention, numbers from here to 0x7FFF belong to the window class that defines them,
// so the same number can mean different things to two classes. Messages private to an application
// start at WM_APP.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_ACTIVATE, WM_PARENTNOTIFY and the rest pack two words; these take them apart.
// WM_COMMAND: wParam = MAKEWPARAM(id, notification code), lParam = the control (null for a
// menu or an accelerator; code 0 from a menu, 1 from an accelerator).
constexpr WORD GET_WM_COMMAND_ID(WPARAM wParam) { return LOWORD(wParam); }
// A wParam of 0x00010064 splits into id 100 and code 1. The code alone does not tell an
// accelerator from a control that sends 1; lParam has to be checked for null too.
constexpr WORD GET_WM_COMMAND_CMD(WPARAM wParam) { return HIWORD(wParam); }

// WM_PRINT and WM_PRINTCLIENT: what to draw.
constexpr LPARAM PRF_CHECKVISIBLE = 0x00000001;
// The PRF_ values are bits combined in lParam: client area, background and children together are
// 0x04 | 0x08 | 0x10 = 0x1C.
constexpr LPARAM PRF_NONCLIENT = 0x00000002;
constexpr LPARAM PRF_CLIENT = 0x00000004;
constexpr LPARAM PRF_ERASEBKGND = 0x00000008;
constexpr LPARAM PRF_CHILDREN = 0x00000010;
constexpr LPARAM PRF_OWNED = 0x00000020;

// The header of every WM_NOTIFY structure.
struct NMHDR {
  // A larger notification structure has this header as its first member, so the receiver can read
  // lParam as an NMHDR*, look at the code and only then cast to the full type.
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;

// Notification codes that every common control sends through WM_NOTIFY.
constexpr UINT NM_FIRST = 0u;
// The subtraction is unsigned and wraps by definition: 0 - 1 is 0xFFFFFFFF, and NM_CUSTOMDRAW is
// 0xFFFFFFF4. Compare codes as UINT; held in a wider signed type, they would not equal -1 or -12.
constexpr UINT NM_OUTOFMEMORY = NM_FIRST - 1;
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4;
constexpr UINT NM_RCLICK = NM_FIRST - 5;
constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;
constexpr UINT NM_HOVER = NM_FIRST - 13;
constexpr UINT NM_NCHITTEST = NM_FIRST - 14;
constexpr UINT NM_KEYDOWN = NM_FIRST - 15;
constexpr UINT NM_RELEASEDCAPTURE = NM_FIRST - 16;
constexpr UINT NM_SETCURSOR = NM_FIRST - 17;
constexpr UINT NM_CHAR = NM_FIRST - 18;
constexpr UINT NM_TOOLTIPSCREATED = NM_FIRST - 19;
constexpr UINT NM_LDOWN = NM_FIRST - 20;
constexpr UINT NM_RDOWN = NM_FIRST - 21;
constexpr UINT NM_THEMECHANGED = NM_FIRST - 22;
// The codes count downwards, so this is the smallest value of the block, 0xFFFFFF9D. NM_FIRST is 0
// and cannot serve as an unsigned upper bound.
constexpr UINT NM_LAST = NM_FIRST - 99;

// PeekMessage: whether the message leaves the queue. PM_NOYIELD has no effect here.
constexpr UINT PM_NOREMOVE = 0x0000;
// The removal choice is a single bit and PM_NOREMOVE is 0, so test flags & PM_REMOVE; a mask with
// PM_NOREMOVE is zero whatever the flags are.
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Kinds of queue content, as GetQueueStatus reports them.
constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_SENDMESSAGE = 0x0040;
constexpr UINT QS_HOTKEY = 0x0080;
// None of the combined masks below includes this bit; a caller that wants it has to add it.
constexpr UINT QS_ALLPOSTMESSAGE = 0x0100;
constexpr UINT QS_RAWINPUT = 0x0400;
constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
// Comes to 0x0407: the key, both mouse bits and raw input. Hot keys are not part of it and join
// only in QS_ALLEVENTS.
constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY | QS_RAWINPUT;
constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
// Comes to 0x04FF against 0x04BF for QS_ALLEVENTS. The difference is QS_SENDMESSAGE, so a wait
// with QS_ALLEVENTS does not ask for messages sent from other threads.
constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

// Hook ids for SetWindowsHookEx.
constexpr int WH_MSGFILTER = -1;
constexpr int WH_JOURNALRECORD = 0;
constexpr int WH_JOURNALPLAYBACK = 1;
constexpr int WH_KEYBOARD = 2;
constexpr int WH_GETMESSAGE = 3;
constexpr int WH_CALLWNDPROC = 4;
constexpr int WH_CBT = 5;
constexpr int WH_SYSMSGFILTER = 6;
constexpr int WH_MOUSE = 7;
constexpr int WH_HARDWARE = 8;
constexpr int WH_DEBUG = 9;
constexpr int WH_SHELL = 10;
constexpr int WH_FOREGROUNDIDLE = 11;
constexpr int WH_CALLWNDPROCRET = 12;
constexpr int WH_KEYBOARD_LL = 13;
constexpr int WH_MOUSE_LL = 14;
// The lowest id is negative, so a table indexed by hook id has to subtract WH_MIN: it needs 14 -
// (-1) + 1 = 16 entries, with WH_MSGFILTER in entry 0 and WH_GETMESSAGE in entry 4.
constexpr int WH_MIN = WH_MSGFILTER;
constexpr int WH_MAX = WH_MOUSE_LL;

// Hook codes: HC_ACTION asks the hook to act on the message it is given; a keyboard hook
// gets HC_NOREMOVE when the key message stays in the queue.
constexpr int HC_ACTION = 0;
constexpr int HC_GETNEXT = 1;
constexpr int HC_SKIP = 2;
constexpr int HC_NOREMOVE = 3;

// What WH_CALLWNDPROC and WH_CALLWNDPROCRET hooks receive in lParam.
struct CWPSTRUCT {
  // The members run in the reverse order of a window procedure's parameters. A positional
  // initialiser has to start with lParam and end with hwnd.
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};
struct CWPRETSTRUCT {
  // The value the window procedure returned, which exists because this hook runs after the call.
  // As it comes first, it shifts the other members, so a CWPRETSTRUCT cannot be read through a
  // CWPSTRUCT pointer.
  LRESULT lResult;
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};

// Errors of the window functions.
constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
constexpr DWORD ERROR_INVALID_CURSOR_HANDLE = 1402;
// Concerns the handle of a batch of deferred window moves (BeginDeferWindowPos on Windows), not a
// window handle.
constexpr DWORD ERROR_INVALID_DWP_HANDLE = 1405;
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
// 1409 is skipped here because hot_keys.h defines it, together with 1419. Defining either here as
// well would break a source file that includes both headers.
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_WINDOW_NOT_DIALOG = 1420;
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
constexpr DWORD ERROR_DC_NOT_FOUND = 1425;
constexpr DWORD ERROR_NOT_CHILD_WINDOW = 1442;
constexpr DWORD ERROR_INVALID_GW_COMMAND = 1443;
constexpr DWORD ERROR_NO_SCROLLBARS = 1447;
// Differs from ERROR_NO_SCROLLBARS, which says that the window has no scroll bar. On Windows this
// one rejects a range whose maximum minus minimum exceeds 0x7FFFFFFF.
constexpr DWORD ERROR_INVALID_SCROLLBAR_RANGE = 1448;
