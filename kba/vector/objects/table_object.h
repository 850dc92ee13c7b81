// SPDX-License-Identifier: GPL-3.0-or-later
// `CTableObj`, a table in a four-point frame: its table data block (held by the object, with a
// style use for every index of the block), its record (type 59 with the block inside), its
// geometry and drawn bounds and its drawing: frame, cell backgrounds, border lines and cell
// texts through a draw context.
#pragma once

#include <cstdint>
#include <memory>

#include "kba/table_data.h"
#include "kba/vector/objects/shape_frame.h"

DEFINE_GUID(CLSID_TableObj, 0x1BE7FFDF, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_TableShapeTool, 0x1BE7FFE0, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);

class CTableObj : public CStdShapeObj4P {
 public:
  ~CTableObj() override;

  HRESULT GetClassID(GUID* clsid) override;
  int GetType() override { return kObjectTable; }
  HRESULT CanApplyRecord(uint32_t type, uint32_t options) override;
  HRESULT ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) override;
  HRESULT GetRecordSize(uint32_t type, uint32_t* size, int no_styles) override;
  HRESULT PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) override;
  HRESULT GetBounds(RECT* bounds, uint32_t selector) override;
  HRESULT Draw(IOrvDrawContext* context) override;
  HRESULT GetToolClassID(GUID* clsid) override;
  uint32_t StyleMask() override { return kMaskFill | kMaskPen | kMaskTransparency | kMaskShadow; }
  void OnPenChanged() override { RecalcBounds(); }
  HRESULT Rebuild() override;

 private:
  struct BlockFree {
    void operator()(tagTABLEDATA_RT* block) const { tableFree(block); }
  };
  HRESULT LoadTable(const tagORVTRANSPORTHEADER_RT* record);
  // Replaces the block by the record's, moving the style uses: an index whose style takes no
  // use (none in the document) becomes -1, so that every index the block keeps holds one.
  HRESULT TakeBlock(const tagTABLEDATA_RT* source);
  void ReleaseBlockStyles();
  void RecalcBounds();
  uint32_t RecordSize(int no_styles);

  RECT geometry_bounds_{};
  RECT drawn_bounds_{};
  std::unique_ptr<tagTABLEDATA_RT, BlockFree> block_;
};

// The constructor for the engine's class table: a new table without a block or references.
IUnknown* KvdConstructTableObj(int);
// Makes the table creatable by class identifier (or not again).
void KvdRegisterTableClass(bool registered);
