// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/object_packers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/matrix_object.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/styles/packed_record.h"
#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/transport/record_delivery.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/com/hresult.h"

namespace {

constexpr uint32_t kRectangleSize = sizeof(tagORVRECTANGLE_RT);
// The packed block of one open line of two points.
constexpr uint32_t kLineBlockSize = static_cast<uint32_t>(kMegaPackHeaderSize + kMegaPackLineSize + 2 * kMegaPackPointSize);
// The last 32 bytes are four style references and their four kinds, 4 bytes each. The text frame
// below has three of each, hence 24.
constexpr uint32_t kCurveLineSize = sizeof(tagORVCURVE_RT) + kLineBlockSize + 32;
constexpr uint32_t kTextFrameSize = sizeof(tagORVTEXTFRAME_RT) + kLineBlockSize + 24;
// textPreparePlacement reads the flags back at this same offset.
constexpr uint32_t kTextFlagsAt = offsetof(tagORVTEXTFRAME_RT, flags);

uint8_t* Bytes(void* buffer) { return static_cast<uint8_t*>(buffer); }

double Length(const POINT& a, const POINT& b) {
  // Subtracted as doubles, since the difference of two 32-bit coordinates can overflow 32 bits.
  return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}
// A side longer than a record's 32-bit width can hold (corners far apart across the coordinate
// range) is kept at the longest it can hold.
int32_t Saturated(double length) {
  return static_cast<int32_t>(std::min(length, static_cast<double>(std::numeric_limits<int32_t>::max())));
}
// Rounds to the nearest unit where TruncatedDistance drops the fraction: a length of 10.6 gives 11
// here and 10 there. Rectangles store the rounded value, lines and text frames the truncated one.
int32_t Distance(const POINT& a, const POINT& b) { return Saturated(Length(a, b) + 0.5); }
int32_t TruncatedDistance(const POINT& a, const POINT& b) { return Saturated(Length(a, b)); }

// The header of a record of `size` bytes with `count` style references at `ids`, their kinds
// right behind them.
void PutHeader(uint8_t* at, uint32_t size, uint32_t type, uint32_t count, uint32_t ids) {
  // With `ids` at 100 and four references, the kinds start at 116. Without references both offsets
  // are 0.
  tagORVTRANSPORTHEADER_RT header{size, type, 0, count, count ? ids : 0, count ? ids + 4 * count : 0, kNoRecordId};
  std::memcpy(at, &header, sizeof header);
}

template <size_t N>
void PutStyles(uint8_t* at, uint32_t ids, const uint32_t (&values)[N], const uint32_t (&kinds)[N]) {
  std::memcpy(at + ids, values, sizeof values);
  std::memcpy(at + ids + sizeof values, kinds, sizeof kinds);
}

void PutFrame(uint8_t* at, int32_t width, int32_t height, const POINT* const (&frame)[4]) {
  // The curve record's offsets serve rectangles and text frames too, so width, height and frame
  // must stay at the same places in all three structures.
  RecordPut<int32_t>(at, offsetof(tagORVCURVE_RT, width), width);
  RecordPut<int32_t>(at, offsetof(tagORVCURVE_RT, height), height);
  for (size_t i = 0; i < 4; ++i) {
    const tagORVRECORDPOINT point{frame[i]->x, frame[i]->y};
    std::memcpy(at + offsetof(tagORVCURVE_RT, frame) + sizeof point * i, &point, sizeof point);
  }
}

// One open line from a to b as a packed block at `at`, with the addresses of where it lies.
void PutLineBlock(uint8_t* at, const POINT& a, const POINT& b) {
  // Built in an aligned local block, since `at` is only a byte position inside the caller's
  // buffer.
  alignas(8) uint8_t block[kLineBlockSize];
  mpplMegaPackInit(block, 1, 2);
  mpplMegaPackAlloc_AssignPline(block, 0, 2);
  const POINT points[2] = {a, b};
  const int32_t kinds[2] = {kKindLine, kKindEnd};
  tagMEGAPLINE_RT line{const_cast<POINT*>(points), const_cast<int32_t*>(kinds), 2, 0};
  mpplMegaPackAlloc_AssignPlineFromMPL(block, 0, &line);
  std::memcpy(at, block, sizeof block);
  // After the plain copy the addresses inside still lead to the local block, which ends with this
  // function; this call turns them to `at`. Moving the finished record elsewhere by a byte copy
  // would need the same step again.
  mpplMegaPackRebaseCopy(at, block);
}

bool Fits(const void* buffer, uint32_t capacity, uint32_t size) { return buffer && capacity >= size; }

// `pack` follows the contract of the objPack functions: a null buffer asks for the size, and 0
// means that nothing was packed. A missing receiver is refused before any packing.
template <typename Pack>
HRESULT PackAndHand(IUnknown* receiver, void* context, uint32_t flags, Pack pack) {
  if (!receiver) return E_INVALIDARG;
  return KvdWithPackedRecord(pack, [&](tagORVTRANSPORTHEADER_RT* record) { return KvdDeliverRecord(receiver, record, flags, context); });
}

uint32_t PackHeaderOnly(void* buffer, uint32_t capacity, uint32_t type) {
  if (!buffer) return kTransportHeaderSize;
  if (capacity < kTransportHeaderSize) return 0;
  PutHeader(Bytes(buffer), kTransportHeaderSize, type, 0, 0);
  return kTransportHeaderSize;
}

// Same contract as the public packers: the size for a null buffer, 0 for one that is too small,
// otherwise the bytes written.
uint32_t PackActivePosition(void* buffer, uint32_t capacity, int page, int layer) {
  constexpr uint32_t size = sizeof(tagORVACTIVEPOSITION_RT);
  if (!buffer) return size;
  if (capacity < size) return 0;
  PutHeader(Bytes(buffer), size, kRecordActivePosition, 0, 0);
  RecordPut<int32_t>(buffer, offsetof(tagORVACTIVEPOSITION_RT, page), page);
  RecordPut<int32_t>(buffer, offsetof(tagORVACTIVEPOSITION_RT, layer), layer);
  return size;
}

// Angles reduced into (-pi, pi].
double Reduced(double angle) {
  while (angle > std::numbers::pi) angle -= 2 * std::numbers::pi;
  return angle;
}

}  // namespace

uint32_t objPackRectangle(void* buffer, uint32_t capacity, uint32_t pen, uint32_t fill, uint32_t shadow,
                          uint32_t transparency, const POINT* p0, const POINT* p1, const POINT* p2, const POINT* p3,
                          uint32_t corner_flags, float radius) {
  // The size query comes before the check of the corners, so it is answered even when they are
  // null. After it, 0 means a short buffer or a missing corner, and the buffer is left untouched.
  if (!buffer) return kRectangleSize;
  if (!Fits(buffer, capacity, kRectangleSize) || !p0 || !p1 || !p2 || !p3) return 0;
  uint8_t* at = Bytes(buffer);
  // Cleared first, so that fields and gaps not written below hold zero instead of the caller's old
  // bytes.
  std::memset(at, 0, kRectangleSize);
  constexpr uint32_t ids = offsetof(tagORVRECTANGLE_RT, style_ids);
  PutHeader(at, kRectangleSize, kRecordRectangle, 4, ids);
  // The corners run around the shape from p0. The width is the side p0 to p1 and the height the
  // side p0 to p3; p2 is stored but measured by neither.
  PutFrame(at, Distance(*p0, *p1), Distance(*p0, *p3), {p0, p1, p2, p3});
  RecordPut<uint32_t>(at, offsetof(tagORVRECTANGLE_RT, corner_flags), corner_flags);
  RecordPut<float>(at, offsetof(tagORVRECTANGLE_RT, corner_radius), radius);
  // Each kind names the style at the same position: 2 pen, 1 fill, 3 shadow, 4 transparency. The
  // line packer lists transparency before shadow and swaps the kinds to match, so neither list can
  // be reordered alone.
  PutStyles(at, ids, {pen, fill, shadow, transparency}, {2u, 1u, 3u, 4u});
  return kRectangleSize;
}

uint32_t objPackRectangleSimple(void* buffer, uint32_t capacity, uint32_t pen, uint32_t fill, uint32_t shadow,
                                uint32_t transparency, int left, int top, int right, int bottom, uint32_t corner_flags,
                                float radius) {
  // The corners go left top, right top, right bottom, left bottom, which makes p0 to p1 the width
  // and p0 to p3 the height. They are copied into the record, so locals are enough.
  const POINT p0{left, top}, p1{right, top}, p2{right, bottom}, p3{left, bottom};
  return objPackRectangle(buffer, capacity, pen, fill, shadow, transparency, &p0, &p1, &p2, &p3, corner_flags, radius);
}

uint32_t objPackCurveSimpleLine(void* buffer, uint32_t capacity, uint32_t pen, uint32_t fill, uint32_t shadow,
                                uint32_t transparency, const POINT* a, const POINT* b) {
  if (!buffer) return kCurveLineSize;
  if (!Fits(buffer, capacity, kCurveLineSize) || !a || !b) return 0;
  uint8_t* at = Bytes(buffer);
  std::memset(at, 0, kCurveLineSize);
  constexpr uint32_t ids = sizeof(tagORVCURVE_RT) + kLineBlockSize;
  PutHeader(at, kCurveLineSize, kRecordCurve, 4, ids);
  // A line has no height, so its frame is folded flat: the corners a, b, b, a put the side p0 to
  // p3 at zero length.
  PutFrame(at, TruncatedDistance(*a, *b), 0, {a, b, b, a});
  PutLineBlock(at + sizeof(tagORVCURVE_RT), *a, *b);
  PutStyles(at, ids, {pen, fill, transparency, shadow}, {2u, 1u, 4u, 3u});
  return kCurveLineSize;
}

uint32_t objPackBeginGroup(void* buffer, uint32_t capacity) { return PackHeaderOnly(buffer, capacity, kRecordGroupBegin); }
uint32_t objPackEndGroup(void* buffer, uint32_t capacity) { return PackHeaderOnly(buffer, capacity, kRecordGroupEnd); }

uint32_t objPackTextFrame(void* buffer, uint32_t capacity, uint32_t shadow, uint32_t transparency,
                          uint32_t text_style, const POINT* p0, const POINT* p1, const POINT* p2, const POINT* p3,
                          uint32_t flags) {
  if (!buffer) return kTextFrameSize;
  if (!Fits(buffer, capacity, kTextFrameSize) || !p0 || !p1 || !p2 || !p3) return 0;
  uint8_t* at = Bytes(buffer);
  std::memset(at, 0, kTextFrameSize);
  constexpr uint32_t ids = sizeof(tagORVTEXTFRAME_RT) + kLineBlockSize;
  PutHeader(at, kTextFrameSize, kRecordTextFrame, 3, ids);
  PutFrame(at, TruncatedDistance(*p0, *p1), TruncatedDistance(*p0, *p3), {p0, p1, p2, p3});
  RecordPut<uint32_t>(at, kTextFlagsAt, flags);
  // The baseline runs from p0 to p1 in the frame's own coordinates.
  tagTEXTPLACEMENT placement{};
  // Reads width, height, corners and flags back from the record, so PutFrame and the flags above
  // must be written first. The baseline block is not read here; only its address is taken.
  textPreparePlacement(&placement, reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(at));
  tagTRANSFORMMATRIX2D inverse{};
  POINT ends[2] = {*p0, *p1};
  // A frame from (100, 200) to (400, 200) has width 300, and its baseline becomes (0, 0) to (300,
  // 0). When the frame has no inverse, the two ends stay in page coordinates.
  if (textPrepareInvFrameMatrix(&placement, &inverse)) mtTransformPointInplace(ends, 2, &inverse);
  PutLineBlock(at + sizeof(tagORVTEXTFRAME_RT), ends[0], ends[1]);
  PutStyles(at, ids, {transparency, shadow, text_style}, {4u, 3u, 6u});
  return kTextFrameSize;
}

HRESULT objTransportRectangle(IUnknown* receiver, void* context, uint32_t transport_flags, uint32_t pen, uint32_t fill,
                              uint32_t shadow, uint32_t transparency, const POINT* p0, const POINT* p1,
                              const POINT* p2, const POINT* p3, uint32_t corner_flags, float radius) {
  // The captures are references to this call's parameters, so the packing has to happen before the
  // call returns.
  return PackAndHand(receiver, context, transport_flags, [&](void* b, uint32_t s) {
    return objPackRectangle(b, s, pen, fill, shadow, transparency, p0, p1, p2, p3, corner_flags, radius);
  });
}

HRESULT objTransportRectangleSimple(IUnknown* receiver, void* context, uint32_t transport_flags, uint32_t pen,
                                    uint32_t fill, uint32_t shadow, uint32_t transparency, int left, int top,
                                    int right, int bottom, uint32_t corner_flags, float radius) {
  return PackAndHand(receiver, context, transport_flags, [&](void* b, uint32_t s) {
    return objPackRectangleSimple(b, s, pen, fill, shadow, transparency, left, top, right, bottom, corner_flags,
                                  radius);
  });
}

HRESULT objTransportCurveSimpleLine(IUnknown* receiver, void* context, uint32_t transport_flags, uint32_t pen,
                                    uint32_t fill, uint32_t shadow, uint32_t transparency, const POINT* a,
                                    const POINT* b) {
  return PackAndHand(receiver, context, transport_flags, [&](void* buffer, uint32_t s) {
    return objPackCurveSimpleLine(buffer, s, pen, fill, shadow, transparency, a, b);
  });
}

HRESULT objTransportBeginGroup(IUnknown* receiver, void* context, uint32_t transport_flags) {
  // The group packers already have the signature that PackAndHand calls, so they are passed
  // without a lambda.
  return PackAndHand(receiver, context, transport_flags, objPackBeginGroup);
}

HRESULT objTransportEndGroup(IUnknown* receiver, void* context, uint32_t transport_flags) {
  return PackAndHand(receiver, context, transport_flags, objPackEndGroup);
}

HRESULT objTransportActivePos(IUnknown* receiver, void* context, uint32_t transport_flags, int page, int layer) {
  return PackAndHand(receiver, context, transport_flags,
                     [&](void* b, uint32_t s) { return PackActivePosition(b, s, page, layer); });
}

HRESULT objTransportTextFrame(IUnknown* receiver, void* context, uint32_t transport_flags, uint32_t shadow,
                              uint32_t transparency, uint32_t text_style, const POINT* p0, const POINT* p1,
                              const POINT* p2, const POINT* p3, uint32_t flags) {
  return PackAndHand(receiver, context, transport_flags, [&](void* b, uint32_t s) {
    return objPackTextFrame(b, s, shadow, transparency, text_style, p0, p1, p2, p3, flags);
  });
}

// The record is taken to be a complete text frame record; neither its type nor its size is checked
// here. With a null argument `placement` is left as it was.
void textPreparePlacement(tagTEXTPLACEMENT* placement, const tagORVTRANSPORTHEADER_RT* record) {
  if (!placement || !record) return;
  const auto* at = reinterpret_cast<const uint8_t*>(record);
  tagTEXTPLACEMENT made{};
  made.flags = RecordGet<uint32_t>(at, kTextFlagsAt);
  // Points into the record itself, so the placement is good only as long as the record stays where
  // it is.
  made.baseline = const_cast<uint8_t*>(at) + sizeof(tagORVTEXTFRAME_RT);
  const auto point = [at](size_t i) {
    const tagORVRECORDPOINT p = RecordGet<tagORVRECORDPOINT>(at, offsetof(tagORVTEXTFRAME_RT, frame) + 8 * i);
    return POINT{p.x, p.y};
  };
  made.p0 = point(0);
  made.p1 = point(1);
  // p2 is not kept: three corners settle a parallelogram, and the frame matrix uses just these.
  made.p3 = point(3);
  made.width = RecordGet<int32_t>(at, offsetof(tagORVTEXTFRAME_RT, width));
  made.height = RecordGet<int32_t>(at, offsetof(tagORVTEXTFRAME_RT, height));
  std::memcpy(placement, &made, sizeof made);
}

// Builds the matrix that takes the frame's own coordinates to the page. The last three results are
// optional. When an argument is missing or the matrix object cannot be made, the function returns
// without setting any of them.
void textPrepareFrameMatrix(const tagTEXTPLACEMENT* placement, tagTRANSFORMMATRIX2D* matrix, int* is_uniform,
                            float* uniform_scale, float* angle) {
  if (!placement || !matrix) return;
  tagTEXTPLACEMENT p;
  std::memcpy(&p, placement, sizeof p);
  IOrvMatrix* steps = nullptr;
  // The matrix object works directly on the caller's storage, so the steps below fill `matrix`
  // without a copy at the end.
  if (FAILED(mtCreateMatrixOver(&steps, reinterpret_cast<double*>(matrix)))) return;
  double a = mtGetAngleRad(p.p0.x, p.p0.y, p.p1.x, p.p1.y);
  const double r = mtGetAngleRad(p.p0.x, p.p0.y, p.p3.x, p.p3.y);
  // The real length over the stored width makes up for the fraction lost in truncation: 10.6
  // stored as 10 gives 1.06. A zero width or height takes the scale 1 or -1 free of any division,
  // here 1.0 for both.
  const double sx = p.width ? Length(p.p0, p.p1) / p.width : 1.0;
  // Only the part of the side p0 to p3 that stands square to the baseline counts as height. With
  // the baseline at angle 0 and that side at -pi/2, 50 long and stored as 50, this is -(50 * -1 /
  // 50) = 1. On the opposite side of the baseline the scale turns negative, which mirrors the
  // frame.
  const double sy = p.height ? -(Length(p.p0, p.p3) * std::sin(r - a) / p.height) : 1.0;
  // The skew is how far the side p0 to p3 is from standing at -pi/2 to the baseline; for an
  // upright rectangle it is 0.
  const double k = Reduced(r - a + std::numbers::pi / 2);
  a = Reduced(a);
  // The order is fixed: scale and skew act along the frame's own axes, then the result is turned
  // to the baseline's angle, and last moved to p0. Translating earlier would scale and turn the
  // offset too.
  steps->Scale(sx, sy);
  steps->SkewRad(k, 0);
  steps->RotateRad(a);
  steps->Translate(p.p0.x, p.p0.y);
  steps->Release();
  // Uniform means almost no skew and scales within one percent of each other. Scales of 1.0 and
  // 1.005 pass and give 1.0025; 1.0 and 1.02 do not, and the reported scale is then 1.0.
  const bool uniform = std::fabs(k) <= 0.001 && std::fabs(sx - sy) <= sx / 100;
  if (is_uniform) *is_uniform = uniform ? 1 : 0;
  if (uniform_scale) *uniform_scale = static_cast<float>(uniform ? (sx + sy) * 0.5 : 1.0);
  if (angle) *angle = static_cast<float>(a);
}

int textPrepareInvFrameMatrix(const tagTEXTPLACEMENT* placement, tagTRANSFORMMATRIX2D* matrix) {
  if (!placement || !matrix) return 0;
  // Starts as all zeros, which has no inverse, in case the frame matrix cannot be made.
  tagTRANSFORMMATRIX2D frame{};
  textPrepareFrameMatrix(placement, &frame, nullptr, nullptr, nullptr);
  // The result tells the caller whether `matrix` may be used; objPackTextFrame transforms its
  // baseline only when it is not 0.
  return mtInvertMatrix(matrix, &frame);
}
