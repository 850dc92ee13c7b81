// SPDX-License-Identifier: GPL-3.0-or-later
// Styles sent from values: each function packs its record and hands it to the owner's
// transport core or, when the owner has none, to its transport side, with the mode and the
// context. *id is -1 at first and afterwards the record's id field, which the receiving end
// sets to the id it gave the style. The answer is the receiver's; E_INVALIDARG for a null
// owner, one that receives no records, or values the packer refuses.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/style_records.h"

extern "C" {
KBA_API HRESULT styleTransportApplyStyles(int32_t* id, IUnknown* owner, void* context, uint32_t mode,
                                          const uint32_t* ids, const uint32_t* slots, uint32_t count);
KBA_API HRESULT styleTransportApplyColor(int32_t* id, IUnknown* owner, void* context, uint32_t mode, uint32_t target,
                                         const tagCOLORDATALITE* color);
KBA_API HRESULT styleTransportBitmap(int32_t* id, IUnknown* owner, void* context, uint32_t mode, void* image);
KBA_API HRESULT styleTransportBitmapRef(int32_t* id, IUnknown* owner, void* context, uint32_t mode, const char* path);
KBA_API HRESULT styleTransportArrow(int32_t* id, IUnknown* owner, void* context, uint32_t mode, float value,
                                    const tagFMEGAPPLINE_RT* shape);
KBA_API HRESULT styleTransportPen(int32_t* id, IUnknown* owner, void* context, uint32_t mode, uint32_t dash1,
                                  uint32_t dash2, uint32_t width, COLORREF color, uint32_t join, uint32_t cap,
                                  uint32_t miter, float f1, float f2, float f3, uint32_t start_arrow,
                                  uint32_t end_arrow, uint32_t value);
KBA_API HRESULT styleTransportSimpleSolidPen(int32_t* id, IUnknown* owner, void* context, uint32_t mode,
                                             uint32_t width, COLORREF color, uint32_t value);
KBA_API HRESULT styleTransportNullFill(int32_t* id, IUnknown* owner, void* context, uint32_t mode, uint32_t type,
                                       uint32_t value);
KBA_API HRESULT styleTransportSolidFill(int32_t* id, IUnknown* owner, void* context, uint32_t mode, COLORREF color,
                                        uint32_t type, uint32_t value);
KBA_API HRESULT styleTransportGradientFill(int32_t* id, IUnknown* owner, void* context, uint32_t mode, uint32_t kind,
                                           float centre_x, float centre_y, float angle, uint32_t steps,
                                           uint32_t stop_count, const tagORVGRADIENTSTOP* stops, uint32_t type,
                                           uint32_t value);
KBA_API HRESULT styleTransportBitmapFill(int32_t* id, IUnknown* owner, void* context, uint32_t mode, uint32_t tiled,
                                         uint32_t tile_width, uint32_t tile_height, uint32_t bitmap_style,
                                         uint32_t type, uint32_t value);
KBA_API HRESULT styleTransportFont(int32_t* id, IUnknown* owner, void* context, uint32_t mode, const char* face,
                                   uint32_t flags, float size, uint32_t charset, uint32_t fill, uint32_t outline,
                                   uint32_t parent);
KBA_API HRESULT styleTransportParagraph(int32_t* id, IUnknown* owner, void* context, uint32_t mode, uint32_t flags,
                                        float spacing, uint32_t font, uint32_t base);
// Text records are sent with bit 31 of their type word set.
KBA_API HRESULT styleTransportText(int32_t* id, IUnknown* owner, void* context, uint32_t mode, const wchar_t* text,
                                   uint32_t paragraph_style);
KBA_API HRESULT styleTransportRichText(int32_t* id, IUnknown* owner, void* context, uint32_t mode,
                                       const tagTEXTDATA_RT* block);
KBA_API HRESULT styleTransportShadow(int32_t* id, IUnknown* owner, void* context, uint32_t mode, const void* shadow);

// The text settings of the user interface, read from the document command group of the
// owner's document: the font (face "Arial" and 36 points unless the controls give others) and
// the paragraph (line spacing 1.2 unless given) are sent with mode 6; the last argument before
// the font id is not read. An owner without a document or command group sends the defaults.
KBA_API HRESULT styleTransportFontFromUI(int32_t* id, IUnknown* owner, void* context, intptr_t unused);
KBA_API HRESULT styleTransportParagrapFromUI(int32_t* id, IUnknown* owner, void* context, intptr_t unused,
                                             uint32_t font);
// The font, then the paragraph in that font, then an empty text in that paragraph sent with
// the caller's mode; *id is the text's.
KBA_API HRESULT styleTransportEmptyTextFromUI(int32_t* id, IUnknown* owner, void* context, uint32_t mode);
}
