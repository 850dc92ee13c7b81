// SPDX-License-Identifier: GPL-3.0-or-later
// Style packs looked up by style number: a pen style's data with the outlines of the arrow styles
// it refers to, and a fill style's data with the image of the bitmap style a bitmap fill refers
// to. The packs point into the styles' own data, which the style manager keeps while the styles
// are in use; the arrow outlines are held by value since their records lie unaligned in the data.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "kba/styles.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/objects/style_packs.h"

struct PenPackHolder {
  tagPenStylePack pack;
  tagFMEGAPPLINE_RT start_outline{};
  tagFMEGAPPLINE_RT end_outline{};
};

// The data of style `id` (owned by the style), or null for -1, a style not found or one without
// data.
void* StyleData(IOrvStyleManager* manager, uint32_t id);
// Whether style `id` is of one of the classes. A record or a caller may name any number, and
// another class's data read as this kind's would be read past its end.
bool StyleIsOfClass(IOrvStyleManager* manager, uint32_t id, std::initializer_list<const CLSID*> classes);
// The data of style `id` when it is of one of the classes, else null.
void* StyleDataOfClass(IOrvStyleManager* manager, uint32_t id, std::initializer_list<const CLSID*> classes);
// The number in reference slot `slot` of style `id`; kNoStyle when it has none.
uint32_t StyleReference(IOrvStyleManager* manager, uint32_t id, uint32_t slot);

// Each lookup takes only a style of its own class (a pen style, a fill or transparency style, an
// arrow style, a bitmap style); any other number is treated as no style.
// False, leaving the holder as it was, when the pen style gives no data. The pack's width is
// `hairline_width`.
bool LookUpPenPack(IOrvStyleManager* manager, uint32_t pen_style, uint32_t hairline_width, PenPackHolder* holder);
// False when the fill style gives no data or its kind is 0 (no fill).
bool LookUpFillPack(IOrvStyleManager* manager, uint32_t fill_style, tagFillStylePack* pack);
// The image a bitmap style holds, or 0.
HIMAGE BitmapStyleImage(IOrvStyleManager* manager, uint32_t bitmap_style);
// The file a bitmap style links, or empty.
std::string BitmapStylePath(IOrvStyleManager* manager, uint32_t bitmap_style);
// The image of the bitmap style's linked file `file` with at least `wanted` pixels, as the style
// keeps it for the drawings that come again; the caller owns a reference to it. 0 when the
// style is no bitmap style or the file gives none.
HIMAGE BitmapStyleReadKept(IOrvStyleManager* manager, uint32_t bitmap_style, const std::wstring& file, SIZE wanted);
