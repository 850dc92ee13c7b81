// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/std_shape_obj.h"

#include "kba/style_create.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_transport.h"
#include "kba/style_records.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/model/color.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/objects/object_undo.h"
#include "kba/vector/styles/packed_record.h"
#include "kba/vector/styles/style_records_layout.h"

namespace {

// Record 70's target word: the low byte chooses, the remove bit takes the style away.
constexpr uint32_t kColorTargetPen = 1;
constexpr uint32_t kColorTargetFill = 2;
constexpr uint32_t kColorRemove = 0x100;
// Smallest size a colour record may have: the header, the 4-byte target word at offset 36 and the
// colour behind it at offset 40.
constexpr uint32_t kColorRecordSize = kRecordPayloadAt + 4 + sizeof(tagCOLORDATALITE);

// The block of tool event 425.
struct ObjectEventBlock {
  uint32_t size = 20;
  uint32_t kind = 1;
  const tagOBJECTDATA* object = nullptr;
};

// Answers 0 for a kind outside the four, so testing the result against any StyleMask fails.
uint32_t MaskOfKind(uint32_t kind) {
  switch (kind) {
    case kStyleKindFill: return kMaskFill;
    case kStyleKindPen: return kMaskPen;
    case kStyleKindShadow: return kMaskShadow;
    case kStyleKindTransparency: return kMaskTransparency;
    default: return 0;
  }
}

// Whether style `id` is of the class a kind takes: a pen style for the pen, a fill style (the
// fill and the transparency are one class of style) for the fill and the transparency, a shadow
// style for the shadow. A record may name any id; the data of another class is not read as this
// kind's.
bool StyleFitsKind(IOrvStyleManager* manager, uint32_t id, uint32_t kind) {
  // The default branch also takes kinds outside the four; ApplyStyle sends those to SetExtraStyle
  // before it asks here.
  switch (kind) {
    case kStyleKindPen: return StyleIsOfClass(manager, id, {&CLSID_ObjPenStyle});
    case kStyleKindShadow: return StyleIsOfClass(manager, id, {&CLSID_ObjShadowStyle});
    default: return StyleIsOfClass(manager, id, {&CLSID_ObjFillStyle, &CLSID_ObjTranspStyle});
  }
}

}  // namespace

// ReleaseStyles works on the ids directly and not through ApplyStyle: by now the derived part of
// the object is gone, and ApplyStyle calls StyleMask, which is pure virtual in this class.
CStdShapeObj::~CStdShapeObj() { ReleaseStyles(); }

void CStdShapeObj::ReleaseStyles() {
  // The uses are counted in the document's style manager, so without a document there is nowhere
  // to give them back. The link is weak, so a linked document has to outlive this object.
  if (!document_) return;
  IOrvStyleManager* manager = StyleManager();
  for (uint32_t* id : {&fill_id_, &pen_id_, &transparency_id_, &shadow_id_}) {
    if (manager && *id != kNoStyle) manager->ReleaseUse(*id);
    *id = kNoStyle;
  }
  if (manager) manager->Release();
}

IOrvStyleManager* CStdShapeObj::StyleManager() const {
  // The manager comes with a reference for the caller, who must release it; null stands for both
  // no document and a failed request.
  IOrvStyleManager* manager = nullptr;
  if (!document_ || FAILED(document_->GetStyleManager(&manager))) return nullptr;
  return manager;
}

HRESULT CStdShapeObj::SetDocument(IUnknown* document) {
  if (!document) return E_INVALIDARG;
  void* found = nullptr;
  // A failed query returns before document_ is touched, so an earlier link stays in place.
  const HRESULT queried = document->QueryInterface(IID_IOrvDocument, &found);
  if (FAILED(queried)) return queried;
  document_ = static_cast<IOrvDocument*>(found);
  document_->Release();  // the link is weak: the document owns the object
  return queried;
}

HRESULT CStdShapeObj::GetClassID(GUID* clsid) { return clsid ? E_FAIL : E_INVALIDARG; }

HRESULT CStdShapeObj::SetObjectData(const tagOBJECTDATA* data) {
  // Null clears the placement: Placed() then answers false, and RecordDataUndo and NotifyChanged
  // do nothing.
  object_data_ = data ? *data : tagOBJECTDATA{};
  return S_OK;
}

HRESULT CStdShapeObj::CanApplyRecord(uint32_t, uint32_t) { return S_FALSE; }

HRESULT CStdShapeObj::ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) {
  // The record is checked before any field is read; the cases below rely on its style arrays lying
  // inside it.
  if (!RecordSound(record)) return E_INVALIDARG;
  switch (RecordType(record->type)) {
    case kRecordApplyStyles:
      // The undo record keeps the style references: undoing gives the earlier styles back.
      RecordDataUndo(0);
      ApplyStyleRefs(record);
      NotifyChanged();
      return S_OK;
    case kRecordApplyColor: {
      // Tested before the undo step is recorded, so a record too short for its colour leaves
      // neither an undo record nor a change.
      if (record->size < kColorRecordSize) return E_INVALIDARG;
      RecordDataUndo(0);
      const HRESULT applied = ApplyColor(record);
      NotifyChanged();
      return applied;
    }
    default: return E_INVALIDARG;
  }
}

HRESULT CStdShapeObj::ApplyColor(const tagORVTRANSPORTHEADER_RT* record) {
  const uint32_t target = RecordGet<uint32_t>(record, kRecordPayloadAt);
  const auto color = RecordGet<tagCOLORDATALITE>(record, kRecordPayloadAt + 4);
  // The target word carries two things: 0x102, for example, gives 2 here, the fill, while its
  // 0x100 bit asks for removal. The whole word goes on as `options` so that the bit can be tested
  // there.
  const uint32_t which = target & 0xFF;
  if (which != kColorTargetPen && which != kColorTargetFill) return E_UNEXPECTED;
  IOrvStyleManager* manager = StyleManager();
  if (!manager) return E_UNEXPECTED;
  const HRESULT applied =
      which == kColorTargetFill ? ApplyFillColor(manager, target, color) : ApplyPenColor(manager, target, color);
  manager->Release();
  return applied;
}

HRESULT CStdShapeObj::ApplyFillColor(IOrvStyleManager* manager, uint32_t options, const tagCOLORDATALITE& color) {
  // S_FALSE tells the caller that the class has no fill, which is not an error.
  if (!(StyleMask() & kMaskFill)) return S_FALSE;
  if (options & kColorRemove) {
    ApplyStyle(manager, kStyleKindFill, kNoStyle);
    return S_OK;
  }
  uint32_t created = kNoStyle;
  const HRESULT made = KvdWithPackedRecord(
      [&](void* b, uint32_t s) { return stylePackSolidFill2(b, s, &color, kRecordFill, 0); },
      [&](const tagORVTRANSPORTHEADER_RT* r) { return styleCreate(&created, manager, CLSID_ObjFillStyle, r); });
  if (FAILED(made)) return made;
  // ApplyStyle adds the object's own use first, and only then is the use from the creation given
  // back. In the opposite order the new style could lose its last use before the object holds it.
  // If ApplyStyle refuses the style, the release still keeps the creation's use from leaking.
  ApplyStyle(manager, kStyleKindFill, created);
  manager->ReleaseUse(created);
  return S_OK;
}

// Works in three ways: removal empties the slot, an object without a pen gets a new one in the
// colour, and an existing pen is edited so that only its colour changes and its other data stay.
HRESULT CStdShapeObj::ApplyPenColor(IOrvStyleManager* manager, uint32_t options, const tagCOLORDATALITE& color) {
  if (!(StyleMask() & kMaskPen)) return S_FALSE;
  if (options & kColorRemove) {
    ApplyStyle(manager, kStyleKindPen, kNoStyle);
    return S_OK;
  }
  if (pen_id_ == kNoStyle) {
    uint32_t created = kNoStyle;
    const HRESULT made = KvdWithPackedRecord(
        [&](void* b, uint32_t s) {
          return stylePackPen2(b, s, kNoStyle, kNoStyle, 0, &color, 2, 0, 2, 0.0f, 0.0f, 1.0f, kNoStyle, kNoStyle, 0);
        },
        [&](const tagORVTRANSPORTHEADER_RT* r) { return styleCreate(&created, manager, CLSID_ObjPenStyle, r); });
    if (FAILED(made)) return made;
    ApplyStyle(manager, kStyleKindPen, created);
    manager->ReleaseUse(created);
    return S_OK;
  }
  // EditStyleData works on a private copy while other objects use the same pen, so their colour
  // stays as it is. It may write a different id into pen_id_.
  const HRESULT edited = EditStyleData(manager, &pen_id_, [&](IOrvStyle* style, void* data) {
    static_cast<tagORVPENSTYLEDATA*>(data)->color = color;
    uint32_t start = kNoStyle, end = kNoStyle;
    style->GetRef(0, &start);
    style->GetRef(1, &end);
    // Both references must read 0 for the pair to be replaced: start 0 with end 7 leaves the two
    // as they are.
    if (start == 0 && end == 0) style->SetRef(0, kNoStyle), style->SetRef(1, kNoStyle);
  });
  // This path does not go through ApplyStyle, so the hook is called here. It runs after a failed
  // edit too, because when only the final commit fails pen_id_ already holds the edited copy's id.
  OnPenChanged();
  return edited;
}

void CStdShapeObj::ApplyStyleRefs(const tagORVTRANSPORTHEADER_RT* record) {
  IOrvStyleManager* manager = StyleManager();
  // Pairs are taken in record order, so of two pairs of one kind the last accepted one stays. A
  // refused pair does not stop those after it, and no result is reported.
  for (uint32_t i = 0; i < record->count; ++i) {
    const StyleRef ref = RecordStyleRef(record, i);
    ApplyStyle(manager, ref.kind, ref.id);
  }
  if (manager) manager->Release();
}

uint32_t* CStdShapeObj::StyleSlot(uint32_t kind) {
  switch (kind) {
    case kStyleKindFill: return &fill_id_;
    case kStyleKindPen: return &pen_id_;
    case kStyleKindShadow: return &shadow_id_;
    case kStyleKindTransparency: return &transparency_id_;
    default: return nullptr;
  }
}

// A refused id, whether of a wrong class or one whose use cannot be added, leaves the earlier
// style in the slot. The id kNoStyle skips those checks and just empties the slot.
void CStdShapeObj::ApplyStyle(IOrvStyleManager* manager, uint32_t kind, uint32_t id) {
  uint32_t* slot = StyleSlot(kind);
  if (!slot) {
    SetExtraStyle(manager, kind, id);
    return;
  }
  if (!(StyleMask() & MaskOfKind(kind))) return;
  // The new use first: the same id given again keeps its style alive.
  if (id != kNoStyle && (!StyleFitsKind(manager, id, kind) || FAILED(manager->AddUse(id)))) return;
  // With the same id given again, a style with one use goes to two above and back to one here;
  // releasing first would have dropped it to zero.
  if (*slot != kNoStyle && manager) manager->ReleaseUse(*slot);
  *slot = id;
  if (kind == kStyleKindPen) OnPenChanged();
}

void CStdShapeObj::SetExtraStyle(IOrvStyleManager*, uint32_t, uint32_t) {}

HRESULT CStdShapeObj::GetRecordSize(uint32_t, uint32_t* size, int) { return size ? E_NOTIMPL : E_INVALIDARG; }

HRESULT CStdShapeObj::PackRecord(uint32_t, uint32_t, tagORVTRANSPORTHEADER_RT* record, int) {
  return record ? E_NOTIMPL : E_INVALIDARG;
}

// The id is handed out without an added use, so a caller who keeps it must add one. An empty slot
// still writes kNoStyle to `id`, with S_FALSE.
HRESULT CStdShapeObj::GetStyle(uint32_t kind, uint32_t* id) {
  uint32_t* slot = StyleSlot(kind);
  if (!slot || !id) return E_INVALIDARG;
  *id = *slot;
  return *slot == kNoStyle ? S_FALSE : S_OK;
}

HRESULT CStdShapeObj::GetFramePoints(POINT** frame) {
  if (frame) *frame = nullptr;
  return E_FAIL;
}

HRESULT CStdShapeObj::SetFramePoints(const POINT*) { return S_FALSE; }

HRESULT CStdShapeObj::GetBounds(RECT* bounds, uint32_t selector) {
  // With kBoundsMerge the rectangle holds an extent gathered earlier, so an object without bounds
  // must leave it alone; otherwise the caller gets an empty one.
  if (bounds && !(selector & kBoundsMerge)) *bounds = RECT{};
  return S_FALSE;
}

HRESULT CStdShapeObj::GetAnchor(POINT* anchor) { return anchor ? S_FALSE : E_INVALIDARG; }

HRESULT CStdShapeObj::HitTest(const POINT*, int, uint32_t, int*) { return S_FALSE; }

HRESULT CStdShapeObj::MapPoints(const POINT*, const POINT*, const POINT*, const POINT*, const POINT*, const POINT*,
                                const POINT*, const POINT*) {
  return S_FALSE;
}

HRESULT CStdShapeObj::Transform(const tagTRANSFORMMATRIX2D* matrix) {
  // Only the styles follow the matrix here. S_FALSE comes back even when one of them changed, as
  // the base has no geometry to move.
  if (matrix) TransformStyles(matrix);
  return S_FALSE;
}

HRESULT CStdShapeObj::NormalizeFrame() { return S_FALSE; }

HRESULT CStdShapeObj::Draw(IOrvDrawContext*) { return S_OK; }

HRESULT CStdShapeObj::GetToolClassID(GUID* clsid) {
  if (clsid) *clsid = GUID{};
  return S_FALSE;
}

HRESULT CStdShapeObj::OnPropertyChanged(uint32_t, intptr_t, IOrvUIManager*, uint32_t, uint32_t, int*, RECT*) {
  return S_FALSE;
}

HRESULT CStdShapeObj::InitProperties(IOrvSelection*, int) { return S_FALSE; }

// The type behind `argument` depends on the command and cannot be checked here, so the caller must
// pair them correctly. An unknown command gives E_NOTIMPL, while most known ones a class does not
// override give S_FALSE.
HRESULT CStdShapeObj::Command(uint32_t command, void* argument) {
  switch (command) {
    // The capability number travels in the pointer value itself; it must not be dereferenced.
    case kCommandQuery: return QueryCommand(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument)));
    case kCommandIsOnEndPoint: return IsOnEndPoint(static_cast<const tagOBJECTENDPOINTTEST*>(argument));
    case kCommandAddToPath: return AddToPath(static_cast<IUnknown*>(argument));
    case kCommandGetLineEnds: return GetLineEnds(static_cast<POINT*>(argument));
    case kCommandEmbedImage: return EmbedImage(argument);
    case kCommandLinkImage: return LinkImage(argument);
    case kCommandHasOutline: return HasOutline();
    default: return E_NOTIMPL;
  }
}

HRESULT CStdShapeObj::QueryCommand(uint32_t) { return S_FALSE; }
HRESULT CStdShapeObj::IsOnEndPoint(const tagOBJECTENDPOINTTEST*) { return S_FALSE; }
HRESULT CStdShapeObj::AddToPath(IUnknown*) { return S_FALSE; }
HRESULT CStdShapeObj::GetLineEnds(POINT*) { return S_FALSE; }
HRESULT CStdShapeObj::HasOutline() { return S_FALSE; }
HRESULT CStdShapeObj::EmbedImage(void*) { return S_OK; }
HRESULT CStdShapeObj::LinkImage(void*) { return S_OK; }

// Counts by what the class can have, not by what is set: a class with fill and pen adds 2 even
// when both ids are kNoStyle. It adds to the caller's count, which must therefore start at a
// defined value.
uint32_t CStdShapeObj::CountStyleRefs(uint32_t* count) {
  const uint32_t mask = StyleMask();
  for (uint32_t bit : {kMaskFill, kMaskPen, kMaskTransparency, kMaskShadow}) {
    if (mask & bit) ++*count;
  }
  return mask;
}

uint32_t CStdShapeObj::StyleRefsSize() {
  uint32_t count = 0;
  CountStyleRefs(&count);
  // Each style takes a 4-byte id and a 4-byte kind, so two styles need 16 bytes.
  return 8 * count;
}

// Must write exactly as many pairs as CountStyleRefs counts, since the arrays are sized from that
// count; a class that overrides one has to keep the other in step. Empty slots are written as
// kNoStyle, which clears the style when the record is applied.
void CStdShapeObj::WriteStyleRefs(uint32_t* index, tagORVTRANSPORTHEADER_RT* record) {
  const uint32_t mask = StyleMask();
  const struct {
    uint32_t bit, id, kind;
  } refs[] = {{kMaskFill, fill_id_, kStyleKindFill},
              {kMaskPen, pen_id_, kStyleKindPen},
              {kMaskTransparency, transparency_id_, kStyleKindTransparency},
              {kMaskShadow, shadow_id_, kStyleKindShadow}};
  for (const auto& ref : refs) {
    if (!(mask & ref.bit)) continue;
    RecordPut<uint32_t>(record, record->ids + 4 * uint64_t{*index}, ref.id);
    RecordPut<uint32_t>(record, record->slots + 4 * uint64_t{*index}, ref.kind);
    ++*index;
  }
}

// The caller's buffer must hold fixed + variable + 8 × count bytes. With fixed 84, variable 0 and
// two styles, the size is 100, the ids start at 84 and the kinds at 92, both counted from the
// start of the record.
void CStdShapeObj::WriteRecordHeader(tagORVTRANSPORTHEADER_RT* record, uint32_t fixed, uint32_t variable,
                                     uint32_t count, uint32_t type, uint32_t flag, int no_styles) {
  const uint32_t styles = no_styles ? 0 : count;
  record->size = fixed + variable + 8 * styles;
  record->type = type;
  record->flag = flag;
  record->count = styles;
  record->ids = styles ? uint64_t{fixed} + variable : 0;
  record->slots = styles ? record->ids + 4 * uint64_t{styles} : 0;
  record->id = kNoStyle;
  // Without styles the array offsets are 0, and writing pairs there would overwrite the header.
  if (!styles) return;
  uint32_t index = 0;
  WriteStyleRefs(&index, record);
}

// Has to be called before the change, so that the undo record holds the earlier state.
void CStdShapeObj::RecordDataUndo(int no_styles) {
  if (Placed()) ObjectUndoData(document_, &object_data_, no_styles);
}

HRESULT PickStyleThroughHost(IUnknown* document, uint32_t kind, uint32_t* id) {
  if (!document || !id) return E_INVALIDARG;
  COrvSmartPtr<IOrvTransportCore> core;
  COrvSmartPtr<IOrvTool> host;
  void* found = nullptr;
  HRESULT result = document->QueryInterface(IID_IOrvTransportCore, &found);
  if (FAILED(result)) return result;
  // Attach takes over the reference the query added, so each early return below gives it back.
  core.Attach(static_cast<IOrvTransportCore*>(found));
  result = document->QueryInterface(IID_IOrvToolHost, &found);
  if (FAILED(result)) return result;
  host.Attach(static_cast<IOrvTool*>(found));
  tagORVEVENT_STYLEQUERY block{sizeof block, 1, core.get(), nullptr, kind, kNoStyle};
  result = core->OpenDocumentChannel(&block.channel);
  if (FAILED(result)) return result;
  // The event's own result is not used: the block's answer starts as kNoStyle and keeps that value
  // unless the host fills it in.
  host->OnEvent(nullptr, kToolEventPickStyle, &block);
  core->CloseChannel(block.channel, 0);
  *id = block.answer;
  return block.answer == kNoStyle ? S_FALSE : S_OK;
}

void CStdShapeObj::NotifyChanged() {
  if (!Placed() || !document_) return;
  void* found = nullptr;
  if (FAILED(document_->QueryInterface(IID_IOrvToolHost, &found)) || !found) return;
  auto* host = static_cast<IOrvTool*>(found);
  ObjectEventBlock block;
  // The block and the data it points to belong to this call and this object, so the host may read
  // them only during the event.
  block.object = &object_data_;
  host->OnEvent(nullptr, kToolEventObjectChanged, &block);
  host->Release();
}

bool CStdShapeObj::MakePenPack(PenPackHolder* holder) const {
  if (pen_id_ == kNoStyle) return false;
  IOrvStyleManager* manager = StyleManager();
  if (!manager) return false;
  const bool made = LookUpPenPack(manager, pen_id_, 1, holder);
  manager->Release();
  return made;
}
