// SPDX-License-Identifier: GPL-3.0-or-later
// The geometry of a table in its four-point frame (P0 top-left, P1 top-right, P2 bottom-right,
// P3 bottom-left of an upright table), which the table tools use for hit areas and handles:
// the header strips beside the frame, quadrilaterals of cell ranges and strips, the text
// margins and text rectangle of a cell and the frame's orientation on screen. Every point
// between two points A and B at a fraction f is A + trunc((B - A) f + 0.5) per coordinate, held
// to the 32-bit range.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/table_data.h"
#include "platform/win/types.h"

struct IOrvMapper;

// GetTableRect's modes.
constexpr uint32_t kTableRectCells = 0x100;
constexpr uint32_t kTableRectCorner = 0x200;
constexpr uint32_t kTableRectRows = 0x400;
constexpr uint32_t kTableRectColumns = 0x800;

extern "C" {
// The frame's top corners and the row and column header strips: 38 view pixels wide left of
// P0-P3 and 28 high above P0-P1, converted by the mapper (380 x 280 units without one). Out:
// P0, P1, the strip's top right, the outer corner, the row strip's bottom left, P3, the column
// strip's top left above P0 and the row strip's top left beside P0.
KBA_API void GetMainPoint(POINT* out, IOrvMapper* mapper, const POINT* frame);
// The quadrilateral (frame order) of the inclusive cell range rowA..rowB x colA..colB (either
// order, -1 for the other end's index) in mode kTableRectCells, the corner box, whole rows with
// their header strip or whole columns with theirs; indices are held to the block's counts. 0,
// or 1 for a null block or frame; another mode leaves `out` untouched.
KBA_API int GetTableRect(IOrvMapper* mapper, const tagTABLEDATA_RT* block, const POINT* frame, int rowA, int colA,
                         int rowB, int colB, uint32_t mode, POINT* out);
// 5 % of the smallest row height and of the smallest column width; both 0 for a null block.
KBA_API void GetEditCorect(const tagTABLEDATA_RT* block, const POINT* frame, double* rowMargin, double* colMargin);
// The text rectangle inside the cell quadrilateral Q0..Q3, inside half of each border line's
// width (left, top, right, bottom; 0 for none) and the margins.
KBA_API void GetEditRECT(const POINT* cell, const int32_t* borderWidths, double rowMargin, double colMargin,
                         POINT* out);
// 0-3: how the frame lies on screen through the mapper (0 without one).
KBA_API int GetQuadrant(IOrvMapper* mapper, const POINT* frame);
}
