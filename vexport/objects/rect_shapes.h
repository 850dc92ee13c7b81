// SPDX-License-Identifier: GPL-3.0-or-later
// The rectangle with plain, round, cove or cut corners and the ellipse inscribed in its four
// corners (whole, an open arc or a pie), both placed by four corners: their parameters and
// stored form, their transport records, their outlines and the paths they turn into. The
// ellipse keeps its arc's angles turning with it and is drawn with one plain ellipse when
// nothing more is asked of it.
#pragma once

#include <cstdint>

#include "vexport/objects/kw_object_4p.h"

namespace vexport {


constexpr uint32_t kTypeRectangle = 8;
constexpr uint32_t kTypeEllipse = 16;

class CRectangle : public CKWObject4P {
 public:
  uint32_t GetType() override { return kTypeRectangle; }
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin) override;
  void ComputeOutline() override;
  void Select(int32_t on, tagSELECTINFO* selection) override;
  // While tracked: the rectangle with its corners and a cross at its middle.
  void DrawTrack(HDC dc, const view::CMapper* mapper, int32_t flag) override;
  // With the flag: the outline's preview; without: the corner handles.
  void DrawHandles(HDC dc, const view::CMapper* mapper, int32_t flag) override;
  CKWObject* ConvertToCurve(const UndoLocation* where) override;

  // Records the old kind and radius, takes the new ones.
  void SetCornerStyle(int32_t kind, int32_t radius, const UndoLocation* where);
  int32_t CornerKind() const { return kind_; }
  int32_t CornerRadius() const { return radius_; }

 private:
  int32_t kind_ = 1;
  int32_t radius_ = 0;
};

class CCircle : public CKWObject4P {
 public:
  uint32_t GetType() override { return kTypeEllipse; }
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin) override;
  void ComputeOutline() override;
  // The corners; the bounds grown by the pen, and by line ends only for an open arc.
  void ComputeBounds() override;
  void Select(int32_t on, tagSELECTINFO* selection) override;
  // A whole, upright ellipse with a plain fill, a thin pen or none and no shadow, in full
  // colour and not anti-aliased, is one ellipse of the device; every other through the shape
  // renderer.
  int32_t DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context,
                      int32_t mode) override;
  // The arc's angles turn with the object (kept in 0..359).
  void Rotate(POINT centre, float angle, const UndoLocation* where) override;
  void DrawTrack(HDC dc, const view::CMapper* mapper, int32_t flag) override;
  void DrawHandles(HDC dc, const view::CMapper* mapper, int32_t flag) override;
  CKWObject* ConvertToCurve(const UndoLocation* where) override;

  // Records the old arc, takes the new one.
  void SetArc(int32_t start, int32_t end, int32_t closed_kind, const UndoLocation* where);
  // Undo and redo of a rotation: the present geometry is recorded, the given one taken.
  void RestoreGeometry(const POINT corners[4], const UndoLocation* where, float angle, int32_t fill_angle,
                       int32_t ramp_angle, int32_t start, int32_t end);
  int32_t StartAngle() const { return start_; }
  int32_t EndAngle() const { return end_; }
  int32_t ClosedKind() const { return closed_kind_; }
  // An arc that is neither whole nor closed through the centre.
  bool IsOpenArc() const { return start_ != end_ && closed_kind_ == 0; }

 private:
  // Whether the direct path may draw the ellipse in this context.
  bool DrawsDirectly(const view::CMapper* mapper, const view::ShapeContext* context);

  int32_t start_ = 0;
  int32_t end_ = 0;
  int32_t closed_kind_ = 1;
};

// The parameter records of the shapes' setters, while the document records and the location is
// whole.
void RectSaveUndoCorners(CKWDoc* document, const UndoLocation* where, int32_t kind, int32_t radius);
void CircleSaveUndoArc(CKWDoc* document, const UndoLocation* where, int32_t start, int32_t end, int32_t closed_kind);
// The ellipse's geometry with its angles and its arc's, as a corners record.
void CircleSaveUndoGeometry(CKWDoc* document, const UndoLocation* where, const POINT corners[4], float angle,
                            const CFillStyle* fill, const CFillStyle* ramp, int32_t start, int32_t end);

}  // namespace vexport
