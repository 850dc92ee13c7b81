// SPDX-License-Identifier: GPL-3.0-or-later
// `CTextObj`, the drawing object that shows a rich text: the text is a text style of the
// document's style manager, referred to by id; the object keeps the frame, the placement flags
// and the baseline path (nominal frame coordinates) the text engine lays the lines out on. It
// reads and writes the text-frame and curve records, writes the plain-text record, fits its
// baseline to the text, measures its bounds from the laid-out glyphs and draws through the draw
// context's text operation.
#pragma once

#include "kba/vector/objects/shape_frame.h"
#include "kba/vector/render/orv_path.h"
#include "platform/com/bstr.h"

struct tagTEXTPLACEMENT;

DEFINE_GUID(CLSID_TextObj, 0x1BE7FFD1, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
// The text object's own editing tool.
DEFINE_GUID(CLSID_TextTool, 0x1BE7FFE1, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);

class CTextObj final : public CStdShapeObj4P {
 public:
  ~CTextObj() override;
  HRESULT GetClassID(GUID* clsid) override;
  int GetType() override { return kObjectText; }
  HRESULT CanApplyRecord(uint32_t type, uint32_t options) override;
  HRESULT ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) override;
  HRESULT GetRecordSize(uint32_t type, uint32_t* size, int no_styles) override;
  HRESULT PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) override;
  HRESULT GetBounds(RECT* bounds, uint32_t selector) override;
  HRESULT HitTest(const POINT* point, int tolerance, uint32_t options, int* hit_code) override;
  HRESULT Draw(IOrvDrawContext* context) override;
  HRESULT GetToolClassID(GUID* clsid) override;
  HRESULT InitProperties(IOrvSelection*, int) override { return S_FALSE; }
  // A control of the document's property group: the matching text-style operation on the text.
  HRESULT OnPropertyChanged(uint32_t kind, intptr_t value, IOrvUIManager* manager, uint32_t group, uint32_t control,
                            int* changed, RECT* invalid) override;
  HRESULT QueryCommand(uint32_t capability) override { return capability == 0 ? S_OK : S_FALSE; }
  HRESULT AddToPath(IUnknown* target) override;
  uint32_t StyleMask() override { return kMaskTransparency | kMaskShadow; }
  void SetExtraStyle(IOrvStyleManager* manager, uint32_t kind, uint32_t id) override;
  uint32_t CountStyleRefs(uint32_t* count) override;
  void WriteStyleRefs(uint32_t* index, tagORVTRANSPORTHEADER_RT* record) override;
  HRESULT Rebuild() override;

  // For checks: the flags the last bounds computation left.
  bool Marked() const { return marker_; }
  bool Empty() const { return empty_; }
  uint32_t TextStyle() const { return text_style_; }

 private:
  void Placement(tagTEXTPLACEMENT* placement) const;
  // The text laid out as paths with styles into *paths (one reference), with the engine's
  // overflow flags when asked.
  HRESULT GetTextPaths(IOrvPathWithStyles** paths, uint32_t* overflow);
  void RecalcBounds();
  // The frame marker of an empty or overflowing text, on an interactive screen's device context.
  void DrawMarker(IOrvDrawContext* context);
  void FitToText();
  // The path in document coordinates (a copy), or null.
  tagMEGAPPLINE_RT* DocumentPath() const;
  HRESULT LoadFrameRecord(const tagORVTRANSPORTHEADER_RT* record);
  HRESULT LoadCurveRecord(const tagORVTRANSPORTHEADER_RT* record);
  HRESULT SetText(const tagORVTRANSPORTHEADER_RT* record);
  // One operation of the text-style interface on an editable copy of the text, which then
  // takes the copy's id; inside an undo step of the name (0: none).
  template <typename Operation>
  HRESULT ApplyTextOperation(uint32_t step_name, Operation operation);
  // A style of the kind picked through the tool host, then the text step; S_FALSE without one.
  HRESULT ApplyPickedStyle(uint32_t kind);
  HRESULT ApplyColorRecord(const tagORVTRANSPORTHEADER_RT* record);
  HRESULT ApplyStylesRecord(const tagORVTRANSPORTHEADER_RT* record);
  uint32_t PathSize() const;
  BSTR PlainText() const;

  RECT geometry_bounds_{};
  RECT drawn_bounds_{};
  uint8_t* path_ = nullptr;  // packed integer poly-polyline, nominal frame coordinates
  uint32_t flags_ = 0xA0000000;
  uint32_t text_style_ = kNoStyle;
  bool marker_ = false;
  bool empty_ = true;
};

IUnknown* KvdConstructTextObj(int);
