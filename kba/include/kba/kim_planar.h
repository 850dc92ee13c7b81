// SPDX-License-Identifier: GPL-3.0-or-later
// The planar header view of an image: one descriptor per channel (first sample, row stride,
// sample step), the palette as red, green, blue triples, the transparent index and an optional
// mask, as the colour quantiser, the palette code and the image operations read it.
//
// No function lets an exception out.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"

// Channel codes of a plane.
constexpr uint32_t kKimChannelRed = 1;
constexpr uint32_t kKimChannelGreen = 2;
constexpr uint32_t kKimChannelBlue = 3;
constexpr uint32_t kKimChannelGrey16 = 4;
constexpr uint32_t kKimChannelIndex = 6;
constexpr uint32_t kKimChannelMask = 8;

// Flags of a header view; bit 31 is always set.
constexpr uint32_t kKimHeaderImagePixels = 1u << 0;    // the planes point into the image's own pixels
constexpr uint32_t kKimHeaderUnpackedPixels = 1u << 1; // the planes point into a private 8-bit copy of 4-bit pixels
constexpr uint32_t kKimHeaderOwnsMask = 1u << 2;       // `mask` is owned and deleted with the view
constexpr uint32_t kKimHeaderPaletteCopy = 1u << 3;    // the palette is written back on deletion
constexpr uint32_t kKimHeaderMarker = 1u << 31;

struct tagKimPlaneDescriptor {
  uint32_t channel;  // a kKimChannel* code
  uint32_t stride;   // bytes from one row to the next
  uint32_t step;     // bytes from one sample to the next
  BYTE* first;       // the first sample (first byte of the image's bottom row)
};

// One allocation: this record, then its plane descriptors, then its palette triples.
struct tagKimImageHeader {
  uint32_t size;                  // bytes of the whole allocation
  uint32_t flags;                 // kKimHeader* bits
  int32_t width;
  int32_t height;
  uint8_t indexed;                // 1 for palette images
  int32_t palette_used;           // 2, 16 or 256 for palette images, else 0
  int32_t palette_entries;
  int32_t transparent_index;      // -1 for none
  BYTE* palette;                  // red, green, blue per entry, or null
  int32_t channels;
  uint32_t bits_per_channel;
  uint32_t reserved_all_ones;     // always 0xFFFFFFFF
  tagKimPlaneDescriptor* planes;  // `channels` descriptors
  tagKimImageHeader* mask;        // view of the transparency image, or null
  uint64_t reserved_zero;
  BYTE* pixels;                   // the image's pixels, null for 4-bit images
  HIMAGE image;
};

// A new view of the image, or null for an invalid image, a depth without planar layout
// (32 bits per pixel) or no memory. The caller deletes it with KimDeleteImageHeader.
extern "C" KBA_API tagKimImageHeader* KimCreateImageHeader(HIMAGE image);
// Writes back what the view changed (the palette, the pixels of 4-bit images), deletes its
// mask view and frees it; null is ignored.
extern "C" KBA_API void KimDeleteImageHeader(tagKimImageHeader* header);
