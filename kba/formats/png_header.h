// SPDX-License-Identifier: GPL-3.0-or-later
// What libpng reports about a PNG file after reading the chunks before its image data, as the
// reader and the information reader use it.
#pragma once

#include <cstdint>
#include <vector>

#include <png.h>

#include <cstdint>

// Plain data: it is filled inside a guarded libpng step. The pointers lead into libpng's info
// structure and stay valid until that is destroyed.
struct PngHeader {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colourType = 0;
  int interlace = PNG_INTERLACE_NONE;
  int channels = 0;
  png_colorp palette = nullptr;
  int paletteEntries = 0;
  png_bytep transAlpha = nullptr;  // palette files: one alpha value per entry
  int transCount = 0;              // 0 without a tRNS chunk
  png_color_16 transColour{};      // grey and colour files: the transparent level or colour
  bool hasPhys = false;
  png_uint_32 xPixelsPerUnit = 0;
  png_uint_32 yPixelsPerUnit = 0;
  int physUnit = PNG_RESOLUTION_UNKNOWN;
  png_textp texts = nullptr;
  int textCount = 0;
  std::vector<uint8_t> profile;  // the iCCP chunk's profile, empty without one

  // Bits per pixel as stored: bit depth times channels.
  int PixelDepth() const { return bitDepth * channels; }
};

// False when the image data that the header describes needs more than `available` bytes of
// deflated data could hold (deflate expands by at most 1032 times); a negative `available`
// (unknown) never refuses.
bool PngDataCanFit(const PngHeader& header, int64_t available);

// Reads the chunks up to the image data (png_read_info) and collects them; to be called in a
// guarded step, since libpng may raise its error.
void ReadPngHeader(png_structp png, png_infop info, PngHeader& header);
