// SPDX-License-Identifier: GPL-3.0-or-later
// Styles made from plain values: each function packs its record and creates the style in a
// style manager (the target itself when it is one), answering the style's id. Kinds that
// merge (paragraphs, bitmaps) give the id of an equal existing style instead.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/style_records.h"

extern "C" {
// The number of default styles every manager holds under ids 0 to 24.
KBA_API uint32_t styleGetDefaultCount();
// Creates a style of the class from the record and finishes it (it may merge): *id is 0 at
// first, then the style's id.
KBA_API HRESULT styleCreate(uint32_t* id, IUnknown* target, REFCLSID clsid, const tagORVTRANSPORTHEADER_RT* record);
// Gives one use of the id back.
KBA_API HRESULT styleDelete(IUnknown* target, uint32_t id);

// A bitmap style embedding a copy of the image (a HIMAGE), or linking the image file at the path.
KBA_API HRESULT styleCreateBitmap(uint32_t* id, IUnknown* target, void* image);
KBA_API HRESULT styleCreateBitmapRef(uint32_t* id, IUnknown* target, const char* path);
KBA_API HRESULT styleCreateArrow(uint32_t* id, IUnknown* target, float value, const tagFMEGAPPLINE_RT* shape);
KBA_API HRESULT styleCreatePen(uint32_t* id, IUnknown* target, uint32_t dash1, uint32_t dash2, uint32_t width,
                               COLORREF color, uint32_t join, uint32_t cap, uint32_t miter, float f1, float f2,
                               float f3, uint32_t start_arrow, uint32_t end_arrow, uint32_t value);
KBA_API HRESULT styleCreateSimpleSolidPen(uint32_t* id, IUnknown* target, uint32_t width, COLORREF color,
                                          uint32_t value);
KBA_API HRESULT styleCreateNullFill(uint32_t* id, IUnknown* target, uint32_t type, uint32_t value);
KBA_API HRESULT styleCreateSolidFill(uint32_t* id, IUnknown* target, COLORREF color, uint32_t type, uint32_t value);
KBA_API HRESULT styleCreateGradientFill(uint32_t* id, IUnknown* target, uint32_t kind, float centre_x, float centre_y,
                                        float angle, uint32_t steps, uint32_t stop_count,
                                        const tagORVGRADIENTSTOP* stops, uint32_t type, uint32_t value);
KBA_API HRESULT styleCreateBitmapFill(uint32_t* id, IUnknown* target, uint32_t tiled, uint32_t tile_width,
                                      uint32_t tile_height, uint32_t bitmap_style, uint32_t type, uint32_t value);
KBA_API HRESULT styleCreateFont(uint32_t* id, IUnknown* target, const char* face, uint32_t flags, float size,
                                uint32_t charset, uint32_t fill, uint32_t outline, uint32_t parent);
KBA_API HRESULT styleCreateParagraph(uint32_t* id, IUnknown* target, uint32_t flags, float spacing, uint32_t font,
                                     uint32_t base);
KBA_API HRESULT styleCreateText(uint32_t* id, IUnknown* target, const wchar_t* text, uint32_t paragraph_style);
KBA_API HRESULT styleCreateRichText(uint32_t* id, IUnknown* target, const tagTEXTDATA_RT* block);
KBA_API HRESULT styleCreateShadow(uint32_t* id, IUnknown* target, const void* shadow);
}
