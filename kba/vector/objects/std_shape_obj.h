// SPDX-License-Identifier: GPL-3.0-or-later
// `CStdShapeObj`, the common implementation of the drawing-object interface: the object's
// place, its weak link to its document, its four style references held in the document's style
// manager, the apply-colour and apply-styles records, the record header writer, the style
// transformation that keeps turning gradients and scaling pens in step with a matrix, and the
// change notification to the document's tool host.
#pragma once

#include <cstdint>

#include "kba/orv_document.h"
#include "kba/orv_object.h"
#include "kba/orv_unknown.h"
#include "kba/styles.h"
#include "kba/vector/render/style_lookup.h"

struct tagTRANSFORMMATRIX2D;

// Style mask bits (StyleMask).
constexpr uint32_t kMaskFill = 0x1;
constexpr uint32_t kMaskPen = 0x2;
constexpr uint32_t kMaskTransparency = 0x4;
constexpr uint32_t kMaskShadow = 0x8;

// The payload of every object record starts here, after the 36-byte header.
constexpr uint32_t kRecordPayloadAt = 36;

// The rotation and scale a matrix gives an object, measured on its geometry bounds.
struct MeasuredTurn {
  double angle = 0;
  double scale = 1;
  bool mirrors = false;
};

// The tool host's current style of a kind (16 and 17 for text frames, 10 fill and 12 pen for
// typed text), asked with tool event 432 over a channel of the document's transport core.
// S_OK with the style in `id` (one use added by the host), S_FALSE when the host has none.
constexpr uint32_t kToolEventPickStyle = 432;
HRESULT PickStyleThroughHost(IUnknown* document, uint32_t kind, uint32_t* id);

// Edits the data of style *id through a private copy (or the style itself while it has one use)
// and commits it with merging: *id becomes the finished style's, which takes over the use of the
// old one. `edit(style, data)` changes the data in place.
template <typename Edit>
HRESULT EditStyleData(IOrvStyleManager* manager, uint32_t* id, Edit edit) {
  uint32_t edited = kNoStyle;
  IOrvStyle* style = nullptr;
  HRESULT result = manager->EditStyle(*id, &edited, &style, 1);
  if (FAILED(result)) return result;
  void* data = nullptr;
  if (SUCCEEDED(style->GetData(&data)) && data) edit(style, data);
  style->Release();
  uint32_t finished = kNoStyle;
  result = manager->EditStyle(edited, &finished, nullptr, 0);
  *id = SUCCEEDED(result) ? finished : edited;
  return FAILED(result) ? result : S_OK;
}

class CStdShapeObj : public COrvUnknown<IOrvObject, IID_IOrvObject> {
 public:
  CStdShapeObj() = default;
  ~CStdShapeObj() override;

  HRESULT SetDocument(IUnknown* document) override;
  HRESULT GetClassID(GUID* clsid) override;
  HRESULT SetObjectData(const tagOBJECTDATA* data) override;
  int GetType() override { return kObjectBase; }
  HRESULT CanApplyRecord(uint32_t type, uint32_t options) override;
  HRESULT ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) override;
  HRESULT GetRecordSize(uint32_t type, uint32_t* size, int no_styles) override;
  HRESULT PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) override;
  HRESULT GetStyle(uint32_t kind, uint32_t* id) override;
  HRESULT GetFramePoints(POINT** frame) override;
  HRESULT SetFramePoints(const POINT* frame) override;
  HRESULT GetBounds(RECT* bounds, uint32_t selector) override;
  HRESULT GetAnchor(POINT* anchor) override;
  HRESULT HitTest(const POINT* point, int tolerance, uint32_t options, int* hit_code) override;
  HRESULT MapPoints(const POINT* s0, const POINT* s1, const POINT* s2, const POINT* s3, const POINT* d0,
                    const POINT* d1, const POINT* d2, const POINT* d3) override;
  HRESULT Transform(const tagTRANSFORMMATRIX2D* matrix) override;
  HRESULT NormalizeFrame() override;
  HRESULT Draw(IOrvDrawContext* context) override;
  HRESULT GetToolClassID(GUID* clsid) override;
  HRESULT OnPropertyChanged(uint32_t kind, intptr_t value, IOrvUIManager* manager, uint32_t group, uint32_t control,
                            int* changed, RECT* invalid) override;
  HRESULT InitProperties(IOrvSelection* selection, int active) override;
  HRESULT Command(uint32_t command, void* argument) override;

  // The operations Command reaches, overridden by the classes that have them.
  virtual HRESULT QueryCommand(uint32_t capability);
  virtual HRESULT IsOnEndPoint(const tagOBJECTENDPOINTTEST* test);
  virtual HRESULT AddToPath(IUnknown* container);
  virtual HRESULT GetLineEnds(POINT* ends);
  virtual HRESULT HasOutline();
  virtual HRESULT EmbedImage(void* argument);
  virtual HRESULT LinkImage(void* argument);
  // Which of the four styles the class has (kMask... bits).
  virtual uint32_t StyleMask() = 0;
  // A style of a kind beyond the four (bitmaps take kind 5); the base ignores it.
  virtual void SetExtraStyle(IOrvStyleManager* manager, uint32_t kind, uint32_t id);
  // Adds one to the count for each of the four mask bits the class has and answers the mask.
  virtual uint32_t CountStyleRefs(uint32_t* count);
  // The (id, kind) pairs from *index on in the record's arrays: fill, pen, transparency, shadow.
  virtual void WriteStyleRefs(uint32_t* index, tagORVTRANSPORTHEADER_RT* record);
  virtual void OnPenChanged() {}

 protected:
  // The header of a record of `fixed` + `variable` bytes and its style arrays behind them.
  void WriteRecordHeader(tagORVTRANSPORTHEADER_RT* record, uint32_t fixed, uint32_t variable, uint32_t count,
                         uint32_t type, uint32_t flag, int no_styles);
  // 8 × the style count: the bytes of the two style arrays.
  uint32_t StyleRefsSize();
  // Applies each (id, kind) pair of the record's arrays that the class has.
  void ApplyStyleRefs(const tagORVTRANSPORTHEADER_RT* record);
  void ApplyStyle(IOrvStyleManager* manager, uint32_t kind, uint32_t id);
  // A data undo record when the object is placed in a document.
  void RecordDataUndo(int no_styles);
  // Tool event 425 to the document's tool host when the object is placed.
  void NotifyChanged();
  // Runs the style transformation for the matrix: true when a style changed (a data undo record
  // then covers the whole change).
  bool TransformStyles(const tagTRANSFORMMATRIX2D* matrix);
  MeasuredTurn MeasureRotationScale(const tagTRANSFORMMATRIX2D* matrix);
  // The document's style manager with a reference, or null.
  IOrvStyleManager* StyleManager() const;
  bool Placed() const { return object_data_.holder != nullptr; }
  bool HasPen() const { return pen_id_ != kNoStyle; }
  bool HasFill() const { return fill_id_ != kNoStyle; }
  // The pen pack of the pen, or false without one.
  bool MakePenPack(PenPackHolder* holder) const;

  tagOBJECTDATA object_data_{};
  IOrvDocument* document_ = nullptr;
  uint32_t fill_id_ = kNoStyle;
  uint32_t pen_id_ = kNoStyle;
  uint32_t transparency_id_ = kNoStyle;
  uint32_t shadow_id_ = kNoStyle;

 private:
  HRESULT ApplyColor(const tagORVTRANSPORTHEADER_RT* record);
  HRESULT ApplyFillColor(IOrvStyleManager* manager, uint32_t options, const tagCOLORDATALITE& color);
  HRESULT ApplyPenColor(IOrvStyleManager* manager, uint32_t options, const tagCOLORDATALITE& color);
  void ReleaseStyles();
  uint32_t* StyleSlot(uint32_t kind);
};
