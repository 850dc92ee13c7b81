// SPDX-License-Identifier: GPL-3.0-or-later
// The Levels setting page. Its levels routine is what the Levels element applies; the page's
// controls come with the other setting pages.
#pragma once

#include "kba/kim.h"

class CLevelsFilterPage {
 public:
  // Levels of the whole image, from the image into *target (which may be the image): input
  // black and white points with a gamma between, mapped onto the output black and white
  // points, on the channels of the mask (1 red, 2 green, 4 blue, 15 all).
  static void ApplyLevels(HIMAGE image, HIMAGE* target, int inputBlack, double gamma, int inputWhite,
                          int outputBlack, int outputWhite, int channelMask);
};
