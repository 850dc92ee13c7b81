// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/levels_filter_page.h"

#include "kba/kim_tone_filters.h"
#include "klu/filters/element_support.h"

void CLevelsFilterPage::ApplyLevels(HIMAGE image, HIMAGE* target, int inputBlack, double gamma, int inputWhite,
                                    int outputBlack, int outputWhite, int channelMask) {
  AdjustLevels(image, *target, WholePage(image), inputBlack, gamma, inputWhite, outputBlack, outputWhite,
               static_cast<BYTE>(channelMask));
}
