// SPDX-License-Identifier: GPL-3.0-or-later
// `CBitmapObj`, a raster image placed on a page: a bitmap style of the document's style manager
// drawn into the object's four-point frame in a drawing mode. The object keeps no pixels, only
// the frame, the style reference and the mode; it takes shadow and transparency styles, no fill
// and no pen.
#pragma once

#include <cstdint>

#include "kba/vector/objects/shape_frame.h"

DEFINE_GUID(CLSID_BitmapObj, 0x1BE7FFDA, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(CLSID_BmpShapeTool, 0x1BE7FFE2, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);

// The shape group's control of the drawing mode.
constexpr uint32_t kPanelBitmapMode = 139;

class CBitmapObj final : public CStdShapeObj4P {
 public:
  ~CBitmapObj() override;

  HRESULT GetClassID(GUID* clsid) override;
  HRESULT GetToolClassID(GUID* clsid) override;
  int GetType() override { return kObjectBitmap; }
  HRESULT CanApplyRecord(uint32_t type, uint32_t options) override;
  HRESULT ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) override;
  HRESULT GetRecordSize(uint32_t type, uint32_t* size, int no_styles) override;
  HRESULT PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) override;
  HRESULT GetStyle(uint32_t kind, uint32_t* id) override;
  HRESULT GetBounds(RECT* bounds, uint32_t selector) override;
  HRESULT Draw(IOrvDrawContext* context) override;
  HRESULT OnPropertyChanged(uint32_t kind, intptr_t value, IOrvUIManager* manager, uint32_t group, uint32_t control,
                            int* changed, RECT* invalid) override;
  HRESULT InitProperties(IOrvSelection* selection, int active) override;
  HRESULT QueryCommand(uint32_t capability) override;
  HRESULT EmbedImage(void* argument) override;
  HRESULT LinkImage(void* argument) override;
  uint32_t StyleMask() override { return kMaskTransparency | kMaskShadow; }
  void SetExtraStyle(IOrvStyleManager* manager, uint32_t kind, uint32_t id) override;
  uint32_t CountStyleRefs(uint32_t* count) override;
  void WriteStyleRefs(uint32_t* index, tagORVTRANSPORTHEADER_RT* record) override;
  HRESULT Rebuild() override;

 private:
  // Embeds the linked image into the bitmap style, or keeps only the link; the style manager
  // answers a changed copy when others share the style.
  HRESULT ChangeImageStorage(bool embed);
  uint32_t OwnRecordSize() const { return draw_mode_ ? 80 : 76; }

  RECT box_{};
  uint32_t bitmap_id_ = kNoStyle;
  uint32_t draw_mode_ = 0;  // the drawing mode in the low 4 bits, the rest passed through
};

IUnknown* KvdConstructBitmapObj(int);
