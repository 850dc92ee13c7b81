// SPDX-License-Identifier: GPL-3.0-or-later
// `CStdShapeObj4P`, a drawing object with a four-point frame (point 0 the corner that started
// top-left, then clockwise) and a nominal width and height: frame access, the frame hit test,
// matrix and envelope transforms and the normalisation of a distorted frame.
#pragma once

#include "kba/vector/objects/std_shape_obj.h"

class CStdShapeObj4P : public CStdShapeObj {
 public:
  HRESULT GetFramePoints(POINT** frame) override;
  HRESULT SetFramePoints(const POINT* frame) override;
  HRESULT GetAnchor(POINT* anchor) override;
  HRESULT HitTest(const POINT* point, int tolerance, uint32_t options, int* hit_code) override;
  HRESULT MapPoints(const POINT* s0, const POINT* s1, const POINT* s2, const POINT* s3, const POINT* d0,
                    const POINT* d1, const POINT* d2, const POINT* d3) override;
  HRESULT Transform(const tagTRANSFORMMATRIX2D* matrix) override;
  HRESULT NormalizeFrame() override;
  // Brings the class's geometry in line with a new frame or data.
  virtual HRESULT Rebuild() = 0;

 protected:
  // Reads the nominal size and the frame from an object record.
  void LoadFrame(const tagORVTRANSPORTHEADER_RT* record);
  // Writes them into one.
  void PackFrame(tagORVTRANSPORTHEADER_RT* record) const;
  // Every frame point carried from the source quadrilateral to the destination.
  void MapFrame(const POINT* source, const POINT* destination);

  POINT frame_[4]{};
  int32_t nominal_width_ = 0;
  int32_t nominal_height_ = 0;
};
