// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing into the slideshow maker's 24-bit pictures: outlined text, a picture fitted into a
// rectangle with an optional soft drop shadow, the shadow itself and the chessboard that stands
// for a missing picture. Rectangles here have exclusive right and bottom edges. Plain
// functions: each call makes and frees its own device context, font and pictures.
#pragma once

#include <kba/kim.h>

#include "kmo/engine/text_params.h"
#include "kmo/engine/timed_config.h"
#include "platform/win/types.h"

// Draws the word-broken text inside the rectangle (the whole image when none) made smaller by
// the outline, placed by the alignment bits: the outline colour at every offset up to the
// outline width, then the face. With replace_key a colour equal to the key is drawn as the
// replacement, so that text stays visible on a keyed picture. The scale enlarges the font, the
// outline and the placement as a scaling world transform would. 1.
int DrawOutlinedText(HIMAGE image, const RECT* rect, const wchar_t* text, const SKmoTextParams& params,
                     BOOL anti_alias, BOOL replace_key, COLORREF key, COLORREF replacement, double scale);
// The soft shadow of the rectangle (the whole target when none) in the shadow colour, moved
// by its distance in its direction: 1 when drawn, 0 when a working picture cannot be made.
int DrawDropShadow(HIMAGE target, const RECT* rect, const SKmoShadowParams& shadow);
// The picture fitted by the fit code (1 inside, 4 stretched, 11 filled and cropped), sharpened
// when it was shrunk, centred in the rectangle (the whole target when none), over its shadow
// when asked: 1 when drawn, else 0. The picture stays the caller's.
int DrawPictureInRect(HIMAGE target, const RECT* rect, HIMAGE picture, int fit_code, int reserved, BOOL shadow,
                      const SKmoShadowParams& shadow_params);
// The empty-picture placeholder, dark red and dark blue cells of 8 pixels: 1, or 0 when its
// picture cannot be made.
int FillChessboardRect(HIMAGE target, const RECT* rect);

// Fills the information placeholders of title and subtitle from the information file and
// draws both inside the image's margin (border as a share of each side), each placed by its
// own alignment: anti-aliased when burned in, else without anti-aliasing and with the key
// colour replaced. A file that cannot be opened draws nothing.
void DrawCaptionPair(HIMAGE image, const wchar_t* info_path, const wchar_t* title, const wchar_t* subtitle,
                     const SKmoTextParams& title_params, const SKmoTextParams& subtitle_params, double border,
                     BOOL burned_in, COLORREF key, COLORREF replacement, double scale);
// A new DVD subtitle picture, 720 pixels wide and of the frame's height, holding both texts on
// the magenta key; 0 when it cannot be made. The caller owns it.
HIMAGE RenderSubtitlePicture(int frame_width, int frame_height, double border, const wchar_t* info_path,
                             const wchar_t* title, const wchar_t* subtitle, const SKmoTextParams& title_params,
                             const SKmoTextParams& subtitle_params, double scale);
// The burned-in title and subtitle of a slideshow frame.
void DrawImageCaptions(HIMAGE image, const SImageCaptions& captions, double scale);
// A new 24-bit picture of the size filled with the colour, holding the picture centred (offset
// by half the difference of the sizes); the picture is released. 0 when it cannot be made, the
// picture released all the same.
HIMAGE CentredOn(HIMAGE picture, int width, int height, COLORREF background);
// Takes the image and answers a 24-bit picture of the frame's size: the image fitted into the
// scaled frame by the fit code and quality, sharpened when shrunk with quality 3, centred on
// the background colour; 0 when a working picture cannot be made. Every picture not answered,
// the image given included, is released.
HIMAGE FitImageToFrame(HIMAGE image, int frame_width, int frame_height, double scale, int fit_code, int quality,
                       COLORREF background);
