// SPDX-License-Identifier: GPL-3.0-or-later
// Static message maps: per class a table of entries (message, notification code, first id,
// last id, signature, member function) walked in order, first match wins, then the base
// class's table. The entry macros check the handler's type against the signature at compile
// time; the member pointer is stored in one common type (member function pointers all share
// one representation) and turned back by the entry's signature only.
#pragma once

#include <bit>
#include <concepts>

#include "platform/ui/messages.h"
#include "platform/win/types.h"

class CCmdTarget;
class CCmdUI;
class CWnd;

// Reflected messages: the parent sends WM_REFLECT_BASE + message to the control it came from.
constexpr UINT WM_REFLECT_BASE = 0xBC00;
// The one message number that ON_WM_CTLCOLOR entries use for every WM_CTLCOLOR* message.
constexpr UINT WM_CTLCOLOR = 0x0019;
// Sent by the idle loop to frames and control bars so that they run their update handlers.
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
// Sent to a modal dialog or property sheet of the class library each time its modal loop runs
// out of messages (wParam MSGF_DIALOGBOX), so that it can update its controls.
constexpr UINT WM_KICKIDLE = 0x036A;

// Command codes of OnCmdMsg besides the control notification codes.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

using AFX_PMSG = void (CCmdTarget::*)();

// How an entry's member function is called.
enum AfxSig : UINT {
  AfxSig_end = 0,
  AfxSig_l_w_l,        // LRESULT (WPARAM, LPARAM): ON_MESSAGE, ON_REGISTERED_MESSAGE
  AfxSig_v_w_l,        // void (WPARAM, LPARAM): ON_THREAD_MESSAGE
  AfxSig_v_v,          // void (): commands, control notifications, simple messages
  AfxSig_b_u,          // BOOL (UINT id): ON_COMMAND_EX
  AfxSig_v_u,          // void (UINT id): ON_COMMAND_RANGE, ON_CONTROL_RANGE
  AfxSig_cmdui,        // void (CCmdUI*): ON_UPDATE_COMMAND_UI(_RANGE)
  AfxSig_notify,       // void (NMHDR*, LRESULT*): ON_NOTIFY, ON_NOTIFY_REFLECT
  AfxSig_notify_b,     // BOOL (NMHDR*, LRESULT*): ON_NOTIFY_REFLECT_EX
  AfxSig_notify_u,     // void (UINT id, NMHDR*, LRESULT*): ON_NOTIFY_RANGE
  AfxSig_notify_ex,    // BOOL (UINT id, NMHDR*, LRESULT*): ON_NOTIFY_EX
  AfxSig_i_cs,         // int (LPCREATESTRUCTW): ON_WM_CREATE
  AfxSig_v_u_ii,       // void (UINT, int, int): ON_WM_SIZE
  AfxSig_v_up,         // void (UINT_PTR): ON_WM_TIMER
  AfxSig_v_u_pt,       // void (UINT, CPoint): mouse buttons and moves
  AfxSig_v_uuu,        // void (UINT, UINT, UINT): ON_WM_KEYDOWN
  AfxSig_v_W,          // void (CWnd*): ON_WM_SETFOCUS, ON_WM_KILLFOCUS
  AfxSig_v_i_dis,      // void (int, LPDRAWITEMSTRUCT): ON_WM_DRAWITEM
  AfxSig_v_uu_W,       // void (UINT, UINT, CScrollBar*): ON_WM_HSCROLL, ON_WM_VSCROLL
  AfxSig_b_W_uu,       // BOOL (CWnd*, UINT, UINT): ON_WM_SETCURSOR
  AfxSig_l_pt,         // LRESULT (CPoint): ON_WM_NCHITTEST
  AfxSig_b_D,          // BOOL (CDC*): ON_WM_ERASEBKGND
  AfxSig_hbr_D_W_u,    // HBRUSH (CDC*, CWnd*, UINT): ON_WM_CTLCOLOR
  AfxSig_hbr_D_u,      // HBRUSH (CDC*, UINT): ON_WM_CTLCOLOR_REFLECT
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // WM_COMMAND and WM_NOTIFY for command-style entries
  UINT nCode;     // notification code, CN_COMMAND or CN_UPDATE_COMMAND_UI
  UINT nID;       // first control or command id
  UINT nLastID;   // last id (the same as nID for single entries)
  UINT nSig;      // an AfxSig
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

namespace kp::afx {

// Stores a handler of exactly the function type F (a member of a CCmdTarget class) as an
// AFX_PMSG; any other type fails to compile.
template <typename F, typename C>
  requires std::derived_from<C, CCmdTarget>
AFX_PMSG Handler(F C::*pfn) {
  return std::bit_cast<AFX_PMSG>(static_cast<F CCmdTarget::*>(pfn));
}

// The way back, used by the dispatcher for the signature the entry names.
template <typename F>
F CCmdTarget::*HandlerAs(AFX_PMSG pfn) {
  return std::bit_cast<F CCmdTarget::*>(pfn);
}

}  // namespace kp::afx

#define DECLARE_MESSAGE_MAP()                          \
 protected:                                            \
  static const AFX_MSGMAP* GetThisMessageMap();        \
  const AFX_MSGMAP* GetMessageMap() const override;    \
                                                       \
 private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }    \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                     \
    using ThisClass = theClass;                                                         \
    using TheBaseClass = baseClass;                                                     \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                    \
  {0, 0, 0, 0, AfxSig_end, nullptr}                                          \
  }                                                                          \
  ;                                                                          \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                               \
  }

#define AFX_ENTRY(message, code, id, last, sig, type, member) \
  {(message), static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(last), (sig), \
   kp::afx::Handler<type>(&ThisClass::member)},

// Messages by number.
#define ON_MESSAGE(message, memberFxn) AFX_ENTRY(message, 0, 0, 0, AfxSig_l_w_l, LRESULT(WPARAM, LPARAM), memberFxn)
// A number from RegisterWindowMessageW, read when the table is first used.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
  AFX_ENTRY(nMessageVariable, 0, 0, 0, AfxSig_l_w_l, LRESULT(WPARAM, LPARAM), memberFxn)
#define ON_THREAD_MESSAGE(message, memberFxn) \
  AFX_ENTRY(message, 0, 0, 0, AfxSig_v_w_l, void(WPARAM, LPARAM), memberFxn)

// Commands (menus, accelerators, tool buttons) and their update handlers.
#define ON_COMMAND(id, memberFxn) AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, id, AfxSig_v_v, void(), memberFxn)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, AfxSig_v_u, void(UINT), memberFxn)
// The handler answers FALSE to let the command go on to the next target.
#define ON_COMMAND_EX(id, memberFxn) AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, id, AfxSig_b_u, BOOL(UINT), memberFxn)
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
  AFX_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, AfxSig_cmdui, void(CCmdUI*), memberFxn)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
  AFX_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, AfxSig_cmdui, void(CCmdUI*), memberFxn)

// Control notifications sent through WM_COMMAND and WM_NOTIFY.
#define ON_CONTROL(wNotifyCode, id, memberFxn) AFX_ENTRY(WM_COMMAND, wNotifyCode, id, id, AfxSig_v_v, void(), memberFxn)
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
  AFX_ENTRY(WM_COMMAND, wNotifyCode, id, idLast, AfxSig_v_u, void(UINT), memberFxn)
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
  AFX_ENTRY(WM_NOTIFY, wNotifyCode, id, id, AfxSig_notify, void(NMHDR*, LRESULT*), memberFxn)
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) \
  AFX_ENTRY(WM_NOTIFY, wNotifyCode, id, idLast, AfxSig_notify_u, void(UINT, NMHDR*, LRESULT*), memberFxn)
// The handler answers FALSE to let the notification go on to the next entry or target.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) \
  AFX_ENTRY(WM_NOTIFY, wNotifyCode, id, id, AfxSig_notify_ex, BOOL(UINT, NMHDR*, LRESULT*), memberFxn)

// Notifications a control handles itself before its parent sees them.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
  AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, wNotifyCode, 0, 0, AfxSig_notify, void(NMHDR*, LRESULT*), memberFxn)
// The handler answers FALSE to let the parent handle the notification too.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
  AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, wNotifyCode, 0, 0, AfxSig_notify_b, BOOL(NMHDR*, LRESULT*), memberFxn)
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
  AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, wNotifyCode, 0, 0, AfxSig_v_v, void(), memberFxn)
#define ON_WM_CTLCOLOR_REFLECT() \
  AFX_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, AfxSig_hbr_D_u, HBRUSH(CDC*, UINT), CtlColor)

// Window message crackers with the usual handler names and types.
#define ON_WM_CREATE() AFX_ENTRY(WM_CREATE, 0, 0, 0, AfxSig_i_cs, int(LPCREATESTRUCTW), OnCreate)
#define ON_WM_DESTROY() AFX_ENTRY(WM_DESTROY, 0, 0, 0, AfxSig_v_v, void(), OnDestroy)
#define ON_WM_PAINT() AFX_ENTRY(WM_PAINT, 0, 0, 0, AfxSig_v_v, void(), OnPaint)
#define ON_WM_CLOSE() AFX_ENTRY(WM_CLOSE, 0, 0, 0, AfxSig_v_v, void(), OnClose)
#define ON_WM_ERASEBKGND() AFX_ENTRY(WM_ERASEBKGND, 0, 0, 0, AfxSig_b_D, BOOL(CDC*), OnEraseBkgnd)
#define ON_WM_SIZE() AFX_ENTRY(WM_SIZE, 0, 0, 0, AfxSig_v_u_ii, void(UINT, int, int), OnSize)
#define ON_WM_TIMER() AFX_ENTRY(WM_TIMER, 0, 0, 0, AfxSig_v_up, void(UINT_PTR), OnTimer)
#define ON_WM_LBUTTONDOWN() AFX_ENTRY(WM_LBUTTONDOWN, 0, 0, 0, AfxSig_v_u_pt, void(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_ENTRY(WM_LBUTTONUP, 0, 0, 0, AfxSig_v_u_pt, void(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() \
  AFX_ENTRY(WM_LBUTTONDBLCLK, 0, 0, 0, AfxSig_v_u_pt, void(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_MOUSEMOVE() AFX_ENTRY(WM_MOUSEMOVE, 0, 0, 0, AfxSig_v_u_pt, void(UINT, CPoint), OnMouseMove)
#define ON_WM_KEYDOWN() AFX_ENTRY(WM_KEYDOWN, 0, 0, 0, AfxSig_v_uuu, void(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_SETFOCUS() AFX_ENTRY(WM_SETFOCUS, 0, 0, 0, AfxSig_v_W, void(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_ENTRY(WM_KILLFOCUS, 0, 0, 0, AfxSig_v_W, void(CWnd*), OnKillFocus)
#define ON_WM_CTLCOLOR() AFX_ENTRY(WM_CTLCOLOR, 0, 0, 0, AfxSig_hbr_D_W_u, HBRUSH(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_DRAWITEM() AFX_ENTRY(WM_DRAWITEM, 0, 0, 0, AfxSig_v_i_dis, void(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_HSCROLL() AFX_ENTRY(WM_HSCROLL, 0, 0, 0, AfxSig_v_uu_W, void(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() AFX_ENTRY(WM_VSCROLL, 0, 0, 0, AfxSig_v_uu_W, void(UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_SETCURSOR() AFX_ENTRY(WM_SETCURSOR, 0, 0, 0, AfxSig_b_W_uu, BOOL(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_NCHITTEST() AFX_ENTRY(WM_NCHITTEST, 0, 0, 0, AfxSig_l_pt, LRESULT(CPoint), OnNcHitTest)
