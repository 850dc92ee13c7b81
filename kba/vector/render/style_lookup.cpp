// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/style_lookup.h"

#include "kba/orv_unknown.h"
#include "kba/vector/styles/style_kinds.h"

namespace {

// An arrow style's data: its size factor, then its packed outline.
constexpr uint32_t kArrowBlockAt = 4;

// An empty pointer stands for every failure: no manager, kNoStyle, or a number the manager does
// not find. Callers test just the pointer.
COrvSmartPtr<IOrvStyle> FindStyle(IOrvStyleManager* manager, uint32_t id) {
  COrvSmartPtr<IOrvStyle> style;
  if (!manager || id == kNoStyle) return style;
  void* found = nullptr;
  // GetStyle hands over a reference, which Attach takes without adding another. Success with a
  // null result also counts as not found.
  if (SUCCEEDED(manager->GetStyle(id, &found, IID_IOrvStyle)) && found) style.Attach(static_cast<IOrvStyle*>(found));
  return style;
}

// The outline and size of the arrow style a pen refers to in `slot`; null and 0 without one.
void LookUpArrow(IOrvStyleManager* manager, uint32_t pen_style, uint32_t slot, tagFMEGAPPLINE_RT* outline,
                 const tagFMEGAPPLINE_RT** pointer, float* size) {
  *pointer = nullptr;
  *size = 0.0f;
  // A missing slot comes back as kNoStyle, which finds no style and so gives no data; pens without
  // arrows need no test of their own.
  auto* data =
      static_cast<uint8_t*>(StyleDataOfClass(manager, StyleReference(manager, pen_style, slot), {&CLSID_ArrowStyle}));
  if (!data) return;
  *outline = fmpplFMegaPackRecord(data + kArrowBlockAt);
  *pointer = outline;
  *size = *reinterpret_cast<const float*>(data);
}

}  // namespace

void* StyleData(IOrvStyleManager* manager, uint32_t id) {
  COrvSmartPtr<IOrvStyle> style = FindStyle(manager, id);
  void* data = nullptr;
  // The style reference taken here is released on return, so the pointer stays valid only as long
  // as the manager keeps the style.
  if (!style || FAILED(style->GetData(&data))) return nullptr;
  return data;
}

bool StyleIsOfClass(IOrvStyleManager* manager, uint32_t id, std::initializer_list<const CLSID*> classes) {
  COrvSmartPtr<IOrvStyle> style = FindStyle(manager, id);
  CLSID clsid{};
  if (!style || FAILED(style->GetClassID(&clsid))) return false;
  for (const CLSID* wanted : classes) {
    if (IsEqualCLSID(clsid, *wanted)) return true;
  }
  return false;
}

void* StyleDataOfClass(IOrvStyleManager* manager, uint32_t id, std::initializer_list<const CLSID*> classes) {
  // The class is checked before the data is fetched, so callers can cast a non-null result to the
  // layout of the classes they named.
  return StyleIsOfClass(manager, id, classes) ? StyleData(manager, id) : nullptr;
}

uint32_t StyleReference(IOrvStyleManager* manager, uint32_t id, uint32_t slot) {
  COrvSmartPtr<IOrvStyle> style = FindStyle(manager, id);
  uint32_t reference = kNoStyle;
  // The slot is checked against the count before GetRef is called, and the style before both.
  if (!style || slot >= style->GetRefCount() || FAILED(style->GetRef(slot, &reference))) return kNoStyle;
  return reference;
}

bool LookUpPenPack(IOrvStyleManager* manager, uint32_t pen_style, uint32_t hairline_width, PenPackHolder* holder) {
  // Done before the holder is touched, so a failed lookup leaves it unchanged.
  const void* data = StyleDataOfClass(manager, pen_style, {&CLSID_ObjPenStyle});
  if (!data) return false;
  holder->pack = tagPenStylePack{};
  holder->pack.data = static_cast<const tagORVPENSTYLEDATA*>(data);
  // Slot 0 is the arrow at the start and slot 1 the one at the end. The pack then points at the
  // outlines inside this same holder, so a copied pack is valid only while the original holder
  // lives.
  LookUpArrow(manager, pen_style, 0, &holder->start_outline, &holder->pack.start_arrow, &holder->pack.start_size);
  LookUpArrow(manager, pen_style, 1, &holder->end_outline, &holder->pack.end_arrow, &holder->pack.end_size);
  holder->pack.width = hairline_width;
  return true;
}

bool LookUpFillPack(IOrvStyleManager* manager, uint32_t fill_style, tagFillStylePack* pack) {
  auto* data = static_cast<tagORVFILLSTYLEDATA_RT*>(
      StyleDataOfClass(manager, fill_style, {&CLSID_ObjFillStyle, &CLSID_ObjTranspStyle}));
  // `pack` is written only after this test, so it keeps its old contents when the result is false.
  if (!data || data->kind == 0) return false;
  pack->pFillData = data;
  // Kind 8 is the bitmap fill, whose image comes from the style in slot 0. Other kinds get 0, so
  // no image from an earlier lookup is left in the pack.
  pack->bitmap = data->kind == 8 ? BitmapStyleImage(manager, StyleReference(manager, fill_style, 0)) : 0;
  return true;
}

HIMAGE BitmapStyleImage(IOrvStyleManager* manager, uint32_t bitmap_style) {
  const void* data = StyleDataOfClass(manager, bitmap_style, {&CLSID_BitmapStyle});
  // The image handle is the first thing in the data. No reference is added for the caller, unlike
  // BitmapStyleReadKept.
  return data ? *static_cast<const HIMAGE*>(data) : 0;
}

namespace {

// What `read` gives of the bitmap style's interface, or `none` when it has none.
template <typename T, typename Read>
T OfBitmapStyle(IOrvStyleManager* manager, uint32_t bitmap_style, T none, Read read) {
  // Asks for the bitmap interface directly, so a style that does not offer it ends as `none`. The
  // pointer is raw and must be released by hand.
  void* found = nullptr;
  if (!manager || bitmap_style == kNoStyle || FAILED(manager->GetStyle(bitmap_style, &found, IID_IOrvBmpStyle)) ||
      !found)
    return none;
  auto* bitmap = static_cast<IOrvBmpStyle*>(found);
  // `read` runs before the release, so its result must not depend on the interface staying alive.
  T value = read(bitmap);
  bitmap->Release();
  return value;
}

}  // namespace

std::string BitmapStylePath(IOrvStyleManager* manager, uint32_t bitmap_style) {
  return OfBitmapStyle<std::string>(manager, bitmap_style, {}, [](IOrvBmpStyle* bitmap) {
    const char* path = bitmap->GetPath();
    // Copies the text while the style is still held; a null path becomes an empty string.
    return std::string(path ? path : "");
  });
}

HIMAGE BitmapStyleReadKept(IOrvStyleManager* manager, uint32_t bitmap_style, const std::wstring& file, SIZE wanted) {
  return OfBitmapStyle<HIMAGE>(manager, bitmap_style, 0, [&](IOrvBmpStyle* bitmap) {
    return static_cast<HIMAGE>(bitmap->ReadKept(file.c_str(), wanted));
  });
}
