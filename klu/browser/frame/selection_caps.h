// SPDX-License-Identifier: GPL-3.0-or-later
// The selection record the commands' update handlers read: what the visible items and the
// selected items allow (capability bits), and which plug-in menu items apply to them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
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
}  // namespace item_caps

// Plug-in menu items are kept in sets of 1024 bits: item i is bit (i >> 5) & 31 of word i & 31.
struct PluginItemSet {
  static constexpr int kItems = 1024;
  uint32_t words[32] = {};

  void Set(int index);
  void Add(const PluginItemSet& other);
  bool Has(int index) const;
};

struct SelectionCaps {
  uint32_t capsAll = 0;
  uint32_t capsSelected = 0;
  PluginItemSet setAll;
  PluginItemSet setSelected;
};

// The capabilities the file path of an item gives (the bits its name decides).
uint32_t PathCapabilities(const wchar_t* path);

// Evaluates the record of a folder: the OR of the capabilities of all visible items and of the
// selected ones, and the plug-in items that apply (acquire items when the folder itself lies on
// disk; publish items whose extensions match a file). What each item allows is kept until the
// items change, so the record of a new selection costs one selection test per item.
class CSelectionCapsEvaluator {
 public:
  // The folder's items changed as a whole: the next evaluation walks them all again.
  void ForgetItems();
  // One item came or changed: the next evaluation asks it again.
  void ItemChanged(KDAITEM node);
  // One item went.
  void ItemRemoved(KDAITEM node);
  // Empties the record and fills it for the folder's current selection.
  void Evaluate(IKdaFolder* folder, const std::vector<CKLUPlugins_MenuItem>* plugins, SelectionCaps* record);

 private:
  struct ItemFacts {
    uint32_t caps = 0;
    int matches = -1;  // the publish items accepting the file: an index into matchSets_
  };
  void EvaluateItems(IKdaFolder* folder, const std::vector<CKLUPlugins_MenuItem>* plugins);
  void AddToAll(const ItemFacts& facts);
  void UpdateChangedItems(IKdaFolder* folder);
  ItemFacts FactsOf(IKdaFolder* folder, KDAITEM node);
  // Both read a path ended by a zero.
  uint32_t CapsOfPath(std::wstring_view path);
  int MatchesOfPath(std::wstring_view path);

  bool known_ = false;
  bool allDirty_ = false;
  bool onDisk_ = false;
  std::vector<KDAITEM> changed_;
  const std::vector<CKLUPlugins_MenuItem>* plugins_ = nullptr;
  size_t tailLength_ = 0;
  uint32_t capsAll_ = 0;
  PluginItemSet setAll_;
  PluginItemSet acquire_;
  std::unordered_map<KDAITEM, ItemFacts> items_;
  std::vector<PluginItemSet> matchSets_;
  // Texts looked up as views, without a copy of the key.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::wstring_view text) const { return std::hash<std::wstring_view>{}(text); }
  };
  template <typename Value>
  using TextMap = std::unordered_map<std::wstring, Value, TextHash, std::equal_to<>>;
  TextMap<int> matchByTail_;
  TextMap<uint32_t> capsByExtension_;
};

// One evaluation from scratch.
void ComputeSelectionCaps(IKdaFolder* folder, const std::vector<CKLUPlugins_MenuItem>* plugins,
                          SelectionCaps* record);
