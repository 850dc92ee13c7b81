// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/panels/tab_panel.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "kba/registry.h"
#include "klu/shell/panels/master_tab_bar.h"
#include "klu/shell/panels/panel_view.h"
#include "platform/win/registry.h"

namespace {

// Arranges panel views as a tree of rectangles: a container places its children along one axis,
// beside or below each other, and a leaf holds a view. Layout runs from a node downwards and
// derives the children's lengths from their ideal sizes or their shares of the parent, not from
// their present sizes. Code that changes sizes therefore calls RefreshChildShares to carry them
// over before the next Layout. Inserting into a group only prepares sizes, while removing and
// splitting also place the children. Save and Load walk the same tree through nested registry
// keys.
constexpr int kSplitterReach = 4;
constexpr int kMaxShrinkSteps = 5000;
constexpr int kBrowserKind = 5;
// The view kinds a leaf may hold.
constexpr int kFirstViewKind = 2;
constexpr int kLastViewKind = 10;

bool IsKnownKind(int kind) {
  return kind == CTabPanel::kContainer || kind == CTabPanel::kBrowserArea ||
         (kind >= kFirstViewKind && kind <= kLastViewKind);
}

// Rounds half up for values from zero on. The cast cuts toward zero, so -2.7 would become -2; the
// callers here round a magnitude and negate the result.
int Round(double value) { return static_cast<int>(value + 0.5); }

float Share(int part, int whole, float fallback) {
  return whole > 0 ? static_cast<float>(part) / static_cast<float>(whole) : fallback;
}

std::wstring ChildKey(const wchar_t* key, int index) {
  return std::wstring(key) + L"\\Panel" + std::to_wstring(index);
}

}  // namespace

CTabPanel::CTabPanel(CMasterTabBar* bar, CTabPanel* parent, BOOL stacked, int kind)
    : m_pBar(bar), m_bStacked(stacked), m_nKind(kind), m_pParent(parent) {}

// Deleting a node deletes its whole subtree of nodes, but does nothing to the views they point at.
CTabPanel::~CTabPanel() { RemoveAllChildren(); }

// These kinds take whatever length the others leave. A browse view (5) is not one of them, yet the
// group InsertAsNewGroup makes for it is a kBrowserArea and so stretches.
bool CTabPanel::IsFlexibleKind(int kind) {
  return kind == 6 || kind == 8 || kind == 9 || kind == 10 || kind == kBrowserArea;
}

bool CTabPanel::HasFlexibleChild() const {
  return std::any_of(m_children.begin(), m_children.end(),
                     [](const CTabPanel* child) { return IsFlexibleKind(child->m_nKind); });
}

void CTabPanel::Layout(int x, int y, int width, int height) {
  m_x = x;
  m_y = y;
  m_cx = width;
  m_cy = height;
  if (m_children.empty()) return;
  if (m_children.size() == 1) {
    m_children.front()->Layout(x, y, width, height);
    return;
  }
  const int extent = Extent();
  const bool flexible = HasFlexibleChild();
  int fixedIdeal = 0;
  for (const CTabPanel* child : m_children) {
    if (!IsFlexibleKind(child->m_nKind)) fixedIdeal += m_bStacked ? child->m_cyIdeal : child->m_cxIdeal;
  }
  std::vector<int> sizes;
  int sum = 0;
  int minimums = 0;
  for (const CTabPanel* child : m_children) {
    int wanted;
    if (flexible) {
      // With an extent of 1000 and fixed ideals of 200 and 250, a flexible child asks for 550. Two
      // flexible children would each ask for 550, and the loop below takes the excess away.
      wanted = IsFlexibleKind(child->m_nKind) ? extent - fixedIdeal : (m_bStacked ? child->m_cyIdeal : child->m_cxIdeal);
    } else {
      wanted = Round(extent * (m_bStacked ? child->m_fcy : child->m_fcx));
    }
    const int minimum = m_bStacked ? child->m_cyMin : child->m_cxMin;
    wanted = std::max(wanted, minimum);
    sizes.push_back(wanted);
    sum += wanted;
    minimums += minimum;
  }
  const size_t count = sizes.size();
  for (int step = 0; sum > extent && step < kMaxShrinkSteps; ++step) {
    const size_t i = static_cast<size_t>(step) % count;
    const CTabPanel* child = m_children[i];
    const int minimum = m_bStacked ? child->m_cyMin : child->m_cxMin;
    // While there is slack, children shrink only down to their minimums. Once all stand at them,
    // the fixed children go below and the flexible ones keep theirs: two fixed children with
    // minimums of 80 and 60 in an extent of 100 end at 60 and 40.
    const bool mayShrink = minimums < sum ? sizes[i] > minimum : !IsFlexibleKind(child->m_nKind) && sizes[i] > 0;
    if (mayShrink) {
      --sizes[i];
      --sum;
    }
  }
  PlaceChildren(sizes);
}

void CTabPanel::PlaceChildren(const std::vector<int>& sizes) {
  int start = m_bStacked ? m_y : m_x;
  const int end = start + Extent();
  for (size_t i = 0; i < m_children.size(); ++i) {
    // The last child takes all that is left, so rounding leaves no gap: three shares of 0.333 in
    // 100 give 33, 33 and 34. Its own entry in sizes is never read.
    const int length = i + 1 == m_children.size() ? end - start : sizes[i];
    LayoutChildAt(m_children[i], start, length);
    start += length;
  }
}

void CTabPanel::LayoutChildAt(CTabPanel* child, int start, int length) {
  if (m_bStacked) {
    child->Layout(m_x, start, m_cx, length);
  } else {
    child->Layout(start, m_y, length, m_cy);
  }
}

// Flexible children absorb a change, each by the full amount; without one it is split evenly, so
// 90 freed among three fixed children gives 30 each. Only the size fields change, and
// RefreshChildShares has to follow before Layout takes them into account.
void CTabPanel::SpreadAlongAxis(int amount) {
  if (m_children.empty()) return;
  const bool flexible = HasFlexibleChild();
  const int magnitude = std::abs(amount);
  const int part = flexible ? magnitude : Round(static_cast<double>(magnitude) / static_cast<double>(m_children.size()));
  const int share = amount < 0 ? -part : part;
  for (CTabPanel* child : m_children) {
    if (flexible && !IsFlexibleKind(child->m_nKind)) continue;
    int& size = m_bStacked ? child->m_cy : child->m_cx;
    size = std::max(0, size + share);
  }
}

// This node's own m_cx and m_cy must be current, since the shares are taken against them. The
// ideals follow too, because Layout uses them for fixed children next to a flexible one.
void CTabPanel::RefreshChildShares() {
  for (CTabPanel* child : m_children) {
    child->m_fcx = Share(child->m_cx, m_cx, child->m_fcx);
    child->m_fcy = Share(child->m_cy, m_cy, child->m_fcy);
    child->m_cxIdeal = child->m_cx;
    child->m_cyIdeal = child->m_cy;
  }
}

void CTabPanel::SetSplit(BOOL stacked, const PanelDockInfo* info) {
  if (m_children.size() != 2 || info == nullptr) return;
  m_bStacked = stacked;
  // The info's share belongs to the first child and the second gets the rest: 0.3 of 1000 gives
  // 300 and 700.
  const int first = stacked ? Round(m_cy * info->fcy) : Round(m_cx * info->fcx);
  PlaceChildren({first, 0});
  RefreshChildShares();
}

CTabPanel* CTabPanel::InsertIntoGroup(CPanelView* view, int index, const PanelDockInfo* info) {
  auto* leaf = new CTabPanel(m_pBar, this, !m_bStacked, view->GetPanelType());
  leaf->m_pView = view;
  if (info != nullptr) {
    if (!m_children.empty()) {
      // The siblings give up the room before the leaf joins them, so neither call touches the
      // leaf. With an extent of 1000, a share of 0.25 and fixed children of 600 and 400, each
      // loses 125 and they end at 475 and 275, beside a leaf of 250.
      SpreadAlongAxis(-Round(Extent() * (m_bStacked ? info->fcy : info->fcx)));
      RefreshChildShares();
    }
    leaf->m_fcx = info->fcx;
    leaf->m_fcy = info->fcy;
    leaf->m_cx = leaf->m_cxIdeal = Round(m_cx * info->fcx);
    leaf->m_cy = leaf->m_cyIdeal = Round(m_cy * info->fcy);
  }
  const bool append = index < 0 || index >= ChildCount();
  m_children.insert(append ? m_children.end() : m_children.begin() + index, leaf);
  return leaf;
}

CTabPanel* CTabPanel::InsertSecond(CPanelView* view, BOOL stacked, const PanelDockInfo* info) {
  // The info is held back from the insertion because SetSplit sizes both children itself; that
  // works only if the group held exactly one child before.
  CTabPanel* leaf = InsertIntoGroup(view, 1, nullptr);
  SetSplit(stacked, info);
  return leaf;
}

CTabPanel* CTabPanel::InsertAsNewGroup(CPanelView* view, int index, const PanelDockInfo* info) {
  auto* group = new CTabPanel(m_pBar, this, !m_bStacked, view->GetPanelType() == kBrowserKind ? kBrowserArea : kContainer);
  if (m_children.empty()) {
    group->m_fcx = group->m_fcy = 1.0f;
    group->m_cxIdeal = group->m_cx;
    group->m_cyIdeal = group->m_cy;
  } else if (info != nullptr) {
    const int width = Round(m_cx * info->fRowSize);
    // Columns lie side by side, so the column's share always comes off the root's width.
    const BOOL stacked = m_bStacked;
    // SpreadAlongAxis picks width or height by this flag, so it is changed for that one call and
    // put back at once.
    m_bStacked = FALSE;
    SpreadAlongAxis(-width);
    m_bStacked = stacked;
    RefreshChildShares();
    group->m_fcx = info->fRowSize;
    group->m_fcy = 1.0f;
    group->m_cx = group->m_cxIdeal = width;
    group->m_cy = group->m_cyIdeal = m_cy;
  }
  // An index past the end appends: the column list never holds gaps.
  const bool append = index < 0 || index >= ChildCount();
  m_children.insert(append ? m_children.end() : m_children.begin() + index, group);
  return group->InsertIntoGroup(view, -1, nullptr);
}

void CTabPanel::RemoveChild(CTabPanel* child) {
  const auto found = std::find(m_children.begin(), m_children.end(), child);
  if (found == m_children.end()) return;
  const int freed = ChildExtent(child);
  m_children.erase(found);
  delete child;
  if (m_children.size() == 1) {
    m_children.front()->m_fcx = m_children.front()->m_fcy = 1.0f;
    m_children.front()->Layout(m_x, m_y, m_cx, m_cy);
  } else if (!m_children.empty()) {
    SpreadAlongAxis(freed);
    RefreshChildShares();
    Layout(m_x, m_y, m_cx, m_cy);
  } else if (m_pParent != nullptr && !m_bRoot) {
    // The parent deletes this node, so nothing may run after the call, and a caller must not use a
    // group once its last child is removed. The root stays even when empty.
    m_pParent->RemoveChild(this);
  }
}

void CTabPanel::RemoveAllChildren() {
  for (CTabPanel* child : m_children) delete child;
  m_children.clear();
}

CTabPanel* CTabPanel::FindPanelOfView(const CPanelView* view) {
  if (view != nullptr && m_pView == view) return this;
  for (CTabPanel* child : m_children) {
    if (CTabPanel* found = child->FindPanelOfView(view)) return found;
  }
  return nullptr;
}

CTabPanel* CTabPanel::FindPanelOfType(int kind) {
  if (m_nKind == kind && !m_bRoot) return this;
  for (CTabPanel* child : m_children) {
    if (CTabPanel* found = child->FindPanelOfType(kind)) return found;
  }
  return nullptr;
}

int CTabPanel::CountPanelsOfType(int kind) const {
  int count = m_nKind == kind && !m_bRoot ? 1 : 0;
  for (const CTabPanel* child : m_children) count += child->CountPanelsOfType(kind);
  return count;
}

CPanelView* CTabPanel::GetChildView(int index) const {
  return index >= 0 && index < ChildCount() ? Child(index)->m_pView : nullptr;
}

int CTabPanel::GetIndexInParent() const {
  if (m_pParent == nullptr) return -1;
  const auto& siblings = m_pParent->m_children;
  const auto found = std::find(siblings.begin(), siblings.end(), this);
  return found == siblings.end() ? -1 : static_cast<int>(found - siblings.begin());
}

BOOL CTabPanel::GetDockInfo(const CPanelView* view, PanelDockInfo* info) {
  CTabPanel* leaf = FindPanelOfView(view);
  if (leaf == nullptr || info == nullptr) return FALSE;
  const CTabPanel* parent = leaf->m_pParent;
  info->iPos = leaf->GetIndexInParent();
  info->fcx = parent != nullptr ? Share(leaf->m_cx, parent->m_cx, leaf->m_fcx) : leaf->m_fcx;
  info->fcy = parent != nullptr ? Share(leaf->m_cy, parent->m_cy, leaf->m_fcy) : leaf->m_fcy;
  // Climbs to the direct child of this node that contains the leaf; its index is the row. For the
  // second leaf in the third column, 300 wide in a root of 1200, iPos is 1, iRow is 2 and fRowSize
  // is 0.25.
  const CTabPanel* group = leaf;
  while (group->m_pParent != nullptr && group->m_pParent != this) group = group->m_pParent;
  info->iRow = group->m_pParent == this ? group->GetIndexInParent() : -1;
  info->fRowSize = Share(group->m_cx, m_cx, group->m_fcx);
  return TRUE;
}

void CTabPanel::CollectDockSpots(std::vector<PanelDockSpot>* spots) const {
  const int count = ChildCount();
  if (count == 0) return;
  const int group = m_bRoot ? -1 : GetIndexInParent();
  // There is one spot more than there are children: the start of each child and the far end of the
  // last. Two children side by side give kinds 0, 1 and 2; stacked ones give 3, 4 and 5.
  for (int i = 0; i <= count; ++i) {
    const CTabPanel* child = Child(std::min(i, count - 1));
    PanelDockSpot spot;
    const int edge = i == 0 ? 0 : i < count ? 1 : 2;
    if (m_bStacked) {
      spot.x = m_x + m_cx / 2;
      spot.y = i < count ? child->m_y : child->m_y + child->m_cy;
      spot.nKind = 3 + edge;
    } else {
      spot.x = i < count ? child->m_x : child->m_x + child->m_cx;
      spot.y = m_y + m_cy / 2;
      spot.nKind = edge;
    }
    spot.iRow = m_bRoot ? i : group;
    spot.iPos = m_bRoot ? -1 : i;
    spots->push_back(spot);
    if (i < count && child->m_nKind == kContainer) child->CollectDockSpots(spots);
  }
}

void CTabPanel::CollectViewRects(std::vector<PanelViewRect>* rects) const {
  if (m_pView != nullptr) rects->push_back({m_pView->GetSafeHwnd(), Rect()});
  for (const CTabPanel* child : m_children) child->CollectViewRects(rects);
}

BOOL CTabPanel::HitTestSplitter(POINT point, BOOL* stacked, CTabPanel** container, int* index) {
  CTabPanel* node = this;
  while (node->m_children.size() == 1) node = node->m_children.front();
  for (int i = 1; i < node->ChildCount(); ++i) {
    const CTabPanel* child = node->Child(i);
    // A splitter is the starting edge of a child after the first. The comparison is strict, so an
    // edge at 200 is hit from 197 to 203.
    const bool hit = node->m_bStacked
                         ? std::abs(point.y - child->m_y) < kSplitterReach && child->m_x < point.x &&
                               point.x < child->m_x + child->m_cx
                         : std::abs(point.x - child->m_x) < kSplitterReach && child->m_y < point.y &&
                               point.y < child->m_y + child->m_cy;
    if (hit) {
      *stacked = node->m_bStacked;
      *container = node;
      *index = i - 1;
      return TRUE;
    }
  }
  for (CTabPanel* child : node->m_children) {
    if (child->HitTestSplitter(point, stacked, container, index)) return TRUE;
  }
  return FALSE;
}

BOOL CTabPanel::HitTestCaption(POINT point, CTabPanel** leaf) {
  if (m_pView != nullptr) {
    // The view gives the rectangle in its own client coordinates, so it is moved to the node's
    // origin before the test.
    RECT caption = m_pView->GetCaptionRect();
    ::OffsetRect(&caption, m_x, m_y);
    if (::PtInRect(&caption, point)) {
      *leaf = this;
      return TRUE;
    }
  }
  for (CTabPanel* child : m_children) {
    if (child->HitTestCaption(point, leaf)) return TRUE;
  }
  return FALSE;
}

void CTabPanel::MoveSplitter(int index, POINT point) {
  if (index < 0 || index + 1 >= ChildCount()) return;
  CTabPanel* first = Child(index);
  CTabPanel* second = Child(index + 1);
  const int minimum = m_bStacked ? first->m_cyMin : first->m_cxMin;
  const int position = m_bStacked ? point.y : point.x;
  const int start = ChildStart(first);
  const int end = ChildStart(second) + ChildExtent(second);
  // Only the two neighbours change, and their combined length stays. Between 100 and 500 with a
  // minimum of 50, a drag to 480 would leave the second child 20, so it gets 50 and the first 350;
  // a drag to 120 gives 50 and 350.
  int firstLength = position - start;
  const bool reached = firstLength >= minimum;
  if (!reached) firstLength = minimum;
  int secondLength = reached ? end - position : end - start - minimum;
  if (secondLength < minimum) {
    firstLength = end - start - minimum;
    secondLength = minimum;
  }
  LayoutChildAt(first, start, firstLength);
  LayoutChildAt(second, start + firstLength, secondLength);
  // The shares follow the splitter, so the next layout and the stored tree keep where it went.
  RefreshChildShares();
}

void CTabPanel::Save(const wchar_t* key) const {
  KbaSaveRegIntW(key, L"PanelCount", ChildCount(), 0);
  // Despite the value's name, 1 means that the children lie one below the other.
  KbaSaveRegIntW(key, L"PanelHoriz", m_bStacked, 0);
  KbaSaveRegIntW(key, L"PanelCX", m_cx, 0);
  KbaSaveRegIntW(key, L"PanelCY", m_cy, 0);
  KbaSaveRegIntW(key, L"PanelCXIdeal", m_cxIdeal, 0);
  KbaSaveRegIntW(key, L"PanelCYIdeal", m_cyIdeal, 0);
  KbaSaveRegFloatW(key, L"PanelFCX", m_fcx, 0);
  KbaSaveRegFloatW(key, L"PanelFCY", m_fcy, 0);
  KbaSaveRegIntW(key, L"PanelType", m_nKind, 0);
  if (m_pView != nullptr) m_pView->SaveSettings(key);
  // Keys left from a larger tree are not removed here; Load passes over them, as PanelCount bounds
  // its loop.
  for (int i = 0; i < ChildCount(); ++i) Child(i)->Save(ChildKey(key, i).c_str());
}

void CTabPanel::Load(const wchar_t* key) {
  // The budget is shared by the whole tree, while the depth limit counts along each branch.
  int budget = kMaxStoredNodes;
  LoadNode(key, kMaxStoredDepth, &budget);
}

int CTabPanel::LoadOwnValues(const wchar_t* key) {
  const kp::RegistryBatch batch(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kRead);
  const int count = KbaLoadRegIntW(key, L"PanelCount", ChildCount(), 0, kMaxStoredChildren, 0);
  m_bStacked = KbaLoadRegIntW(key, L"PanelHoriz", m_bStacked, 0, 1, 0);
  m_cx = KbaLoadRegIntW(key, L"PanelCX", m_cx, 0, INT16_MAX, 0);
  m_cy = KbaLoadRegIntW(key, L"PanelCY", m_cy, 0, INT16_MAX, 0);
  // The width and height just read serve as the defaults for the ideals, so they must be loaded
  // first.
  m_cxIdeal = KbaLoadRegIntW(key, L"PanelCXIdeal", m_cx, 0, INT16_MAX, 0);
  m_cyIdeal = KbaLoadRegIntW(key, L"PanelCYIdeal", m_cy, 0, INT16_MAX, 0);
  m_fcx = KbaLoadRegFloatW(key, L"PanelFCX", m_fcx, 0.0f, 1.0f, 0);
  m_fcy = KbaLoadRegFloatW(key, L"PanelFCY", m_fcy, 0.0f, 1.0f, 0);
  m_nKind = KbaLoadRegIntW(key, L"PanelType", m_nKind, INT32_MIN, INT32_MAX, 0);
  return count;
}

// The node's view and children are made after its own values are read.
void CTabPanel::LoadNode(const wchar_t* key, int depth, int* budget) {
  const int count = LoadOwnValues(key);
  if (!IsKnownKind(m_nKind)) m_nKind = kContainer;
  if (!m_bRoot && m_pBar != nullptr && m_nKind != kContainer) {
    if (CPanelView* view = m_pBar->CreatePanelView(m_nKind)) {
      view->LoadSettings(key);
      m_pView = view;
    }
  }
  for (int i = 0; i < count && depth > 0 && *budget > 0; ++i) {
    --*budget;
    // The opposite direction is only a default, which a stored PanelHoriz replaces when the child
    // loads its own values.
    auto* child = new CTabPanel(m_pBar, this, !m_bStacked, kContainer);
    m_children.push_back(child);
    child->LoadNode(ChildKey(key, i).c_str(), depth - 1, budget);
  }
}
