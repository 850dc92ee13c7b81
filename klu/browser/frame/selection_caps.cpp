// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/frame/selection_caps.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kba/kim_formats.h"
#include "kba/kim_signatures.h"
#include "klu/shell/options/plugin_menu_items.h"
#include "platform/win/text.h"

namespace {

// Item flags that ask the folder for an item with its name and file path.
constexpr uint32_t kItemFlags = 5;
// The item flags that give capability bits.
constexpr uint32_t kFlagMask = KDA_ITEM_ANSWERS_FLAGS | KDA_ITEM_ZOMBIE | KDA_ITEM_METADATA_READABLE;
constexpr int32_t kLastImageType = 7;

bool EndsWithNoCase(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && kp::EqualsNoCase(text.substr(text.size() - tail.size()), tail);
}

bool IsJpegName(const std::wstring& path) {
  for (const wchar_t* extension : {L".jpg", L".jpe", L".jpeg", L".jps"}) {
    if (EndsWithNoCase(path, extension)) return true;
  }
  return false;
}

std::wstring FilePathOf(IKdaItem* item) {
  wchar_t path[MAX_PATH] = {};
  if (item == nullptr || FAILED(item->GetFilePath(path, MAX_PATH))) return {};
  return path;
}

bool Accepts(const CKLUPlugins_MenuItem& plugin, const std::wstring& path) {
  if (plugin.extensions.empty()) return true;
  for (const std::wstring& extension : plugin.extensions) {
    if (!extension.empty() && EndsWithNoCase(path, extension)) return true;
  }
  return false;
}

// Adds the publish items that accept the file; whether any set grew.
bool AddPublishItems(const std::vector<CKLUPlugins_MenuItem>& plugins, const std::wstring& path, bool selected,
                     SelectionCaps* record) {
  bool grew = false;
  const int count = static_cast<int>(std::min<size_t>(plugins.size(), PluginItemSet::kItems));
  for (int index = 0; index < count; ++index) {
    const CKLUPlugins_MenuItem& plugin = plugins[index];
    if (plugin.kind != CKLUPlugins_MenuItem::kPublish) continue;
    const bool wantAll = !record->setAll.Has(index);
    const bool wantSelected = selected && !record->setSelected.Has(index);
    if ((!wantAll && !wantSelected) || !Accepts(plugin, path)) continue;
    record->setAll.Set(index);
    if (selected) record->setSelected.Set(index);
    grew = true;
  }
  return grew;
}

void AddAcquireItems(const std::vector<CKLUPlugins_MenuItem>& plugins, SelectionCaps* record) {
  const int count = static_cast<int>(std::min<size_t>(plugins.size(), PluginItemSet::kItems));
  for (int index = 0; index < count; ++index) {
    if (plugins[index].kind != CKLUPlugins_MenuItem::kAcquire) continue;
    record->setAll.Set(index);
    record->setSelected.Set(index);
  }
}

// The name-based capabilities depend on the extension alone, so one walk asks once per extension.
class PathCapabilityCache {
 public:
  uint32_t Of(const std::wstring& path) {
    const std::wstring_view extension = ExtensionOf(path);
    if (extension.empty()) return PathCapabilities(path.c_str());
    const auto found = known_.find(std::wstring(extension));
    if (found != known_.end()) return found->second;
    const uint32_t caps = PathCapabilities(path.c_str());
    known_.emplace(extension, caps);
    return caps;
  }

 private:
  // The text after the last dot of the last component; empty when the component has no dot
  // after its first character.
  static std::wstring_view ExtensionOf(std::wstring_view path) {
    const size_t separator = path.find_last_of(L"\\/");
    const size_t start = separator == std::wstring_view::npos ? 0 : separator + 1;
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring_view::npos || dot <= start || dot + 1 == path.size()) return {};
    return path.substr(dot + 1);
  }

  std::unordered_map<std::wstring, uint32_t> known_;
};

// Every capability of one item whose file path is known.
uint32_t ItemCapabilitiesWithPath(IKdaItem* item, uint32_t pathCaps) {
  uint32_t caps = pathCaps;
  int32_t imageType = 0;
  if (SUCCEEDED(item->GetImageInfo(&imageType, nullptr, nullptr, nullptr, nullptr)) && imageType >= 1 &&
      imageType <= kLastImageType) {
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

bool FolderLiesOnDisk(IKdaFolder* folder) {
  kp::ComPtr<IKdaItem> own;
  return SUCCEEDED(folder->GetItem(nullptr, own.Put(), kItemFlags)) && !FilePathOf(own.Get()).empty();
}

}  // namespace

void PluginItemSet::Set(int index) {
  if (index >= 0 && index < kItems) words[index & 31] |= 1u << ((index >> 5) & 31);
}

bool PluginItemSet::Has(int index) const {
  return index >= 0 && index < kItems && (words[index & 31] & (1u << ((index >> 5) & 31))) != 0;
}

bool PluginItemSet::Empty() const {
  for (uint32_t word : words) {
    if (word != 0) return false;
  }
  return true;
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

void ComputeSelectionCaps(IKdaFolder* folder, const std::vector<CKLUPlugins_MenuItem>* plugins,
                          SelectionCaps* record) {
  if (record == nullptr) return;
  *record = SelectionCaps{};
  if (folder == nullptr) return;
  if (plugins != nullptr && FolderLiesOnDisk(folder)) AddAcquireItems(*plugins, record);
  kp::ComPtr<IKdaFolderEnum> items;
  if (FAILED(folder->EnumItems(KDA_LIST_ITEMS, TRUE, items.Put())) || !items) return;
  PathCapabilityCache pathCaps;
  KDAITEM node = nullptr;
  while (items->Next(&node) == S_OK && node != nullptr) {
    kp::ComPtr<IKdaItem> item;
    if (FAILED(folder->GetItem(node, item.Put(), kItemFlags)) || !item) continue;
    const bool selected = folder->IsItemSelected(node) == S_OK;
    const std::wstring path = FilePathOf(item.Get());
    const uint32_t caps = ItemCapabilitiesWithPath(item.Get(), path.empty() ? 0 : pathCaps.Of(path));
    bool grew = false;
    if (plugins != nullptr && !path.empty()) grew = AddPublishItems(*plugins, path, selected, record);
    record->capsAll |= caps;
    if (selected) record->capsSelected |= caps;
    const uint32_t every = item_caps::kEveryCapability;
    if ((record->capsAll & every) == every && (record->capsSelected & every) == every && !grew) break;
  }
}
