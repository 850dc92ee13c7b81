// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures between RGB and the HLS and HSV models, and hue, lightness and saturation
// adjustments made in HLS. 24-bit pictures have 8-bit channels (a hue turn of 256 steps),
// 48-bit pictures 16-bit channels (65536 steps); HLS and HSV pictures hold hue, lightness (or
// saturation) and saturation (or value) in memory order. Rectangles are in picture coordinates
// (y downwards) with every edge included, cut to the picture. The IPL exports answer 1 when
// done and 0 when refused or failed (the destination unchanged or partly written).
#pragma once

#include <cstdint>

#include "kba/imageops/ipl/ipl_image.h"
#include "kba/kim.h"
#include "kba/kim_ipl_filters.h"
#include "platform/win/types.h"

// Layer conversions of three- (or four-) channel headers of 8 or 16 bits in pixel order; the
// source's channel sequence tells whether its pixels are R, G, B or B, G, R (and for HLSToRGB
// the destination's). Refusals are reported under the operation's name.
void iplRGB2HLS(IplImage* srcImage, IplImage* dstImage);
void iplRGB2HSV(IplImage* srcImage, IplImage* dstImage);
void iplHLS2RGB(IplImage* srcImage, IplImage* dstImage);

// The whole source in HLS or HSV values into the destination (same size and format); the
// rectangle is not used.
int IPLRGB2HLS(HIMAGE source, HIMAGE destination, const RECT& rect);
int IPLRGB2HSV(HIMAGE source, HIMAGE destination, const RECT& rect);
// The same with lightness and saturation only for hues from rangeStart to rangeEnd degrees
// (a start above the end wraps through 0); the hue shift applies to every pixel.
int IPLHLSColorBalanceEx(HIMAGE source, HIMAGE destination, const RECT& rect, int rangeStart, int rangeEnd, int hue,
                         int lightness, int saturation);
// The source's pixels as H, S, V into the destination (same size and bits per pixel; 24 or 48
// bits convert, others are left). 1, or 0 for pictures that do not match.
int IPPRGB2HSV(HIMAGE source, HIMAGE destination);
// A colour (red in the low byte) as hue, saturation and value in the result's low three
// bytes; its high byte is kept.
void IPPRGB2HSVSingle(uint32_t colour, uint32_t& result);
