// SPDX-License-Identifier: GPL-3.0-or-later
// The ready-made outputs of one page: onto a caller's device context, into caller bitmaps (with
// an optional object mask), into new Windows and enhanced metafiles, and written through the
// export sink as vector content in which the objects that need compositing are embedded as
// images cut from one rendering of the page.
#pragma once

#include <cstdint>

#include "kba/vector/render/page_render.h"

// The page's area (document units) drawn through the sink as a page of its own: media box in
// points (reduced by tens while a side exceeds 14400), drawing box in 1/720 inch. The objects
// that need compositing are then cut from a rendering at `resolution` dots per inch (0: 96) and
// placed over their vector drawing. The status of the vector drawing.
HRESULT ExportPageToSink(CKWDoc* document, CExportBase* sink, int page, const RECT& area, const DeviceRecord& device,
                         uint32_t decoration, uint32_t options, uint32_t resolution, PageObjectCallback callback,
                         void* data);
// Document units (25400 an inch) in hundredths of a millimetre, rounded, as metafiles measure.
LONG HundredthsOfMillimetre(LONG units);

// The page sizes ExportPageToSink gives the sink for an area.
struct ExportPageBoxes {
  RECT media;    // points
  RECT drawing;  // 1/720 inch
};
ExportPageBoxes ExportBoxesOf(const RECT& area);
