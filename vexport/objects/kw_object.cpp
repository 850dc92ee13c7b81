// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/kw_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <new>

#include "kba/orv_transport.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/progress.h"
#include "vexport/model/style_export.h"
#include "vexport/objects/blend_group.h"
#include "vexport/objects/data_undo.h"
#include "vexport/objects/geometry.h"
#include "vexport/objects/obj_group.h"
#include "vexport/objects/object_face.h"
#include "vexport/objects/style_undo.h"
#include "vexport/view/mapper.h"
#include "vexport/view/primitives.h"
#include "vexport/view/shape_renderer.h"

namespace vexport {
namespace {

// The constant exists for its initializer, which registers the factory for this type during static
// initialization. The factory answers null when memory runs out, so its callers have to expect
// that.
const bool kRegistered = RegisterObjectClass(kTypeKWObject, []() -> CObjBase* { return new (std::nothrow) CKWObject(); });

// An eighth of an inch at 25400 document units to the inch: 25400 / 8 = 3175. ExtendBoundsByStyles
// adds it around lines with arrows.
constexpr int32_t kEighthInch = 3175;

// The counter of a drawing type, or null for the types no selection counts.
uint32_t* CounterOf(tagTYPECOUNTS* counts, uint32_t type) {
  // The address is handed back so that CountTypes can increment the field itself. The counts
  // pointer has to be checked before the call, as CountTypes does.
  switch (type) {
    case 14: return &counts->polylines;
    case 8: return &counts->rectangles;
    case 16: return &counts->ellipses;
    case 17: return &counts->stars;
    case 18: return &counts->polygons;
    case 9: return &counts->bitmaps;
    case 29: return &counts->metafiles;
    case 21: return &counts->ole_objects;
    case 20: return &counts->tables;
    case 19: return &counts->paragraph_texts;
    case 27: return &counts->artistic_texts;
    case kTypeGroup: return &counts->groups;
    case kTypePathGroup: return &counts->path_groups;
    case kTypeBlendGroup: return &counts->blend_groups;
    default: return nullptr;
  }
}

// A style read in place keeps what a copy of it keeps; only a fill's bitmap use differs.
void SettleLoaded(CFillStyle& fill) { fill.SettleLoadedBitmap(); }
// The overload for styles other than fills. LoadStyleInto calls SettleLoaded for whichever style
// it read, and overload resolution picks the CFillStyle version only for fills.
void SettleLoaded(CObjBase&) {}

// Reads one style block in place of `style`, which takes `parent`, when it holds an object of
// the style's class. A block that fails fails the object's Load, and the object is let go.
template <typename Style>
int32_t LoadStyleInto(CStream* stream, Style& style, CObjBase* parent) {
  // The parent is set before the read, so the style already belongs to the document while its data
  // comes in.
  style.SetParent(parent);
  CObjBase* other = nullptr;
  // `other` receives an object when the block held a different class. It is owned here, so it is
  // released before the load is refused, and this is tested before the result code.
  const int32_t result = StreamLoadObjectInto(stream, &style, &other, parent);
  if (other != nullptr) {
    other->Release();
    return kErrWrongKind;
  }
  if (IsError(result)) return result;
  SettleLoaded(style);
  return result;
}

// A fill's gradient angle; 0 for none.

// (angle + old), each truncated, in 0..359.
int32_t TurnedAngle(int32_t old, float angle) {
  // The remainder keeps the sign of the dividend, hence the correction on the next line. Old 350
  // turned by 20.7 gives 370 % 360 = 10; old 10 turned by -30.5 gives -20, which becomes 340.
  int32_t turned = (static_cast<int32_t>(angle) + old) % 360;
  return turned < 0 ? turned + 360 : turned;
}

// The hit tolerance: 3 pixels of the mapper in document units, none without one.
int32_t ThreePixels(const view::CMapper* mapper) { return mapper != nullptr ? mapper->absVWtoDBx(3) : 0; }

// More than two points, the last equal to the first.
bool IsClosed(const POINT* points, int32_t count) {
  // Two points that coincide are not a closed shape, as they enclose nothing. A null list is fine
  // with a count of 0, because the count is tested before any point is read.
  return count > 2 && points[0].x == points[count - 1].x && points[0].y == points[count - 1].y;
}

// The brush and pen a draft is drawn with, and whether each was made for it (stock ones stay).
struct DraftTools {
  HBRUSH brush;
  bool made_brush;
  HPEN pen;
  bool made_pen;
};

// Mode 1 gives a bare black outline whatever the styles say. Otherwise a solid fill shows its own
// colour, another kind of fill light grey, and a missing fill or line the matching null stock
// object. The made_ flags tell DrawDraft which handles it must delete.
DraftTools MakeDraftTools(const CFillStyle& fill, const CPenStyle& pen, int32_t mode) {
  DraftTools tools{static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), false,
                   static_cast<HPEN>(GetStockObject(mode == 1 ? BLACK_PEN : NULL_PEN)), false};
  if (mode == 1) return tools;
  if (fill.GetType() != CFillStyle::kNone) {
    tools.brush =
        CreateSolidBrush(fill.GetType() == CFillStyle::kSolid ? fill.GetColor().Display() : RGB(0xC0, 0xC0, 0xC0));
    tools.made_brush = true;
  }
  if (pen.GetType() != CPenStyle::kNoLine) {
    tools.pen = CreatePen(PS_SOLID, 1, pen.GetColor().Display());
    tools.made_pen = true;
  }
  return tools;
}

// Swaps sides where needed so that left <= right and top <= bottom, which the overlap test in Draw
// relies on.
RECT OrderedRect(const RECT& r) {
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Only this bit marks a failure, so a nonzero result without it, such as 1, passes as success.
bool Fails(int32_t result) { return (static_cast<uint32_t>(result) & 0x40000000u) != 0; }

}  // namespace

// GetParams answers all its values together, and only the angle is used here. A null fill gives 0,
// so callers may pass ramp_ without testing it.
int32_t FillAngleOf(const CFillStyle* fill) {
  if (fill == nullptr) return 0;
  int32_t type = 0, centre_x = 0, centre_y = 0, angle = 0, steps = 0;
  fill->GetParams(&type, &centre_x, &centre_y, &angle, &steps);
  return angle;
}

CKWObject::CKWObject() = default;

// The ramp is counted and gets a Release, while the face is deleted outright whatever references
// were handed out. A pointer from GetInterface must therefore not be used once the object is gone.
CKWObject::~CKWObject() {
  if (ramp_ != nullptr) ramp_->Release();
  delete face_;
}

// The face is made on the first request and kept for later ones. Each call adds a reference for
// the caller, and the answer is null when the face cannot be allocated.
IOrvaneObject* CKWObject::GetInterface() {
  if (face_ == nullptr) face_ = new (std::nothrow) XOrvaneObject(this);
  if (face_ == nullptr) return nullptr;
  face_->AddRef();
  return face_;
}

// The styles hold the parent too, so each one has to follow when it changes; the ramp exists only
// for objects with transparency.
void CKWObject::SetParent(CObjBase* document) {
  CObjBase::SetParent(document);
  pen_.SetParent(document);
  fill_.SetParent(document);
  shadow_.SetParent(document);
  if (ramp_ != nullptr) ramp_->SetParent(document);
}

// The order written here is the format Load reads: pen, fill, shadow, a ramp flag with the ramp
// behind it when the flag is 1, the user data, the angle. A change on one side needs the same
// change on the other, and a new version number for a new field.
int32_t CKWObject::Save(CStream* stream, SaveContext* context) {
  StepDocumentProgress();
  for (CObjBase* style : {static_cast<CObjBase*>(&pen_), static_cast<CObjBase*>(&fill_),
                          static_cast<CObjBase*>(&shadow_)}) {
    const int32_t result = StreamSaveObject(stream, style, 0, context != nullptr ? context->value : 0);
    if (Fails(result)) return result;
  }
  stream->WriteInt(ramp_ != nullptr ? 1 : 0);
  if (ramp_ != nullptr) {
    const int32_t result = StreamSaveObject(stream, ramp_, 0, context != nullptr ? context->value : 0);
    if (Fails(result)) return result;
  }
  // The length, then the block with its length again.
  stream->WriteInt(static_cast<int32_t>(user_data_.size()));
  if (!user_data_.empty()) stream->WriteBlock(user_data_.data(), static_cast<uint32_t>(user_data_.size()));
  stream->WriteFloat(angle_);
  return 0;
}

// Version 1 records end after the three styles, version 2 adds the ramp and the user data, and
// version 3 adds the angle. Without a context the current version is assumed.
int32_t CKWObject::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  const uint32_t version = context != nullptr ? context->version : kVersion;
  if (const int32_t error = LoadStyles(stream)) return error;
  // What older versions lack is reset first, so loading over an object that already has a ramp,
  // user data or an angle leaves nothing of them behind.
  if (ramp_ != nullptr) ramp_->Release();
  ramp_ = nullptr;
  user_data_.clear();
  angle_ = 0;
  if (version >= 2) {
    int32_t has_ramp = 0;
    stream->ReadInt(has_ramp);
    if (has_ramp == 1) {
      // The ramp belongs to the object before it is read, so the destructor or the next Load
      // releases it even when the read fails.
      ramp_ = new (std::nothrow) CFillStyle();
      if (ramp_ == nullptr) return kErrNoMemory;
      ramp_->SetParent(Parent());
      const int32_t result = LoadStyleInto(stream, *ramp_, Parent());
      if (Fails(result)) return result;
    }
    if (const int32_t error = LoadUserData(stream)) return error;
  }
  if (version >= 3 && stream->Read(&angle_, sizeof angle_) == 0) return kErrLoadFailed;
  // Outline and bounds computed from the earlier state no longer hold, so both are worked out
  // again on the next request.
  FreeOutline();
  bounds_computed_ = 0;
  SetValid(true);
  // A cancel is noticed only after the object has been read completely, so its state is consistent
  // even then.
  return StepDocumentProgress() == kProgressCancel ? kLoadCancelled : 0;
}

// An object whose parent is missing or is not a document has no progress to report and answers
// S_OK, so saving and loading carry on.
HRESULT CKWObject::StepDocumentProgress() {
  CObjBase* parent = Parent();
  if (parent == nullptr || TypeOf(parent) != kTypeDocument) return S_OK;
  return static_cast<CKWDoc*>(parent)->StepProgress();
}

// Reads in the order Save writes: pen, fill, shadow. The first failure skips the rest, and results
// that are not failures are turned into 0, because Load takes any nonzero answer for an error.
int32_t CKWObject::LoadStyles(CStream* stream) {
  int32_t result = LoadStyleInto(stream, pen_, Parent());
  if (!Fails(result)) result = LoadStyleInto(stream, fill_, Parent());
  if (!Fails(result)) result = LoadStyleInto(stream, shadow_, Parent());
  return Fails(result) ? result : 0;
}

int32_t CKWObject::LoadUserData(CStream* stream) {
  int32_t length = 0;
  stream->ReadInt(length);
  if (length == 0) return 0;
  // A length the stream cannot hold is a damaged record, not a request for memory.
  if (length < 0 || static_cast<uint32_t>(length) > stream->BytesLeft()) return kErrLoadFailed;
  // The allocation is caught here so that running out of memory becomes an error code. Every
  // failure from here on leaves the block empty, never half read.
  try {
    user_data_.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    user_data_.clear();
    return kErrNoMemory;
  }
  if (stream->ReadBlock(user_data_.data(), static_cast<uint32_t>(length)) != 0) {
    user_data_.clear();
    return kErrLoadFailed;
  }
  return 0;
}

// The cheap test that comes before any outline work. It widens a copy, so the cached bounds stay
// as they were, and points exactly on the widened edge count as near.
bool CKWObject::NearBounds(POINT point, int32_t tolerance) {
  ComputeBounds();
  if (bounds_.valid == 0) return false;
  tagBOUNDRECT near = bounds_;
  near.Normalize();
  near.Inflate(tolerance);
  return point.x >= near.left && point.x <= near.right && point.y >= near.top && point.y <= near.bottom;
}

// A filled closed shape, or a member of a compound path whatever its fill, is hit anywhere inside
// its outline. Other shapes are hit only along a visible line, and an object with neither fill nor
// line is never hit.
int32_t CKWObject::HitTest(POINT point, const view::CMapper* mapper, uint32_t) {
  const int32_t tolerance = ThreePixels(mapper);
  if (!NearBounds(point, tolerance)) return 0;
  int32_t count = 0;
  const POINT* outline = GetOutline(&count);
  if ((fill_.GetType() != CFillStyle::kNone && IsClosed(outline, count)) || path_member_ != 0)
    return objects::geoPtInPolygon(outline, count, point) != 0 ? 1 : 0;
  if (pen_.GetType() != CPenStyle::kNoLine)
    return objects::geoHitPolyline(outline, count, point, pen_.GetParamA(), tolerance) != 0 ? 1 : 0;
  return 0;
}

int32_t CKWObject::HitTestEx(POINT point, const view::CMapper* mapper, uint32_t flags, int32_t* code) {
  int32_t what = 0;
  const int32_t tolerance = ThreePixels(mapper);
  if (NearBounds(point, tolerance)) {
    int32_t count = 0;
    const POINT* outline = GetOutline(&count);
    const int32_t pen = pen_.GetType() != CPenStyle::kNoLine ? pen_.GetParamA() : 0;
    const bool filled = fill_.GetType() != CFillStyle::kNone;
    // With no outline to test, being near the bounds is enough for a hit.
    if (count == 0) {
      what = 1;
    } else if (objects::geoHitPolyline(outline, count, point, pen, tolerance) != 0) {
      what = 72;
    } else if ((filled || (flags & 1u) != 0) && IsClosed(outline, count) &&
               objects::geoPtInPolygon(outline, count, point) != 0) {
      what = filled ? 1 : 129;
    }
  }
  if (code != nullptr) *code = what;
  return what != 0 ? 1 : 0;
}

int32_t CKWObject::Draw(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context) {
  // Members of a compound path or a blend are passed over here, so calling Draw on them one by one
  // puts nothing on the page.
  if (!IsValid() || path_member_ != 0 || blend_member_ != 0) return 0;
  ComputeBounds();
  if (bounds_.valid == 0 || update == nullptr) return 0;
  const RECT area = OrderedRect(*update);
  const RECT bounds = OrderedRect(RECT{bounds_.left, bounds_.top, bounds_.right, bounds_.bottom});
  // Boxes that merely touch still count as overlapping, as the comparisons are strict. Both were
  // put in order first, since a rectangle with swapped sides would be rejected wrongly.
  if (bounds.right < area.left || bounds.left > area.right || bounds.bottom < area.top || bounds.top > area.bottom)
    return 0;
  // DrawThroughRamp answers 0 when it has not drawn the object; the content then goes straight to
  // the device context.
  if (DrawThroughRamp(dc, mapper, update, context) == 0) DrawContent(dc, mapper, update, context, 0);
  return 1;
}

void CKWObject::DrawHighlight(HDC dc, const view::CMapper* mapper) {
  if (IsGrouped() || mapper == nullptr) return;
  mapper_ = mapper;
  int32_t count = 0;
  const POINT* outline = GetOutline(&count);
  if (outline == nullptr || count < 1) return;
  POINT pixel{};
  // Only the first outline point is mapped and marked, and nothing is drawn when the mapper does
  // not return it.
  if (mapper->DBtoVWArray(outline, 1, &pixel, 0, 0, 0, 0) == 1) view::DrawDot(dc, pixel);
}

int32_t CKWObject::DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update,
                               const view::ShapeContext* context, int32_t mode) {
  std::optional<CFillStyle> kept_fill;
  std::optional<CPenStyle> kept_pen;
  std::optional<CShadowStyle> kept_shadow;
  // Mode 1 draws a black silhouette by changing the object's own styles for the length of the
  // call. The copies put them back at the end, so an early return added in between would leave the
  // object black.
  if (mode == 1) {
    kept_fill.emplace(fill_);
    kept_pen.emplace(pen_);
    kept_shadow.emplace(shadow_);
    MakeSilhouette();
  }
  int32_t count = 0;
  const POINT* outline = GetOutline(&count);
  if (outline != nullptr) {
    ComputeBounds();
    const RECT bounds{bounds_.left, bounds_.top, bounds_.right, bounds_.bottom};
    // The shadow is drawn first, from copies of the styles, so the shape itself then covers the
    // part they share.
    if (shadow_.GetShadowKind() != 0) {
      CFillStyle fill = fill_;
      CPenStyle pen = pen_;
      ShadeLike(&fill, &pen);
      const POINT offset = ShadowOffset(mapper, mode);
      view::shpDrawPolygon(dc, mapper, outline, count, &fill, &pen, context, update, &bounds, offset.x, offset.y, 0);
    }
    view::shpDrawPolygon(dc, mapper, outline, count, &fill_, &pen_, context, update, &bounds, 0, 0, 0);
  }
  if (mode == 1) {
    fill_ = *kept_fill;
    pen_ = *kept_pen;
    shadow_ = *kept_shadow;
  }
  return 1;
}

// Only what is visible turns black: an absent fill, line or shadow stays absent, so the silhouette
// covers the same areas as the object. Shadow kind 1 makes ShadeLike use the one black colour and
// not a tint.
void CKWObject::MakeSilhouette() {
  const CColor black(RGB(0, 0, 0));
  if (fill_.GetType() != CFillStyle::kNone) {
    fill_.SetType(CFillStyle::kSolid);
    fill_.SetColor(&black);
  }
  if (pen_.GetType() != CPenStyle::kNoLine) pen_.SetColor(black);
  if (shadow_.GetShadowKind() != 0) {
    shadow_.SetShadowKind(1);
    shadow_.SetColor(black);
  }
}

// Kind 1 paints the whole shadow in the shadow's colour, a missing fill staying missing. Other
// kinds keep the object's own fill and pen and shift their lightness by the tint.
void CKWObject::ShadeLike(CFillStyle* fill, CPenStyle* pen) const {
  if (shadow_.GetShadowKind() == 1) {
    const CColor colour = shadow_.GetColor();
    if (fill->GetType() != CFillStyle::kNone) fill->SetType(CFillStyle::kSolid);
    fill->SetColor(&colour);
    pen->SetColor(colour);
    return;
  }
  fill->AdjustLightness(shadow_.GetTint());
  pen->AdjustLightness(shadow_.GetTint());
}

// Offset mode 0 holds distances in document units, mode 1 percentages of the geometry's size. A
// shape 250 pixels wide with an x offset of 10 gets 250 * 10 / 100 = 25 pixels. Percentages apply
// only in drawing mode 0; in silhouette mode such a shadow lies straight behind the shape. The
// geometry box must be computed beforehand, which DrawContent sees to.
POINT CKWObject::ShadowOffset(const view::CMapper* mapper, int32_t mode) const {
  if (shadow_.GetOffsetMode() == 0)
    return POINT{mapper->absDBtoVWx(shadow_.GetXOffset()), mapper->absDBtoVWy(shadow_.GetYOffset())};
  if (shadow_.GetOffsetMode() == 1 && mode == 0) {
    const int32_t width = mapper->absDBtoVWx(geometry_.right - geometry_.left);
    const int32_t height = mapper->absDBtoVWy(geometry_.bottom - geometry_.top);
    return POINT{width * shadow_.GetXOffset() / 100, height * shadow_.GetYOffset() / 100};
  }
  return POINT{0, 0};
}

void CKWObject::DrawDraft(HDC dc, const view::CMapper* mapper, const RECT*, int32_t, int32_t mode) {
  int32_t count = 0;
  const POINT* outline = GetOutline(&count);
  if (outline == nullptr || mapper == nullptr) return;
  std::vector<POINT> pixels(static_cast<size_t>(count));
  const int32_t mapped = mapper->DBtoVWArray(outline, count, pixels.data(), 0, 0, 0, 0);
  const DraftTools tools = MakeDraftTools(fill_, pen_, mode);
  const HGDIOBJ old_brush = SelectObject(dc, tools.brush);
  const HGDIOBJ old_pen = SelectObject(dc, tools.pen);
  if (IsClosed(outline, count)) Polygon(dc, pixels.data(), mapped);
  else Polyline(dc, pixels.data(), mapped);
  // The old objects go back first, because GDI does not delete a brush or pen that is still
  // selected. Stock objects are left alone.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  if (tools.made_brush) DeleteObject(tools.brush);
  if (tools.made_pen) DeleteObject(tools.pen);
}

void CKWObject::DrawHandleSquares(HDC dc, const view::CMapper* mapper, const POINT* points, int32_t count) {
  if (mapper == nullptr || count <= 0) return;
  std::vector<POINT> pixels(static_cast<size_t>(count));
  const int32_t mapped = mapper->DBtoVWArray(points, count, pixels.data(), 0, 0, 0, 0);
  const int old_mode = SetROP2(dc, R2_NOTXORPEN);
  // Rectangle leaves out its right and bottom edges, so -3 to +4 gives 7 pixels centred on the
  // point, the same area HandleUnder accepts. In the NOTXOR mode a second call at the same points
  // erases the squares.
  for (int32_t i = 0; i < mapped; ++i) Rectangle(dc, pixels[i].x - 3, pixels[i].y - 3, pixels[i].x + 4, pixels[i].y + 4);
  SetROP2(dc, old_mode);
}

// Both limits must be passed: more than 10 document units on some axis, and more than 4 pixels on
// some axis at the current zoom. Without a mapper the first alone decides.
bool CKWObject::FarEnoughApart(POINT a, POINT b, const view::CMapper* mapper) {
  const int32_t dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
  if (dx <= 10 && dy <= 10) return false;
  return mapper == nullptr || mapper->absDBtoVWx(dx) > 4 || mapper->absDBtoVWy(dy) > 4;
}

void CKWObject::OnDocumentChange(int32_t mode, CKWDoc* from, CKWDoc* to) {
  fill_.TransferBitmap(mode, from, to);
  if (ramp_ != nullptr) ramp_->TransferBitmap(mode, from, to);
  if (mode == 1) SetParent(to);
}

void CKWObject::ResolveDeletedColors() {
  CColor pen_color = pen_.GetColor();
  pen_color.SetType(kColorDeleted);
  pen_.SetColor(pen_color);
  fill_.ResolveDeletedColors();
}

// The type is answered even when nothing was counted, whether for lack of a counter or of a counts
// structure.
uint32_t CKWObject::CountTypes(tagTYPECOUNTS* counts) {
  const uint32_t type = GetType();
  if (counts != nullptr)
    if (uint32_t* counter = CounterOf(counts, type)) ++*counter;
  return type;
}

// The plain object has no shape, so its outline is empty yet marked as computed, which spares
// GetOutline from asking again. The mark has to follow FreeOutline, which clears it.
void CKWObject::ComputeOutline() {
  FreeOutline();
  outline_computed_ = 1;
}

// Any pointer obtained from GetOutline is invalid after this. Clearing the mark is what makes the
// next GetOutline compute the points afresh.
void CKWObject::FreeOutline() {
  outline_.clear();
  outline_.shrink_to_fit();
  outline_computed_ = 0;
}

void CKWObject::SetOutline(std::vector<POINT> points) {
  outline_ = std::move(points);
  outline_computed_ = 1;
}

// The plain object has nothing to measure, so both boxes are reset to their defaults. The mark
// makes repeated requests cheap until InvalidateBounds clears it.
void CKWObject::ComputeBounds() {
  if (bounds_computed_ != 0) return;
  bounds_computed_ = 1;
  bounds_ = tagBOUNDRECT{};
  geometry_ = tagBOUNDRECT{};
}

// A blend member takes over the box of the whole blend, read under the group node's read lock. The
// answer is false, with bounds_ untouched, for other objects or when the node holds no object.
bool CKWObject::TakeBlendGroupBounds() {
  auto* group = blend_member_ != 0 ? dynamic_cast<CKWObject*>(nodeGetObject(group_node_)) : nullptr;
  if (group == nullptr) return false;
  nodeLockServerForRead(group_node_);
  group->GetBoundsCopy(&bounds_);
  nodeUnlockServer(group_node_);
  return true;
}

// The box of a compound path or blend depends on its members, so the change is passed up to the
// group, which does the same for its own group. Members of a plain group stop here.
void CKWObject::InvalidateBounds() {
  bounds_computed_ = 0;
  if ((path_member_ == 0 && blend_member_ == 0) || group_node_ == nullptr) return;
  auto* group = dynamic_cast<CKWObject*>(nodeGetObject(group_node_));
  if (group == nullptr) return;
  nodeLockServerForRead(group_node_);
  group->InvalidateBounds();
  nodeUnlockServer(group_node_);
}

// Adds to the caller's rectangle, so one rectangle can collect several objects and must be emptied
// before the first. GetGeometryCopy overwrites it instead; the two bounds methods differ in the
// same way.
void CKWObject::GetGeometryRect(tagBOUNDRECT* rect) {
  ComputeBounds();
  if (rect != nullptr) rect->Union(&geometry_);
}

void CKWObject::GetBoundingRect(tagBOUNDRECT* rect) {
  ComputeBounds();
  if (rect != nullptr) rect->Union(&bounds_);
}

void CKWObject::GetBoundsCopy(tagBOUNDRECT* rect) {
  ComputeBounds();
  if (rect != nullptr) *rect = bounds_;
}

void CKWObject::GetGeometryCopy(tagBOUNDRECT* rect) {
  ComputeBounds();
  if (rect != nullptr) *rect = geometry_;
}

// Computes the points on the first request. The pointer goes to the object's own storage and holds
// only until the outline is freed or replaced; an empty outline gives null with a count of 0.
const POINT* CKWObject::GetOutline(int32_t* count) {
  if (outline_computed_ == 0) ComputeOutline();
  if (count != nullptr) *count = static_cast<int32_t>(outline_.size());
  return outline_.empty() ? nullptr : outline_.data();
}

int32_t CKWObject::GetTransparencyRect(tagBOUNDRECT* rect) {
  if (ramp_ == nullptr) return 0;
  if (rect != nullptr) GetBoundsCopy(rect);
  return 1;
}

// The one gate for undo: it answers the document only when the location is complete, the parent is
// a document and that document is recording. Callers pass a null location to make a change without
// a record.
CKWDoc* CKWObject::RecordingDocument(const UndoLocation* where) {
  if (where == nullptr || where->page == nullptr || where->layer == nullptr || where->object == nullptr) return nullptr;
  CObjBase* parent = Parent();
  if (parent == nullptr || TypeOf(parent) != kTypeDocument) return nullptr;
  auto* document = static_cast<CKWDoc*>(parent);
  return document->IsRecordingUndo() ? document : nullptr;
}

// Must run before the style is changed, as the record takes the current one. Kinds other than
// fill, pen and shadow record the ramp, and ramp_ is null then if the object has no transparency.
void CKWObject::RecordStyle(const UndoLocation* where, int16_t kind) {
  CKWDoc* document = RecordingDocument(where);
  if (document == nullptr) return;
  auto* record = new (std::nothrow) CUndoStyle();
  if (record == nullptr) return;
  record->Init(where->object, where->layer, where->page);
  switch (kind) {
    case kStyleUndoFill: record->SetFill(kind, &fill_); break;
    case kStyleUndoPen: record->SetPen(&pen_); break;
    case kStyleUndoShadow: record->SetShadow(&shadow_); break;
    default: record->SetFill(kind, ramp_); break;
  }
  document->AddUndoRecord(record);
}

void CKWObject::SetFillStyle(const CFillStyle* fill, const UndoLocation* where) {
  if (fill == nullptr) return;
  RecordStyle(where, kStyleUndoFill);
  fill_ = *fill;
  // The bounds stay valid because they depend on the pen and the shadow, not on the fill. What a
  // fill can affect is the ramp of a blend, hence the notification.
  NotifyChange(1, 0);
}

void CKWObject::SetPenStyle(const CPenStyle* pen, const UndoLocation* where) {
  if (pen == nullptr) return;
  RecordStyle(where, kStyleUndoPen);
  pen_ = *pen;
  InvalidateBounds();
}

void CKWObject::SetPenColor(const CColor* color, const UndoLocation* where) {
  RecordStyle(where, kStyleUndoPen);
  if (color == nullptr) {
    pen_.SetKind(CPenStyle::kNoLine);
  } else {
    // Giving a colour to an invisible line makes it visible as a solid one; a line that already
    // shows keeps its kind.
    if (pen_.GetType() == CPenStyle::kNoLine) pen_.SetKind(CPenStyle::kSolid);
    pen_.SetColor(*color);
  }
  InvalidateBounds();
}

void CKWObject::SetShadowStyle(const CShadowStyle* shadow, const UndoLocation* where) {
  if (shadow == nullptr) return;
  RecordStyle(where, kStyleUndoShadow);
  shadow_ = *shadow;
  InvalidateBounds();
}

// Null removes the transparency. An existing ramp is overwritten in place, so its address stays
// the same, and a new one is allocated only when there was none.
void CKWObject::SetTransparencyStyle(const CFillStyle* ramp, const UndoLocation* where) {
  RecordStyle(where, kStyleUndoTransparency);
  if (ramp == nullptr) {
    if (ramp_ != nullptr) ramp_->Release();
    ramp_ = nullptr;
    return;
  }
  if (ramp_ == nullptr) {
    ramp_ = new (std::nothrow) CFillStyle(*ramp);
    return;
  }
  *ramp_ = *ramp;
}

void CKWObject::NotifyChange(int32_t kind, int32_t toggle) {
  // The flip comes before the test, so a call that ends the suspension with kind 1 also brings the
  // blend up to date.
  if (toggle != 0) notify_suspended_ = notify_suspended_ != 0 ? 0 : 1;
  // A blend's ramp ends follow the solid fills of its start and end.
  if (kind != 1 || notify_suspended_ != 0 || blend_member_ == 0 || fill_.GetType() != CFillStyle::kSolid) return;
  if (auto* blend = dynamic_cast<CBlendGroup*>(nodeGetObject(group_node_))) blend->UpdateRampEnds();
}

// Call it before the geometry changes, since the angles are read from the object here. They go in
// as a set of object, fill and ramp, 0 standing for a missing ramp, and RestoreAngles takes the
// same three.
void CKWObject::PushDataUndo(const UndoLocation* where, uint16_t kind, const POINT* points, int32_t count,
                             bool with_angles) {
  CKWDoc* document = RecordingDocument(where);
  if (document == nullptr) return;
  auto* record = new (std::nothrow) CUndoData();
  if (record == nullptr) return;
  record->Init(where->object, where->layer, where->page);
  record->SetKind(kind);
  record->SetPoints(points, count);
  if (with_angles) record->SetAngles(angle_, FillAngleOf(&fill_), FillAngleOf(ramp_));
  document->AddUndoRecord(record);
}

void CKWObject::SaveUndo(const UndoLocation* where) { PushDataUndo(where, kDataUndoObject, nullptr, 0, false); }

void CKWObject::TurnAngles(float angle) {
  fill_.SetParamA(TurnedAngle(FillAngleOf(&fill_), angle));
  if (ramp_ != nullptr) ramp_->SetParamA(TurnedAngle(FillAngleOf(ramp_), angle));
  // The object keeps the fraction that the fill and ramp angles drop: turning 350 by 20.5 gives
  // 370.5 - 360 = 10.5. One correction is made, so the turn should be no more than a full circle
  // either way.
  float turned = angle_ + angle;
  if (turned > 360.0f) turned -= 360.0f;
  if (turned < 0.0f) turned += 360.0f;
  angle_ = turned;
}

void CKWObject::RestoreAngles(float angle, int32_t fill_angle, int32_t ramp_angle) {
  angle_ = angle;
  fill_.SetParamA(fill_angle);
  if (ramp_ != nullptr) ramp_->SetParamA(ramp_angle);
}

// The undo record comes first, while the object is still in its old state; only then are the
// cached box and outline dropped.
void CKWObject::Transformed(const UndoLocation* where) {
  SaveUndo(where);
  InvalidateBounds();
  FreeOutline();
}

// This and the five transformations below ignore their geometry arguments, as the plain object has
// no points to move. They only record the undo and drop what was cached.
void CKWObject::Move(POINT, const UndoLocation* where) { Transformed(where); }

void CKWObject::Scale(const RECT&, const RECT&, const UndoLocation* where) { Transformed(where); }

void CKWObject::Mirror(POINT, POINT, const UndoLocation* where) { Transformed(where); }

void CKWObject::Rotate(POINT, float, const UndoLocation* where) { Transformed(where); }

void CKWObject::Skew(int32_t, const RECT&, const POINT[4], const UndoLocation* where) { Transformed(where); }

void CKWObject::Distort(const POINT[4], const POINT[4], const UndoLocation* where) { Transformed(where); }

void CKWObject::ResetRotation() {
  tagBOUNDRECT geometry;
  GetGeometryCopy(&geometry);
  // The centre is taken from the geometry box, not from the bounds that shadow and pen width
  // enlarge, as those would shift the pivot.
  const POINT centre{(geometry.left + geometry.right) / 2, (geometry.top + geometry.bottom) / 2};
  // With a null location RecordingDocument finds no document to record in.
  Rotate(centre, -angle_, nullptr);
  FreeOutline();
  InvalidateBounds();
}

// Each selected object overwrites the angle, so after several the last one's remains, while the
// count of blend members adds up.
void CKWObject::Select(int32_t on, tagSELECTINFO* selection) {
  selected_ = on;
  if (on == 0 || selection == nullptr) return;
  selection->angle = angle_;
  if (blend_member_ != 0) ++selection->blend_members;
}

void CKWObject::SetGroupLink(CNode* group, CNode* member, CNode* layer) {
  group_node_ = group;
  group_member_node_ = member;
  group_layer_node_ = layer;
}

void CKWObject::GetGroupLink(CNode** group, CNode** member, CNode** layer) const {
  if (group != nullptr) *group = group_node_;
  if (member != nullptr) *member = group_member_node_;
  if (layer != nullptr) *layer = group_layer_node_;
}

int32_t CKWObject::Export(IOrvTransportCore*, void*, const POINT*) { return 0; }

int32_t CKWObject::ExportStyleRefs(IOrvTransportCore* core, void* style_map, tagORVTRANSPORTHEADER_RT* record,
                                   int32_t silhouette) {
  // A silhouette carries only its transparency, and the fill, pen and shadow are then written as
  // -1.
  const bool styles = silhouette == 0;
  const int32_t ids[4] = {styles ? FillToTransport(core, style_map, &fill_, kFillRoleObject) : -1,
                          FillToTransport(core, style_map, ramp_, kFillRoleTransparency),
                          styles ? PenToTransport(core, style_map, &pen_) : -1,
                          styles ? ShadowToTransport(core, style_map, &shadow_) : -1};
  // The kinds run parallel to the ids above: 1 fill, 4 transparency, 2 pen, 3 shadow. Reordering
  // one list needs the same change in the other.
  const uint32_t kinds[4] = {1, 4, 2, 3};
  auto* bytes = reinterpret_cast<uint8_t*>(record);
  // ids and slots are byte offsets from the start of the record. The caller must have set both and
  // left 16 bytes of room at each.
  std::memcpy(bytes + record->ids, ids, sizeof ids);
  std::memcpy(bytes + record->slots, kinds, sizeof kinds);
  return 0;
}

void CKWObject::LeaveGroup(const UndoLocation* where) {
  if (!IsGrouped()) return;
  CObjGroup* group = GroupOf(group_node_);
  // Taking the object off the group's member list needs its location and a write lock. Without a
  // location only the link on this side is cleared.
  if (group != nullptr && where != nullptr) {
    nodeLockServerForWrite(group_node_);
    group->RemoveMember(where->object, where->layer);
    nodeUnlockServer(group_node_);
  }
  SetGroupLink(nullptr, nullptr, nullptr);
}

bool CKWObject::IsExportable(bool export_grouped) const {
  // This switch overrides every other condition. Otherwise members of compound paths and blends
  // are refused, and members of plain groups pass only when the caller asks for grouped objects.
  if (export_alone_ != 0) return true;
  return path_member_ == 0 && blend_member_ == 0 && (export_grouped || !IsGrouped());
}

bool CKWObject::SetUserData(const void* data, uint32_t size) {
  // Data and size must both be given or both be absent; null with 0 clears the block.
  if ((data == nullptr) != (size == 0)) return false;
  try {
    // The copy is complete before the swap, so a failed allocation leaves the old block as it was.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    user_data_.swap(copy);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Reads geometry_ as it stands without computing it, so the geometry has to be up to date before
// the call.
void CKWObject::ExtendBoundsByStyles(tagBOUNDRECT* rect, bool include_pen, bool arrows) {
  if (rect == nullptr) return;
  if (shadow_.GetShadowKind() != 0) {
    int32_t dx = 0, dy = 0;
    if (shadow_.GetOffsetMode() == 0) {
      dx = shadow_.GetXOffset();
      dy = shadow_.GetYOffset();
    } else if (shadow_.GetOffsetMode() == 1) {
      // Percentages of the object's size: a width of 2000 with an offset of 25 moves the shadow by
      // 500. The sign then decides which side grows, so -500 pushes the left edge out and +500 the
      // right one.
      dx = static_cast<int32_t>(static_cast<float>(geometry_.right - geometry_.left) * shadow_.GetXOffset() / 100.0f);
      dy = static_cast<int32_t>(static_cast<float>(geometry_.bottom - geometry_.top) * shadow_.GetYOffset() / 100.0f);
    }
    (dx <= 0 ? rect->left : rect->right) += dx;
    (dy <= 0 ? rect->top : rect->bottom) += dy;
  }
  const int32_t width = pen_.GetParamA();
  if (arrows && (pen_.GetParamC() != 0 || pen_.GetParamB() != 0)) {
    // Arrows replace the plain pen margin: a width of 100 gives 5 * 100 + 3175 = 3675 on every
    // side.
    rect->Inflate(5 * width + kEighthInch);
    return;
  }
  // The full pen width is added, more than the half that lies outside the outline.
  if (include_pen && pen_.GetType() != CPenStyle::kNoLine) rect->Inflate(width);
}

void CKWObject::BeginTrack(HWND window, const view::CMapper* mapper) {
  window_ = window;
  mapper_ = mapper;
  track_dc_ = GetDC(window);
  if (track_dc_ != nullptr) {
    SelectObject(track_dc_, GetStockObject(BLACK_PEN));
    // In this mode a black pen inverts the pixels below it, so drawing the same line twice
    // restores the screen. The rubber band depends on that.
    SetROP2(track_dc_, R2_NOTXORPEN);
  }
  shift_ = ctrl_ = alt_ = 0;
  tracking_ = 1;
  track_finished_ = 0;
  first_move_ = 1;
}

void CKWObject::EndTrack() {
  if (track_dc_ != nullptr) {
    // The stock pen goes back in so that no pen made during tracking is still selected when the
    // context is released.
    SelectObject(track_dc_, GetStockObject(BLACK_PEN));
    ReleaseDC(window_, track_dc_);
    track_dc_ = nullptr;
  }
  ReleaseCapture();
  tracking_ = 0;
  SetValid(true);
  InvalidateBounds();
  FreeOutline();
}

void CKWObject::ClearCreateState() {
  shift_ = ctrl_ = alt_ = right_down_ = 0;
  cursor_ = nullptr;
  dragging_ = 0;
  changed_ = 0;
  changed_rect_ = tagBOUNDRECT{};
  start_ = previous_ = current_ = POINT{};
}

void CKWObject::CreateMouseDown(UINT keys, POINT point, HWND window, const view::CMapper*, CKWDoc*, CNode*) {
  button_down_ = 1;
  // With the capture the window keeps receiving mouse moves and the button's release outside its
  // area. CreateMouseUp gives it back.
  if (window != nullptr) SetCapture(window);
  start_ = point;
  // Comes last, so the Shift and Ctrl hooks it may call already see the button down and the start
  // point set.
  UpdateKeys(keys);
}

void CKWObject::CreateMouseMove(UINT keys, POINT, HWND, const view::CMapper*, CKWDoc*, CNode*) { UpdateKeys(keys); }

void CKWObject::CreateMouseUp(UINT keys, POINT, HWND, const view::CMapper*, CKWDoc*, CNode*) {
  button_down_ = 0;
  ReleaseCapture();
  UpdateKeys(keys);
}

bool CKWObject::BeginTrackMove(POINT point) {
  // A move to the same point is ignored, except the first, which has to get through even when it
  // equals the initial current_.
  if (button_down_ == 0 || (first_move_ == 0 && point.x == current_.x && point.y == current_.y)) return false;
  first_move_ = 0;
  // Must run while current_ still holds the old point, so that the inverting drawing meets the
  // line already on the screen.
  DrawTrack(track_dc_, mapper_, 0);
  previous_ = current_;
  current_ = point;
  return true;
}

int32_t CKWObject::GetChangedRect(tagBOUNDRECT* rect) {
  if (changed_ == 0) return 0;
  // The change is reported once; a second call answers 0 until another drag ends.
  changed_ = 0;
  if (rect != nullptr) *rect = changed_rect_;
  return 1;
}

POINT CKWObject::SnapPoint(POINT point, CKWDoc* document, const view::CMapper* mapper, CNode* page) {
  // Starts as the point itself, which is the answer when there is no document to snap to.
  POINT snapped = point;
  if (document != nullptr) document->Snap(mapper, page, point, &snapped, 0);
  return snapped;
}

// Compares in screen pixels, so handles are equally easy to catch at every zoom. With a handle at
// (100, 100) the mouse at (103, 97) hits and (104, 100) does not. The answer counts from 1, 0
// means none, and where handles overlap the earlier one wins.
int32_t CKWObject::HandleUnder(POINT point, const view::CMapper* mapper, const POINT* handles, int32_t count) {
  if (mapper == nullptr || count <= 0) return 0;
  POINT mouse{};
  std::vector<POINT> screen(static_cast<size_t>(count));
  if (mapper->DBtoVWArray(&point, 1, &mouse, 0, 0, 0, 0) != 1) return 0;
  if (mapper->DBtoVWArray(handles, count, screen.data(), 0, 0, 0, 0) != count) return 0;
  for (int32_t i = 0; i < count; ++i) {
    if (std::abs(screen[i].x - mouse.x) <= 3 && std::abs(screen[i].y - mouse.y) <= 3) return i + 1;
  }
  return 0;
}

void CKWObject::ChooseCursor(int32_t handle, int32_t move_handle) {
  cursor_ = handle == 0 ? nullptr : LoadCursorW(nullptr, handle == move_handle ? IDC_SIZEALL : IDC_CROSS);
}

int32_t CKWObject::PressHandle(UINT keys, POINT point, HWND window, const view::CMapper* mapper, const POINT* handles,
                               int32_t count) {
  UpdateKeys(keys);
  const int32_t handle = HandleUnder(point, mapper, handles, count);
  if (handle == 0) return 0;
  // The drag starts at the handle's exact position, not at the mouse, which may be 3 pixels off.
  // It also creates drag_dc_, which DrawHandles needs below.
  StartHandleDrag(window, mapper, handles[handle - 1]);
  active_handle_ = handle;
  DrawHandles(drag_dc_, mapper, 0);
  return 1;
}

void CKWObject::StartHandleDrag(HWND window, const view::CMapper* mapper, POINT at) {
  edit_mapper_ = mapper;
  dragging_ = 1;
  changed_rect_ = tagBOUNDRECT{};
  // The area before the drag. GetBoundingRect adds to the rectangle, so after EndHandleDrag it
  // covers the old and the new place together.
  GetBoundingRect(&changed_rect_);
  drag_window_ = window;
  drag_dc_ = GetDC(window);
  SetCapture(window);
  drag_old_rop_ = SetROP2(drag_dc_, R2_NOTXORPEN);
  // Width 0 means one pixel, and dotted pens work only at that width.
  drag_pen_ = CreatePen(PS_DOT, 0, RGB(0, 0, 0xFF));
  drag_old_pen_ = SelectObject(drag_dc_, drag_pen_);
  current_ = at;
  start_ = at;
}

// The flag tells the caller whether there is a line to draw. The end points are written only along
// with a 1, so they must not be read when it is 0.
void CKWObject::TrackLineOf(POINT a, POINT b, POINT* first, POINT* second, int32_t* flag) {
  *flag = 0;
  if (button_down_ == 0 || mapper_ == nullptr) return;
  const POINT ends[2] = {a, b};
  POINT screen[2];
  if (mapper_->DBtoVWArray(ends, 2, screen, 0, 0, 0, 0) != 2) return;
  *first = screen[0];
  *second = screen[1];
  *flag = 1;
}

void CKWObject::EndHandleDrag() {
  // The old pen has to be back before the dotted one can be deleted, and the context may be
  // released only after both settings are restored.
  SelectObject(drag_dc_, drag_old_pen_);
  SetROP2(drag_dc_, drag_old_rop_);
  DeleteObject(drag_pen_);
  drag_pen_ = nullptr;
  ReleaseCapture();
  ReleaseDC(drag_window_, drag_dc_);
  drag_dc_ = nullptr;
  dragging_ = 0;
  // Without dropping the cached box first, the union below would add the old bounds once more and
  // miss the new place.
  InvalidateBounds();
  FreeOutline();
  // Reshaping one member of a compound path affects the whole path, so the group's box is added in
  // place of the member's own.
  CKWObject* group = path_member_ != 0 ? dynamic_cast<CKWObject*>(nodeGetObject(group_node_)) : nullptr;
  (group != nullptr ? group : this)->GetBoundingRect(&changed_rect_);
  changed_ = 1;
}

void CKWObject::ResetCreate() {
  creation_step_ = 1;
  first_move_ = 1;
  ClearCreateState();
}

// Step 0 ends the creation, where ResetCreate sets step 1 to begin one. SetValid comes along
// because the object may exist already and has to stay drawable.
void CKWObject::CancelCreate() {
  SetValid(true);
  creation_step_ = 0;
  ClearCreateState();
}

void CKWObject::CreateRightDown(UINT mouse_keys) {
  right_down_ = 1;
  UpdateKeys(mouse_keys);
}

void CKWObject::CreateRightUp(UINT mouse_keys) {
  right_down_ = 0;
  UpdateKeys(mouse_keys);
}

// Only the flags are stored here, no hook is called. The next UpdateKeys with the same key state
// then sees no change and calls none either.
void CKWObject::KeyDown(UINT key) {
  if (key == VK_SHIFT) shift_ = 1;
  // Ctrl counts only while the key really is down.
  if (key == VK_CONTROL) ctrl_ = (GetKeyState(VK_CONTROL) & 0x8000) != 0 ? 1 : 0;
}

void CKWObject::KeyUp(UINT key) {
  if (key == VK_SHIFT) shift_ = 0;
  if (key == VK_CONTROL) ctrl_ = 0;
}

// The flags are the high word of the message's lParam, which is where KF_ALTDOWN applies.
void CKWObject::SysKey(UINT, UINT, UINT flags) { alt_ = (flags & KF_ALTDOWN) != 0 ? 1 : 0; }

// The hooks run only when a key changes state, and the stored flag is updated before its hook.
// While a Shift hook runs, ctrl_ may still hold the old state, so the new one is passed as the
// argument.
void CKWObject::UpdateKeys(UINT mouse_keys) {
  const int32_t shift = (mouse_keys & MK_SHIFT) != 0 ? 1 : 0;
  const int32_t ctrl = (mouse_keys & MK_CONTROL) != 0 ? 1 : 0;
  if (shift != shift_) {
    shift_ = shift;
    shift != 0 ? OnShiftDown(ctrl) : OnShiftUp(ctrl);
  }
  if (ctrl != ctrl_) {
    ctrl_ = ctrl;
    ctrl != 0 ? OnCtrlDown(shift) : OnCtrlUp(shift);
  }
}

}  // namespace vexport
