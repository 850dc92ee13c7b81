// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer the outline output draws through on a device context: the pen stroker for the
// pens GDI cannot draw and for the bounds of a stroke, the page-engine pens as GDI geometric pens,
// the gradient and bitmap fill renderers, and PostScript through the printer's pass-through.
#pragma once

#include "kba/vector/geometry/outline_output.h"

class DeviceOutlineRenderer : public OutlineRenderer {
 public:
  void Stroke(HDC dc, const tagPenStylePack* pen, IOrvColorTransform* transform, FPPOLY& flat,
              tagFMEGAPPLINE_RT* outline, IOrvMapper* mapper) override;
  void MeasureStroke(const tagPenStylePack* pen, FPPOLY& flat, tagFMEGAPPLINE_RT* outline, RECT* bounds) override;
  // Null for a pen GDI has no pen for (a dashed one): the output then strokes it itself.
  HPEN PenFromPack(const tagPenStylePack* pen, IOrvColorTransform* transform, IOrvMapper* mapper) override;
  int DeviceWidth(IOrvMapper* mapper, int32_t width) override;
  void Fill(int32_t kind, HDC dc, tagFMEGAPPLINE_RT* outline, MSPPOLY* flat, tagORVFILLSTYLEDATA_RT* data,
            RECT* bounds, IOrvColorTransform* transform, uint32_t mode, tagMEGAPPLINE_RT* clip) override;
  void BitmapFill(IOrvMapper* mapper, HDC dc, tagFMEGAPPLINE_RT* outline, MSPPOLY* flat, tagFillStylePack* fill,
                  RECT* bounds, IOrvColorTransform* transform) override;
  void PassThrough(HDC dc, const char* text) override;
};
