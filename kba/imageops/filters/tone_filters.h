// SPDX-License-Identifier: GPL-3.0-or-later
// The brightness-contrast curve that the point filters build their tone tables from.
#pragma once

struct BrightnessContrastParameters {
  double brightness;  // -1 to 1
  double contrast;    // -1 to 1
};

// The brightness-contrast curve; parameters point to BrightnessContrastParameters. The last
// channel of 2 or 4 (alpha) is kept.
float BrightnessContrastCurve(const void* parameters, int channels, int channel, float x);
