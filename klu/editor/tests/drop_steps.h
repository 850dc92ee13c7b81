// SPDX-License-Identifier: GPL-3.0-or-later
// A drag that enters a drop target at a point of the screen and drops there, as the
// drag-and-drop services drive it for another program's drag.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "platform/ui/ole.h"

// The effect while over the target, the effect of the drop.
using DropEffects = std::pair<DWORD, DWORD>;

inline DropEffects DragAndDropAt(IDropTarget& target, IDataObject* data, POINT screen) {
  const POINTL at{screen.x, screen.y};
  DWORD over = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  EXPECT_EQ(target.DragEnter(data, 0, at, &over), S_OK);
  DWORD dropped = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  EXPECT_EQ(target.Drop(data, 0, at, &dropped), S_OK);
  return {over, dropped};
}
