// SPDX-License-Identifier: GPL-3.0-or-later
// `CBeginGroupBlend`, the begin marker of a blend: a group of a start shape, a path and an end
// shape, with the blend's own data block (step count, turn and intermediate colour stops).
#pragma once

#include <cstdint>
#include <memory>

#include "kba/vector/objects/group_objects.h"
#include "kba/vector/objects/shape_panel.h"

// The blend's items of the shape group: its step count, its turn (float radians), its colour
// stops with the start and end colours (the address of an array of 16-byte stops) and their
// count.
enum : uint32_t {
  kPanelBlendSteps = 120,
  kPanelBlendTurn = 121,
  kPanelBlendStops = 122,
  kPanelBlendStopCount = 123,
};

// The blend's data block as records carry it: a u32 length, the block's own address when it was
// last made valid (unaligned), the count k of intermediate colour stops, the address of the stop
// array (normally the block + 32, or null), the step count, the turn (float radians), then k
// stops of 16 bytes (the colour as a fill stores it and a float position).
struct tagORVBLENDDATA_RT;
constexpr uint32_t kBlendDataHeadSize = 32;
constexpr uint32_t kBlendStopSize = 16;

// Makes a block valid where it lies: its length must be the head and its k stops exactly, and
// the stop address is computed from the layout (the block + 32, or null when it holds none),
// whatever the stored addresses say. S_OK; E_INVALIDARG for null or a length that does not fit
// its count.
HRESULT blendValidateData(tagORVBLENDDATA_RT* block, uint32_t room);

class CBeginGroupBlend : public CBeginGroupObj {
 public:
  HRESULT GetClassID(GUID* clsid) override;
  HRESULT GetToolClassID(GUID* clsid) override;
  int GetType() override { return kObjectBlendBegin; }
  HRESULT CanApplyRecord(uint32_t type, uint32_t options) override;
  HRESULT ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) override;
  HRESULT GetRecordSize(uint32_t type, uint32_t* size, int no_styles) override;
  HRESULT PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) override;
  HRESULT GetBounds(RECT* bounds, uint32_t selector) override;
  HRESULT HitTest(const POINT* point, int tolerance, uint32_t options, int* hit_code) override;
  HRESULT Draw(IOrvDrawContext* context) override;
  HRESULT OnPropertyChanged(uint32_t kind, intptr_t value, IOrvUIManager* manager, uint32_t group, uint32_t control,
                            int* changed, RECT* invalid) override;
  HRESULT InitProperties(IOrvSelection* selection, int active) override;
  HRESULT QueryCommand(uint32_t capability) override;
  HRESULT AddToPath(IUnknown* container) override;

  // The block, or null before a blend record was loaded.
  const uint8_t* BlendData() const { return blend_data_.get(); }

 private:
  // The member outlines, the start and end shapes' styles and their packs; false unless the
  // blend has its three curve members.
  struct Gathered;
  bool Gather(Gathered* g);
  uint32_t BlendDataSize() const;
  RECT ExactBounds();
  HRESULT TakeStops(const ShapePanel& panel);
  int32_t Steps() const;
  uint32_t TurnBits() const;

  std::unique_ptr<uint8_t[]> blend_data_;
};

IUnknown* KvdConstructBeginGroupBlend(int);
