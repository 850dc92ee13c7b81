// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a stereo pair into a red and cyan anaglyph: the two views placed on one canvas with
// red from the left view and green and blue from the right one, and the cut to the area both
// views cover once the right view was turned. Pictures are 24 bits, rows bottom-up; positions
// are given top-down.
#pragma once

#include "kba/kim.h"
#include "platform/win/types.h"

// Called with -1 for one step forward, any other value for a new position.
using AnaglyphProgress = void (*)(void* context, int position);

// The anaglyph of `left` and the already turned `right`, the right view's top-left corner at
// (xOffset, yOffset) from the left one's; `redPercent` weighs the optimised method. Each of the
// two passes reports ten steps. 0 when no canvas can be made.
HIMAGE ComposeAnaglyph(int type, HIMAGE left, HIMAGE right, int xOffset, int yOffset, int redPercent,
                       AnaglyphProgress progress, void* context);

// The part of a width x height picture turned by `angle` degrees that the anaglyph keeps, in
// the frame of the turned picture's bounding box; left/right and top/bottom may come exchanged.
RECT GetRotatedCropRect(double angle, int width, int height);

// Cuts `composite` to the area both views cover: the left view of leftWidth x leftHeight and the
// right one of rightWidth x rightHeight before it was turned by `angle` and scaled by `scale`
// (the turned area's corners rounded half away from zero). The area, right and bottom
// exclusive, goes to `area` when given. Answers the cut picture (the composite is then
// deleted), or 0 when the area is empty or the cut failed: the caller keeps its composite.
HIMAGE CropToCommonArea(HIMAGE composite, int leftWidth, int leftHeight, int rightWidth, int rightHeight, int xOffset,
                        int yOffset, float angle, double scale = 1.0, RECT* area = nullptr);
