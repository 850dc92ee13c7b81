// SPDX-License-Identifier: GPL-3.0-or-later
// Where the pen's pieces go: a device context, an export sink, or a bounds rectangle that is only
// extended. Float
// device points become integers as (int)(v + 0.5); curved pieces are flattened in integers. A
// rectangle whose four fields are all zero is empty: the first box sets it, later ones extend it.
#pragma once

#include "kba/vector/pen/dash_walk.h"
#include "platform/win/types.h"

class CExportBase;

class StrokeTarget : public WidePieceSink, public LinePieceSink {
 public:
  // A thin solid contour already in integer points.
  virtual void IntPolyline(const POINT* points, int count) = 0;
};

// Draws with the pen and brush selected into the device context.
class DeviceStrokeTarget : public StrokeTarget {
 public:
  explicit DeviceStrokeTarget(HDC dc) : dc_(dc) {}
  void Polygon(const tagFPOINT* points, int count) override;
  void Curve(const tagFPOINT* controls) override;
  void LinePiece(tagFPOINT from, tagFPOINT to) override;
  void IntPolyline(const POINT* points, int count) override;

 private:
  HDC dc_;
};

// Hands every piece to the sink as float points: polygons and flattened curved pieces filled by
// its Polygon, line pieces and polylines stroked by its Polyline.
class ExportStrokeTarget : public StrokeTarget {
 public:
  explicit ExportStrokeTarget(CExportBase* sink) : sink_(sink) {}
  void Polygon(const tagFPOINT* points, int count) override;
  void Curve(const tagFPOINT* controls) override;
  void LinePiece(tagFPOINT from, tagFPOINT to) override;
  void IntPolyline(const POINT* points, int count) override;

 private:
  CExportBase* sink_;
};

// Extends a rectangle by what would be drawn: filled pieces by their points, thin lines by their
// points grown by `thin_margin` on every side. Line piece ends round half away from zero.
class BoundsStrokeTarget : public StrokeTarget {
 public:
  BoundsStrokeTarget(RECT* bounds, int thin_margin) : bounds_(bounds), margin_(thin_margin) {}
  void Polygon(const tagFPOINT* points, int count) override;
  void Curve(const tagFPOINT* controls) override;
  void LinePiece(tagFPOINT from, tagFPOINT to) override;
  void IntPolyline(const POINT* points, int count) override;
  // Points of a filled outline, each rounded half away from zero, without a margin.
  void OutlinePoints(const tagFPOINT* points, int count);

 private:
  void Extend(const POINT* points, int count, int margin);
  RECT* bounds_;
  int margin_;
};

// A thin solid contour: one polyline of integer points, or for more than 256 points polylines of
// 257 points each starting 256 after the one before (consecutive ones share a point), then the
// rest.
void DrawThinSolidContour(const tagFPOINT* points, int count, StrokeTarget& target);
