// SPDX-License-Identifier: GPL-3.0-or-later
// What the visible and the selected items of the browser allow: the OR of their capability
// bits, and the plug-in menu items that apply to at least one of them. The command rules read
// it; the selection engine fills it.
#pragma once

#include <cstdint>

// Capability bits of one item.
constexpr uint32_t kCapsFilePath = 0x1;
constexpr uint32_t kCapsFileSystemItem = 0x2;  // item flag 0x200: answered by file-system items
constexpr uint32_t kCapsZombieItem = 0x4;      // item flag 0x100: the item is gone from its source
constexpr uint32_t kCapsRaster = 0x8;           // image type 1; types 2 to 7 follow as 0x10 ... 0x200
constexpr uint32_t kCapsDocument = 0x10;        // image type 2
constexpr uint32_t kCapsImageTypes = 0x3F8;     // image types 1 to 7
constexpr uint32_t kCapsMetadataItem = 0x400;   // item flag 0x80
constexpr uint32_t kCapsMetadataWritable = 0x800;
constexpr uint32_t kCapsJpegName = 0x1000;
constexpr uint32_t kCapsFile = 0x2000;
constexpr uint32_t kCapsSignable = 0x8000;
constexpr uint32_t kCapsMetadataReadable = 0x10000;
constexpr uint32_t kCapsRawName = 0x20000;

struct SelectionCaps {
  static constexpr int kPluginItems = 1024;

  uint32_t capsAll = 0;
  uint32_t capsSelected = 0;
  uint32_t setAll[32] = {};
  uint32_t setSelected[32] = {};

  // Plug-in item i is bit i div 32 of word i mod 32; items beyond 1023 are never set.
  static bool Test(const uint32_t (&set)[32], int item) {
    return item >= 0 && item < kPluginItems && (set[item & 31] >> (item >> 5) & 1) != 0;
  }
  static void Set(uint32_t (&set)[32], int item) {
    if (item >= 0 && item < kPluginItems) set[item & 31] |= 1u << (item >> 5);
  }
};
