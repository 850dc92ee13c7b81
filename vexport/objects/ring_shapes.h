// SPDX-License-Identifier: GPL-3.0-or-later
// The regular polygon and the regular star, placed by their centre and their first vertex: their
// counts and stored form, their transport record with the square frame turned with the first
// vertex, their outlines and the paths they turn into.
#pragma once

#include <cstdint>

#include "vexport/objects/kw_object_2p.h"

namespace vexport {

constexpr uint32_t kTypeStar = 17;
constexpr uint32_t kTypePolygon = 18;

class CNPolygon : public CKWObject2P {
 public:
  uint32_t GetType() override { return kTypePolygon; }
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin) override;
  void ComputeOutline() override;
  void Select(int32_t on, tagSELECTINFO* selection) override;
  void DrawTrack(HDC dc, const view::CMapper* mapper, int32_t flag) override;
  void DrawHandles(HDC dc, const view::CMapper* mapper, int32_t flag) override;
  CKWObject* ConvertToCurve(const UndoLocation* where) override;

  // Records the old count, takes the new one.
  void SetCorners(int32_t count, const UndoLocation* where);
  int32_t Corners() const { return corners_; }

 private:
  int32_t corners_ = 6;
};

class CStar : public CKWObject2P {
 public:
  uint32_t GetType() override { return kTypeStar; }
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin) override;
  void ComputeOutline() override;
  void Select(int32_t on, tagSELECTINFO* selection) override;
  void DrawTrack(HDC dc, const view::CMapper* mapper, int32_t flag) override;
  void DrawHandles(HDC dc, const view::CMapper* mapper, int32_t flag) override;
  CKWObject* ConvertToCurve(const UndoLocation* where) override;

  // Records the old count and inner radius, takes the new ones.
  void SetPoints(int32_t count, int32_t inner_percent, const UndoLocation* where);
  using CKWObject2P::SetPoints;
  int32_t Points() const { return points_; }
  int32_t InnerPercent() const { return inner_; }

 private:
  int32_t points_ = 5;
  int32_t inner_ = 30;
};

void PolygonSaveUndoCorners(CKWDoc* document, const UndoLocation* where, int32_t count);
void StarSaveUndoPoints(CKWDoc* document, const UndoLocation* where, int32_t count, int32_t inner_percent);

}  // namespace vexport
