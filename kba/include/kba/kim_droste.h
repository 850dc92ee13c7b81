// SPDX-License-Identifier: GPL-3.0-or-later
// The Droste effect: a picture that contains itself, repeated inward along a logarithmic spiral.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Centres and radii in picture coordinates (columns from the left, rows from the top).
struct KimDrosteSettings {
  double centreX;        // the spiral's centre in the destination
  double centreY;
  double sourceCentreX;  // the ring's centre in the source
  double sourceCentreY;
  double innerRadius;    // the ring's circles in source pixels; their ratio scales one copy
  double outerRadius;    // to the next
  double rotation;       // degrees
  double spiral;         // sign: the spiral's direction; magnitude: multiplies the source angle
};

// Every destination pixel is mapped through log-polar coordinates into the source's ring;
// where the mask (the source's opacity, of the source's size) is transparent, the next copy,
// one ring ratio farther out, shows through, up to ten deep. Source and destination of one
// size and depth (8, 16, 24 or 48 bits); they may be one image. An 8-bit (16-bit for 16- and
// 48-bit pictures) transparency image of the destination receives the opacity. Nothing is done
// for other images, an inner radius of 0, radii that are not positive numbers or equal, or a
// mask of another size. Progress (rows done, height) every 16 rows; answers are ignored.
extern "C" KBA_API void KimDroste(HIMAGE source, HIMAGE& destination, HIMAGE mask, KimDrosteSettings settings,
                                  KimProgressCallback progress, void* user);
