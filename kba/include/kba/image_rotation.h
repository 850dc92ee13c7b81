// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a picture by whole degrees, and the quarter turns its stored orientation asks for,
// for the windows that show previews.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// Called once per row or column moved; the work then stays on the calling thread.
using KimRotateProgress = void (*)();

// The source turned by angle % 360 degrees, clockwise as displayed for a positive angle (the
// sign kept). Right angles: 1, 4, 8, 16, 24 and 48 bits per pixel, transparency turned
// alongside. Other angles: 1, 4, 8 and 24 bits onto the turned picture's bounding box plus 2
// pixels each way, the rest white (the palette entry nearest white) with `white_background`,
// else all bits set; no transparency. A new image the caller owns, 0 otherwise.
KBA_API HIMAGE KIMRotateImage(HIMAGE source, int angle, int white_background, KimRotateProgress progress);
// The display rotation an image keeps: stores angle % 360 and drops the turned copies made for
// the previous angle. 1, or 0 for an invalid image.
KBA_API int KIMSetImageRotateAngle(HIMAGE image, int angle);
// The turned copy kept in the image (made on first use, with a one-bit coverage mask as its
// transparency: 1 where the picture does not reach); null for angle 0 or when it cannot be made.
KBA_API HIMAGE KIMGetImageRotateImage(HIMAGE image);
// 0, 90, 180 or 270: the quarter turns that the XMP orientation (else the EXIF one) asks for
// (3: 180, 6: 90, 8: 270; every other value 0).
KBA_API int KimGetRotateAngleFromFlag(HIMAGE image);
// The single transform code (0 none, 1 flip top to bottom, 2 mirror, 3 quarter turn clockwise,
// 4 half turn, 5 quarter turn anticlockwise, 6 transpose, 7 transverse) that has the effect of
// `second` followed by `first`: the other code when one is 0, -1 for a first code outside 0
// to 7 or a second outside 0 to 5.
KBA_API int KimGetCombinedOperation(int first, int second);

// The picture transformed by code 1 to 7. Flips (1, 2, 4) work in place unless `copy` asks
// for a new picture; turns always make one. With `second_out` the second picture (when not 0)
// is transformed alike into it. A new answer gets the picture's extended data; the answer's
// EXIF orientation and XMP tiff:Orientation, where present, become 1. 0 for code 0, another
// code, an invalid picture or a failed copy or turn.
KBA_API HIMAGE KimTransformHIMAGE(HIMAGE image, HIMAGE second, HIMAGE* second_out, int code, int copy);

// Rotations of the IPL layer into an existing image of the same size and bits per pixel
// (8-bit samples; 16-bit pictures are reported and left alone), for a one-channel alpha image
// with the Alpha form. The layer sees the rows as they lie in memory (the bottom row of the
// picture first), x along the rows: X = x cos a + y sin a + x_shift, Y = -x sin a + y cos a +
// y_shift, a in degrees. Interpolation codes: 1 linear, 2 cubic, others nearest; 16 added
// smooths the edges. 1 done, 0 refused or failed.
KBA_API int IPLRotate(HIMAGE source, HIMAGE destination, double angle, double x_shift, double y_shift,
                      int interpolation);
KBA_API int IPLRotateAlpha(HIMAGE source, HIMAGE destination, double angle, double x_shift, double y_shift,
                           int interpolation);
// A new image of the source's size and depth showing the source moved by (dx, dy) and turned
// by `angle` radians about its centre, in the layer's coordinates (rows as they lie in memory,
// the bottom row of the picture first): linear with smooth edges, uncovered pixels white. 0 on
// failure or for 4-bit pictures.
KBA_API HIMAGE IPLShiftAndRotateCrop(HIMAGE source, double dx, double dy, double angle);

// The source turned by any angle onto a canvas holding the whole turned picture, the corners
// filled with the colour (and transparent when the source has transparency); `fast` samples the
// nearest pixel, else cubic with smooth edges. 24-bit canvases, except grey (8 bits with a grey
// fill) and 16- or 48-bit sources. 0 on failure.
KBA_API HIMAGE KIMRotateImageEx(HIMAGE source, double angle, COLORREF fill_color, int fast);
