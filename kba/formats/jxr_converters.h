// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG XR reader's macroblock converters: the decoded image arrives as macroblocks of at
// most 16 x 16 pixels whose channel samples are 32-bit words, and a converter per pixel-format
// family writes one block into the result images (bottom-up rows) by the format's rules. The
// blocks of an image are converted on worker threads; each touches only its own pixels.
#pragma once

#include <atomic>
#include <cstdint>

#include "kba/formats/jxr_library.h"
#include "kba/formats/jxr_pixel_formats.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// One decoded plane: where its blocks go, and the progress count across all workers.
struct tagJXRDecodeContext {
  int32_t width = 0;
  int32_t height = 0;
  HIMAGE image = 0;
  HIMAGE alpha = 0;                   // 8 or 16 bits, or none
  KimProgressCallback progress = nullptr;
  void* userData = nullptr;
  std::atomic<int32_t> blocksDone{0};
  int32_t blocksTotal = 0;
  // What the decoder tells about the codestream.
  int channels = 0;                   // words per pixel in a block
  bool alphaInterleaved = false;      // the alpha channel is the block's last word
};

// Writes one block of the image plane (words at (16 * row + column) * channels + channel)
// into the context's images by the format's main rule, and its alpha by the interleaved alpha
// rule. Answers 0, or -6 when the progress callback asked to stop.
int JxrConvertImageBlock(tagJXRDecodeContext& context, const JxrPixelFormat& format, int mx, int my,
                         const uint32_t* words);
// Writes one block of a separately coded alpha plane (one word per pixel) into the alpha image
// by the format's alpha-plane rule.
int JxrConvertAlphaBlock(tagJXRDecodeContext& context, const JxrPixelFormat& format, int mx, int my,
                         const uint32_t* words);

// Cuts decoded rows into macroblocks of words and runs the image or alpha-plane converter over
// all of them on worker threads (only worker 0 reports progress). Answers 0 or -6.
int JxrConvertRows(const JxrRows& rows, const JxrRowLayout& layout, const JxrPixelFormat& format, bool alpha_plane,
                   tagJXRDecodeContext& context);

// A half-precision value as a float.
float JxrHalfToFloat(uint16_t half);
