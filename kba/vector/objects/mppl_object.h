// SPDX-License-Identifier: GPL-3.0-or-later
// `CMpplObj`, a frame object whose outline is one packed poly-polyline block rebuilt from the
// frame and the class's data, with its geometry and drawn bounds kept in step, the outline hit
// test, the drawing through a draw context, the curve record (type 54) of any such outline and
// the hand-over of the outline to a path with styles.
#pragma once

#include <cstdint>
#include <memory>

#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/objects/shape_frame.h"

class CMpplObj : public CStdShapeObj4P {
 public:
  ~CMpplObj() override;

  HRESULT CanApplyRecord(uint32_t type, uint32_t options) override;
  HRESULT GetRecordSize(uint32_t type, uint32_t* size, int no_styles) override;
  HRESULT PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) override;
  HRESULT GetBounds(RECT* bounds, uint32_t selector) override;
  HRESULT GetAnchor(POINT* anchor) override;
  HRESULT HitTest(const POINT* point, int tolerance, uint32_t options, int* hit_code) override;
  HRESULT Draw(IOrvDrawContext* context) override;
  HRESULT QueryCommand(uint32_t capability) override;
  HRESULT AddToPath(IUnknown* container) override;
  HRESULT HasOutline() override;
  uint32_t StyleMask() override { return kMaskFill | kMaskPen | kMaskTransparency | kMaskShadow; }
  void OnPenChanged() override { UpdateBounds(); }
  HRESULT Rebuild() override { return BuildOutline(); }

  virtual HRESULT BuildOutline() = 0;
  virtual void UpdateBounds();
  virtual void GetExactBounds(RECT* bounds);

 protected:
  // Each setter first drops the old outline and its bounds.
  HRESULT SetOutlineFromPolyPolyline(const tagMEGAPPLINE_RT* mppl);
  // A block from a record: `size` bytes that must be one whole checked block.
  HRESULT SetOutlineFromBlock(const uint8_t* block, size_t size);
  // The older integer form with quadratic segments, made cubic.
  HRESULT SetOutlineFromIntegerBlock(const uint8_t* block, size_t size);
  // A builder's result taken over: null keeps the old outline and answers S_OK.
  HRESULT TakeBuiltOutline(tagMEGAPPLINE_RT* built);
  // The outline's poly-polyline (empty without one).
  tagMEGAPPLINE_RT Outline() const;
  // The curve record's size for a block of `block_size` bytes.
  uint32_t CurveRecordSize(int no_styles);
  void DropOutline();

  struct BlockFree {
    void operator()(uint8_t* block) const { delete[] block; }
  };
  std::unique_ptr<uint8_t[], BlockFree> outline_;
  RECT geometry_bounds_{};
  RECT drawn_bounds_{};

 private:
  // A checked copy of `size` bytes in memory of its own, or null.
  static uint8_t* CheckedBlockCopy(const uint8_t* block, size_t size);
};

// The length a block states in its first word.
uint32_t OutlineBlockSize(const uint8_t* block);
