// SPDX-License-Identifier: GPL-3.0-or-later
// The selection record the commands' update handlers read: what the visible items and the
// selected items allow (capability bits), and which plug-in menu items apply to them.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/folder_items.h"

class CKLUPlugins_MenuItem;

// Capability bits of one item.
namespace item_caps {
constexpr uint32_t kFilePath = 0x1;
constexpr uint32_t kAnswersFlags = 0x2;       // item flag 0x200
constexpr uint32_t kZombie = 0x4;             // item flag 0x100
constexpr uint32_t kImageType1 = 0x8;         // image types 1..7 take 0x8..0x200
constexpr uint32_t kMetadataReadable = 0x400; // item flag 0x80
constexpr uint32_t kMetadataWritableName = 0x800;
constexpr uint32_t kJpegName = 0x1000;
constexpr uint32_t kFile = 0x2000;
constexpr uint32_t kSignable = 0x8000;
constexpr uint32_t kMetadataReadableName = 0x10000;
constexpr uint32_t kRawName = 0x20000;
// When both words hold all of these, the walk may stop early.
constexpr uint32_t kEveryCapability = 0x2FFFF;
}  // namespace item_caps

// Plug-in menu items are kept in sets of 1024 bits: item i is bit (i >> 5) & 31 of word i & 31.
struct PluginItemSet {
  static constexpr int kItems = 1024;
  uint32_t words[32] = {};

  void Set(int index);
  bool Has(int index) const;
  bool Empty() const;
};

struct SelectionCaps {
  uint32_t capsAll = 0;
  uint32_t capsSelected = 0;
  PluginItemSet setAll;
  PluginItemSet setSelected;
};

// The capabilities the file path of an item gives (the bits its name decides).
uint32_t PathCapabilities(const wchar_t* path);

// Empties the record, then evaluates every visible item of the folder in view order: the OR of
// the capabilities of all items and of the selected ones, and the plug-in items (acquire items
// when the folder itself lies on disk; publish items whose extensions match a file) that apply.
void ComputeSelectionCaps(IKdaFolder* folder, const std::vector<CKLUPlugins_MenuItem>* plugins,
                          SelectionCaps* record);
