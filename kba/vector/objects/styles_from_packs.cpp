// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/styles_from_packs.h"

#include <cstring>

#include "kba/style_create.h"
#include "kba/styles.h"
#include "kba/vector/styles/packed_record.h"
#include "kba/vector/styles/style_records_layout.h"

namespace {

// A gradient's stop count, the offset of its stops, its centre, angle and band count; a bitmap
// fill's tiling flags and tile size.
constexpr uint32_t kStopCountAt = 12;
constexpr uint32_t kStopOffsetAt = 16;
constexpr uint32_t kCentreXAt = 24;
constexpr uint32_t kCentreYAt = 28;
constexpr uint32_t kAngleAt = 32;
constexpr uint32_t kBandsAt = 36;
// The fixed part ends behind the band count, at 36 + 4 bytes, so no stop may begin before byte 40.
constexpr uint32_t kFixedGradientSize = 40;
constexpr uint32_t kTiledAt = 12;
constexpr uint32_t kTileWidthAt = 16;
constexpr uint32_t kTileHeightAt = 20;
constexpr uint32_t kBitmapFillSize = 24;

HRESULT CreateGradient(IUnknown* document, const tagORVFILLSTYLEDATA_RT* fill, uint32_t* id) {
  // The size is tested before the count and the offset are read, because both lie inside these 40
  // bytes.
  if (fill->size < kFixedGradientSize) return E_INVALIDARG;
  const uint32_t count = RecordGet<uint32_t>(fill, kStopCountAt);
  const uint64_t offset = RecordGet<uint64_t>(fill, kStopOffsetAt);
  // The order of the tests matters: size - offset cannot wrap below zero once the offset is known
  // not to exceed the size. The product is taken in 64 bits, so a huge count cannot wrap round and
  // pass. With size 100 and offset 40 the stops may fill at most 60 bytes.
  if (offset < kFixedGradientSize || offset > fill->size ||
      uint64_t{count} * sizeof(tagORVGRADIENTSTOP) > fill->size - offset)
    return E_INVALIDARG;
  // The offset counts from the start of the fill data, so the stops are read in place from the
  // pack's memory, which must stay alive during the call.
  const auto* stops = reinterpret_cast<const tagORVGRADIENTSTOP*>(reinterpret_cast<const uint8_t*>(fill) + offset);
  return styleCreateGradientFill(id, document, static_cast<uint32_t>(fill->kind), RecordGet<float>(fill, kCentreXAt),
                                 RecordGet<float>(fill, kCentreYAt), RecordGet<float>(fill, kAngleAt),
                                 RecordGet<uint32_t>(fill, kBandsAt), count, stops, kRecordFill, 0);
}

// The bitmap becomes a style of its own first, since the fill style names it by index. Its
// creation use is given back at the end whether or not the fill could be made, so a failed fill
// leaves no stray use in the document.
HRESULT CreateBitmapFill(IUnknown* document, const tagFillStylePack& pack, uint32_t* id) {
  const tagORVFILLSTYLEDATA_RT* fill = pack.pFillData;
  if (fill->size < kBitmapFillSize || !pack.bitmap) return E_INVALIDARG;
  uint32_t bitmap = kNoStyle;
  HRESULT made = styleCreateBitmap(&bitmap, document, reinterpret_cast<void*>(pack.bitmap));
  if (FAILED(made)) return made;
  made = styleCreateBitmapFill(id, document, RecordGet<uint32_t>(fill, kTiledAt), RecordGet<uint32_t>(fill, kTileWidthAt),
                               RecordGet<uint32_t>(fill, kTileHeightAt), bitmap, kRecordFill, 0);
  styleDelete(document, bitmap);  // the fill holds its own use
  return made;
}

HRESULT CreateArrow(IUnknown* document, const tagFMEGAPPLINE_RT* outline, float size, uint32_t* id) {
  *id = kNoStyle;
  // A missing arrow is no error: the id stays kNoStyle and S_OK lets CreatePen go on.
  return outline ? styleCreateArrow(id, document, size, outline) : S_OK;
}

HRESULT CreateFill(IUnknown* document, const tagFillStylePack* pack, uint32_t* id) {
  *id = kNoStyle;
  if (!pack || !pack->pFillData || pack->pFillData->kind == static_cast<int32_t>(kFillNone)) return S_OK;
  const tagORVFILLSTYLEDATA_RT* fill = pack->pFillData;
  if (fill->kind == static_cast<int32_t>(kFillSolid)) {
    return KvdWithPackedRecord([&](void* b, uint32_t s) { return stylePackSolidFill2(b, s, &fill->color, kRecordFill, 0); },
                               [&](const tagORVTRANSPORTHEADER_RT* r) { return styleCreate(id, document, CLSID_ObjFillStyle, r); });
  }
  if (fill->kind == static_cast<int32_t>(kFillBitmap)) return CreateBitmapFill(document, *pack, id);
  if (fill->kind >= static_cast<int32_t>(kFillLinear) && fill->kind <= static_cast<int32_t>(kFillZozuvo)) {
    return CreateGradient(document, fill, id);
  }
  // A kind outside the known ones, a negative one for example, is an error, whereas kind 0 has
  // already succeeded with kNoStyle.
  return E_INVALIDARG;
}

HRESULT CreatePen(IUnknown* document, const tagPenStylePack* pack, uint32_t* id) {
  *id = kNoStyle;
  if (!pack || !pack->data) return S_OK;
  // Both begin as kNoStyle so that the loop at the end can tell which arrows were made, even when
  // the start arrow fails and the end arrow is never tried.
  uint32_t arrows[2] = {kNoStyle, kNoStyle};
  HRESULT made = CreateArrow(document, pack->start_arrow, pack->start_size, &arrows[0]);
  if (SUCCEEDED(made)) made = CreateArrow(document, pack->end_arrow, pack->end_size, &arrows[1]);
  if (SUCCEEDED(made)) {
    const tagORVPENSTYLEDATA& pen = *pack->data;
    float reserved = 0;
    // The bits are carried over unchanged. A cast would convert the number instead: 0x3F800000
    // must arrive as 1.0f, not as 1065353216.0f.
    std::memcpy(&reserved, &pen.reserved, sizeof reserved);
    made = KvdWithPackedRecord(
        [&](void* b, uint32_t s) {
          return stylePackPen2(b, s, pen.dwDash0, pen.dwDash1, static_cast<uint32_t>(pen.nWidth), &pen.color,
                               static_cast<uint32_t>(pen.nJoin), static_cast<uint32_t>(pen.nCap), pen.nMiterLimit,
                               reserved, pen.fNibAngle, pen.fNibStretch, arrows[0], arrows[1], pen.word);
        },
        [&](const tagORVTRANSPORTHEADER_RT* r) { return styleCreate(id, document, CLSID_ObjPenStyle, r); });
  }
  // The pen holds its own uses of its arrows.
  for (uint32_t arrow : arrows) {
    // This runs after a failure too: if the end arrow or the pen cannot be made, the start arrow's
    // use is still given back.
    if (arrow != kNoStyle) styleDelete(document, arrow);
  }
  return made;
}

}  // namespace

HRESULT CreateFillStyleFromPack(IUnknown* document, const tagFillStylePack* pack, uint32_t* id) {
  if (!id) return E_INVALIDARG;
  const HRESULT made = CreateFill(document, pack, id);
  // Whatever a failed step left in the id is replaced, so a caller finds a style index only
  // together with a success code.
  if (FAILED(made)) *id = kNoStyle;
  return made;
}

HRESULT CreatePenStyleFromPack(IUnknown* document, const tagPenStylePack* pack, uint32_t* id) {
  if (!id) return E_INVALIDARG;
  const HRESULT made = CreatePen(document, pack, id);
  if (FAILED(made)) *id = kNoStyle;
  return made;
}
