// SPDX-License-Identifier: GPL-3.0-or-later
// The 3 by 3 grid of anchor points of a rectangle that the corner and quarter controls draw
// and hit-test: a frame through the outer points, a box per offered point and a black mark.
// Cells are numbered in reading order, 0 top left to 8 bottom right; bit n of a mask offers
// cell n.
#pragma once

#include "platform/win/types.h"

struct AnchorGrid {
  // From a control's item rectangle: the inner edges and the centre.
  static AnchorGrid FromRect(const RECT& item);
  POINT Point(int cell) const;
  // The offered cell under the point, -1 for none: zones of exclusive bounds, tested column
  // by column and top to bottom, a later hit winning.
  int HitCell(POINT point, int mask) const;
  // The frame and the boxes of the offered cells: white with black outlines when enabled,
  // button face with button-shadow outlines when not.
  void DrawBoxes(HDC dc, int mask, bool enabled) const;
  // The black mark of a cell, or its clearing in white.
  void DrawMark(HDC dc, int cell, bool erase) const;

  int left, right, top, bottom, centreX, centreY;
};

// The grid of a window's client area.
AnchorGrid AnchorGridOf(HWND window);
// Sends the parent WM_COMMAND with the window's id and EN_CHANGE, as an edit would.
void NotifyAnchorChange(HWND window);
