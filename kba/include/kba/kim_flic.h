// SPDX-License-Identifier: GPL-3.0-or-later
// The FLIC animation decoder (.fli and .flc, 8 bits per pixel): open a file, decode frame
// after frame into an 8-bit frame buffer with a 256-colour palette, copy a frame into an 8-bit
// image, rewind and close.
#pragma once

#include <cstdint>
#include <cstdio>

#include "kba/kim.h"

// The decoder handle. Callers read frameCount, width, height, speed and currentFrame and may
// write currentFrame.
#pragma pack(push, 1)
struct FLICFile {
  uint16_t paletteChanged;   // 1 after opening or rewinding and after a frame with a colour chunk
  uint16_t frameCount;       // frames the file header gives
  uint16_t currentFrame;     // frames decoded since the start of the loop
  uint16_t width;
  uint16_t height;
  int32_t speed;             // milliseconds a frame (20 when the file gives 0)
  FILE* file;
  int32_t loopFrameOffset;   // the second frame, where playback continues after the ring frame
  int32_t nextFrameOffset;
  uint8_t* frameBuffer;      // width x height palette indexes, top row first
  uint8_t* palette;          // 256 entries of red, green, blue
};
#pragma pack(pop)

// 0 done, -1 the file cannot be opened or no memory, 1 not a FLIC file, 2 a depth other than
// 8 (or 0). The handle goes to *flic, or null on failure.
extern "C" KBA_API int FLICFileOpen(FLICFile** flic, const char* path);
// Closes the file and frees the handle; null is accepted. 0.
extern "C" KBA_API int FLICFileRelease(FLICFile* flic);
// Decodes the next frame: 0 done, 1 the frame cannot be reached or is no frame, -1 null handle.
extern "C" KBA_API int FLICStreamGetNextFrame(FLICFile* flic);
// Copies the frame into an 8-bit image of the frame's size and, unless `palette_if_changed` is
// set and the last frame left the palette alone, the palette into its colour table. 0 done,
// -1 for null arguments or another image.
extern "C" KBA_API int FLICStreamFillImage8(FLICFile* flic, HIMAGE image, int palette_if_changed);
// Rewinds to the first frame; the frame number is not used. 0.
extern "C" KBA_API int FLICStreamSetCurFrame(FLICFile* flic, int frame);
