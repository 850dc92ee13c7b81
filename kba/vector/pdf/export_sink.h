// SPDX-License-Identifier: GPL-3.0-or-later
// The export sink: the output through which drawing code writes vector content into a file
// instead of painting on a device context. It keeps the current path, fill and pen, the mapper
// and colour transform of the page and the error of the last operation, and builds paths from
// polygons, polylines and rectangles; the PDF writer is its implementation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kba/orv_unknown.h"
#include "kba/vector/model/color_transform.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/pdf/export_types.h"
#include "platform/gdi/text.h"

struct tagFPOINT;

class CExportBase {
 public:
  CExportBase(const CompressionTypes* types, int default_interpolation);
  CExportBase(const CExportBase&) = delete;
  CExportBase& operator=(const CExportBase&) = delete;

  // Intersects the clip with a path (even-odd) until the matching call with a null path.
  virtual EXPORT_ERROR ClipPath(const tagFMEGAPPLINE_RT* path, int flag, void* extra) = 0;
  virtual EXPORT_ERROR BeforeClip(const tagFMEGAPPLINE_RT* path, int flag, void* extra);
  // Whether the writer draws the fill or pen with its own operators (null: the current one).
  virtual int IsSolidFill(const tagFMEGAPPLINE_RT* path, const tagFillStylePack* fill);
  virtual int IsSimplePen(const tagFMEGAPPLINE_RT* path, const tagPenStylePack* pen);
  virtual EXPORT_ERROR BeginPage(const RECT& media, const RECT& drawing) = 0;
  virtual EXPORT_ERROR EndPage() = 0;
  virtual EXPORT_ERROR WritePath(const tagFMEGAPPLINE_RT* path) = 0;
  virtual EXPORT_ERROR WriteFillColor(const tagFillStylePack* fill) = 0;
  virtual EXPORT_ERROR WriteStrokeState(const tagPenStylePack* pen) = 0;
  virtual EXPORT_ERROR DrawPath() = 0;
  virtual EXPORT_ERROR FillPath() = 0;
  virtual EXPORT_ERROR StrokePath() = 0;
  virtual EXPORT_ERROR DrawText(const POINT* positions, const float* angles, const wchar_t* text, unsigned count,
                                const LOGFONTA* font, int colour) = 0;
  virtual EXPORT_ERROR PlaceImage(HIMAGE image, const RECT& rect, int interpolate) = 0;
  // The most pixels across and down that an image of that depth placed into the rectangle
  // keeps in the output; 0 by 0 when it keeps all it has.
  virtual SIZE ImagePixelsFor(const RECT& rect, int bits_per_pixel) const;
  // Places the image without transparency that `produce` makes (0 when it cannot; it may run on
  // another thread) into the rectangle: a sink that writes its images when the page ends makes
  // them then, several at once; this one makes it at once.
  virtual EXPORT_ERROR PlaceImageLater(std::function<HIMAGE()> produce, const RECT& rect, int interpolate);
  virtual EXPORT_ERROR Polygon(const tagFPOINT* points, int count);
  virtual EXPORT_ERROR Polygon(const POINT* points, int count);
  virtual EXPORT_ERROR Polyline(const tagFPOINT* points, int count);
  virtual EXPORT_ERROR Polyline(const POINT* points, int count);
  virtual EXPORT_ERROR PolyPolygon(const tagFPOINT* points, const int* counts, int polygons);
  virtual EXPORT_ERROR PolyPolygon(const POINT* points, const int* counts, int polygons);
  virtual EXPORT_ERROR PolyPolyline(const tagFPOINT* points, const int* counts, int polylines);
  virtual EXPORT_ERROR PolyPolyline(const POINT* points, const int* counts, int polylines);
  virtual EXPORT_ERROR Rectangle(int left, int top, int right, int bottom);

  void SetFillStyle(tagFillStylePack* pack);
  void SetFillColor(int colour);
  void SetPenStyle(tagPenStylePack* pack);
  void SetPenColor(int colour);

  // Fills that the format cannot express go through the software fill renderers, pens it
  // cannot express through the pen stroker, both into the sink itself.
  EXPORT_ERROR FillByRenderer();
  EXPORT_ERROR StrokeByRenderer();

  EXPORT_ERROR Error() const { return error_; }

  tagFMEGAPPLINE_RT* CurrentPath = nullptr;
  COrvSmartPtr<IOrvMapper> Mapper;
  COrvSmartPtr<IOrvColorTransform> ColorTransform;
  bool Cancelled = false;

 protected:
  ~CExportBase();
  // Replaces the current path with a copy of `path`, whose lines get the closed flag given.
  void TakePath(tagFMEGAPPLINE_RT* path, uint32_t closed);
  // The shape made by a builder becomes the current path, drawn when closed, else stroked.
  EXPORT_ERROR DrawShape(tagFMEGAPPLINE_RT* path, bool closed);
  // A document length in output units: through the mapper when there is one.
  float OutputLength(int32_t length) const;

  CompressionTypes types_;
  int default_interpolation_;
  EXPORT_ERROR error_ = EXPORT_OK;
  tagFillStylePack* fill_style_ = nullptr;
  int fill_colour_ = -1;
  int fill_changed_ = 0;
  tagPenStylePack* pen_style_ = nullptr;
  int pen_colour_ = -1;
  int pen_changed_ = 0;
  int current_page_ = -1;
};
