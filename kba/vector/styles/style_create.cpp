// SPDX-License-Identifier: GPL-3.0-or-later
// Creating styles from values: each wrapper packs its record in two passes into an aligned
// buffer and hands it to styleCreate with its kind's class.
#include "kba/style_create.h"

#include "kba/code_pages.h"
#include "kba/font_manager.h"
#include "kba/vector/geometry/arrow_shapes.h"
#include "kba/vector/styles/packed_record.h"
#include "kba/vector/styles/style_create.h"
#include "kba/vector/styles/style_targets.h"
#include "platform/com/hresult.h"

namespace {

// Packs a record with `pack(buffer, size)` and creates the style of the class from it.
template <typename Pack>
HRESULT CreateFrom(uint32_t* id, IUnknown* target, REFCLSID clsid, Pack pack) {
  // Cleared here as well as in styleCreate, because a packer that refuses the values ends the call
  // before styleCreate runs. As 0 is also the id of the first default style, callers must go by
  // the result and not by the id.
  if (id) *id = 0;
  return KvdWithPackedRecord(pack, [&](const tagORVTRANSPORTHEADER_RT* record) {
    return styleCreate(id, target, clsid, record);
  });
}

// Transparencies are packed by the same functions as fills and differ in the record type, which
// picks the class here. A type other than transparency gets the fill class.
REFCLSID FillClass(uint32_t type) { return type == kRecordTransparency ? CLSID_ObjTranspStyle : CLSID_ObjFillStyle; }

HRESULT CreateArrows(IOrvStyleManager* manager) {
  for (int i = 0; i < kBuiltInArrowCount; ++i) {
    int index = i;
    int inset = 0;
    tagFMEGAPPLINE_RT* shape = CreateDefaultArrows(&index, &inset);
    if (!shape) return E_OUTOFMEMORY;
    uint32_t id = 0;
    const HRESULT created = styleCreateArrow(&id, manager, static_cast<float>(inset), shape);
    // Freed before the result is tested, so a failed creation doesn't leak the shape. The new ids
    // are dropped: the arrows are known by their place in the order of creation.
    Delete(shape);
    if (FAILED(created)) return created;
  }
  return S_OK;
}

}  // namespace

uint32_t styleGetDefaultCount() { return kDefaultStyleCount; }

// Creates an empty style, loads the record into it and finishes the edit. The caller owns the one
// use that comes with the id and gives it back with styleDelete.
HRESULT styleCreate(uint32_t* id, IUnknown* target, REFCLSID clsid, const tagORVTRANSPORTHEADER_RT* record) {
  if (id) *id = 0;
  if (!id || !target || !record) return E_INVALIDARG;
  IOrvStyleManager* manager = KvdStyleManagerOf(target);
  if (!manager) return E_INVALIDARG;
  uint32_t created = kNoStyle;
  IOrvStyle* style = nullptr;
  HRESULT result = manager->CreateStyle(clsid, &created, &style);
  if (SUCCEEDED(result)) {
    result = style->LoadRecord(record);
    style->Release();
    uint32_t finished = kNoStyle;
    // Finishing the edit may answer another id than the one created, when an equal style already
    // exists, so the caller gets `finished` and not `created`.
    if (SUCCEEDED(result)) result = manager->EditStyle(created, &finished, nullptr, 0);
    if (SUCCEEDED(result)) {
      *id = finished;
    } else {
      // Gives the creation use back when loading or finishing failed, so the half-made style isn't
      // kept alive by it.
      manager->ReleaseUse(created);
    }
  }
  manager->Release();
  // LoadRecord and the manager may answer S_FALSE for a success; callers of this function see
  // plain S_OK.
  return FAILED(result) ? result : S_OK;
}

HRESULT styleDelete(IUnknown* target, uint32_t id) {
  if (!target || id == kNoStyle) return E_INVALIDARG;
  IOrvStyleManager* manager = KvdStyleManagerOf(target);
  if (!manager) return E_INVALIDARG;
  // Gives back one use. Uses held by other styles or texts are not touched.
  const HRESULT released = manager->ReleaseUse(id);
  manager->Release();
  return released;
}

HRESULT styleCreateBitmap(uint32_t* id, IUnknown* target, void* image) {
  // The packer runs twice, first with a null buffer to learn the size and then to fill. Both runs
  // end before this function returns, so capturing the arguments by reference is fine here and in
  // the wrappers below.
  return CreateFrom(id, target, CLSID_BitmapStyle, [&](void* b, uint32_t s) { return stylePackBitmap(b, s, image); });
}

HRESULT styleCreateBitmapRef(uint32_t* id, IUnknown* target, const char* path) {
  return CreateFrom(id, target, CLSID_BitmapStyle, [&](void* b, uint32_t s) { return stylePackBitmapRef(b, s, path); });
}

HRESULT styleCreateArrow(uint32_t* id, IUnknown* target, float value, const tagFMEGAPPLINE_RT* shape) {
  return CreateFrom(id, target, CLSID_ArrowStyle, [&](void* b, uint32_t s) { return stylePackArrow(b, s, value, shape); });
}

HRESULT styleCreatePen(uint32_t* id, IUnknown* target, uint32_t dash1, uint32_t dash2, uint32_t width, COLORREF color,
                       uint32_t join, uint32_t cap, uint32_t miter, float f1, float f2, float f3, uint32_t start_arrow,
                       uint32_t end_arrow, uint32_t value) {
  return CreateFrom(id, target, CLSID_ObjPenStyle, [&](void* b, uint32_t s) {
    return stylePackPen(b, s, dash1, dash2, width, color, join, cap, miter, f1, f2, f3, start_arrow, end_arrow, value);
  });
}

HRESULT styleCreateSimpleSolidPen(uint32_t* id, IUnknown* target, uint32_t width, COLORREF color, uint32_t value) {
  return styleCreatePen(id, target, kNoStyle, kNoStyle, width, color, 2, 0, 2, 0.0f, 0.0f, 1.0f, kNoStyle, kNoStyle,
                        value);
}

HRESULT styleCreateNullFill(uint32_t* id, IUnknown* target, uint32_t type, uint32_t value) {
  // The type is used twice, for the class and inside the record, and the two must match: a fill or
  // transparency style passes a record of another type to the base, which doesn't load the block.
  return CreateFrom(id, target, FillClass(type), [&](void* b, uint32_t s) { return stylePackNullFill(b, s, type, value); });
}

HRESULT styleCreateSolidFill(uint32_t* id, IUnknown* target, COLORREF color, uint32_t type, uint32_t value) {
  return CreateFrom(id, target, FillClass(type),
                    [&](void* b, uint32_t s) { return stylePackSolidFill(b, s, color, type, value); });
}

HRESULT styleCreateGradientFill(uint32_t* id, IUnknown* target, uint32_t kind, float centre_x, float centre_y,
                                float angle, uint32_t steps, uint32_t stop_count, const tagORVGRADIENTSTOP* stops,
                                uint32_t type, uint32_t value) {
  return CreateFrom(id, target, FillClass(type), [&](void* b, uint32_t s) {
    return stylePackGradientFill(b, s, kind, centre_x, centre_y, angle, steps, stop_count, stops, type, value);
  });
}

HRESULT styleCreateBitmapFill(uint32_t* id, IUnknown* target, uint32_t tiled, uint32_t tile_width, uint32_t tile_height,
                              uint32_t bitmap_style, uint32_t type, uint32_t value) {
  return CreateFrom(id, target, FillClass(type), [&](void* b, uint32_t s) {
    return stylePackBitmapFill(b, s, tiled, tile_width, tile_height, bitmap_style, type, value);
  });
}

HRESULT styleCreateFont(uint32_t* id, IUnknown* target, const char* face, uint32_t flags, float size, uint32_t charset,
                        uint32_t fill, uint32_t outline, uint32_t parent) {
  return CreateFrom(id, target, CLSID_TTFontStyle, [&](void* b, uint32_t s) {
    return stylePackFont(b, s, face, flags, size, charset, fill, outline, parent);
  });
}

HRESULT styleCreateParagraph(uint32_t* id, IUnknown* target, uint32_t flags, float spacing, uint32_t font,
                             uint32_t base) {
  return CreateFrom(id, target, CLSID_ParStyle,
                    [&](void* b, uint32_t s) { return stylePackParagraph(b, s, flags, spacing, font, base); });
}

HRESULT styleCreateText(uint32_t* id, IUnknown* target, const wchar_t* text, uint32_t paragraph_style) {
  return CreateFrom(id, target, CLSID_TextStyle,
                    [&](void* b, uint32_t s) { return stylePackText(b, s, text, paragraph_style); });
}

HRESULT styleCreateRichText(uint32_t* id, IUnknown* target, const tagTEXTDATA_RT* block) {
  return CreateFrom(id, target, CLSID_TextStyle, [&](void* b, uint32_t s) { return stylePackRichText(b, s, block); });
}

HRESULT styleCreateShadow(uint32_t* id, IUnknown* target, const void* shadow) {
  return CreateFrom(id, target, CLSID_ObjShadowStyle, [&](void* b, uint32_t s) { return stylePackShadow(b, s, shadow); });
}

// Order is part of the contract, since later styles name earlier ones by number. The first pen is
// 0, the empty fill 1, the three colours take pens 2, 4, 6 and fills 3, 5, 7, the font is 8 and
// the paragraph 9. For the last pen to land on 24 the arrows must fill 10 to 23.
HRESULT KvdCreateDefaultStyles(IOrvStyleManager* manager) {
  uint32_t id = 0;
  HRESULT result = styleCreatePen(&id, manager, 0, 0, 0, 0x000000, 2, 0, 2, 0, 0, 1, kNoStyle, kNoStyle, 0);
  const COLORREF colors[3] = {0x000000, 0xFFFFFF, 0x808080};
  // After a failure the remaining steps are skipped, as everything created later would get a
  // shifted id.
  if (SUCCEEDED(result)) result = styleCreateNullFill(&id, manager, kRecordFill, 0);
  for (COLORREF color : colors) {
    if (SUCCEEDED(result)) result = styleCreateSimpleSolidPen(&id, manager, 0, color, 0);
    if (SUCCEEDED(result)) result = styleCreateSolidFill(&id, manager, color, kRecordFill, 0);
  }
  // The 3 is the id of the black solid fill made in the first round of the loop above.
  if (SUCCEEDED(result)) result = styleCreateFont(&id, manager, "Arial", 0, 24.0f, KvdGetUserDefaultCharSet(), 3, kNoStyle, kNoStyle);
  // The 8 is the id of the font made just before.
  if (SUCCEEDED(result)) result = styleCreateParagraph(&id, manager, 3, 1.2f, 8, kNoStyle);
  if (SUCCEEDED(result)) result = CreateArrows(manager);
  // A COLORREF keeps red in its low byte, so this pen is red.
  if (SUCCEEDED(result)) result = styleCreateSimpleSolidPen(&id, manager, 0, 0x0000FF, 0);
  return result;
}
