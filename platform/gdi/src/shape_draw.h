// SPDX-License-Identifier: GPL-3.0-or-later
// The pen and brush drawing that the shape calls and the path calls share, in surface
// coordinates.
#pragma once

#include <span>
#include <vector>

#include "platform/gdi/src/device_context.h"

namespace kp::gdi {

// Draws the lines through `points` with the selected pen, back to the first when `closed`;
// the dash position runs on from segment to segment.
void Stroke(const DeviceContext& dc, std::span<const POINT> points, bool closed);
// Fills the polygons (`counts[i]` consecutive points each) as one area with the selected
// brush by the DC's fill mode.
void FillArea(const DeviceContext& dc, const std::vector<POINT>& points, std::span<const int> counts);

}  // namespace kp::gdi
