// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the module tab bars: a child window of the main frame that owns a module's panel
// views and lays them out with its panel tree. The user resizes panels by their splitters and
// drags a panel by its caption to another place, while the panel floats in a drag window and
// dock spots show where it can go.
#pragma once

#include <memory>
#include <vector>

#include "klu/shell/panels/dock_feedback_windows.h"
#include "klu/shell/panels/tab_panel.h"
#include "platform/ui/afx/afxwnd.h"

class CPanelView;

class CMasterTabBar : public CWnd {
 public:
  // Module types.
  enum { kManager = 0, kEditor = 1, kVectorEditor = 2, kViewer = 3, kRaw = 4 };

  CMasterTabBar();
  ~CMasterTabBar() override;

  // A visible child window of the parent, named "MasterTabBar", for a module type.
  BOOL Create(CWnd* parent, int module);
  int GetModuleType() const { return m_nModule; }

  virtual void LoadLayout(const wchar_t* key) {}
  virtual void SaveLayout(const wchar_t* key) {}
  // Every panel view may close.
  virtual BOOL CanClose();
  virtual CPanelView* CreatePanelView(int type) { return nullptr; }
  virtual void OnPanelViewRemoved(CPanelView* view) {}
  // With exactly one panel view, its content gets the focus.
  virtual void FocusSinglePanel();
  // Where the focus goes back when a splitter or panel drag ends: the hook's choice, or without
  // one the tracking bar's own `FocusSinglePanel`. The module tab set installs its own.
  using FocusReturn = void (*)();
  static void SetFocusReturn(FocusReturn hook);
  static FocusReturn GetFocusReturn();
  // With exactly one panel view, its content window; else null.
  virtual HWND GetSinglePanelWindow();
  virtual void OnPanelViewRemoving(CPanelView* view, int index) {}
  virtual void RefreshPanels() {}
  // With exactly one panel view: tells it that the options were applied.
  virtual void ForwardOptionsApplied();
  // Asks every panel view to repaint everything; the Manager's preview panel passes it on to
  // all its descendants.
  virtual void BroadcastRepaint();

  // The private messages of those two.
  static constexpr UINT kOptionsAppliedMessage = 0x8077;
  static constexpr UINT kRepaintAllMessage = 0x808A;

  // Lays the tree out over the client area and moves every panel window in one batch.
  void LayoutPanels();
  // Puts the view into the tree at the position: into its column at its place when that column
  // exists and is no main-area column, else as a new column at the index (appended past the end).
  void DockPanelView(CPanelView* view, const PanelDockInfo& info);
  // Appends the view as a new column.
  CTabPanel* InsertPanelAsColumn(CPanelView* view);
  // Closes one view: never the only one, nor one the bar does not hold.
  void RemovePanelView(CPanelView* view);
  // Destroys every view, the last first, then the bar window.
  void CloseAllPanelViews();
  // Destroys every view and empties the tree; the window stays.
  void DestroyPanels();

  void AddPanel(CPanelView* view) { m_panels.push_back(view); }
  int GetPanelCount() const { return static_cast<int>(m_panels.size()); }
  CPanelView* GetPanel(int index) const { return m_panels[static_cast<size_t>(index)]; }
  // With exactly one view, that view; else null.
  CPanelView* GetSinglePanelView() const { return m_panels.size() == 1 ? m_panels.front() : nullptr; }
  CPanelView* FindPanelViewOfType(int type) const;
  BOOL HasPanelViewOfType(int type) const { return FindPanelViewOfType(type) != nullptr; }
  CTabPanel& Root() { return m_root; }
  // While the application closes or tears its panels down, every panel may close.
  void SetClosing(BOOL closing) { m_bClosing = closing; }
  BOOL IsClosing() const { return m_bClosing; }
  BOOL IsDragging() const { return m_bDragging; }
  const std::vector<std::unique_ptr<CDockSpotWnd>>& DockSpots() const { return m_spots; }
  const CPanelViewDragWnd& DragWindow() const { return m_dragWnd; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnButtonDown(POINT point);
  void OnMouseMove(POINT point);
  void OnButtonUp();
  BOOL OnSetCursor();
  void StartFloating();
  void TrackFloating(POINT point);
  // Drops the floating view at the spot (-1: back where it came from).
  void Drop(int spot);
  // Ends any tracking; a floating panel goes back where it was.
  void CancelDrag();
  void EndTracking();

  CTabPanel m_root;
  int m_nModule = -1;
  // Splitter dragging.
  BOOL m_bSplitterDrag = FALSE;
  BOOL m_bSplitterStacked = FALSE;
  CTabPanel* m_pSplitterContainer = nullptr;
  int m_nSplitterIndex = 0;
  // Panel dragging.
  BOOL m_bDragPending = FALSE;
  POINT m_ptPress{};
  CTabPanel* m_pPressLeaf = nullptr;
  CPanelView* m_pDragged = nullptr;
  PanelDockInfo m_startInfo;
  std::vector<CPanelView*> m_panels;
  BOOL m_bDragging = FALSE;
  CPanelViewDragWnd m_dragWnd;
  std::vector<PanelDockSpot> m_spotInfo;
  std::vector<std::unique_ptr<CDockSpotWnd>> m_spots;
  int m_nHotSpot = -1;
  BOOL m_bClosing = FALSE;
};
