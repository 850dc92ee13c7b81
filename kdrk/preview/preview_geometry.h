// SPDX-License-Identifier: GPL-3.0-or-later
// Where the preview shows its image: fitted into the window, or at a zoom factor with scroll
// offsets; the scale the main window develops at, and the part of the image that is seen.
// Sizes are in pixels; rounding adds 0.5 and truncates toward zero.
#pragma once

#include "klu/viewer/zoom_steps/zoom_steps.h"
#include "platform/win/types.h"

namespace kdrk {

constexpr float kMinZoom = kZoomStepsMin, kMaxZoom = kZoomStepsMax;

// The view of one shown image of width x height in a client rectangle. A zoom of 0 fits the
// image; a scroll offset of -1 centres the image on that axis.
struct PreviewView {
  RECT client{};
  int width = 0, height = 0;
  float zoom = 0;
  int scroll_x = -1, scroll_y = -1;
};

int Rounded(double value);
// Where the image lies in client coordinates (beyond the client area when zoomed in); clamps
// or centres the scroll offsets of a zoomed view.
RECT PreviewImageRect(PreviewView& view);
// 1 and FALSE when the image fits at 100 %, else the fitting scale and TRUE.
BOOL PreviewFitScale(const PreviewView& view, float* scale);
// The zoom, or in fit mode the scale the image is shown at.
float PreviewEffectiveZoom(PreviewView& view);
BOOL PreviewCanPan(const PreviewView& view);
// A requested zoom held to the view's rules: below 0.001 fits, else within kMinZoom..kMaxZoom.
float PreviewZoomTarget(float zoom);
// Where zooming in (`up`) or out goes from the view's zoom, or -1 nowhere: from fit to 200 % or
// 50 % for an image that fits at 100 %, else to the power of two above or below the fitting
// scale; from a zoom to the next step.
float PreviewZoomCommand(const PreviewView& view, BOOL up);
// The zoom and offsets after the zoom changed to `target`, about `anchor` (client point) or
// the window's centre.
void PreviewApplyZoom(PreviewView& view, float target, const POINT* anchor);
// The visible part of the shown image in its pixels (inclusive), empty when all of it is seen
// or in fit mode.
RECT PreviewVisibleShownRect(PreviewView& view);
// A new image of another size keeps the old one's size and place on screen: the zoom and the
// offsets scale by old width / new width. Only a zoomed view with both offsets non-zero and
// both sizes known changes.
void PreviewKeepPlace(PreviewView& view, int old_width, int old_height);

}  // namespace kdrk
