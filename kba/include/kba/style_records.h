// SPDX-License-Identifier: GPL-3.0-or-later
// Style records and the apply records: the packers that build them in the caller's memory in
// two passes. With a null buffer a packer answers the size it needs and writes nothing; with a
// buffer smaller than the record it answers 0 and writes nothing; otherwise it zeroes the
// record, fills it and answers its size. Every packed record carries the next value of the
// process's record id generator (-1 while the generator is -1).
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/styles.h"
#include "platform/win/types.h"

struct tagCOLORDATALITE;
struct tagFMEGAPPLINE_RT;
struct tagTEXTDATA_RT;

// Where the records' fields lie.
constexpr uint32_t kFillBlockAt = 44;
constexpr uint32_t kFillBlockSize = 40;
constexpr uint32_t kFillStopSize = 16;
constexpr uint32_t kPenBlockSize = 56;
constexpr uint32_t kShadowBlockSize = 40;
constexpr uint32_t kFontRecordSize = 112;
constexpr uint32_t kFontFaceAt = 56;
constexpr uint32_t kFontFaceRoom = 32;
constexpr uint32_t kParagraphRecordSize = 68;
constexpr uint32_t kArrowShapeAt = 48;
constexpr uint32_t kBitmapEmbeddedSize = 52;
constexpr uint32_t kBitmapPathAt = 60;
constexpr uint32_t kTextBlockAt = 44;

// Fill kinds.
constexpr uint32_t kFillNone = 0;
constexpr uint32_t kFillSolid = 1;
constexpr uint32_t kFillLinear = 2;
constexpr uint32_t kFillZozuvo = 7;
constexpr uint32_t kFillBitmap = 8;

// A gradient's colour stop as records store it.
struct tagORVGRADIENTSTOP {
  uint32_t type;
  uint32_t value;
  uint32_t palette;
  float position;
};
static_assert(sizeof(tagORVGRADIENTSTOP) == 16);

extern "C" {
KBA_API void styleInitGenerator(uint32_t start);

KBA_API uint32_t stylePackApplyStyles(void* buffer, uint32_t size, const uint32_t* ids, const uint32_t* slots,
                                      uint32_t count);
KBA_API uint32_t stylePackApplyColor(void* buffer, uint32_t size, uint32_t target, const tagCOLORDATALITE* color);
KBA_API uint32_t stylePackBitmap(void* buffer, uint32_t size, void* image);
KBA_API uint32_t stylePackBitmapRef(void* buffer, uint32_t size, const char* path);
// The buffer must start on an 8-byte boundary: the shape's line records lie aligned in it.
KBA_API uint32_t stylePackArrow(void* buffer, uint32_t size, float value, const tagFMEGAPPLINE_RT* shape);
KBA_API uint32_t stylePackPen(void* buffer, uint32_t size, uint32_t dash1, uint32_t dash2, uint32_t width,
                              COLORREF color, uint32_t join, uint32_t cap, uint32_t miter, float f1, float f2,
                              float f3, uint32_t start_arrow, uint32_t end_arrow, uint32_t value);
KBA_API uint32_t stylePackPen2(void* buffer, uint32_t size, uint32_t dash1, uint32_t dash2, uint32_t width,
                               const tagCOLORDATALITE* color, uint32_t join, uint32_t cap, uint32_t miter, float f1,
                               float f2, float f3, uint32_t start_arrow, uint32_t end_arrow, uint32_t value);
KBA_API uint32_t stylePackSimpleSolidPen(void* buffer, uint32_t size, uint32_t width, COLORREF color, uint32_t value);
KBA_API uint32_t stylePackNullFill(void* buffer, uint32_t size, uint32_t type, uint32_t value);
KBA_API uint32_t stylePackSolidFill(void* buffer, uint32_t size, COLORREF color, uint32_t type, uint32_t value);
KBA_API uint32_t stylePackSolidFill2(void* buffer, uint32_t size, const tagCOLORDATALITE* color, uint32_t type,
                                     uint32_t value);
KBA_API uint32_t stylePackGradientFill(void* buffer, uint32_t size, uint32_t kind, float centre_x, float centre_y,
                                       float angle, uint32_t steps, uint32_t stop_count,
                                       const tagORVGRADIENTSTOP* stops, uint32_t type, uint32_t value);
KBA_API uint32_t stylePackBitmapFill(void* buffer, uint32_t size, uint32_t tiled, uint32_t tile_width,
                                     uint32_t tile_height, uint32_t bitmap_style, uint32_t type, uint32_t value);
KBA_API uint32_t stylePackFont(void* buffer, uint32_t size, const char* face, uint32_t flags, float font_size,
                               uint32_t charset, uint32_t fill, uint32_t outline, uint32_t parent);
KBA_API uint32_t stylePackParagraph(void* buffer, uint32_t size, uint32_t flags, float spacing, uint32_t font,
                                    uint32_t base);
KBA_API uint32_t stylePackShadow(void* buffer, uint32_t size, const void* shadow);
KBA_API uint32_t stylePackText(void* buffer, uint32_t size, const wchar_t* text, uint32_t paragraph_style);
// The block copied and made valid at its new place; 0 for a block that fails the check.
KBA_API uint32_t stylePackRichText(void* buffer, uint32_t size, const tagTEXTDATA_RT* block);
}
