// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/mppl_object.h"

#include <cstring>
#include <new>
#include <vector>

#include "kba/vector/geometry/flattening.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/vector/pen/device_outline_renderer.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/render/orv_path.h"
#include "kba/vector/styles/style_records_layout.h"

namespace {

// Keeps a shape's outline as one packed block and serves bounds, hit tests, drawing, record
// packing and path export from it. The outline setters drop the old block, install a new one and
// recompute the cached bounds, so the block and its bounds change together; a pen change
// recomputes the bounds alone. Hit tests and anchor queries build a missing outline on demand,
// whereas drawing, bounds and packing work with what is already there. Derived classes supply the
// outline through BuildOutline.
constexpr uint32_t kCurveOptions = 0x1 | 0x4;
// Whether the point lies inside the closed polylines (even-odd over them); open polylines paint
// no fill, so they have no inside, even beside closed ones.
bool InsideClosedLines(const tagMEGAPPLINE_RT& mppl, const POINT& point) {
  std::vector<tagMEGAPLINE_RT> closed;
  for (int32_t i = 0; i < mppl.count; ++i) {
    if (mppl.lines[i].flags) closed.push_back(mppl.lines[i]);
  }
  if (closed.empty()) return false;
  // This record borrows the vector's memory, so the vector must outlive the flattening below.
  const tagMEGAPPLINE_RT only_closed{closed.data(), static_cast<int32_t>(closed.size())};
  MSPPOLY flat{};
  MegaPPLineToMSPPOLY(&flat, &only_closed);
  const bool inside = IsPointInMSPPOLY(&flat, &point);
  FreeMSPPOLY(flat);
  return inside;
}

}  // namespace

uint32_t OutlineBlockSize(const uint8_t* block) { return block ? RecordGet<uint32_t>(block, 0) : 0; }

CMpplObj::~CMpplObj() = default;

void CMpplObj::DropOutline() {
  // The bounds go with the block, so a setter that fails afterwards leaves zero rectangles and not
  // those of the old outline.
  outline_.reset();
  geometry_bounds_ = RECT{};
  drawn_bounds_ = RECT{};
}

tagMEGAPPLINE_RT CMpplObj::Outline() const {
  return outline_ ? mpplMegaPackRecord(outline_.get()) : tagMEGAPPLINE_RT{nullptr, 0};
}

HRESULT CMpplObj::SetOutlineFromPolyPolyline(const tagMEGAPPLINE_RT* mppl) {
  // The old block is freed before the argument is read, so a caller must not pass what Outline()
  // returns, as its lines lie in that block. The same holds for the block setters below.
  DropOutline();
  if (!mppl) return S_FALSE;
  outline_.reset(mpplMegaPackAllocFromMPPL(mppl));
  if (!outline_) return E_OUTOFMEMORY;
  UpdateBounds();
  return S_OK;
}

uint8_t* CMpplObj::CheckedBlockCopy(const uint8_t* block, size_t size) {
  // The order matters: the size must cover a header before the first word is read as the stated
  // length.
  if (!block || size < kMegaPackHeaderSize || OutlineBlockSize(block) != size) return nullptr;
  auto* copy = new (std::nothrow) uint8_t[size];
  if (!copy) return nullptr;
  std::memcpy(copy, block, size);
  // Validation runs on the copy, which is handed to the caller if it passes and freed here if not.
  if (mpplMegaPackCheck(copy, size)) return copy;
  delete[] copy;
  return nullptr;
}

HRESULT CMpplObj::SetOutlineFromBlock(const uint8_t* block, size_t size) {
  DropOutline();
  if (!block) return S_FALSE;
  outline_.reset(CheckedBlockCopy(block, size));
  if (!outline_) return E_INVALIDARG;
  UpdateBounds();
  return S_OK;
}

HRESULT CMpplObj::SetOutlineFromIntegerBlock(const uint8_t* block, size_t size) {
  DropOutline();
  if (!block) return S_FALSE;
  std::unique_ptr<uint8_t[], BlockFree> checked(CheckedBlockCopy(block, size));
  if (!checked) return E_INVALIDARG;
  // The checked copy is only the input of the conversion and frees itself on return; the object
  // keeps the converted block.
  outline_.reset(mpplMegaPackReconvert(checked.get()));
  if (!outline_) return E_INVALIDARG;
  UpdateBounds();
  return S_OK;
}

HRESULT CMpplObj::TakeBuiltOutline(tagMEGAPPLINE_RT* built) {
  if (!built) return S_OK;
  // The builder's result is copied into a packed block and then destroyed, whether or not the copy
  // succeeded, so the caller must not use it afterwards.
  const HRESULT set = SetOutlineFromPolyPolyline(built);
  DestroyMegaPPLine(built);
  return set;
}

void CMpplObj::UpdateBounds() {
  if (!outline_) return;
  const tagMEGAPPLINE_RT mppl = Outline();
  PenPackHolder pen;
  const bool with_pen = MakePenPack(&pen);
  // Without a pen a null pack is passed. Because the drawn bounds depend on the pen, OnPenChanged
  // has to come through here even when the outline is unchanged.
  GetMPPLineBounds(&mppl, with_pen ? &pen.pack : nullptr, &geometry_bounds_, &drawn_bounds_);
}

void CMpplObj::GetExactBounds(RECT* bounds) {
  // Without an outline the caller's rectangle is left as it is.
  if (!outline_ || !bounds) return;
  const tagMEGAPPLINE_RT mppl = Outline();
  PenPackHolder pen;
  const bool with_pen = MakePenPack(&pen);
  DeviceOutlineRenderer renderer;
  GetMPPLineBoundsPerfect(&mppl, with_pen ? &pen.pack : nullptr, bounds, renderer);
}

HRESULT CMpplObj::CanApplyRecord(uint32_t type, uint32_t options) {
  // The mask allows the bits 1 and 4, so options 0, 1, 4 and 5 are accepted, while 2 gives
  // S_FALSE.
  return type == kRecordCurve && !(options & ~kCurveOptions) ? S_OK : S_FALSE;
}

uint32_t CMpplObj::CurveRecordSize(int no_styles) {
  return kShapeDataAt + OutlineBlockSize(outline_.get()) + (no_styles ? 0 : StyleRefsSize());
}

HRESULT CMpplObj::GetRecordSize(uint32_t type, uint32_t* size, int no_styles) {
  if (!size) return E_INVALIDARG;
  if (type != kRecordCurve) return E_NOTIMPL;
  if (!outline_) return E_FAIL;
  *size = CurveRecordSize(no_styles);
  return S_OK;
}

HRESULT CMpplObj::PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) {
  if (!record) return E_INVALIDARG;
  if (type != kRecordCurve) return E_NOTIMPL;
  if (!outline_) return E_FAIL;
  // This is the same size that GetRecordSize reports, so a buffer allocated from that call fits if
  // the style flag and the object are unchanged.
  if (capacity < CurveRecordSize(no_styles)) return E_INVALIDARG;
  const uint32_t block = OutlineBlockSize(outline_.get());
  std::memset(record, 0, CurveRecordSize(no_styles));
  uint32_t count = 0;
  CountStyleRefs(&count);
  WriteRecordHeader(record, 100, block - 24, count, kRecordCurve, 0, no_styles);
  PackFrame(record);
  uint8_t* copy = reinterpret_cast<uint8_t*>(record) + kShapeDataAt;
  std::memcpy(copy, outline_.get(), block);
  // The block contains addresses into itself. After the plain copy they still refer to this
  // object's block, and this call moves them to the record; without it the record would depend on
  // the object's lifetime.
  mpplMegaPackRebaseCopy(copy, outline_.get());
  return S_OK;
}

HRESULT CMpplObj::GetBounds(RECT* bounds, uint32_t selector) {
  if (!bounds) return E_INVALIDARG;
  if (!outline_) return S_FALSE;
  RECT r{};
  // The first two kinds come from the cache, while the exact one is computed on each call. An
  // unknown kind yields a zero rectangle.
  switch (selector & 0xF) {
    case kBoundsGeometry: r = geometry_bounds_; break;
    case kBoundsDrawn: r = drawn_bounds_; break;
    case kBoundsExact: GetExactBounds(&r); break;
    default: break;
  }
  if (selector & kBoundsMerge) {
    JoinRect(bounds, r);
  } else {
    *bounds = r;
  }
  return S_OK;
}

HRESULT CMpplObj::GetAnchor(POINT* anchor) {
  if (!anchor) return E_INVALIDARG;
  if (!outline_) BuildOutline();
  const tagMEGAPPLINE_RT mppl = Outline();
  // A failed build shows up here too, since Outline() then gives a count of 0.
  if (mppl.count == 0 || mppl.lines[0].count == 0) return S_FALSE;
  *anchor = mppl.lines[0].points[0];
  return S_OK;
}

HRESULT CMpplObj::HitTest(const POINT* point, int tolerance, uint32_t options, int* hit_code) {
  if (!point) return E_INVALIDARG;
  if (!outline_) BuildOutline();
  if (!outline_) return S_FALSE;
  const RECT& box = drawn_bounds_;
  // This cheap test comes before any flattening; the box is that of the drawn shape, so just the
  // tolerance is added.
  if (OutsideGrownRect(box, *point, tolerance)) return S_FALSE;
  const tagMEGAPPLINE_RT mppl = Outline();
  int hit = 0;
  PenPackHolder pen;
  if (MakePenPack(&pen)) {
    MSPPOLY flat{};
    MegaPPLineToMSPPOLY(&flat, &mppl);
    // Half the pen width widens the reach to the edge of the stroke: a pen 10 wide with tolerance
    // 3 hits up to 8 from the line.
    if (IsPointNearMSPPOLY(&flat, point, tolerance + pen.pack.data->nWidth / 2)) hit = kHitStroke;
    FreeMSPPOLY(flat);
  }
  // The stroke wins over the inside. An unfilled shape can be hit inside only when option bit 1 is
  // set, and then reports kHitInside instead of kHitFilled.
  if (!hit && (HasFill() || (options & 1)) && InsideClosedLines(mppl, *point)) {
    hit = HasFill() ? kHitFilled : kHitInside;
  }
  if (!hit) return S_FALSE;
  if (hit_code) *hit_code = hit;
  return S_OK;
}

HRESULT CMpplObj::Draw(IOrvDrawContext* context) {
  if (!context) return E_INVALIDARG;
  if (!outline_) return S_OK;
  const tagMEGAPPLINE_RT mppl = Outline();
  uint32_t old_pen = kNoStyle, old_fill = kNoStyle;
  // The previous pen and fill are kept and selected again at the end, so the context's choice of
  // styles outlasts this object.
  context->SelectStyle(pen_id_, kSelectPen, &old_pen);
  context->SelectStyle(fill_id_, kSelectFill, &old_fill);
  context->BeginPath();
  context->AddPolyPolyline(&mppl);
  context->EndPath();
  context->StrokeAndFillPath();
  // The path is cleared after painting so that this outline is not carried into what is drawn
  // next.
  context->ClearPath();
  context->SelectStyle(old_pen, kSelectPen, nullptr);
  context->SelectStyle(old_fill, kSelectFill, nullptr);
  return S_OK;
}

HRESULT CMpplObj::QueryCommand(uint32_t capability) { return capability <= 1 ? S_OK : S_FALSE; }

HRESULT CMpplObj::AddToPath(IUnknown* container) {
  if (!container) return E_INVALIDARG;
  void* found = nullptr;
  const HRESULT queried = container->QueryInterface(IID_IOrvPathWithStyles, &found);
  if (FAILED(queried)) return queried;
  auto* path = static_cast<IOrvPathWithStyles*>(found);
  const tagMEGAPPLINE_RT mppl = Outline();
  // The path receives a duplicate, so it does not depend on this object's block, which the next
  // rebuild frees.
  tagMEGAPPLINE_RT* copy = outline_ ? DuplicateMEGAPPLINE(&mppl) : nullptr;
  HRESULT added = E_FAIL;
  if (copy) {
    const uint32_t ids[] = {pen_id_, fill_id_, shadow_id_, transparency_id_};
    // The two arrays run in parallel: each kind describes the id at the same index, and both must
    // match the count of 4 passed below.
    const uint32_t kinds[] = {1, 2, 5, 6};
    added = path->AddPolyPolyline(copy, 4, ids, kinds);
    // Once the path has accepted the copy it is no longer freed here; after a refusal it still
    // belongs to this method.
    if (FAILED(added)) Delete(copy);
  }
  // This balances the reference from QueryInterface and is reached even when there was no outline
  // to add.
  path->Release();
  return added;
}

HRESULT CMpplObj::HasOutline() { return outline_ ? S_OK : S_FALSE; }
