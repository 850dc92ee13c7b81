// SPDX-License-Identifier: GPL-3.0-or-later
// The transition effects of the slide show as the user chooses them: effect i is the i-th
// switch of the settings record's Effect array, the i-th effect the transitions draw and the
// i-th entry of the effects list, named by the text below.
#pragma once

#include "klu/viewer/slide_show_settings.h"
#include "platform/win/types.h"

// The name of each effect, by index: cross-fade and fade through noise, pan and the two zooms,
// blocks in order and at random, the four wipes, the slides, pushes, uncovers and combs, the
// pixelation and the grey-then-colour frame.
constexpr UINT kSlideShowEffectNames[kSlideShowEffectCount] = {
    31444, 31445, 31438, 31439, 31440, 31421, 31422, 31433, 31441, 31442, 31443, 31446, 31447, 31423,
    31424, 31425, 31426, 31427, 31428, 31429, 31430, 31431, 31432, 31434, 31435, 31436, 31437};

// The effects that work on the pixels of a 32-bit screen only.
constexpr int kDeepScreenEffects[] = {0, 1, 25, 26};

// Whether effect i can run on a screen of that depth (bits per pixel).
constexpr bool SlideShowEffectRunsAt(int effect, int bitsPerPixel) {
  if (bitsPerPixel == 32) return true;
  for (const int deep : kDeepScreenEffects) {
    if (deep == effect) return false;
  }
  return true;
}
