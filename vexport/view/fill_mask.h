// SPDX-License-Identifier: GPL-3.0-or-later
// A fill painted into an 8-bit grey image whose grey levels serve as an object's transparency.
#pragma once

#include "kba/kim.h"
#include "vexport/view/styles.h"

namespace vexport::view {

// The fill of `object` painted into an image the size of `image_rect`, whose top-left corner
// is the image's (0, 0); each pixel's palette index is its grey level. Solid fills, the six
// gradient kinds and bitmap fills (the image stretched over the rectangle) are painted; the other
// kinds leave the image black. Null when the image cannot be made in a DIB section.
HIMAGE RenderFillMask(const RECT& object, const RECT& image_rect, const CFillStyle& fill);

}  // namespace vexport::view
