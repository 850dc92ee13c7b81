// SPDX-License-Identifier: GPL-3.0-or-later
// Frame windows: top-level main frames and child frames (WS_CHILD), without documents and
// views. A frame routes commands and update requests to its routing target (the command
// target of the active part of the frame, set by its owner), then to itself, then to the
// application; it runs the update handlers of a menu's items when the menu opens, lays its
// client area out when sized, and translates its accelerators. Frames are heap objects:
// PostNcDestroy deletes the object when its window is gone.
#pragma once

#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/menu.h"
#include "platform/win/export.h"

// An update request for one item of a menu, named by position: the handler's Enable,
// SetCheck, SetRadio and SetText change that item.
class KPLATFORM_API CMenuCmdUI : public CCmdUI {
 public:
  HMENU m_hMenu = nullptr;

  void Enable(BOOL bOn = TRUE) override;
  // Any non-zero state shows the check mark.
  void SetCheck(int nCheck = 1) override;
  // The item shows a radio mark (MFT_RADIOCHECK) when on.
  void SetRadio(BOOL bOn = TRUE) override;
  void SetText(LPCWSTR lpszText) override;

 private:
  void SetMark(BOOL bOn, BOOL bRadio);
};

class KPLATFORM_API CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  // Lets the window layer choose the position and size of a new top-level frame.
  static const RECT rectDefault;

  // Key messages the frame (or a window inside it) receives are first looked up here.
  HACCEL m_hAccelTable = nullptr;

  // Each frame is known to the idle processing of the thread that made it.
  CFrameWnd();
  ~CFrameWnd() override;

  // A null lpszClassName uses the class library's window class. Without WS_CHILD the frame is
  // top-level and pParentWnd its owner. Frames have no menu bars here: lpszMenuName must be
  // null, else creation fails.
  virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCWSTR lpszMenuName = nullptr,
                      DWORD dwExStyle = 0);

  // The command target offered every command and update request before the frame itself
  // (the active pane, panel or child frame); null for none. A target that is a window stops
  // being offered anything once its window is destroyed or its object detached; any other
  // target must be reset by its owner before it goes away.
  void SetRoutingTarget(CCmdTarget* pTarget);
  CCmdTarget* GetRoutingTarget() const;

  // The routing target, then the frame's own map, then the application.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  // Translates key messages with m_hAccelTable into commands for this frame.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Shows the frame (nCmdShow -1: shown normally when hidden, restored when minimised, else
  // left as it is) and brings it to the top.
  virtual void ActivateFrame(int nCmdShow = -1);
  // Lays the client area out; a frame has no bars of its own, so nothing changes here.
  // Frames with panes or bars override it. Called when the frame is sized and on idle after
  // DelayRecalcLayout.
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  // Asks for RecalcLayout at the next idle update.
  void DelayRecalcLayout(BOOL bNotify = TRUE);
  // Runs the update handlers of the popup's items (not for the system menu): each item with
  // a command id gets a CMenuCmdUI routed through OnCmdMsg. Separators, items of id 0 and
  // items that open submenus are skipped; an item no update handler takes stays as it is.
  virtual void OnInitMenuPopup(HMENU hPopupMenu, UINT nIndex, BOOL bSysMenu);
  // WM_IDLEUPDATECMDUI: the delayed layout, if one was asked for.
  void OnIdleUpdateCmdUI();

  // Destroys the frame; for the thread's main window that ends the pump (WM_QUIT 0).
  void OnClose();
  void OnSize(UINT nType, int cx, int cy);

 protected:
  // Deletes the object: frames are made with new and live as long as their window.
  void PostNcDestroy() override;

  DECLARE_MESSAGE_MAP()

  LRESULT OnInitMenuPopupMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnIdleUpdateCmdUIMessage(WPARAM wParam, LPARAM lParam);

  CCmdTarget* m_pRoutingTarget = nullptr;
  // The window of a routing target that is one; null for other targets.
  HWND m_hWndRoutingTarget = nullptr;
  BOOL m_bLayoutPending = FALSE;
  BOOL m_bLayoutNotify = FALSE;

  // Kept out of reach: a frame is made with the frame's Create, and a call that would pick
  // the window's (a 0 for the menu name) fails to compile instead of making a child window.
  using CWnd::Create;
};
