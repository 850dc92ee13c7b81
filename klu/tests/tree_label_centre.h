// SPDX-License-Identifier: GPL-3.0-or-later
// Where the real-window programs point the mouse at an item of a tree control.
#pragma once

#include "platform/ui/afx/afxtree.h"
#include "platform/ui/user.h"

// The middle of the item's label on the screen.
inline POINT TreeLabelCentre(const CTreeCtrl& tree, HTREEITEM item) {
  RECT label{};
  tree.GetItemRect(item, &label, TRUE);
  POINT centre{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
  ::ClientToScreen(tree.GetSafeHwnd(), &centre);
  return centre;
}
