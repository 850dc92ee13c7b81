// SPDX-License-Identifier: GPL-3.0-or-later
// Noise reduction and detail equalising in place on 24-bit and 48-bit images (three bytes or
// three 16-bit words a pixel, in memory order; in a 48-bit Lab image L, a, b).
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Soft-thresholds three wavelet detail levels of each channel by a threshold estimated from the
// channel's finest level: the luminance strength / 100 for every channel, or with `lab` set for
// channel 0 only and the colour strength / 50 for channels 1 and 2 (the caller converts into Lab
// and back). `adaptive` raises the threshold up to three times where the smooth level is dark.
// Progress hears (1..7, 9); a negative answer stops, keeping the channels already done. 1 when
// all three channels are done; 0 for another depth, strengths that are not numbers, too little
// memory or a stop.
extern "C" KBA_API int KimWaveletNoiseReduction(HIMAGE image, int lab, float luminanceStrength, float colourStrength,
                                                int adaptive, KimProgressCallback progress, void* user);
// Multiplies wavelet detail level l (finest first) of each channel by gains[l]. With `lab` = 1 the
// image is equalised as a 48-bit Lab copy, channels 1 and 2 by `colourGains`, and converted back
// (in RGB by `gains` alone when the copy cannot be made). 1 done or all gains 1 (image untouched);
// 0 for another depth, a gain that is not a finite number, too little memory or a stop.
extern "C" KBA_API int KimWaveletEQ(HIMAGE image, int lab, const float gains[5], const float colourGains[5],
                                    KimProgressCallback progress, void* user);

// Channel masks of the two 3 x 3 filters: 4 the first sample of a pixel (blue, or L), 2 the
// second (green, or a), 1 the third (red, or b); 8 all three.
// Limits every pixel but those of the first and last column to the range of its eight neighbours
// (outside the image a row stands for its missing neighbour row). 1 done, 0 for no image, another
// depth or too little memory.
extern "C" KBA_API int KimConservativeSmoothing(HIMAGE image, int channelMask);
// Replaces every pixel but those of the first and last column by the median of its 3 x 3
// neighbourhood, channel by channel (the first and last scan lines stand for their missing
// neighbours). Nothing for no image, another depth, or fewer than 3 columns or rows.
extern "C" KBA_API void KimAIPMedian3x3(HIMAGE image, int channelMask);
// The two-stage noise filter: despeckle (method 0 conservative smoothing once; 2 `rounds` medians
// of the a and b channels of a Lab copy; others `rounds` 3 x 3 medians of every channel), then the
// adaptive wavelet noise reduction, in Lab when `lab` is 1. 1 when no wavelet stage is asked,
// otherwise the wavelet stage's answer (0 also when its Lab copy cannot be made).
extern "C" KBA_API int KimFilterImageNoise(HIMAGE image, int despeckle, int method, int waveletStage, int rounds,
                                           int lab, int luminanceStrength, int colourStrength,
                                           KimProgressCallback progress, void* user);
