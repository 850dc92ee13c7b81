// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/bmp_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kba/image_crop.h"
#include "kba/image_rotation.h"
#include "kba/kim_bitmap_effects.h"
#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "kba/kim_formats.h"
#include "kba/kim_transparency.h"
#include "kba/orv_transport.h"
#include "kba/style_transport.h"
#include "kba/transparent_blits.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "vexport/model/bitmap_manager.h"
#include "vexport/model/document.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"
#include "vexport/model/style_export.h"
#include "vexport/objects/curve_record.h"
#include "vexport/objects/data_undo.h"
#include "vexport/objects/geometry.h"
#include "vexport/view/mapper.h"
#include "vexport/view/output_device.h"
#include "vexport/view/shape_renderer.h"

namespace vexport {
namespace {

// Shows a picture inside four corners and keeps the two in step while the object is scaled,
// mirrored or turned. Flips and turns look the entry up in the document's store, alter a full copy
// of it, and enter that copy in the old one's place. Geometry changes push an undo record before
// they touch the corners, and the two restore methods push one as well, so a step can run both
// ways. Drawing maps the corners and the geometry box to the device and then chooses silhouette,
// shadow, outline, hatch or image. Draft drawing beyond modes 0 and 1 needs a cache built
// beforehand.
const bool kBitmapRegistered =
    RegisterObjectClass(kTypeBitmapObject, []() -> CObjBase* { return new (std::nothrow) CBmpObj(); });

constexpr DWORD kSrcAnd = 0x8800C6;
constexpr uint32_t kRecordBitmapObject = 55;

// The display angle the picture of an object turned by `angle` degrees carries.
int32_t DisplayAngle(float angle) { return -static_cast<int32_t>(angle + 0.5f); }

// The outline p0-p1-p2-p3-p0 of device points with the current pen.
void DrawQuad(HDC dc, const POINT device[4]) {
  const POINT closed[5] = {device[0], device[1], device[2], device[3], device[0]};
  Polyline(dc, closed, 5);
}

// Takes the rectangle by value, so the caller's own one stays where it is for the next shift.
RECT Moved(RECT r, int32_t dx, int32_t dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

bool HasDeviceBitmap(const view::ShapeContext* context) {
  return context != nullptr && context->bitmap != nullptr && context->bits != nullptr;
}

// The image through the context's device bitmap with its own transparency (rectangle moved by
// minus the bitmap's origin), locking the device when the context asks for it.
void BlendIntoDeviceBitmap(HIMAGE image, HIMAGE mask, RECT device, const view::ShapeContext* context) {
  // The bits start at the bitmap's origin, not the device's: with an origin at x 100, a left edge
  // at 120 lands in column 20.
  const RECT rect = Moved(device, -context->bitmap_origin.x, -context->bitmap_origin.y);
  // The lock spans just the write to the bits, and each path through here that takes it also gives
  // it back.
  if (context->lock != nullptr) context->lock->LockDevice();
  KIMStretchBltTransparent(nullptr, const_cast<BITMAPINFOHEADER*>(context->bitmap), context->bits, &rect, image,
                           mask == 0 ? 1 : 0, 0, mask, context->colour_mode, 0);
  if (context->lock != nullptr) context->lock->UnlockDevice(0);
}

}  // namespace

CBmpObj::~CBmpObj() {
  // The cache is the object's own image and is deleted directly, while the picture is only a
  // counted use that goes back to the store. That needs the document to be still the parent, since
  // the store is found through it.
  FreeDraftCache();
  SetBitmapId(0);
}

int32_t CBmpObj::Save(CStream* stream, SaveContext* context) {
  if (const int32_t result = CKWObject4P::Save(stream, context)) return result;
  // Load reads these two values back in this order, so both sides must change together.
  stream->WriteInt(static_cast<int32_t>(bitmap_id_)).WriteInt(static_cast<int32_t>(reserved_));
  return 0;
}

int32_t CBmpObj::Load(CStream* stream, LoadContext* context) {
  if (const int32_t result = CKWObject4P::Load(stream, context)) return result;
  // Read into a local first: a failed load leaves the member as it was, and the destructor then
  // gives back no use that was never counted.
  uint32_t id = 0;
  if (stream->Read(&id, sizeof id) == 0) return kErrLoadFailed;
  // Version 0 streams, and loads without a context, end after the index; the reserved value then
  // keeps what it had.
  if (context != nullptr && context->version != 0 && stream->Read(&reserved_, sizeof reserved_) == 0)
    return kErrLoadFailed;
  // The store counted the loaded object's use already.
  bitmap_id_ = id;
  // The stored angle is not applied to the picture here. The first DrawContent does it, once.
  rotation_pending_ = GetAngle() != 0.0f ? 1 : 0;
  return 0;
}

// Null while the object has no parent or its parent is not a document. A caller that gets a store
// must call Release on it, as the methods below do on each path.
CBitmapManager* CBmpObj::Store() {
  CObjBase* parent = Parent();
  if (parent == nullptr || TypeOf(parent) != kTypeDocument) return nullptr;
  return static_cast<CKWDoc*>(parent)->GetBitmapManager();
}

HIMAGE CBmpObj::Image() {
  if (bitmap_id_ == 0) return 0;
  CBitmapManager* store = Store();
  if (store == nullptr) return 0;
  // Entries count from 1, with 0 meaning no picture, so an index equal to the count is still
  // valid. A larger one, say 6 in a store of 5, gives no image instead of a lookup past the end.
  const HIMAGE image = bitmap_id_ <= store->GetCount() ? reinterpret_cast<HIMAGE>(store->GetItem(bitmap_id_)) : 0;
  // Only the use of the store ends here. The image is borrowed from its entry and must not be
  // deleted by the caller, nor used once that entry has been released.
  store->Release();
  return image;
}

bool CBmpObj::TakeImage(HIMAGE image) {
  if (image == 0) return false;
  CBitmapManager* store = Store();
  uint32_t id = 0;
  // The new image goes in before the old entry is released, so a refusal leaves the object with
  // the picture it had.
  const bool entered = store != nullptr && store->AddBitmap(image, &id) != 0;
  if (entered) {
    if (bitmap_id_ != 0) store->ReleaseItem(bitmap_id_);
    bitmap_id_ = id;
  }
  if (store != nullptr) store->Release();
  return entered;
}

int32_t CBmpObj::SetImage(HIMAGE image) { return TakeImage(image) ? 1 : 0; }

void CBmpObj::SetBitmapId(uint32_t id) {
  CBitmapManager* store = Store();
  // With no store there is nothing to give a use back to, so the index is simply dropped.
  if (store == nullptr) {
    bitmap_id_ = 0;
    return;
  }
  if (bitmap_id_ != 0) store->ReleaseItem(bitmap_id_);
  // The index is kept only if the store granted the use; otherwise it becomes 0, and no later
  // release can hit an entry this object does not hold.
  bitmap_id_ = id != 0 && store->AddRefItem(id) != nullptr ? id : 0;
  store->Release();
}

HRESULT CBmpObj::ReplaceBitmap(HBITMAP bitmap, HBITMAP mask, int32_t count, const tagKimTransparentKey* keys) {
  const HIMAGE image = KIMCreateImageAttach(bitmap);
  if (image == 0) return E_OUTOFMEMORY;
  // A reference of our own on the wrapped mask, so that a refused entry can hand it back.
  HIMAGE held_mask = 0;
  if (mask != nullptr) {
    const HIMAGE wrapped = KIMCreateImageAttach(mask);
    if (wrapped == 0 || KIMSetImageTransparentEx(image, wrapped) == 0) {
      // Detaching removes the wrapper and leaves the section alone, which is how the caller keeps
      // both sections after a failure.
      if (wrapped != 0) KIMDeleteImageDetach(wrapped);
      KIMDeleteImageDetach(image);
      return E_OUTOFMEMORY;
    }
    held_mask = KIMCreateImageFrom(wrapped, 1);
  }
  // The keys are not read for a count of zero or less, so null is fine there.
  if (count > 0) KIMSetImageTransparent(image, keys, count);
  if (!TakeImage(image)) {
    // The store refused the picture: both sections go back to the caller undeleted.
    KIMSetImageTransparentEx(image, 0);
    KIMDeleteImageDetach(image);
    if (held_mask != 0) KIMDeleteImageDetach(held_mask);
    return E_OUTOFMEMORY;
  }
  // On success this drops just the extra reference; the mask lives on with the picture in the
  // store.
  if (held_mask != 0) KIMDeleteImage(held_mask);
  return 0;
}

void CBmpObj::FlipPicture(int32_t kind) {
  const HIMAGE image = Image();
  if (image == 0) return;
  // Other objects may refer to the same entry, so the flip is done on a full copy and never on the
  // stored image.
  const HIMAGE copy = KIMCreateImageFrom(image, 0);
  if (copy == 0) return;
  // The copy is deleted only if the flip fails or the store refuses it. Once TakeImage succeeds,
  // the store owns it.
  if (KIMFlipImage(copy, kind) == 0 || !TakeImage(copy)) KIMDeleteImage(copy);
}

void CBmpObj::TurnPicture(int32_t display_angle) {
  const HIMAGE image = Image();
  if (image == 0) return;
  const HIMAGE copy = KIMCreateImageFrom(image, 0);
  if (copy == 0) return;
  // The same ownership rule as in FlipPicture: the copy is ours until the store accepts it.
  if (KIMSetImageRotateAngle(copy, display_angle) == 0 || !TakeImage(copy)) KIMDeleteImage(copy);
}

int32_t CBmpObj::Export(IOrvTransportCore* core, void* style_map, const POINT* origin) {
  if (!IsExportable(false)) return 1;
  const HIMAGE image = Image();
  if (image == 0) return 1;
  int32_t picture = -1;
  // The picture is sent before the record is built because the record carries its id. An id still
  // at -1 means it was not sent, and the export stops before any record goes out.
  styleTransportBitmap(&picture, core, style_map, 0, reinterpret_cast<void*>(image));
  if (picture == -1) return 1;
  std::vector<uint8_t> record = NewShapeRecord(kRecordBitmapObject, 100, 76, Corners(), *origin);
  // Three style references: their ids at 76, their kinds at 88.
  const uint32_t count = 3;
  const uint64_t kinds_at = 88;
  std::memcpy(record.data() + 12, &count, sizeof count);
  std::memcpy(record.data() + 24, &kinds_at, sizeof kinds_at);
  const int32_t ids[3] = {FillToTransport(core, style_map, GetTransparencyStyle(), kFillRoleTransparency),
                          ShadowToTransport(core, style_map, GetShadowStyle()), picture};
  // Matched to the ids by position: 4 goes with the transparency, 3 with the shadow, 5 with the
  // picture.
  const uint32_t kinds[3] = {4, 3, 5};
  std::memcpy(record.data() + 76, ids, sizeof ids);
  std::memcpy(record.data() + 88, kinds, sizeof kinds);
  SendRecordBytes(core, style_map, record);
  return 0;
}

int32_t CBmpObj::GetTransparencyRect(tagBOUNDRECT* rect) {
  if (CKWObject4P::GetTransparencyRect(rect) == 1) return 1;
  const HIMAGE image = Image();
  if (image == 0 || KIMIsImageTransparent(image) == 0) return 0;
  // The rectangle is optional; a null one just asks whether there is transparency.
  if (rect != nullptr) GetBoundsCopy(rect);
  return 1;
}

void CBmpObj::OnDocumentChange(int32_t mode, CKWDoc* from, CKWDoc* to) {
  if (bitmap_id_ != 0 && mode == 0) {
    CBitmapManager* store = Store();
    // If the use cannot be counted the index is cleared, otherwise the destructor would release a
    // use belonging to another holder.
    if (store == nullptr || store->AddRefItem(bitmap_id_) == nullptr) bitmap_id_ = 0;
    if (store != nullptr) store->Release();
  } else if (bitmap_id_ != 0 && mode == 1) {
    const HIMAGE image = Image();
    // The copy is made before the old entry is released, since that release may end the image it
    // is made from. Both steps find the store through the parent, which must still be the document
    // being left.
    const HIMAGE copy = image != 0 ? KIMCreateImageFrom(image, 0) : 0;
    SetBitmapId(0);
    CBitmapManager* target = to != nullptr ? to->GetBitmapManager() : nullptr;
    // Stays 0 when there is no copy or no target store, and the object then arrives without a
    // picture.
    uint32_t id = 0;
    if (copy != 0 && (target == nullptr || target->AddBitmap(copy, &id) == 0)) KIMDeleteImage(copy);
    bitmap_id_ = id;
    if (target != nullptr) target->Release();
  }
  CKWObject4P::OnDocumentChange(mode, from, to);
}

// Corner 0 becomes the top left and the others follow as top right, bottom right, bottom left.
// Corners (50,10), (10,10), (10,40), (50,40) become (10,10), (50,10), (50,40), (10,40). Slanted
// corners are replaced by their enclosing box.
void CBmpObj::NormaliseCorners() {
  const POINT* c = Corners();
  int32_t left = c[0].x, right = c[0].x, top = c[0].y, bottom = c[0].y;
  for (int i = 1; i < 4; ++i) {
    left = std::min(left, c[i].x), right = std::max(right, c[i].x);
    top = std::min(top, c[i].y), bottom = std::max(bottom, c[i].y);
  }
  const POINT box[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  SetCorners(box, nullptr);
}

void CBmpObj::EndTrack() {
  NormaliseCorners();
  CKWObject4P::EndTrack();
}

// Must run before the corners change, because it stores them as they are now. When nothing is
// recording, or memory runs out, the change goes ahead without a record.
void CBmpObj::PushFlipUndo(const UndoLocation* where, int32_t horizontal, int32_t vertical) {
  CKWDoc* document = RecordingDocument(where);
  if (document == nullptr) return;
  auto* record = new (std::nothrow) CUndoData();
  if (record == nullptr) return;
  record->Init(where->object, where->layer, where->page);
  record->SetKind(kDataUndoFlip);
  record->SetPoints(Corners(), 4);
  record->SetFlips(horizontal, vertical);
  document->AddUndoRecord(record);
}

void CBmpObj::PushRotationUndo(const UndoLocation* where) {
  CKWDoc* document = RecordingDocument(where);
  if (document == nullptr) return;
  auto* record = new (std::nothrow) CUndoData();
  if (record == nullptr) return;
  record->Init(where->object, where->layer, where->page);
  record->SetKind(kDataUndoRotation);
  record->SetPoints(Corners(), 4);
  // The ramp's angle is stored next to the object's because Rotate changes both.
  record->SetAngles(GetAngle(), 0, FillAngleOf(GetTransparencyStyle()));
  document->AddUndoRecord(record);
}

// Compares corner 0 with the opposite corner 2. With p0 (100,0) and p2 (0,50) only x has crossed,
// so kind is 1, a flip of the columns; crossing in y alone gives 2 and in both 3. If the two share
// an x or a y, no case applies and picture and corners stay as they are.
void CBmpObj::CheckMirroring() {
  const POINT p0 = Corners()[0], p2 = Corners()[2];
  int32_t kind = 0;
  if (p2.x < p0.x && p0.y < p2.y) kind = 1;
  else if (p2.y < p0.y && p0.x < p2.x) kind = 2;
  else if (p2.x < p0.x && p2.y < p0.y) kind = 3;
  if (kind == 0) return;
  FlipPicture(kind);
  NormaliseCorners();
}

void CBmpObj::Scale(const RECT& from, const RECT& to, const UndoLocation* where) {
  const POINT before[4] = {Corners()[0], Corners()[1], Corners()[2], Corners()[3]};
  POINT after[4] = {before[0], before[1], before[2], before[3]};
  for (POINT& c : after) objects::geoMapPointRect(from, to, &c);
  // Worked out on the mapped copy, so that the record can be pushed while the object still has its
  // old corners.
  const bool horizontal = after[2].x < after[0].x, vertical = after[2].y < after[0].y;
  PushFlipUndo(where, horizontal ? 1 : 0, vertical ? 1 : 0);
  SetCorners(after, nullptr);
  // Needs the crossed corners just set: they tell which way to flip, and squaring them earlier
  // would lose that.
  CheckMirroring();
  InvalidateBounds();
  FreeOutline();
}

void CBmpObj::Mirror(POINT a, POINT b, const UndoLocation* where) {
  const bool vertical_line = a.x == b.x, horizontal_line = a.y == b.y;
  // The flags agree when the line is slanted or when both points coincide. Neither gives a plain
  // flip, so nothing is changed or recorded.
  if (vertical_line == horizontal_line) return;
  PushFlipUndo(where, vertical_line ? 1 : 0, horizontal_line ? 1 : 0);
  POINT mirrored[4] = {Corners()[0], Corners()[1], Corners()[2], Corners()[3]};
  for (POINT& c : mirrored) objects::geoMirrorPoint(a, b, &c);
  SetCorners(mirrored, nullptr);
  FlipPicture(vertical_line ? 1 : 2);
  // Mirroring reverses the corner order: about x = 100, a box from 20 to 60 gets its first corner
  // at 180 and its second at 140. This puts the left one first again.
  NormaliseCorners();
}

void CBmpObj::Rotate(POINT centre, float angle, const UndoLocation* where) {
  PushRotationUndo(where);
  if (CFillStyle* ramp = GetTransparencyStyle()) {
    // The remainder keeps the sign of the sum, hence the correction: 350 plus 20 gives 10, while
    // 10 minus 30 gives -20 and is stored as 340. Fractions of the turn are cut off for the ramp.
    int32_t turned = (FillAngleOf(ramp) + static_cast<int32_t>(angle)) % 360;
    ramp->SetParamA(turned < 0 ? turned + 360 : turned);
  }
  POINT turned[4] = {Corners()[0], Corners()[1], Corners()[2], Corners()[3]};
  objects::geoRotatePoints4(centre, angle, &turned[0], &turned[1], &turned[2], &turned[3]);
  SetCorners(turned, nullptr);
  float total = GetAngle() + angle;
  if (total > 360.0f) total -= 360.0f;
  if (total < 0.0f) total += 360.0f;
  SetAngle(total);
  // The picture gets the whole angle, not this step's share. A total of 29.6 degrees is rounded to
  // 30 and passed as -30.
  TurnPicture(DisplayAngle(total));
  InvalidateBounds();
  FreeOutline();
}

void CBmpObj::RestoreFlip(const POINT corners[4], const UndoLocation* where, int32_t horizontal, int32_t vertical) {
  // Pushed with the same flags, because a flip undoes itself; applying the new record brings the
  // present state back.
  PushFlipUndo(where, horizontal, vertical);
  SetCorners(corners, nullptr);
  // The flags join into one kind: horizontal is 1, vertical 2, both 3.
  if (horizontal != 0 || vertical != 0) FlipPicture((horizontal != 0 ? 1 : 0) | (vertical != 0 ? 2 : 0));
  InvalidateBounds();
  FreeOutline();
}

void CBmpObj::RestoreRotation(const POINT corners[4], const UndoLocation* where, float angle, int32_t ramp_angle) {
  // Comes before the setters below, since it records the angle, corners and ramp angle they
  // overwrite.
  PushRotationUndo(where);
  SetAngle(angle);
  SetCorners(corners, nullptr);
  if (CFillStyle* ramp = GetTransparencyStyle()) ramp->SetParamA(ramp_angle);
  TurnPicture(-static_cast<int32_t>(angle));
  InvalidateBounds();
  FreeOutline();
}

int32_t CBmpObj::HitTest(POINT point, const view::CMapper*, uint32_t) {
  ComputeBounds();
  const tagBOUNDRECT& b = Bounds();
  // A cheap test on the box, edges included, before the exact one. The bounds have to be computed
  // first.
  if (point.x < b.left || point.x > b.right || point.y < b.top || point.y > b.bottom) return 0;
  const POINT* c = Corners();
  return objects::geoPtInQuad(c[0], c[1], c[2], c[3], point) != 0 ? 1 : 0;
}

void CBmpObj::Select(int32_t on, tagSELECTINFO* selection) {
  CKWObject4P::Select(on, selection);
  // Counts only upwards; deselecting leaves the tally alone.
  if (on != 0 && selection != nullptr) ++selection->shapes.bitmaps;
}

void CBmpObj::DrawImage(HDC dc, HIMAGE image, RECT device, const RECT* update, const view::ShapeContext* context) {
  if (KIMIsImageTransparent(image) != 0 && HasDeviceBitmap(context)) {
    BlendIntoDeviceBitmap(image, 0, device, context);
    return;
  }
  // Without an update rectangle the whole target counts as visible.
  RECT visible = update != nullptr ? *update : device;
  KIMStretchBltSeparate(dc, &device, image, &visible, KIM_DRAW_VISIBLE_BANDS, SRCCOPY,
                        context != nullptr ? context->colour_mode : 1, 0);
}

void CBmpObj::DrawShadow(HDC dc, const view::CMapper* mapper, const view::ShapeContext* context, HIMAGE image,
                         const RECT& device, POINT offset) {
  const CShadowStyle* shadow = GetShadowStyle();
  const RECT moved = Moved(device, offset.x, offset.y);
  // Kind 2 draws a brightened copy of the picture itself; a tint of 15 gives 34.5, passed on as
  // 34. Other kinds fill the object's outline with the shadow's shade, which works without a
  // picture too.
  if (shadow->GetShadowKind() == 2) {
    if (image == 0) return;
    const HIMAGE bright = KIMBitmapEffect_Bright(image, static_cast<int>(shadow->GetTint() * 2.3));
    if (bright == 0) return;
    DrawImage(dc, bright, moved, nullptr, context);
    KIMDeleteImage(bright);
    return;
  }
  int32_t count = 0;
  const POINT* outline = GetOutline(&count);
  if (outline == nullptr) return;
  CFillStyle fill;
  CPenStyle pen;
  ShadeLike(&fill, &pen);
  const RECT bounds{Bounds().left, Bounds().top, Bounds().right, Bounds().bottom};
  view::shpDrawPolygon(dc, mapper, outline, count, &fill, &pen, context, nullptr, &bounds, offset.x, offset.y, 0);
}

bool CBmpObj::GeometryOnDevice(const view::CMapper* mapper, RECT* device) {
  const POINT geometry[2] = {{Geometry().left, Geometry().top}, {Geometry().right, Geometry().bottom}};
  POINT box[2];
  // The mapper answers how many points it mapped, so anything but 2 is a failure and the output is
  // left untouched.
  if (mapper == nullptr || mapper->DBtoVWArray(geometry, 2, box, 0, 0, 0, 0) != 2) return false;
  *device = RECT{box[0].x, box[0].y, box[1].x, box[1].y};
  return true;
}

void CBmpObj::BuildDraftCache(const view::CMapper* mapper, int32_t mode) {
  // These modes use no picture, and a cache that already exists is kept.
  if (mode == 0 || mode == 1) return;
  FreeDraftCache();
  const HIMAGE image = Image();
  RECT device{};
  ComputeBounds();
  if (image == 0 || !GeometryOnDevice(mapper, &device)) return;
  // A turned picture is cached in its turned form, so the size and depth below are read from
  // whichever image is really used.
  const HIMAGE turned = KIMGetImageRotateImage(image);
  const HIMAGE source = turned != 0 ? turned : image;
  const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(source);
  if (header == nullptr) return;
  const int depth = header->biBitCount;
  // The 64-bit height makes the product 64-bit, so a large target cannot overflow the size
  // comparison.
  const auto bytes = [depth](int64_t width, int64_t height) { return height * KIMCalcScanBytes(static_cast<int>(width), depth); };
  int64_t width = std::abs(device.right - device.left), height = std::abs(device.bottom - device.top);
  if (width == 0 || height == 0) return;
  if (bytes(width, height) <= 99999) {
    draft_cache_ = KIMNewSizeImage(source, static_cast<int>(width), static_cast<int>(height), nullptr);
    draft_cache_mode_ = 1;
  } else if (bytes(header->biWidth, std::abs(header->biHeight)) < 100001) {
    draft_cache_ = KIMCreateImageFrom(source, 0);
    draft_cache_mode_ = 3;
  } else {
    while (bytes(width, height) > 100000 && width > 1 && height > 1) width = width * 4 / 5, height = height * 4 / 5;
    draft_cache_ = KIMNewSizeImage(source, static_cast<int>(width), static_cast<int>(height), nullptr);
    draft_cache_mode_ = 2;
  }
  if (draft_cache_ == 0) draft_cache_mode_ = 0;
  else if (mode == 2) KIMInvert(draft_cache_);
}

void CBmpObj::FreeDraftCache() {
  if (draft_cache_ != 0) KIMDeleteImage(draft_cache_);
  draft_cache_ = 0;
  draft_cache_mode_ = 0;
}

void CBmpObj::DrawDraft(HDC dc, const view::CMapper* mapper, const RECT* clip, int32_t count, int32_t mode) {
  if (mode == 0 || mode == 1) {
    CKWObject4P::DrawDraft(dc, mapper, clip, count, mode);
    return;
  }
  RECT target{};
  const HBITMAP picture = draft_cache_ != 0 ? KIMGetBitmap(draft_cache_) : nullptr;
  const BITMAPINFOHEADER* header = draft_cache_ != 0 ? KIMGetBitmapInfoHeader(draft_cache_) : nullptr;
  if (picture == nullptr || header == nullptr || !GeometryOnDevice(mapper, &target)) return;
  HDC memory = CreateCompatibleDC(dc);
  const HGDIOBJ previous = SelectObject(memory, picture);
  // SRCINVERT combines picture and device by exclusive or, so drawing the same draft again in the
  // same place removes it.
  const DWORD rop = mode == 3 ? SRCCOPY : SRCINVERT;
  const int w = target.right - target.left, h = target.bottom - target.top;
  // Only a cache made at device size can be copied pixel for pixel; the other two are stretched
  // from their own size. The height is taken without its sign, which is negative for top-down
  // bitmaps.
  if (draft_cache_mode_ == 1) BitBlt(dc, target.left, target.top, w, h, memory, 0, 0, rop);
  else StretchBlt(dc, target.left, target.top, w, h, memory, 0, 0, header->biWidth, std::abs(header->biHeight), rop);
  // The bitmap belongs to the cache and has to leave the memory context before that is deleted.
  SelectObject(memory, previous);
  DeleteDC(memory);
}

int32_t CBmpObj::DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context,
                             int32_t mode) {
  GetOutline(nullptr);
  ComputeBounds();
  if (rotation_pending_ != 0) {
    // Cleared before the turn, so a turn that fails is not tried again on each redraw.
    rotation_pending_ = 0;
    TurnPicture(DisplayAngle(GetAngle()));
  }
  POINT corners[4];
  RECT device{};
  if (mapper->DBtoVWArray(Corners(), 4, corners, 0, 0, 0, 0) != 4 || !GeometryOnDevice(mapper, &device)) return 1;
  const bool shadowed = GetShadowStyle()->GetShadowKind() != 0;
  const POINT offset = shadowed ? ShadowOffset(mapper, 0) : POINT{0, 0};
  const HIMAGE image = Image();
  if (mode == 1) {
    const HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    const HIMAGE mask = image != 0 && KIMIsImageTransparent(image) != 0 ? KIMGetImageTransparentImage(image) : 0;
    // The first pass draws the object and the second its shadow at the offset; without a shadow
    // the loop ends after one. White mask bits leave the device as it is and black ones turn it
    // black.
    for (const POINT shift : {POINT{0, 0}, offset}) {
      RECT target = Moved(device, shift.x, shift.y);
      if (mask != 0) KIMStretchBlt(dc, &target, mask, &target, KIM_DRAW_VISIBLE_BANDS, kSrcAnd, 0);
      else Rectangle(dc, target.left, target.top, target.right, target.bottom);
      if (!shadowed) break;
    }
    if (mask != 0) KIMDeleteImage(mask);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    return 1;
  }
  if (shadowed) DrawShadow(dc, mapper, context, image, device, offset);
  const int32_t quality = context != nullptr ? context->quality : view::kQualityFull;
  if (image == 0 || quality == view::kQualityWireFrame) {
    // Only the crossed box brings its own pen; the wire frame uses the one the caller selected.
    const HGDIOBJ pen = image == 0 ? SelectObject(dc, GetStockObject(BLACK_PEN)) : nullptr;
    DrawQuad(dc, corners);
    if (image == 0) {
      const POINT first[2] = {corners[0], corners[2]}, second[2] = {corners[1], corners[3]};
      Polyline(dc, first, 2);
      Polyline(dc, second, 2);
      SelectObject(dc, pen);
    }
    return 1;
  }
  if (quality == view::kQualityFast) {
    const HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(200, 200, 200));
    const HGDIOBJ brush = SelectObject(dc, hatch);
    Polygon(dc, corners, 4);
    // The old brush goes back first, as a GDI brush must not be deleted while it is selected.
    SelectObject(dc, brush);
    DeleteObject(hatch);
    return 1;
  }
  DrawImage(dc, image, device, update != nullptr ? &device : nullptr, context);
  return 1;
}

}  // namespace vexport
