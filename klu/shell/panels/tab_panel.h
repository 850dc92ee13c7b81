// SPDX-License-Identifier: GPL-3.0-or-later
// The tree that lays out the panel views of a module tab bar. Containers split their rectangle
// among their children along one axis (side by side, or one above the other when stacked);
// leaves hold one panel view. The root's children are the columns ("groups"). The tree keeps
// each node's share of its parent, remembers where a panel was, offers the dock spots of a
// dragged panel and stores itself in the registry.
#pragma once

#include <vector>

#include "platform/win/types.h"

class CMasterTabBar;
class CPanelView;

// Where a panel sits: the column (root child) that holds it, its index in that column (-1: a
// column of its own), its share of the column and the column's share of the root's width.
struct PanelDockInfo {
  int iRow = 0;
  int iPos = 0;
  float fcx = 0.25f;
  float fcy = 0.25f;
  float fRowSize = 0.25f;
};

// A place where a dragged panel can be dropped, in tab bar client coordinates; iPos -1 is a
// place between columns. Kinds 0-2 mark vertical edges (first, between, last), 3-5 horizontal.
struct PanelDockSpot {
  int x = 0;
  int y = 0;
  int iRow = 0;
  int iPos = 0;
  int nKind = 0;
};

struct PanelViewRect {
  HWND hwnd = nullptr;
  RECT rect{};
};

class CTabPanel {
 public:
  static constexpr int kContainer = 1;
  static constexpr int kBrowserArea = 11;

  CTabPanel(CMasterTabBar* bar, CTabPanel* parent, BOOL stacked, int kind);
  virtual ~CTabPanel();
  CTabPanel(const CTabPanel&) = delete;
  CTabPanel& operator=(const CTabPanel&) = delete;

  // The main-area kinds, which take the room the other children leave.
  static bool IsFlexibleKind(int kind);

  void Layout(int x, int y, int width, int height);
  // With exactly two children: the orientation, and the first child's share from the record.
  void SetSplit(BOOL stacked, const PanelDockInfo* info);
  // A leaf for the view at the index (appended for -1 or past the end); with a record the new
  // leaf takes its share from the siblings.
  CTabPanel* InsertIntoGroup(CPanelView* view, int index, const PanelDockInfo* info);
  CTabPanel* InsertSecond(CPanelView* view, BOOL stacked, const PanelDockInfo* info);
  // On the root: a new column at the index (appended for -1 or past the end) holding one leaf for
  // the view; a browser view gets a browser area column.
  CTabPanel* InsertAsNewGroup(CPanelView* view, int index, const PanelDockInfo* info);
  // Deletes the child and gives its room to the siblings; an emptied container leaves too.
  void RemoveChild(CTabPanel* child);
  void RemoveAllChildren();

  CTabPanel* FindPanelOfView(const CPanelView* view);
  CTabPanel* FindPanelOfType(int kind);
  int CountPanelsOfType(int kind) const;
  CPanelView* GetChildView(int index) const;
  int GetIndexInParent() const;
  BOOL GetDockInfo(const CPanelView* view, PanelDockInfo* info);
  void CollectDockSpots(std::vector<PanelDockSpot>* spots) const;
  void CollectViewRects(std::vector<PanelViewRect>* rects) const;
  // The splitter under the point: the container, its orientation and the child before it.
  BOOL HitTestSplitter(POINT point, BOOL* stacked, CTabPanel** container, int* index);
  // The leaf whose panel caption is under the point.
  BOOL HitTestCaption(POINT point, CTabPanel** leaf);
  // Moves the splitter after child `index` to the point.
  void MoveSplitter(int index, POINT point);

  void Save(const wchar_t* key) const;
  // Reads the subtree stored under the key. A stored tree is bounded: no node below
  // kMaxStoredDepth levels under this one, at most kMaxStoredNodes nodes in all and
  // kMaxStoredChildren children per node; whatever lies beyond is left unread. A node whose
  // stored kind is none of the known ones loads as a plain container without a view.
  void Load(const wchar_t* key);

  static constexpr int kMaxStoredChildren = 64;
  static constexpr int kMaxStoredDepth = 16;
  static constexpr int kMaxStoredNodes = 256;

  int ChildCount() const { return static_cast<int>(m_children.size()); }
  CTabPanel* Child(int index) const { return m_children[static_cast<size_t>(index)]; }
  CTabPanel* Parent() const { return m_pParent; }
  CPanelView* View() const { return m_pView; }
  void SetView(CPanelView* view) { m_pView = view; }
  int Kind() const { return m_nKind; }
  BOOL IsStacked() const { return m_bStacked; }
  void SetRoot() { m_bRoot = TRUE; }
  RECT Rect() const { return RECT{m_x, m_y, m_x + m_cx, m_y + m_cy}; }
  float FractionX() const { return m_fcx; }
  float FractionY() const { return m_fcy; }
  void SetFractionY(float fraction) { m_fcy = fraction; }

 private:
  int Extent() const { return m_bStacked ? m_cy : m_cx; }
  int ChildExtent(const CTabPanel* child) const { return m_bStacked ? child->m_cy : child->m_cx; }
  int ChildStart(const CTabPanel* child) const { return m_bStacked ? child->m_y : child->m_x; }
  bool HasFlexibleChild() const;
  // Adds `amount` (negative to shrink) to the children along the axis: the flexible ones all of
  // it when there are any, else each an even part.
  void SpreadAlongAxis(int amount);
  // Fractions and ideal sizes from the children's current sizes.
  void RefreshChildShares();
  // Places the children one after the other with the given sizes along the axis.
  void PlaceChildren(const std::vector<int>& sizes);
  void LayoutChildAt(CTabPanel* child, int start, int length);
  // Reads this node and, while `depth` levels remain and `budget` nodes may still be made, its
  // children.
  void LoadNode(const wchar_t* key, int depth, int* budget);
  // Reads this node's own values in one batch; the number of children it stores.
  int LoadOwnValues(const wchar_t* key);

  CPanelView* m_pView = nullptr;
  CMasterTabBar* m_pBar = nullptr;
  BOOL m_bStacked = FALSE;
  BOOL m_bRoot = FALSE;
  int m_nKind = kContainer;
  int m_x = 0, m_y = 0, m_cx = 250, m_cy = 250;
  int m_cxMin = 190, m_cyMin = 190;
  float m_fcx = 0.25f, m_fcy = 0.25f;
  int m_cxIdeal = 250, m_cyIdeal = 250;
  std::vector<CTabPanel*> m_children;
  CTabPanel* m_pParent = nullptr;
};
