// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's photos as a tree of capture dates: all photos on top, below them the span of
// all years with its years, months and days, and the photos without a date; every node shows
// its count and stands for a catalogue query. While active it follows the catalogue's writes
// through the journal and keeps the counts up to date without asking the catalogue again.
#pragma once

#include <memory>

#include "klu/browser/navigators/navigator_tree_base.h"
#include "klu/browser/navigators/timeline_nodes.h"

struct IKluIndex;

class CKluNavigatorTimeline : public CKluNavigatorTreeBase {
 public:
  static constexpr UINT_PTR kChangesTimer = kWatchTimer;
  static constexpr UINT kChangesInterval = kWatchInterval;

  struct Node : NavigatorNodeBase {
    Node(IKluPath* path, TimelineNodeType type, int count, const TimelinePeriod& period);

    TimelineNodeType type;
    int count;
    TimelinePeriod period;
    // The period as file times, fixed when the node is made.
    int64_t fromTime;
    int64_t toTime;
  };

  // Builds the tree, opens the catalogue's journal monitor and starts the timer; nothing when
  // already active.
  void Activate() override;
  // Stops the timer, closes the monitor and empties the tree; nothing when inactive.
  void Deactivate() override;
  bool CanShowPath(IKluPath* path) override;
  void GetDefaultPath(kp::ComPtr<IKluPath>* out) override;

  // Builds the tree anew from the catalogue: the all-photos item, or null without a catalogue.
  HTREEITEM Rebuild();
  Node* TimelineNodeOf(HTREEITEM item) const;

 protected:
  bool SelectPathInTree(IKluPath* path) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HTREEITEM InsertQueryNode(const std::wstring& text, TimelineNodeType type, int count, const TimelinePeriod& period,
                            HTREEITEM parent, HTREEITEM after);
  HTREEITEM InsertDateNode(TimelineNodeType type, const TimelinePeriod& period, int count, HTREEITEM parent,
                           HTREEITEM after);
  void ReadIndexChanges();
  void AddItemTime(int64_t time);
  void RemoveItemTime(int64_t time);
  HTREEITEM AddToPeriod(TimelineNodeType type, HTREEITEM parent, int64_t time);
  void RemoveFromPeriod(HTREEITEM item, int64_t time);
  void RefreshSpan();
  // Whether the all-photos and no-date counts are the catalogue's.
  bool TotalsAgree(IKluIndex* index) const;
  // Count changed by the step; the node is relabelled.
  void ChangeCount(HTREEITEM item, int step);
  // The node takes a new period: query text, path and label follow.
  void SetPeriod(HTREEITEM item, const TimelinePeriod& period);
  HTREEITEM FindChildOfType(HTREEITEM parent, TimelineNodeType type) const;
  HTREEITEM SpanItem() const;
  HTREEITEM NoDateItem() const;
  void ClearDateSelections(HTREEITEM first, const int64_t* from, const int64_t* to, HTREEITEM* matched);
};
