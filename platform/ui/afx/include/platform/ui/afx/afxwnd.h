// SPDX-License-Identifier: GPL-3.0-or-later
// Command targets, update-UI requests and the window class: CCmdTarget routes commands and
// notifications through its message map, CCmdUI carries one update request, and CWnd wraps an
// HWND, sends its messages through WindowProc -> OnWndMsg (the map) -> DefWindowProc and gives
// a control the first chance at its own notifications (reflection).
#pragma once

#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/afx/afxobj.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxtypes.h"
#include "platform/ui/user.h"
#include "platform/win/export.h"

class CDC;
class CDataExchange;
struct GUID;
class CFont;
class CFrameWnd;
class CScrollBar;

// Filled by OnCmdMsg instead of calling the handler: who would handle the command.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  AFX_PMSG pmf;
};

// OnCmdMsg's pExtra for WM_NOTIFY.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

class KPLATFORM_API CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget() = default;

  // nCode: CN_COMMAND, CN_UPDATE_COMMAND_UI (pExtra is the CCmdUI*), a WM_COMMAND
  // notification code, or MAKELONG(code, WM_NOTIFY) with pExtra an AFX_NOTIFY*. TRUE when an
  // entry of the map took it. With pHandlerInfo only the handler is looked up, not called.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;

  // Calls one entry's handler for a command-style request; FALSE when an _EX handler passes.
  BOOL DispatchCmdMsg(const AFX_MSGMAP_ENTRY& entry, UINT nID, void* pExtra);
};

// One update request for a command id: a handler enables, checks or names the item.
class KPLATFORM_API CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  // The control that shows the command, when it is a window.
  CWnd* m_pOther = nullptr;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL bOn = TRUE);
  // 0 unchecked, 1 checked, 2 indeterminate.
  virtual void SetCheck(int nCheck = 1);
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCWSTR lpszText);
  // Called by an update handler: the request counts as not handled by this target, so the
  // caller offers it to the next command target.
  void ContinueRouting();

  // Offers the request to pTarget. A command that no update handler takes stays as it is
  // (enabled), unless bDisableIfNoHndler is set and no command handler exists either. TRUE
  // when a handler took the request or the state was set for want of one.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

class KPLATFORM_API CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)

 public:
  HWND m_hWnd = nullptr;

  CWnd() = default;
  // Destroys a window still attached to the object.
  ~CWnd() override;

  // ---- The handle map (per thread, like the windows themselves) ----
  // The object attached to hWnd, or null.
  static CWnd* FromHandlePermanent(HWND hWnd);
  // The attached object, else a temporary one that lives until DeleteTempMap (the idle
  // loop calls it); null for a null handle.
  static CWnd* FromHandle(HWND hWnd);
  static void DeleteTempMap();
  BOOL Attach(HWND hWndNew);
  HWND Detach();
  // The window, null when none is attached.
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return GetSafeHwnd(); }

  // ---- Creation and destruction ----
  virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
  // A null lpszClassName uses the class library's own window class.
  virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x, int y,
                        int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();
  // Creates the control of a class identifier as a child window. No control container is
  // hosted by this layer: always FALSE, and no window is made.
  BOOL CreateControl(const GUID& clsid, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID, void* pPersist = nullptr);
  // Calls member `dwDispID` (a DISPID) of the hosted control with flags `wFlags`, the result
  // type `vtRet` (a VARTYPE) into pvRet and the parameters the type string describes
  // (afxdisp.h). Without a hosted control it raises a COleException (E_NOINTERFACE).
  void InvokeHelper(LONG dwDispID, WORD wFlags, WORD vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
  // Called after WM_NCDESTROY, when the object is already detached; does nothing here.
  virtual void PostNcDestroy();

  // ---- Subclassing ----
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();
  // Called before an existing window is subclassed, and before creation ends.
  virtual void PreSubclassWindow();

  // ---- Message handling ----
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // TRUE when the message map took the message, with its answer in *pResult.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // The previous window procedure (subclassed windows) or DefWindowProcW.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Default handling of the message being handled now.
  LRESULT Default();
  // Control notifications that UpdateData's own changes of the controls cause (EN_CHANGE of
  // the text it sets) are not passed on while it runs.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Offered a notification of this control before its parent handles it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // The parent's side: offers a notification to the control hWndChild names.
  static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // TRUE when the message is handled and must not be dispatched.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Runs PreTranslateMessage from the message's window up through its parents, ending after
  // hWndStop; TRUE as soon as one of them handled the message.
  static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

  // ---- Thin wrappers ----
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  CWnd* GetDlgItem(int nID) const;
  int GetDlgCtrlID() const;
  CWnd* GetParent() const;
  void SetWindowText(LPCWSTR lpszString);
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(const RECT& rect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  // Centres a top-level window on pAlternateOwner, else on its owner while that is shown, else on
  // its monitor's work area, and keeps it inside that work area; a child on its parent's client
  // area. Neither the size, the order nor the activation change.
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  BOOL ShowWindow(int nCmdShow);
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsWindowVisible() const;
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(const RECT* lpRect, BOOL bErase = TRUE);
  void UpdateWindow();
  void GetClientRect(LPRECT lpRect) const;
  void GetWindowRect(LPRECT lpRect) const;
  void ClientToScreen(POINT* lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(POINT* lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer);
  BOOL KillTimer(UINT_PTR nIDEvent);
  CWnd* SetFocus();
  static CWnd* GetFocus();
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  // Removes then adds style bits; nFlags other than 0 also calls SetWindowPos with them.
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

  // ---- Frames and descendants ----
  // The nearest ancestor (parents, then owners of pop-ups) that is a CFrameWnd, or null.
  CFrameWnd* GetParentFrame() const;
  // This window when it is a frame, else its parent frame, followed up to the last frame
  // above it; null when there is none.
  CFrameWnd* GetTopLevelFrame() const;
  // Sends the message to each child (with bDeep to all descendants, parents before their
  // children). With bOnlyPerm only windows with an attached object get it, straight through
  // their WindowProc.
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                BOOL bOnlyPerm = FALSE) const;

  // ---- Dialog items and dialog data exchange (afxdd.h) ----
  // Moves data between the controls and the members DoDataExchange names: into the members
  // (and validates) with bSaveAndValidate, else into the controls. FALSE when a check failed.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  // Does nothing here; windows with dialog data name their members in an override.
  virtual void DoDataExchange(CDataExchange* pDX);
  void SetDlgItemText(int nID, LPCWSTR lpszString);
  int GetDlgItemText(int nID, CString& rString) const;
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;

  // ---- Fonts ----
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  // The font the window draws with (a temporary wrapper), or null for the system font.
  CFont* GetFont() const;

  // ---- Handlers the crackers call; each does the default handling ----
  int OnCreate(LPCREATESTRUCTW lpCreateStruct);
  void OnDestroy();
  void OnPaint();
  void OnClose();
  BOOL OnEraseBkgnd(CDC* pDC);
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnSize(UINT nType, int cx, int cy);
  void OnTimer(UINT_PTR nIDEvent);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnSetFocus(CWnd* pOldWnd);
  void OnKillFocus(CWnd* pNewWnd);
  void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  LRESULT OnNcHitTest(CPoint point);

 protected:
  // Previous procedure of a subclassed window.
  WNDPROC m_pfnSuper = nullptr;

  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;

 private:
  friend LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Attach, PreSubclassWindow, then AfxWndProc in place of the window's procedure.
  BOOL HookWindow(HWND hWnd);
  void OnNcDestroyed();
  BOOL DispatchWndMsg(const AFX_MSGMAP_ENTRY& entry, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT* pResult);
  BOOL ReflectedCtlColor(UINT message, WPARAM wParam, LRESULT* pResult);
};

// The window procedure of windows with a CWnd attached.
extern "C" KPLATFORM_API LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls pWnd->WindowProc as the current message of the thread.
KPLATFORM_API LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The class library's own window class name, registered on first use; null when it cannot be.
KPLATFORM_API LPCWSTR AfxWndClassName();
