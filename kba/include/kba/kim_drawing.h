// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing images into device contexts, composing images into images (masks, animation frames,
// alpha over a colour), the library's fixed palettes, and the exchange of images with DIB
// sections, packed DIBs in global blocks and the clipboard.
//
// Rectangles are in device units, right and bottom exclusive. No function lets an exception
// out; failures answer 0 or null.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/gdi/bitmap.h"
#include "platform/win/types.h"

// Drawing modes of KIMStretchBlt and KIMBitmapDrawVFW.
constexpr WORD KIM_DRAW_PLACEHOLDER = 0;    // a light-grey cross-hatched box instead of the image
constexpr WORD KIM_DRAW_BANDS = 1;          // drawn as KIM_DRAW_VISIBLE_BANDS
constexpr WORD KIM_DRAW_WHOLE = 2;          // the whole image in one device call
constexpr WORD KIM_DRAW_VISIBLE_BANDS = 3;  // in bands, only those that meet the visible rectangle

// ---- Drawing into device contexts ----

// Draws the whole image into `destination`; `visible` is the part of the DC that needs
// painting (null: the destination). Images with a display rotation, and mode 0 on a display,
// draw the placeholder with the stock black pen, leaving the stock null brush selected.
// Answers 0 when nothing was drawn, 1 for a placeholder or a banded drawing, otherwise the low
// 16 bits of the device call's result. The last argument is ignored.
extern "C" KBA_API WORD KIMStretchBlt(HDC dc, RECT* destination, HIMAGE image, RECT* visible, WORD mode, DWORD rop,
                                      int ignored);
// One ink plate of the image drawn as KIMStretchBlt draws, on copies of the rectangles:
// separation 0 or 1 the image itself, any other the 8-bit grey plate of KIMCreateImageSeparateColor
// (2 cyan, 3 magenta, 4 yellow, others black; `positive` as there). 0 for an invalid image or a
// plate that cannot be made.
extern "C" KBA_API WORD KIMStretchBltSeparate(HDC dc, RECT* destination, HIMAGE image, RECT* visible, WORD mode,
                                              DWORD rop, int separation, int positive);
// KIMStretchBlt on copies of the rectangles; 0 for a null image.
extern "C" KBA_API WORD KIMBitBlt(HDC dc, RECT* destination, HIMAGE image, RECT* visible, WORD mode, DWORD rop,
                                  int ignored);
// Draws frame `frame_index` of an animation unscaled at its offset from position's top-left
// corner (an index past the end draws the last frame); `position` receives its rectangle.
extern "C" KBA_API WORD KIMBitBltFrame(HDC dc, RECT* position, HIMAGE animation, int frame_index, RECT* visible,
                                       WORD mode, DWORD rop, int ignored);
// The worker of KIMStretchBlt: draws `header` and `pixels` (those of `image`, whose DIB
// section `section` may be null) into the destination, taking the width and height of
// `source` from the image's top-left corner.
extern "C" KBA_API WORD KIMBitmapDrawVFW(HIMAGE image, BITMAPINFO* header, void* pixels, HDC dc, RECT* destination,
                                         RECT* source, RECT* visible, WORD mode, DWORD rop, HBITMAP section);
// A 1:1 copy from `source_dc` (whose bitmap `header` describes) with the destination's left
// moved to a multiple of 8 and its top to a multiple of 4, and the source origin moved with
// them; `destination` receives the moved edges. Answers BitBlt's result, or 0.
extern "C" KBA_API int KIMBitmapDrawVFWWhole(BITMAPINFOHEADER* header, void* pixels, HDC dc, RECT* destination,
                                             POINT source_origin, HDC source_dc);
// Selects the library's 256-colour palette into an 8-bit device; 0 on other devices.
extern "C" KBA_API UINT KIMSet256PaletteToDC(HDC dc, BOOL background);

// ---- Composing images ----

// Copies the source into the destination (8, 24 or 48 bits) with its top-left pixel at (x, y),
// rows counted from the top, converting pixels row by row; where the 1-bit mask (of the
// source's size) has a 1 the destination keeps its pixel. 1 when done (also when nothing falls
// inside), 0 when refused.
extern "C" KBA_API int KIMRenderImageTo(HIMAGE destination, HIMAGE source, HIMAGE mask, int x, int y);
// Composes frame `frame_index` of an animation onto a canvas image after carrying out the
// disposal of the frame drawn before (background colour, background image or the saved
// canvas); index -1 does the bookkeeping of frame 0 without drawing it. `area` is in and out.
// Arguments five to eight are ignored. Answers 0.
extern "C" KBA_API int KIMStretchBltFrame(HIMAGE canvas, RECT* area, HIMAGE animation, int frame_index, RECT* ignored1,
                                          WORD ignored2, DWORD ignored3, int ignored4, COLORREF background,
                                          HIMAGE background_image);
// Composes frames `first` to `last` of an animation onto `destination`, its logical screen
// placed at (x, y): `last` is kept within the frames, `first` within 0 and `last`. Unless
// `final` is set, the disposal of the frame drawn last is carried out afterwards. 1, or 0
// for a null image.
extern "C" KBA_API int KIMRenderFrames(HIMAGE animation, HIMAGE destination, int x, int y, int first, int last,
                                       COLORREF background, HIMAGE background_image, BOOL final);
// A displayable copy of an image composed over `background` (0x00BBGGRR) through its alpha
// image (8 or 16 bits; a 1-bit alpha counts 1 as transparent); `mask` receives a new 1-bit
// image, 1 where the alpha is at least half (or the colour-key mask when there is no alpha).
// An image without colour keys and alpha comes back as one more reference with a null mask.
// A nonzero `dither` makes the mask by a dithered conversion of the alpha image. 0 on failure,
// with the mask cleared.
KBA_API HIMAGE KimDisplayTransparentImageEx(HIMAGE image, HIMAGE alpha, HIMAGE& mask, DWORD background,
                                            DWORD dither);

// ---- Palettes and small services ----

// The 16 colours of the system palette and the 256-colour palette of fine conversions, as
// entries of red, green, blue, 0: fixed palettes for conversions to 4 and 8 bits.
extern "C" KBA_API const BYTE* KIMGetWindows16Palette();
extern "C" KBA_API const BYTE* KIMGetFinePalette();
// zlib's compress and uncompress with their result codes.
extern "C" KBA_API int KIMcompress(BYTE* destination, ULONG* destination_length, const BYTE* source,
                                   ULONG source_length);
extern "C" KBA_API int KIMdecompress(BYTE* destination, ULONG* destination_length, const BYTE* source,
                                     ULONG source_length);
// Kept for callers; they do nothing.
extern "C" KBA_API void KIMSaveMemoryMap(const wchar_t* name);
extern "C" KBA_API void UninstallPalettes();

// ---- DIB sections, packed DIBs and the clipboard ----

// An image over the DIB section's pixels without a copy; the image owns the section from
// then on. Null for a bitmap that is not a bottom-up DIB section.
extern "C" KBA_API HIMAGE KIMCreateImageAttach(HBITMAP bitmap);
// A new image (1, 4, 8 or 24 bits) holding a copy of a DIB section or device bitmap, which
// stays the caller's.
extern "C" KBA_API HIMAGE KIMCreateImageFromBitmap(HBITMAP bitmap);
// A new image holding a copy of the packed DIB in the block (1, 4, 8 or 24 bits: 16-, 32- and
// 48-bit pixels become 24 bits); bottom-up and top-down rows are both read.
extern "C" KBA_API HIMAGE KIMCreateImageFromGlobal(HGLOBAL block);
// A new movable block holding the image as a packed DIB (its header block, then its pixels);
// the caller owns it. Null for an invalid image, one without header, or no memory.
extern "C" KBA_API HGLOBAL KIMGetGlobalBlock(HIMAGE image);
// Puts the image on the clipboard as CF_DIB or CF_BITMAP (emptying it first when `empty` is
// set); 1 done, 0 otherwise.
extern "C" KBA_API int KIMCopyImageToClipboard(HWND window, HIMAGE image, UINT format, BOOL empty);
