// SPDX-License-Identifier: GPL-3.0-or-later
// The pen stroker: strokes an already flattened poly-polyline with a page-engine pen. A pen at
// most about a device pixel wide is drawn as thin polylines or line pieces, a wider one as filled
// pieces (a quadrilateral per segment, caps, joins, dash ends); dashed pens are walked along
// their run list, and open sub-paths get the pen's arrow heads after the line has been shortened
// under them. The output goes to an export sink when there is one, else to a device context, else
// into a bounds rectangle that is only extended.
#pragma once

#include "kba/vector/geometry/flattening.h"
#include "kba/vector/objects/style_packs.h"
#include "platform/win/types.h"

class CExportBase;
struct IOrvColorTransform;
struct IOrvMapper;

// Device and export modes. `flat` holds the contours in device units; contour i belongs to line i
// of `path`, whose closed flag gives it a closing join instead of caps; without a path no
// contour gets caps, closing joins or arrow heads. `flat` comes back shortened under arrow heads.
// The mapper, when given, turns the pen's width and the hairline unit (254 document units) into
// device lengths; without it both are the pen's width as it stands. A null pen draws nothing.
void ParaLine(HDC dc, const tagPenStylePack* pen, IOrvColorTransform* transform, FPPOLY& flat,
              const tagFMEGAPPLINE_RT* path, IOrvMapper* mapper, CExportBase* sink);

// Bounds mode: `flat` in document units, and `bounds` extended by the box of everything the pen
// would draw; a rectangle of four zeros is empty and set by the first box.
void ParaLine(const tagPenStylePack* pen, FPPOLY& flat, const tagFMEGAPPLINE_RT* path, RECT* bounds);
