// SPDX-License-Identifier: GPL-3.0-or-later
// The selection rectangle of one panel of the pan-and-zoom editor: the zone under the pointer
// with its sizing cursor, and drags that move the rectangle or size it by an edge or a corner
// while it keeps the frame's aspect, a tenth of the frame as its least size and the frame as
// its bounds.
#pragma once

#include "platform/win/types.h"

// One mouse event handed to a tracker and back.
struct SPanZoomMouseEvent {
  enum Kind : int { kMove = 0, kButtonDown = 1, kButtonUp = 2 };
  int kind = kMove;
  POINT point{};             // in the tracker's coordinates while it runs
  LPCWSTR cursor = nullptr;  // in: the current cursor; out: the wanted one
  int cursorChanged = 0;
  int redraw = 0;
  int capture = 0;
  int release = 0;
  int changing = 0;
  int dragFinished = 0;
};

struct SPanZoomRectTracker {
  // Zones: the edges and corners clockwise from the left edge, then the inside.
  enum Zone : int {
    kNone = 0,
    kLeft = 1,
    kTopLeft = 2,
    kTop = 3,
    kTopRight = 4,
    kRight = 5,
    kBottomRight = 6,
    kBottom = 7,
    kBottomLeft = 8,
    kInside = 9
  };

  RECT bounds{};
  int minWidth = 0, minHeight = 0;
  RECT selection{};
  double aspect = 1.0;
  int dragging = 0;
  int zone = kNone;
  RECT startSelection{};
  POINT startPoint{};

  // Bounds of that size, a tenth of them as the least size, the whole bounds selected.
  void Reset(int width, int height, double frameAspect);
  void Track(SPanZoomMouseEvent& event);

 private:
  int HitTest(POINT point) const;
  void Drag(POINT point);
  void MoveHorizontalEdge(bool left, int dx);
  void MoveVerticalEdge(bool top, int dy);
  // The height follows the new width, centred on the start's middle; the frame's height or the
  // least height, when they bind, give the width back.
  void FollowWidth(bool left);
  void FollowHeight(bool top);
  void KeepCornerAspect(bool left, bool top);
  void KeepInBounds();
};
