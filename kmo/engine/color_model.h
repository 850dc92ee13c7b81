// SPDX-License-Identifier: GPL-3.0-or-later
// The colour models of the engine's float pictures: lanes 0 to 2 hold B, G, R (previews) or
// BT.601 studio-range Y, Cb, Cr (the encoder).
#pragma once

enum KmoColorModel : int {
  CM_RGB = 0,
  CM_YUV = 1,
};
