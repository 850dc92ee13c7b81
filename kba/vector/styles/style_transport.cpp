// SPDX-License-Identifier: GPL-3.0-or-later
// Sending styles from values: each wrapper packs its record as the creating wrappers do and
// hands it to the owner's receiving interface; the text settings of the user interface come
// from the items of the document command group.
#include "kba/style_transport.h"

#include <string>

#include "kba/code_pages.h"
#include "kba/font_manager.h"
#include "kba/orv_document.h"
#include "kba/orv_transport.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/styles/document_command_group.h"
#include "kba/vector/styles/packed_record.h"
#include "kba/vector/transport/record_delivery.h"

namespace {

// The mode the text settings are always sent with.
constexpr uint32_t kFromUIMode = 6;
// Style id used as the fill of a font built from the user interface settings.
constexpr uint32_t kDefaultBlackFill = 3;

// Items of the document command group.
constexpr uint32_t kItemFontIndex = 51;
// Read into a float, unlike the font index, which is read into an int32_t.
constexpr uint32_t kItemFontSize = 53;
// The four items are addressed as kItemBold + bit, so their numbers must stay consecutive: 54, 55,
// 56 and 57.
constexpr uint32_t kItemBold = 54;  // then italic, underline and strikeout
// Its value is passed on unchanged as the paragraph record's flags.
constexpr uint32_t kItemAlignment = 59;
constexpr uint32_t kItemLineSpacing = 136;

// Packs a record with `pack(buffer, size)`, adds `type_bits` to its type word and sends it;
// *id then holds what the receiver left in the record's id field.
template <typename Pack>
HRESULT SendFrom(int32_t* id, IUnknown* owner, void* context, uint32_t mode, Pack pack, uint32_t type_bits = 0) {
  // Set before the other checks, so a call refused for a missing owner still leaves -1 rather than
  // an old id.
  if (id) *id = -1;
  if (!id || !owner) return E_INVALIDARG;
  // `pack` follows the two-pass protocol: a null buffer asks for the size, a real one is filled.
  // It may therefore run more than once and must ask for the same size each time, without side
  // effects.
  return KvdWithPackedRecord(pack, [&](tagORVTRANSPORTHEADER_RT* record) {
    // Added with OR after packing, so the type the packer wrote is kept.
    record->type |= type_bits;
    // The id is read from the record after delivery, because the receiver may replace the one the
    // packer wrote. It is copied out even when delivery fails, so callers must go by the HRESULT
    // and not by *id.
    const HRESULT sent = KvdDeliverRecord(owner, record, mode, context);
    *id = static_cast<int32_t>(record->id);
    return sent;
  });
}

// The face of the font manager's font number, or the default.
std::string FaceOf(int32_t index, const char* fallback) {
  // Without a font manager the fallback is the answer, so this lookup never makes the caller fail.
  auto* fonts = static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0));
  if (!fonts) return fallback;
  const char* name = nullptr;
  // A negative index is not looked up. Just S_OK with a non-empty name counts, so other success
  // codes also lead to the fallback.
  const bool named = index >= 0 && fonts->GetFontName(index, &name) == S_OK && name && *name;
  // Copied into a string before the manager is released, so the result does not depend on memory
  // the manager may own.
  std::string face = named ? name : fallback;
  fonts->Release();
  return face;
}

}  // namespace

// As in the other wrappers, the lambda captures the arguments by reference, so the arrays need to
// stay valid until the call returns. `ids` and `slots` are parallel and share `count`.
HRESULT styleTransportApplyStyles(int32_t* id, IUnknown* owner, void* context, uint32_t mode, const uint32_t* ids,
                                  const uint32_t* slots, uint32_t count) {
  return SendFrom(id, owner, context, mode,
                  [&](void* b, uint32_t s) { return stylePackApplyStyles(b, s, ids, slots, count); });
}

HRESULT styleTransportApplyColor(int32_t* id, IUnknown* owner, void* context, uint32_t mode, uint32_t target,
                                 const tagCOLORDATALITE* color) {
  return SendFrom(id, owner, context, mode, [&](void* b, uint32_t s) { return stylePackApplyColor(b, s, target, color); });
}

HRESULT styleTransportBitmap(int32_t* id, IUnknown* owner, void* context, uint32_t mode, void* image) {
  return SendFrom(id, owner, context, mode, [&](void* b, uint32_t s) { return stylePackBitmap(b, s, image); });
}

HRESULT styleTransportBitmapRef(int32_t* id, IUnknown* owner, void* context, uint32_t mode, const char* path) {
  return SendFrom(id, owner, context, mode, [&](void* b, uint32_t s) { return stylePackBitmapRef(b, s, path); });
}

HRESULT styleTransportArrow(int32_t* id, IUnknown* owner, void* context, uint32_t mode, float value,
                            const tagFMEGAPPLINE_RT* shape) {
  return SendFrom(id, owner, context, mode, [&](void* b, uint32_t s) { return stylePackArrow(b, s, value, shape); });
}

HRESULT styleTransportPen(int32_t* id, IUnknown* owner, void* context, uint32_t mode, uint32_t dash1, uint32_t dash2,
                          uint32_t width, COLORREF color, uint32_t join, uint32_t cap, uint32_t miter, float f1,
                          float f2, float f3, uint32_t start_arrow, uint32_t end_arrow, uint32_t value) {
  return SendFrom(id, owner, context, mode, [&](void* b, uint32_t s) {
    return stylePackPen(b, s, dash1, dash2, width, color, join, cap, miter, f1, f2, f3, start_arrow, end_arrow, value);
  });
}

HRESULT styleTransportSimpleSolidPen(int32_t* id, IUnknown* owner, void* context, uint32_t mode, uint32_t width,
                                     COLORREF color, uint32_t value) {
  // A plain line needs no other styles: both dash ids and both arrow ids are kNoStyle. The fixed
  // numbers are join 2, cap 0 and miter 2, then f1 = 0, f2 = 0 and f3 = 1.
  return styleTransportPen(id, owner, context, mode, kNoStyle, kNoStyle, width, color, 2, 0, 2, 0.0f, 0.0f, 1.0f,
                           kNoStyle, kNoStyle, value);
}

HRESULT styleTransportNullFill(int32_t* id, IUnknown* owner, void* context, uint32_t mode, uint32_t type,
                               uint32_t value) {
  return SendFrom(id, owner, context, mode, [&](void* b, uint32_t s) { return stylePackNullFill(b, s, type, value); });
}

HRESULT styleTransportSolidFill(int32_t* id, IUnknown* owner, void* context, uint32_t mode, COLORREF color,
                                uint32_t type, uint32_t value) {
  return SendFrom(id, owner, context, mode,
                  [&](void* b, uint32_t s) { return stylePackSolidFill(b, s, color, type, value); });
}

// `stop_count` comes before `stops` and must match the array's length, as the array carries no
// length of its own.
HRESULT styleTransportGradientFill(int32_t* id, IUnknown* owner, void* context, uint32_t mode, uint32_t kind,
                                   float centre_x, float centre_y, float angle, uint32_t steps, uint32_t stop_count,
                                   const tagORVGRADIENTSTOP* stops, uint32_t type, uint32_t value) {
  return SendFrom(id, owner, context, mode, [&](void* b, uint32_t s) {
    return stylePackGradientFill(b, s, kind, centre_x, centre_y, angle, steps, stop_count, stops, type, value);
  });
}

HRESULT styleTransportBitmapFill(int32_t* id, IUnknown* owner, void* context, uint32_t mode, uint32_t tiled,
                                 uint32_t tile_width, uint32_t tile_height, uint32_t bitmap_style, uint32_t type,
                                 uint32_t value) {
  return SendFrom(id, owner, context, mode, [&](void* b, uint32_t s) {
    return stylePackBitmapFill(b, s, tiled, tile_width, tile_height, bitmap_style, type, value);
  });
}

// The arguments end with fill, outline, parent, while the font record's reference slots run
// parent, fill, outline. Keep this in mind when comparing a call with a packed record.
HRESULT styleTransportFont(int32_t* id, IUnknown* owner, void* context, uint32_t mode, const char* face,
                           uint32_t flags, float size, uint32_t charset, uint32_t fill, uint32_t outline,
                           uint32_t parent) {
  return SendFrom(id, owner, context, mode, [&](void* b, uint32_t s) {
    return stylePackFont(b, s, face, flags, size, charset, fill, outline, parent);
  });
}

HRESULT styleTransportParagraph(int32_t* id, IUnknown* owner, void* context, uint32_t mode, uint32_t flags,
                                float spacing, uint32_t font, uint32_t base) {
  return SendFrom(id, owner, context, mode,
                  [&](void* b, uint32_t s) { return stylePackParagraph(b, s, flags, spacing, font, base); });
}

// A null `text` is passed on to the packer; the empty text made from the user interface settings
// relies on this. The extra type bit marks the record as carrying style data, as for rich text.
HRESULT styleTransportText(int32_t* id, IUnknown* owner, void* context, uint32_t mode, const wchar_t* text,
                           uint32_t paragraph_style) {
  return SendFrom(id, owner, context, mode,
                  [&](void* b, uint32_t s) { return stylePackText(b, s, text, paragraph_style); }, kRecordHasStyleData);
}

HRESULT styleTransportRichText(int32_t* id, IUnknown* owner, void* context, uint32_t mode,
                               const tagTEXTDATA_RT* block) {
  return SendFrom(id, owner, context, mode, [&](void* b, uint32_t s) { return stylePackRichText(b, s, block); },
                  kRecordHasStyleData);
}

HRESULT styleTransportShadow(int32_t* id, IUnknown* owner, void* context, uint32_t mode, const void* shadow) {
  return SendFrom(id, owner, context, mode, [&](void* b, uint32_t s) { return stylePackShadow(b, s, shadow); });
}

// Each setting starts with a default that stands when its item supplies no value: the fallback
// face, size 36 and the user's default character set. The unnamed last parameter is not used.
HRESULT styleTransportFontFromUI(int32_t* id, IUnknown* owner, void* context, intptr_t) {
  if (id) *id = -1;
  // Checked here although SendFrom checks again, because the command group is built from the owner
  // before anything is sent.
  if (!id || !owner) return E_INVALIDARG;
  const DocumentCommandGroup group(owner);
  // -1 makes FaceOf choose its fallback when no font index is supplied.
  int32_t index = -1;
  float size = 36.0f;
  uint32_t charset = KvdGetUserDefaultCharSet();
  group.Query(kItemFontIndex, &index);
  group.Query(kItemFontSize, &size);
  group.Query(kItemCharset, &charset);
  uint32_t flags = 0;
  // Item 54 + bit sets flag 1 << bit. With bold (54) and underline (56) on, the flags are 1 | 4 =
  // 5.
  for (uint32_t bit = 0; bit < 4; ++bit) {
    if (group.IsOn(kItemBold + bit)) flags |= 1u << bit;
  }
  const std::string face = FaceOf(index, "Arial");
  // Just the low byte of the character set is sent, so 0x1EE becomes 0xEE. The font gets the
  // default fill, but no outline and no parent.
  return styleTransportFont(id, owner, context, kFromUIMode, face.c_str(), flags, size, charset & 0xFF,
                            kDefaultBlackFill, kNoStyle, kNoStyle);
}

// `font` is the id of a font style sent earlier, and the paragraph refers to it. No base style is
// given, so alignment and spacing come from the items or from the defaults here, 3 and 1.2.
HRESULT styleTransportParagrapFromUI(int32_t* id, IUnknown* owner, void* context, intptr_t, uint32_t font) {
  if (id) *id = -1;
  if (!id || !owner) return E_INVALIDARG;
  const DocumentCommandGroup group(owner);
  // Without a control the alignment is the default paragraph style's.
  uint32_t alignment = 3;
  float spacing = 1.2f;
  group.Query(kItemAlignment, &alignment);
  group.Query(kItemLineSpacing, &spacing);
  return styleTransportParagraph(id, owner, context, kFromUIMode, alignment, spacing, font, kNoStyle);
}

// Sends three records in a fixed order, since each one refers to the id the one before it
// received: font, then paragraph, then text. The first failure skips the rest and is returned.
// `mode` applies to the text alone; the font and paragraph go with kFromUIMode.
HRESULT styleTransportEmptyTextFromUI(int32_t* id, IUnknown* owner, void* context, uint32_t mode) {
  if (id) *id = -1;
  // Local ids: the caller receives just the text's id, and *id stays -1 if an earlier step fails.
  int32_t font = -1, paragraph = -1;
  HRESULT result = styleTransportFontFromUI(&font, owner, context, 0);
  if (SUCCEEDED(result)) result = styleTransportParagrapFromUI(&paragraph, owner, context, 0, static_cast<uint32_t>(font));
  if (SUCCEEDED(result)) result = styleTransportText(id, owner, context, mode, nullptr, static_cast<uint32_t>(paragraph));
  return result;
}
