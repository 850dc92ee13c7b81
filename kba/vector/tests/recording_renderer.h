// SPDX-License-Identifier: GPL-3.0-or-later
// A renderer for the outline output's tests that records what it is handed; its GDI pen is a
// green one of width 1.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kba/vector/geometry/outline_output.h"
#include "platform/gdi/draw.h"

// Overrides the steps of the outline output that would draw or measure, leaving counters and lists
// for the test to read. The three fill lists grow together, so one index describes one Fill call.
class RecordingRenderer : public OutlineRenderer {
 public:
  int strokes = 0, measures = 0, pens = 0, bitmap_fills = 0;
  std::vector<tagFPOINT> stroked;  // the outlines handed to the stroker
  std::vector<int32_t> fills;
  std::vector<int32_t> fill_steps;
  std::vector<bool> fill_clips;
  std::string postscript;
  void Stroke(HDC, const tagPenStylePack*, IOrvColorTransform*, FPPOLY& flat, tagFMEGAPPLINE_RT* outline,
              IOrvMapper*) override {
    ++strokes;
    // An outline that flattened to nothing should not reach the stroker; this check fails the
    // running test if one does.
    EXPECT_GT(flat.count, 0);
    // The outline may be null, in which case the call is counted but adds no points.
    for (int32_t i = 0; outline && i < outline->count; ++i) {
      stroked.insert(stroked.end(), outline->lines[i].points, outline->lines[i].points + outline->lines[i].count);
    }
  }
  // Measures as a square pen of half width 5 over the flattened points.
  void MeasureStroke(const tagPenStylePack*, FPPOLY& flat, tagFMEGAPPLINE_RT*, RECT* bounds) override {
    ++measures;
    for (int32_t i = 0; i < flat.count; ++i) {
      for (int32_t k = 0; k < flat.counts[i]; ++k) {
        const LONG x = static_cast<LONG>(flat.contours[i][k].x), y = static_cast<LONG>(flat.contours[i][k].y);
        // An all-zero rectangle counts as empty and is replaced by the first point's square; later
        // points only widen it. From zero, (10, 20) gives 5, 15, 15, 25, and adding (30, 20) moves
        // the right edge to 35.
        const bool empty = !bounds->left && !bounds->top && !bounds->right && !bounds->bottom;
        *bounds = empty ? RECT{x - 5, y - 5, x + 5, y + 5}
                        : RECT{std::min(bounds->left, x - 5), std::min(bounds->top, y - 5),
                               std::max(bounds->right, x + 5), std::max(bounds->bottom, y + 5)};
      }
    }
  }
  HPEN PenFromPack(const tagPenStylePack*, IOrvColorTransform*, IOrvMapper*) override {
    ++pens;
    // Each call makes a new GDI pen, which stays allocated until whoever receives it calls
    // DeleteObject.
    return CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
  }
  // Widths pass through unscaled, so expected values do not depend on the mapper.
  int DeviceWidth(IOrvMapper*, int32_t width) override { return width; }
  void Fill(int32_t kind, HDC, tagFMEGAPPLINE_RT*, MSPPOLY*, tagORVFILLSTYLEDATA_RT* data, RECT*, IOrvColorTransform*,
            uint32_t, tagMEGAPPLINE_RT* clip) override {
    fills.push_back(kind);
    int32_t steps = 0;
    // The step count is read as four bytes at offset 36, so data must point to at least 40
    // readable bytes; memcpy makes the read independent of type and alignment.
    std::memcpy(&steps, reinterpret_cast<const uint8_t*>(data) + 36, 4);
    fill_steps.push_back(steps);
    fill_clips.push_back(clip != nullptr);
  }
  void BitmapFill(IOrvMapper*, HDC, tagFMEGAPPLINE_RT*, MSPPOLY*, tagFillStylePack*, RECT*,
                  IOrvColorTransform*) override {
    ++bitmap_fills;
  }
  // Texts are joined in call order with nothing between them.
  void PassThrough(HDC, const char* text) override { postscript += text; }
};
