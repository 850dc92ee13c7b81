// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/bitmap_object.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kba/vector/objects/object_records.h"
#include "kba/vector/objects/object_undo.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/vector/objects/shape_panel.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/styles/style_records_layout.h"

namespace {

// Keeps a picture's four corners, its use of a bitmap style and its mode word in step between
// records, drawing and the shape panel. Loading takes the style references, the frame and the
// mode, then Rebuild derives box_, which the bounds and the invalidated area are answered from.
// Packing writes the same layout back, with the mode word present only when it is nonzero. A panel
// edit changes the low mode bits alone, and embedding or linking can change which style id is
// held. SetExtraStyle and the destructor pair each use they take with a release.
constexpr uint32_t kDrawModeAt = 76;
constexpr uint32_t kModeMask = 0xF;
// "Bitmap Mode"
constexpr uint32_t kUndoNameBitmapMode = 2763;

HRESULT Answer(GUID* out, const GUID& id) {
  if (!out) return E_INVALIDARG;
  *out = id;
  return S_OK;
}

// The bytes of a record before its style arrays (all of it without styles).
uint32_t PayloadEnd(const tagORVTRANSPORTHEADER_RT* record) {
  // Clamped so that a style offset beyond the record cannot extend the payload: ids 200 in a
  // record of size 96 gives 96, ids 80 gives 80.
  return record->count ? static_cast<uint32_t>(std::min<uint64_t>(record->ids, record->size)) : record->size;
}

// Type 0 asks for the object's own record form.
bool OwnType(uint32_t type) { return type == 0 || type == kRecordBitmapObject; }

}  // namespace

CBitmapObj::~CBitmapObj() {
  if (bitmap_id_ == kNoStyle) return;
  if (IOrvStyleManager* manager = StyleManager()) {
    manager->ReleaseUse(bitmap_id_);
    manager->Release();
  }
  bitmap_id_ = kNoStyle;
}

HRESULT CBitmapObj::GetClassID(GUID* clsid) { return Answer(clsid, CLSID_BitmapObj); }
HRESULT CBitmapObj::GetToolClassID(GUID* clsid) { return Answer(clsid, CLSID_BmpShapeTool); }

HRESULT CBitmapObj::CanApplyRecord(uint32_t type, uint32_t options) {
  return type == kRecordBitmapObject && options <= 0xFFFF ? S_OK : S_FALSE;
}

HRESULT CBitmapObj::ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) {
  if (!record) return E_INVALIDARG;
  const uint32_t form = record->flag;
  if (RecordType(record->type) != kRecordBitmapObject || form > 1) return CStdShapeObj::ApplyRecord(record);
  // The mode word fills bytes 76 to 79, so form 1 needs 80 bytes ahead of the style arrays;
  // otherwise style ids could be read as a mode.
  if (!RecordSound(record) || PayloadEnd(record) < (form ? 80u : 76u)) return E_INVALIDARG;
  // Recorded after the checks and before the first change, so a rejected record leaves no undo
  // data and an accepted one saves the old state.
  RecordDataUndo(record->count == 0);
  ApplyStyleRefs(record);
  LoadFrame(record);
  if (form == 1) draw_mode_ = RecordGet<uint32_t>(record, kDrawModeAt);
  // box_ must follow the new frame before anyone is notified, since GetBounds answers from it
  // without recomputing.
  Rebuild();
  NotifyChanged();
  return S_OK;
}

HRESULT CBitmapObj::GetRecordSize(uint32_t type, uint32_t* size, int no_styles) {
  if (!size) return E_INVALIDARG;
  if (!OwnType(type)) return E_NOTIMPL;
  *size = OwnRecordSize() + (no_styles ? 0 : StyleRefsSize());
  return S_OK;
}

HRESULT CBitmapObj::PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) {
  if (!record) return E_INVALIDARG;
  if (!OwnType(type)) return E_NOTIMPL;
  uint32_t size = 0;
  GetRecordSize(type, &size, no_styles);
  if (capacity < size) return E_INVALIDARG;
  std::memset(record, 0, size);
  uint32_t count = 0;
  CountStyleRefs(&count);
  // The form flag is 1 exactly when OwnRecordSize() gives 80; both test draw_mode_ and must change
  // together.
  WriteRecordHeader(record, OwnRecordSize(), 0, count, kRecordBitmapObject, draw_mode_ ? 1 : 0, no_styles);
  PackFrame(record);
  if (draw_mode_) RecordPut<uint32_t>(record, kDrawModeAt, draw_mode_);
  return S_OK;
}

HRESULT CBitmapObj::GetStyle(uint32_t kind, uint32_t* id) {
  if (kind != kStyleKindBitmap) return CStdShapeObj4P::GetStyle(kind, id);
  if (!id) return E_INVALIDARG;
  *id = bitmap_id_;
  return bitmap_id_ == kNoStyle ? S_FALSE : S_OK;
}

void CBitmapObj::SetExtraStyle(IOrvStyleManager* manager, uint32_t kind, uint32_t id) {
  if (kind != kStyleKindBitmap || !manager) return;
  // The new use first: the same id given again keeps its style alive. A record may name any
  // id; only a bitmap style is taken.
  if (id != kNoStyle && (!StyleIsOfClass(manager, id, {&CLSID_BitmapStyle}) || FAILED(manager->AddUse(id)))) return;
  // Reached only once the new use is held, so a refused id leaves the current bitmap in place.
  // kNoStyle skips the checks and just drops the current use.
  if (bitmap_id_ != kNoStyle) manager->ReleaseUse(bitmap_id_);
  bitmap_id_ = id;
}

uint32_t CBitmapObj::CountStyleRefs(uint32_t* count) {
  const uint32_t mask = CStdShapeObj4P::CountStyleRefs(count);
  // Counted even when no bitmap is set, because WriteStyleRefs also writes its entry
  // unconditionally; the two must agree.
  ++*count;
  return mask;
}

void CBitmapObj::WriteStyleRefs(uint32_t* index, tagORVTRANSPORTHEADER_RT* record) {
  CStdShapeObj4P::WriteStyleRefs(index, record);
  // The base class has advanced the index past its own entries. With ids at 80 and index 2, the id
  // lands at byte 88, and its kind takes the same position in the slots array.
  RecordPut<uint32_t>(record, record->ids + 4 * uint64_t{*index}, bitmap_id_);
  RecordPut<uint32_t>(record, record->slots + 4 * uint64_t{*index}, kStyleKindBitmap);
  ++*index;
}

HRESULT CBitmapObj::GetBounds(RECT* bounds, uint32_t selector) {
  if (!bounds) return E_INVALIDARG;
  const uint32_t which = selector & 0xF;
  const RECT r = which >= kBoundsGeometry && which <= kBoundsExact ? box_ : RECT{};
  if (selector & kBoundsMerge) {
    JoinRect(bounds, r);
  } else {
    *bounds = r;
  }
  return S_OK;
}

HRESULT CBitmapObj::Draw(IOrvDrawContext* context) {
  if (!context) return E_INVALIDARG;
  if (bitmap_id_ == kNoStyle) return S_OK;
  const uint32_t mode = draw_mode_ & kModeMask;
  // Modes other than 1 and 2 draw as 0: a stored 0x12 draws as 2, a stored 0x13 as 0.
  const HRESULT drawn = context->DrawBitmap(frame_, bitmap_id_, mode == 1 || mode == 2 ? mode : 0);
  return FAILED(drawn) ? drawn : S_OK;
}

HRESULT CBitmapObj::OnPropertyChanged(uint32_t kind, intptr_t, IOrvUIManager* manager, uint32_t group,
                                      uint32_t control, int* changed, RECT* invalid) {
  ShapePanel panel{};
  if (kind != kPanelValueChanged || control != kPanelBitmapMode || !FindShapePanel(manager, &panel) ||
      panel.group != group)
    return S_FALSE;
  const ObjectUndoStep step(document_, kUndoNameBitmapMode);
  RecordDataUndo(1);
  uint32_t mode = 0;
  panel.Get(kPanelBitmapMode, &mode);
  // The upper bits survive the edit: 0x25 with a new mode of 2 becomes 0x22.
  draw_mode_ = (draw_mode_ & ~kModeMask) | (mode & kModeMask);
  if (invalid) JoinRect(invalid, box_);
  NotifyChanged();
  if (changed) *changed = 1;
  return S_OK;
}

HRESULT CBitmapObj::InitProperties(IOrvSelection* selection, int active) {
  return ShowInShapePanel(document_, selection, active,
                          [&](const ShapePanel& panel) { panel.Set(kPanelBitmapMode, draw_mode_ & kModeMask, 0); });
}

HRESULT CBitmapObj::QueryCommand(uint32_t capability) { return capability == 1 ? S_OK : S_FALSE; }

HRESULT CBitmapObj::EmbedImage(void*) { return ChangeImageStorage(true); }
HRESULT CBitmapObj::LinkImage(void*) { return ChangeImageStorage(false); }

HRESULT CBitmapObj::ChangeImageStorage(bool embed) {
  if (bitmap_id_ == kNoStyle) return S_OK;
  IOrvStyleManager* manager = StyleManager();
  if (!manager) return S_OK;
  uint32_t changed = kNoStyle;
  const HRESULT result =
      embed ? manager->LoadExternal(bitmap_id_, &changed) : manager->UnloadExternal(bitmap_id_, &changed);
  manager->Release();
  if (FAILED(result)) return result;
  // An id still at kNoStyle means the manager reported no replacement, so the current one stays.
  if (changed != kNoStyle) bitmap_id_ = changed;
  return S_OK;
}

// The box of the four corners under the engine's union, in which a corner at the origin is no
// rectangle and joins nothing.
HRESULT CBitmapObj::Rebuild() {
  box_ = RECT{frame_[0].x, frame_[0].y, frame_[0].x, frame_[0].y};
  // Corners (0,0), (50,10), (60,50) and (10,40) give the box 10, 10, 60, 50, without the origin.
  for (int i = 1; i < 4; ++i) JoinRect(&box_, RECT{frame_[i].x, frame_[i].y, frame_[i].x, frame_[i].y});
  return S_OK;
}

IUnknown* KvdConstructBitmapObj(int) {
  auto* object = new (std::nothrow) CBitmapObj;
  return object ? static_cast<IOrvObject*>(object) : nullptr;
}
