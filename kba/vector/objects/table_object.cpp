// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/table_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "kba/runtime/builtin_objects.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/vector/objects/table_block.h"
#include "kba/vector/objects/table_geometry.h"
#include "kba/vector/objects/table_lines.h"
#include "kba/vector/styles/style_records_layout.h"

namespace {

// The drawn bounds reach this far beyond the border lines on every side.
constexpr double kDrawnMargin = 1000;
// The header's part of the record before the block's own bytes (the block's 36-byte head is
// counted with them): 76 + 36.
constexpr uint32_t kRecordFixedPart = kTableBlockAt + sizeof(tagTABLEDATA_RT);

HRESULT Answer(GUID* out, const GUID& id) {
  if (!out) return E_INVALIDARG;
  *out = id;
  return S_OK;
}

// The bytes of a record before its style arrays (all of it without styles).
uint64_t PayloadEnd(const tagORVTRANSPORTHEADER_RT* record) {
  // The smaller of the two offsets is taken, so an ids offset past the end never reports more
  // bytes than the record has. With count 3, ids 400 and size 424 the answer is 400; with count 0
  // the ids field is ignored.
  return record->count ? std::min<uint64_t>(record->ids, record->size) : record->size;
}

// A box of points in double precision, made a rectangle held to the 32-bit range.
class Box {
 public:
  void Add(double x, double y) {
    left_ = std::min(left_, x), top_ = std::min(top_, y);
    right_ = std::max(right_, x), bottom_ = std::max(bottom_, y);
  }
  // Low sides are rounded down and high sides up, so the rectangle never cuts into the box: 10.4
  // with a margin of 1000 gives -990 as a left side and 1011 as a right side.
  RECT Grown(double margin) const {
    return RECT{Held(std::floor(left_ - margin)), Held(std::floor(top_ - margin)), Held(std::ceil(right_ + margin)),
                Held(std::ceil(bottom_ + margin))};
  }

 private:
  // The limits are applied while the value is still a double, because converting a double outside
  // the range of LONG is undefined.
  static LONG Held(double v) {
    return static_cast<LONG>(std::clamp<double>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
  }
  // The box starts inside out, so the first point added sets all four sides. left_ has to stay
  // declared first, since the initialisers of the other three read it.
  double left_ = std::numeric_limits<double>::infinity(), top_ = left_;
  double right_ = -left_, bottom_ = -left_;
};

// A border segment a-b of a cell whose centre is `centre`: moved away from the cell by `half`,
// its ends moved along it, away from the cell's middle, by `before` and `after`.
struct OuterSegment {
  POINT a, b;
  double centre_x, centre_y;
  int32_t half, before, after;
};

void AddSegment(Box& box, const OuterSegment& s) {
  const double dx = static_cast<double>(s.b.x) - s.a.x, dy = static_cast<double>(s.b.y) - s.a.y;
  const double length = std::hypot(dx, dy);
  // A segment without length has no direction, and the division below would fail on it. Its point
  // is grown by the largest of the three distances on both axes instead.
  if (length == 0) {
    const double reach = std::max({s.half, s.before, s.after});
    box.Add(s.a.x - reach, s.a.y - reach);
    box.Add(s.a.x + reach, s.a.y + reach);
    return;
  }
  const double ux = dx / length, uy = dy / length;
  double nx = -uy, ny = ux;
  // A positive dot product means that the normal points towards the cell, so it is turned round.
  // For a = (0, 0), b = (100, 0) and a centre of (50, 50) the normal (0, 1) gives 50 and becomes
  // (0, -1).
  if (nx * (s.centre_x - s.a.x) + ny * (s.centre_y - s.a.y) > 0) nx = -nx, ny = -ny;
  const double ends[2][2] = {{s.a.x - ux * s.before, s.a.y - uy * s.before}, {s.b.x + ux * s.after, s.b.y + uy * s.after}};
  for (const auto& end : ends) {
    box.Add(end[0], end[1]);
    box.Add(end[0] + nx * s.half, end[1] + ny * s.half);
  }
}

}  // namespace

// The style uses are given back in the body, while block_ still exists; its deleter frees the
// memory afterwards.
CTableObj::~CTableObj() { ReleaseBlockStyles(); }

HRESULT CTableObj::GetClassID(GUID* clsid) { return Answer(clsid, CLSID_TableObj); }
HRESULT CTableObj::GetToolClassID(GUID* clsid) { return Answer(clsid, CLSID_TableShapeTool); }

HRESULT CTableObj::CanApplyRecord(uint32_t type, uint32_t options) {
  return type == kRecordTable && options <= 0xFFFF ? S_OK : S_FALSE;
}

HRESULT CTableObj::ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) {
  if (!record) return E_INVALIDARG;
  if (RecordType(record->type) != kRecordTable) return CStdShapeObj::ApplyRecord(record);
  return LoadTable(record);
}

HRESULT CTableObj::LoadTable(const tagORVTRANSPORTHEADER_RT* record) {
  // The record check has found a sound block before the style arrays.
  if (!RecordSound(record) || PayloadEnd(record) < kRecordFixedPart) return E_INVALIDARG;
  const auto* source = reinterpret_cast<const tagTABLEDATA_RT*>(reinterpret_cast<const uint8_t*>(record) + kTableBlockAt);
  // Called before the first member changes, so that the undo data is taken from the old state.
  RecordDataUndo(0);
  ApplyStyleRefs(record);
  LoadFrame(record);
  const HRESULT taken = TakeBlock(source);
  // The bounds and the notification follow even a failed TakeBlock, because the styles and the
  // frame have been replaced by then. The failure is still what the caller gets.
  RecalcBounds();
  NotifyChanged();
  return taken;
}

HRESULT CTableObj::TakeBlock(const tagTABLEDATA_RT* source) {
  // The old uses go first: the indices in the old block are what tells which uses to give back,
  // and tableAssign takes that block over.
  ReleaseBlockStyles();
  // Ownership passes to tableAssign and comes back with its result, so block_ holds no pointer
  // that the call may have replaced. A null result leaves the object without a block.
  block_.reset(tableAssign(block_.release(), source));
  if (!block_) return E_OUTOFMEMORY;
  IOrvStyleManager* manager = StyleManager();
  if (!manager) return S_OK;
  VisitTableStyles(block_.get(), [&](uint32_t& index) {
    if (index != kNoStyle && FAILED(manager->AddUse(index))) index = kNoStyle;
  });
  manager->Release();
  return S_OK;
}

void CTableObj::ReleaseBlockStyles() {
  if (!block_) return;
  IOrvStyleManager* manager = StyleManager();
  tableReleaseStyles(manager, block_.get());
  // StyleManager hands out a counted reference, so each method that asks for one releases it
  // before it returns.
  if (manager) manager->Release();
}

uint32_t CTableObj::RecordSize(int no_styles) {
  // The block's size includes its own head, so just the bytes in front of the block are added. The
  // callers check first that there is a block.
  return kTableBlockAt + block_->size + (no_styles ? 0 : StyleRefsSize());
}

HRESULT CTableObj::GetRecordSize(uint32_t type, uint32_t* size, int no_styles) {
  if (!size) return E_INVALIDARG;
  if (type != 0 && type != kRecordTable) return E_NOTIMPL;
  if (!block_) return E_FAIL;
  *size = RecordSize(no_styles);
  return S_OK;
}

HRESULT CTableObj::PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) {
  if (!record) return E_INVALIDARG;
  if (type != 0 && type != kRecordTable) return E_NOTIMPL;
  if (!block_) return E_FAIL;
  const uint32_t size = RecordSize(no_styles);
  if (capacity < size) return E_INVALIDARG;
  std::memset(record, 0, size);
  uint32_t count = 0;
  CountStyleRefs(&count);
  // The fixed part already counts the 36-byte block head, so the head is taken off the block's
  // size. A block of 500 bytes is passed as 112 and 464, together 576, which is the 76 + 500 that
  // RecordSize gives.
  WriteRecordHeader(record, kRecordFixedPart, block_->size - sizeof(tagTABLEDATA_RT), count, kTableRecordType, 0,
                    no_styles);
  PackFrame(record);
  auto* copy = reinterpret_cast<tagTABLEDATA_RT*>(reinterpret_cast<uint8_t*>(record) + kTableBlockAt);
  std::memcpy(copy, block_.get(), block_->size);
  tableValidatePtr(copy);
  return S_OK;
}

HRESULT CTableObj::GetBounds(RECT* bounds, uint32_t selector) {
  if (!bounds) return E_INVALIDARG;
  // An empty table leaves the caller's rectangle untouched, in merge mode too.
  if (IsEmptyRect(geometry_bounds_)) return S_FALSE;
  RECT r{};
  switch (selector & 0xF) {
    case kBoundsGeometry: r = geometry_bounds_; break;
    case kBoundsDrawn:
    case kBoundsExact: r = drawn_bounds_; break;
    default: return S_FALSE;
  }
  if (selector & kBoundsMerge) {
    JoinRect(bounds, r);
  } else {
    *bounds = r;
  }
  return S_OK;
}

HRESULT CTableObj::Rebuild() {
  RecalcBounds();
  return S_OK;
}

// Both boxes depend on the frame, the block and the pen widths, so this has to run again after a
// change to one of them. Without a block both stay empty, and GetBounds answers S_FALSE.
void CTableObj::RecalcBounds() {
  geometry_bounds_ = RECT{};
  drawn_bounds_ = RECT{};
  if (!block_) return;
  Box corners;
  for (const POINT& p : frame_) corners.Add(p.x, p.y);
  geometry_bounds_ = corners.Grown(0);
  IOrvStyleManager* manager = StyleManager();
  const TableLines lines(block_.get(), manager);
  const tagTABLEDATA_RT* block = block_.get();
  const uint32_t rows = block->rows, cols = block->cols;
  const std::vector<POINT> grid = tableGetGridPoints(block, frame_);
  // Each row boundary has cols + 1 points: with 3 columns, point (2, 1) has index 2 * 4 + 1 = 9.
  // The product is formed in 64 bits so that it cannot wrap.
  const auto at = [&](uint32_t i, uint32_t j) { return grid[uint64_t{i} * (cols + 1) + j]; };
  const auto segment = [&](uint32_t r, uint32_t c, POINT a, POINT b, uint32_t pen, uint32_t before, uint32_t after) {
    const POINT q[4] = {at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)};
    // The sum is formed in double, since four 32-bit coordinates could overflow. The centre tells
    // AddSegment which side of the segment is outside.
    const double cx = (static_cast<double>(q[0].x) + q[1].x + q[2].x + q[3].x) / 4;
    const double cy = (static_cast<double>(q[0].y) + q[1].y + q[2].y + q[3].y) / 4;
    return OuterSegment{a, b, cx, cy, lines.HalfWidth(pen), lines.HalfWidth(before), lines.HalfWidth(after)};
  };
  Box box = corners;
  for (uint32_t r = 0; r < rows; ++r) {
    const tagTABLECELL_RT &first = TableCell(block, r, 0), &last = TableCell(block, r, cols - 1);
    // Just the four outer edges are walked. Each piece is lengthened by half the pens of the lines
    // that meet its ends, so that the corners where thick lines cross are covered.
    AddSegment(box, segment(r, 0, at(r, 0), at(r + 1, 0), TableRow(block, r).pen, lines.TopOf(r, 0), first.bottom));
    AddSegment(box, segment(r, cols - 1, at(r, cols), at(r + 1, cols), last.right, lines.TopOf(r, cols - 1),
                            last.bottom));
  }
  for (uint32_t c = 0; c < cols; ++c) {
    const tagTABLECELL_RT &top = TableCell(block, 0, c), &bottom = TableCell(block, rows - 1, c);
    AddSegment(box, segment(0, c, at(0, c), at(0, c + 1), TableColumn(block, c).pen, lines.LeftOf(0, c), top.right));
    AddSegment(box, segment(rows - 1, c, at(rows, c), at(rows, c + 1), bottom.bottom, lines.LeftOf(rows - 1, c),
                            bottom.right));
  }
  // Released after the last use of lines, which holds the manager as a plain pointer.
  if (manager) manager->Release();
  drawn_bounds_ = box.Grown(kDrawnMargin);
}

// ---- Class table ----

IUnknown* KvdConstructTableObj(int) {
  auto* table = new (std::nothrow) CTableObj;
  return table ? static_cast<IOrvObject*>(table) : nullptr;
}

namespace {

IUnknown* CreateTable() { return KbaCreateBuiltInObject(CLSID_TableObj); }

}  // namespace

// Registering a null creator for the identifier takes the class out again.
void KvdRegisterTableClass(bool registered) { KgiRegisterClass(CLSID_TableObj, registered ? &CreateTable : nullptr); }
