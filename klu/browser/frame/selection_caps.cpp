// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/frame/selection_caps.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kba/kim_formats.h"
#include "kba/kim_signatures.h"
#include "kba/media_util.h"
#include "klu/browser/frame/item_file_path.h"
#include "klu/shell/options/plugin_menu_items.h"

namespace {

// Item flags that ask the folder for an item with its name and file path.
constexpr uint32_t kItemFlags = 5;
// The item flags that give capability bits.
constexpr uint32_t kFlagMask = KDA_ITEM_ANSWERS_FLAGS | KDA_ITEM_ZOMBIE | KDA_ITEM_METADATA_READABLE;
// Type 7 takes bit 0x200; a type 8 would run into 0x400, which is kMetadataReadable.
constexpr int32_t kLastImageType = 7;

bool IsJpegName(const wchar_t* path) {
  for (const wchar_t* extension : {L".jpg", L".jpe", L".jpeg", L".jps"}) {
    if (KdaUtilEndsWithNoCase(path, extension)) return true;
  }
  return false;
}

// A plug-in without an extension list accepts every file, while an empty string inside a list
// accepts none.
bool Accepts(const CKLUPlugins_MenuItem& plugin, const wchar_t* path) {
  if (plugin.extensions.empty()) return true;
  for (const std::wstring& extension : plugin.extensions) {
    if (!extension.empty() && KdaUtilEndsWithNoCase(path, extension.c_str())) return true;
  }
  return false;
}

// Every capability of one item whose file path is known.
uint32_t ItemCapabilitiesWithPath(IKdaItem* item, uint32_t pathCaps) {
  // Each query below stands alone: one that fails leaves out its own bits and keeps the rest.
  uint32_t caps = pathCaps;
  int32_t imageType = 0;
  if (SUCCEEDED(item->GetImageInfo(&imageType, nullptr, nullptr, nullptr, nullptr)) && imageType >= 1 &&
      imageType <= kLastImageType) {
    // Type 3 gives 0x8 << 2 = 0x20.
    caps |= item_caps::kImageType1 << (imageType - 1);
  }
  uint32_t flags = 0;
  if (SUCCEEDED(item->TestFlags(kFlagMask, &flags))) {
    if (flags & KDA_ITEM_ANSWERS_FLAGS) caps |= item_caps::kAnswersFlags;
    if (flags & KDA_ITEM_ZOMBIE) caps |= item_caps::kZombie;
    if (flags & KDA_ITEM_METADATA_READABLE) caps |= item_caps::kMetadataReadable;
  }
  int32_t kind = 0;
  if (SUCCEEDED(item->GetKind(&kind)) && kind == KDA_KIND_FILE) caps |= item_caps::kFile;
  return caps;
}

// The null node asks the folder for its own item; a folder whose item has no file path does not
// count as on disk.
bool FolderLiesOnDisk(IKdaFolder* folder) {
  kp::ComPtr<IKdaItem> own;
  return SUCCEEDED(folder->GetItem(nullptr, own.Put(), kItemFlags)) && !FilePathOf(own.Get()).empty();
}

// The text after the last dot of the last component; empty when the component has no dot after
// its first character.
std::wstring_view ExtensionOf(std::wstring_view path) {
  // The separator is found first so that a dot in a folder's name is not taken: "/a.b/c" has its
  // last dot at 2 but its last component starts at 5, so the answer is empty. ".jpg" alone and
  // "name." are empty too.
  const size_t separator = path.find_last_of(L"\\/");
  const size_t start = separator == std::wstring_view::npos ? 0 : separator + 1;
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring_view::npos || dot <= start || dot + 1 == path.size()) return {};
  return path.substr(dot + 1);
}

// Menu items past the 1024 a set can hold are left out of the matching.
int PluginCount(const std::vector<CKLUPlugins_MenuItem>& plugins) {
  return static_cast<int>(std::min<size_t>(plugins.size(), PluginItemSet::kItems));
}

}  // namespace

void PluginItemSet::Set(int index) {
  // Item 37 is bit 1 of word 5: 37 & 31 = 5 and 37 >> 5 = 1. An index out of range is ignored.
  if (index >= 0 && index < kItems) words[index & 31] |= 1u << ((index >> 5) & 31);
}

bool PluginItemSet::Has(int index) const {
  return index >= 0 && index < kItems && (words[index & 31] & (1u << ((index >> 5) & 31))) != 0;
}

uint32_t PathCapabilities(const wchar_t* path) {
  if (path == nullptr || *path == L'\0') return 0;
  uint32_t caps = item_caps::kFilePath;
  if (IsExifCompatibleByNameForReadAndWrite(path)) caps |= item_caps::kMetadataWritableName;
  if (IsExifCompatibleByNameForRead(path)) caps |= item_caps::kMetadataReadableName;
  if (IsJpegName(path)) caps |= item_caps::kJpegName;
  if (KimDSCanBeSigned(path)) caps |= item_caps::kSignable;
  if (IsDigitalCameraRawByName(path)) caps |= item_caps::kRawName;
  return caps;
}

void PluginItemSet::Add(const PluginItemSet& other) {
  for (int word = 0; word < 32; ++word) words[word] |= other.words[word];
}

// The match sets, the facts and the tail map must go together, since the latter two hold indices
// into matchSets_.
void CSelectionCapsEvaluator::ForgetItems() {
  known_ = false;
  changed_.clear();
  items_.clear();
  matchSets_.clear();
  matchByTail_.clear();
  capsByExtension_.clear();
}

void CSelectionCapsEvaluator::ItemChanged(KDAITEM node) {
  // Before the first evaluation there is nothing to update, as that one walks every item anyway.
  if (!known_) return;
  // An item not known is either waiting already or new.
  if (items_.erase(node) == 0 && std::find(changed_.begin(), changed_.end(), node) != changed_.end()) return;
  changed_.push_back(node);
  allDirty_ = true;
}

void CSelectionCapsEvaluator::ItemRemoved(KDAITEM node) {
  if (!known_) return;
  items_.erase(node);
  std::erase(changed_, node);
  // An OR cannot have one item's bits taken out, so the totals have to be built again.
  allDirty_ = true;
}

void CSelectionCapsEvaluator::UpdateChangedItems(IKdaFolder* folder) {
  // Only the changed items are asked again; the totals below are rebuilt from the kept facts
  // without calling the folder. New facts must be in items_ before that loop runs.
  for (KDAITEM node : changed_) items_[node] = FactsOf(folder, node);
  changed_.clear();
  if (!allDirty_) return;
  allDirty_ = false;
  capsAll_ = 0;
  setAll_ = PluginItemSet{};
  if (onDisk_) setAll_.Add(acquire_);
  for (const auto& entry : items_) AddToAll(entry.second);
}

void CSelectionCapsEvaluator::Evaluate(IKdaFolder* folder, const std::vector<CKLUPlugins_MenuItem>* plugins,
                                       SelectionCaps* record) {
  if (record == nullptr) return;
  *record = SelectionCaps{};
  if (folder == nullptr) return;
  // The plug-in list is recognised by its address alone, so a list altered in place needs
  // ForgetItems before the next evaluation. The pointer is kept and read again for changed items,
  // so the list must stay alive between calls.
  if (!known_ || plugins != plugins_) {
    EvaluateItems(folder, plugins);
  } else {
    UpdateChangedItems(folder);
  }
  for (const auto& [node, facts] : items_) {
    if (folder->IsItemSelected(node) != S_OK) continue;
    record->capsSelected |= facts.caps;
    if (facts.matches >= 0) record->setSelected.Add(matchSets_[facts.matches]);
  }
  // Acquire items depend on the folder and not on the selection, so they apply even when nothing
  // is selected.
  if (onDisk_) record->setSelected.Add(acquire_);
  record->capsAll = capsAll_;
  record->setAll = setAll_;
}

void CSelectionCapsEvaluator::EvaluateItems(IKdaFolder* folder, const std::vector<CKLUPlugins_MenuItem>* plugins) {
  ForgetItems();
  known_ = true;
  plugins_ = plugins;
  capsAll_ = 0;
  setAll_ = acquire_ = PluginItemSet{};
  tailLength_ = 0;
  if (plugins != nullptr) {
    for (int index = 0; index < PluginCount(*plugins); ++index) {
      const CKLUPlugins_MenuItem& plugin = (*plugins)[index];
      if (plugin.kind == CKLUPlugins_MenuItem::kAcquire) acquire_.Set(index);
      if (plugin.kind != CKLUPlugins_MenuItem::kPublish) continue;
      // The longest publish extension sets how much of a path MatchesOfPath uses as its key, so
      // this has to be settled before any item is read.
      for (const std::wstring& extension : plugin.extensions) tailLength_ = std::max(tailLength_, extension.size());
    }
  }
  onDisk_ = FolderLiesOnDisk(folder);
  if (onDisk_) setAll_.Add(acquire_);
  kp::ComPtr<IKdaFolderEnum> items;
  // Without an enumeration the record holds just the acquire items set above.
  if (FAILED(folder->EnumItems(KDA_LIST_ITEMS, TRUE, items.Put())) || !items) return;
  int32_t count = 0;
  // The count only sizes the table; the walk below does not rely on it.
  if (SUCCEEDED(folder->GetItemCount(&count, KDA_LIST_ITEMS)) && count > 0) items_.reserve(count);
  KDAITEM node = nullptr;
  while (items->Next(&node) == S_OK && node != nullptr) AddToAll(items_.emplace(node, FactsOf(folder, node)).first->second);
}

void CSelectionCapsEvaluator::AddToAll(const ItemFacts& facts) {
  capsAll_ |= facts.caps;
  if (facts.matches >= 0) setAll_.Add(matchSets_[facts.matches]);
}

CSelectionCapsEvaluator::ItemFacts CSelectionCapsEvaluator::FactsOf(IKdaFolder* folder, KDAITEM node) {
  ItemFacts facts;
  kp::ComPtr<IKdaItem> item;
  // An item that cannot be had keeps the default facts: no capabilities and no match set, so it
  // adds nothing to the totals.
  if (FAILED(folder->GetItem(node, item.Put(), kItemFlags)) || !item) return facts;
  // The path is read into a buffer of the stack: evaluating a large folder copies none.
  wchar_t buffer[MAX_PATH];
  const std::wstring_view path = FilePathIn(item.Get(), buffer);
  facts.caps = ItemCapabilitiesWithPath(item.Get(), path.empty() ? 0 : CapsOfPath(path));
  // Without a path, matches stays -1 and AddToAll and Evaluate skip the set.
  if (plugins_ != nullptr && !path.empty()) facts.matches = MatchesOfPath(path);
  return facts;
}

uint32_t CSelectionCapsEvaluator::CapsOfPath(std::wstring_view path) {
  // The name-based capabilities depend on the extension alone: asked once per extension.
  const std::wstring_view extension = ExtensionOf(path);
  // Names without an extension share no key, so each is asked on its own. Passing path.data()
  // relies on the view reaching to the buffer's closing zero.
  if (extension.empty()) return PathCapabilities(path.data());
  const auto found = capsByExtension_.find(extension);
  if (found != capsByExtension_.end()) return found->second;
  const uint32_t caps = PathCapabilities(path.data());
  capsByExtension_.emplace(extension, caps);
  return caps;
}

int CSelectionCapsEvaluator::MatchesOfPath(std::wstring_view path) {
  // Whether a publish item accepts a file depends only on the path's last characters, as many as
  // the longest extension has.
  const std::wstring_view tail = path.size() > tailLength_ ? path.substr(path.size() - tailLength_) : path;
  // With ".jpeg" as the longest extension the key is the last 5 characters, so "/p/cat.jpeg" and
  // "/p/dog.jpeg" share one answer; a shorter path is its own key. If no publish item names an
  // extension, the key is empty and all files share one set.
  const auto found = matchByTail_.find(tail);
  if (found != matchByTail_.end()) return found->second;
  PluginItemSet matches;
  for (int index = 0; index < PluginCount(*plugins_); ++index) {
    const CKLUPlugins_MenuItem& plugin = (*plugins_)[index];
    if (plugin.kind == CKLUPlugins_MenuItem::kPublish && Accepts(plugin, path.data())) matches.Set(index);
  }
  matchSets_.push_back(matches);
  // Files refer to their set by index, which stays valid when the vector grows and moves its
  // elements.
  const int slot = static_cast<int>(matchSets_.size()) - 1;
  matchByTail_.emplace(tail, slot);
  return slot;
}

void ComputeSelectionCaps(IKdaFolder* folder, const std::vector<CKLUPlugins_MenuItem>* plugins,
                          SelectionCaps* record) {
  // The temporary evaluator starts with nothing known, so this always walks the whole folder.
  CSelectionCapsEvaluator().Evaluate(folder, plugins, record);
}
