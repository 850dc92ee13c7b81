// SPDX-License-Identifier: GPL-3.0-or-later
// The effect methods of "CImage": most run one filter of the support library over the whole
// picture, in place; the drop shadow grows the picture to hold it. False without a picture.
#pragma once

#include <jsapi.h>

#include "kba/kim.h"

// The effect methods in their registration order, for the CImage method table.
extern const JSFunctionSpec kImageEffectMethods[];

// A 3 x 3 convolution over the whole picture that sharpens for a positive strength, blurs for a
// negative one and leaves 0 unchanged.
void SharpenBlur(HIMAGE image, double strength);
