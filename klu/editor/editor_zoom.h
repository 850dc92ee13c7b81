// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of the editor view's zoom and scrolling: the zoom steps from 1 % to 12800 %,
// the fit modes, where the zoomed image lies in the client area, which scroll bars that needs,
// the scroll origin after a zoom change, scrolling within range, the edge bands that scroll
// during a drag and what the mouse wheel does with each modifier. All of it is pure, so that
// the view and its tests share one computation.
#pragma once

#include <string>

#include "platform/win/types.h"

// The zoom modes.
enum : int { kZoomManual = 0, kZoomFit = 1, kZoomFitSmaller = 2 };

inline constexpr int kZoomStepCount = 23;
inline constexpr float kZoomSteps[kZoomStepCount] = {0.01f,  0.015f, 0.02f,  0.025f, 0.0333f, 0.05f,
                                                     0.0625f, 0.0833f, 0.1f, 0.125f, 0.167f,  0.25f,
                                                     0.333f, 0.5f,   0.667f, 1.0f,   2.0f,    4.0f,
                                                     8.0f,   16.0f,  32.0f,  64.0f,  128.0f};

// The smallest step above the factor (zoom in) and the largest below it (zoom out), each kept
// within the first and last step.
float ZoomStepAbove(float factor);
float ZoomStepBelow(float factor);
// The index of the step equal to the factor within 0.001, or -1.
int ZoomStepIndex(float factor);
// The zoom combo's text of a step: "%.0f %%" from 100 %, "%#2.1f %%" from 10 %, else "%#2.2f %%".
std::wstring ZoomStepText(float step);

// The fit factor of the mode for the image in the client area: 0 (zoom 1) when the image fits
// or the mode is manual (zoom untouched then), 1 otherwise.
int FitZoom(int mode, SIZE image, SIZE client, float* zoom);

// Where the zoomed image lies. Manual and fit-smaller modes use and update the scroll offsets
// (-1: centred in that direction); `zoom` is the manual factor or the fit-smaller factor.
RECT PlaceImage(int mode, float zoom, SIZE image, const RECT& client, int* offsetX, int* offsetY);

// Which bars a zoomed size needs in the area the view has with no bar shown.
void DecideScrollBars(SIZE zoomed, SIZE area, int vBarWidth, int hBarHeight, bool* horizontal, bool* vertical);

// The inputs of the scroll origin after a zoom change.
struct SZoomChange {
  int mode = kZoomManual;
  SIZE client{};
  SIZE image{};
  float oldScale = 1.0f;   // the effective factor before the change
  float newFactor = 1.0f;  // the new factor (the manual factor)
  float fitFactor = 1.0f;  // the new fit factor of mode 2
  const POINT* anchor = nullptr;
  int offsetX = -1, offsetY = -1;
  int vBarWidth = 0, hBarHeight = 0;
};
// The new horizontal and vertical scroll origins (-1: centred).
void ZoomOrigin(const SZoomChange& change, int* originX, int* originY);

// A scroll position moved by the delta within 0 .. extent - page.
int ClampScroll(int position, int delta, int extent, int page);

// The scroll of one automatic-scrolling tick for a pointer in the edge bands, else zero.
POINT AutoScrollDelta(POINT pointer, const RECT& client);

// What a wheel turn does.
enum class WheelAction { kNextFile, kPreviousFile, kZoomIn, kZoomOut, kLineDown, kLineUp, kLineRight, kLineLeft };
WheelAction WheelActionFor(int delta, bool ctrl, bool shift, bool wheelBrowsesFiles);

// The rectangle normalised, right and bottom made inclusive unless it is empty.
RECT InclusiveRect(RECT r);

// Rounding of the view's arithmetic: add 0.5 and truncate toward zero.
inline int RoundHalfUp(double value) { return static_cast<int>(value + 0.5); }
