// SPDX-License-Identifier: GPL-3.0-or-later
// The undo record of grouping or ungrouping: the member nodes, each held with a reference while
// the record lives, and whether they were grouped (kind 1, so applying the record takes them out
// of the group) or ungrouped (kind 2, so they are linked to the record's group node again). A
// member node taken out of the document meanwhile is empty, and the record passes over it.
#pragma once

#include <cstdint>
#include <vector>

#include "vexport/model/undo.h"

namespace vexport {

enum GroupUndoKind : int32_t { kGroupUndoGrouped = 1, kGroupUndoUngrouped = 2 };

class CUndoGroup : public CUndoBase {
 public:
  // Lets the members go.
  ~CUndoGroup() override;
  uint32_t GetType() override { return kTypeUndoGroup; }
  // Kind 1: every member leaves its group, its compound-path and blend switches cleared; kind
  // 2: while the record's node holds a group that lies in a layer, every member is linked to it
  // again, its compound-path switch the first value and its blend switch on for a blend. The
  // inverse record of the other kind takes the same members; changed only when either value is
  // not 0.
  void Apply(tagBOUNDRECT* redraw, int32_t* changed) override;

  void SetKind(int32_t kind) { kind_ = kind; }
  int32_t Kind() const { return kind_; }
  void SetValues(int32_t first, int32_t second) {
    values_[0] = first;
    values_[1] = second;
  }
  // Appends a member node, adding a reference to it.
  void AddMember(CNode* node);
  const std::vector<CNode*>& Members() const { return members_; }

 private:
  int32_t kind_ = kGroupUndoGrouped;
  int32_t values_[2] = {};
  std::vector<CNode*> members_;
};

}  // namespace vexport
