// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/plugins/item_paths.h"

#include "platform/com/unknown.h"

namespace {

// Collecting checks the selection, lets materialize swap in another folder, then visits the items
// once, filtering each by flags and kind before its path is appended. Paths, the shortcut bit and
// the total size come from that same pass. An item that cannot be fetched or queried is passed
// over without ending it.
constexpr size_t kMaxPath = 4096;

}  // namespace

bool FolderHasSelection(IKdaFolder* folder) {
  // Starts at zero, so a count that cannot be read is taken as no selection.
  int32_t selected = 0;
  folder->GetItemCount(&selected, KDA_LIST_SELECTION);
  return selected > 0;
}

void ForEachItemOf(IKdaFolder* folder, bool selected, const std::function<void(IKdaItem*)>& visit) {
  kp::ComPtr<IKdaFolderEnum> items;
  if (FAILED(folder->EnumItems(selected ? KDA_LIST_SELECTION_ORDERED : KDA_LIST_ITEMS, TRUE, items.Put()))) return;
  for (KDAITEM handle = nullptr; items->Next(&handle) == S_OK;) {
    kp::ComPtr<IKdaItem> item;
    if (SUCCEEDED(folder->GetItem(handle, item.Put(), 0))) visit(item.Get());
  }
}

bool ItemQualifies(IKdaItem* item, const ItemPathCriteria& criteria, bool selected, uint32_t mask, uint32_t* flags,
                   int32_t* kind) {
  int32_t type = 0, width = 0, height = 0, bits = 0;
  uint32_t previewFlags = 0;
  if (FAILED(item->TestFlags(mask, flags)) || !(*flags & KDA_ITEM_ANSWERS_FLAGS) ||
      FAILED(item->GetImageInfo(&type, &width, &height, &bits, &previewFlags))) {
    return false;
  }
  // Read before the image tests return, because CollectItemPaths looks at the kind when adding
  // sizes.
  if (criteria.anyFile && FAILED(item->GetKind(kind))) *kind = 0;
  if (criteria.images && type == 1) return true;
  if (criteria.vectorDocuments && type == 2) return true;
  if (!criteria.anyFile) return false;
  return *kind == KDA_KIND_FILE || (*kind == KDA_KIND_FOLDER && criteria.selectedFolders && selected);
}

uint32_t CollectItemPaths(ShownFolder shown, std::vector<std::wstring>& paths, const ItemPathCriteria& criteria) {
  if (!shown.folder) return 0;
  const bool selected = FolderHasSelection(shown.folder);
  if (criteria.needSelection && !selected) return 0;
  // The folder is tested again because materialize may replace it. `selected` keeps its value from
  // before the swap.
  if (criteria.materialize && (!criteria.materialize(selected, shown) || !shown.folder)) return 0;

  uint32_t result = 0;
  ForEachItemOf(shown.folder, selected, [&](IKdaItem* item) {
    uint32_t flags = 0;
    int32_t kind = 0;
    const uint32_t mask = KDA_ITEM_ANSWERS_FLAGS | KDA_ITEM_LINK | criteria.anyOfFlags;
    if (!ItemQualifies(item, criteria, selected, mask, &flags, &kind)) return;
    if (criteria.anyOfFlags != 0 && (flags & criteria.anyOfFlags) == 0) return;
    if (flags & KDA_ITEM_LINK) result |= kCollectedShortcuts;
    wchar_t path[kMaxPath] = {};
    BOOL isFile = FALSE;
    const HRESULT read =
        criteria.targetPaths ? item->GetTargetPath(path, kMaxPath, &isFile) : item->GetFilePath(path, kMaxPath);
    // The shortcut bit is already set by now, so it is reported even when no path is added.
    if (read == S_OK && path[0]) paths.push_back(path);
    uint32_t low = 0, high = 0;
    // The size arrives as two 32-bit halves, and the high one is widened before the shift: high 1
    // and low 5 give 4294967301.
    if (criteria.totalSize && kind == KDA_KIND_FILE && SUCCEEDED(item->GetFileSize(&low, &high))) {
      *criteria.totalSize += (static_cast<uint64_t>(high) << 32) | low;
    }
  });
  return result;
}
