// SPDX-License-Identifier: GPL-3.0-or-later
// The rules by which the main window asks for previews: the scale (1 full, 2 half, 4 quarter)
// that suits the view's zoom in each situation, whether a settled view needs a new develop,
// the share of the image on screen, and the region of a request as fractions of the image.
#pragma once

#include "platform/win/types.h"

namespace kdrk {

enum class PreviewSituation { kViewSettled, kParamChanged, kRedevelopForZoom, kJustOpened };

// The preview scale for the effective zoom.
int QualityFor(PreviewSituation situation, float zoom);

// What the window knows of the previews: on screen and asked for (0: none; an empty
// rectangle: the whole image).
struct PreviewState {
  int shown_quality = 0;
  RECT shown_rect{};
  int requested_quality = 0;
  RECT requested_rect{};
};

// The scale to ask for once the view settled, or 0 when what was asked for serves.
int QualityWhenSettled(const PreviewState& state, float zoom, const RECT& visible);

// The share of the image on screen in per cent: 100 for an empty visible rectangle, 0 for an
// unknown image size.
int CoveredShare(const RECT& visible, int width, int height);

// The visible rectangle as left, top, right, bottom fractions of the image; all zeros for the
// whole image.
void NormalisedRegion(const RECT& visible, int width, int height, float region[4]);

}  // namespace kdrk
