// SPDX-License-Identifier: GPL-3.0-or-later
// The selection's animated outline: a one-bit bitmap in which the pixel edges between
// selected and unselected pixels of the selection mask, scaled by the zoom, are drawn white on
// black. It is traced once and kept while nothing changes, and handed to the draw context's
// hatch, which draws moving diagonal stripes wherever it is set. A pixel counts as selected
// from 128 (8-bit masks), 32768 (16-bit) or 0.5 (float).
#pragma once

#include <cstdint>

#include "kba/tie_document.h"
#include "klu/editor/drawing_backends.h"
#include "platform/win/types.h"

class ITIEAlpha;

struct IrOutlineMask {
  HBITMAP bitmap = nullptr;
  void* bits = nullptr;
  int width = 0;
  int height = 0;
  int originX = 0;
  int originY = 0;
  HDC memoryDC = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  int phase = 0;
  int serial = -1;
  int valid = 0;
  int empty = 1;

  void Init();
  void Free();
  void Invalidate() { valid = 0; }
  HRESULT EnsureBitmap(int width, int height);
  HRESULT Update(double zoomX, double zoomY, const RECT& client, const RECT& image, ITIEAlpha* alpha, POINT position,
                 bool* hasOutline);
};

// Traces the outline of the mask at the zoom into the DC (white pen, window origin where the
// bitmap's top-left pixel lies); `empty` tells whether nothing is selected.
HRESULT TraceSelectionOutline(double zoomX, double zoomY, HDC dc, ITIEAlpha* alpha, int* empty);

// The outline over the part of the image rectangle inside the client rectangle. A zoom of 0
// means the image rectangle's size over the document's.
HRESULT DrawSelectionOutline(IrOutlineMask& mask, CTIEDocument* document, IrDrawContext* context, const RECT& client,
                             const RECT& image, double zoom, bool animate);
// The same outline into the target rectangle, the image placed by the offset rectangle, with
// phase 0 and no animation.
HRESULT DrawSelectionOutlineAt(IrOutlineMask& mask, CTIEDocument* document, IrDrawContext* context,
                               const RECT& target, const RECT& offset, double zoom);
bool IsSelectionNonEmpty(CTIEDocument* document);
// The point in document coordinates.
bool IsPointSelected(CTIEDocument* document, POINT point);
