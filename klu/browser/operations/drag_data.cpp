// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/operations/drag_data.h"

#include "kba/drag_drop.h"
#include "kba/folder_api.h"
#include "klu/browser/drop/own_drag_block.h"
#include "klu/browser/operations/item_operations.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/com/unknown.h"

namespace {

// The kind all items share; 0 when they differ or one cannot be read.
uint32_t SharedKind(const CBrowserFolder& folder, const std::vector<KDAITEM>& nodes) {
  // 0 also stands for "no kind seen yet", so the first item sets the value. Kinds 2, 2, 2 give 2,
  // while 2, 3 gives 0.
  int32_t shared = 0;
  for (KDAITEM node : nodes) {
    const kp::ComPtr<IKdaItem> item = ItemOf(folder, node);
    int32_t kind = 0;
    if (!item || FAILED(item->GetKind(&kind))) return 0;
    if (shared && kind != shared) return 0;
    shared = kind;
  }
  return static_cast<uint32_t>(shared);
}

}  // namespace

BOOL FillDataObject(const CBrowserFolder& folder, IDataObject* data, DWORD* effects, uint32_t* marker) {
  // Cleared before the first check, so a caller that ignores FALSE does not read an old effect.
  if (effects) *effects = 0;
  std::vector<KDAITEM> nodes = folder.GetItemArray(KDA_LIST_SELECTION_ORDERED);
  if (!data || nodes.empty()) return FALSE;
  const uint32_t kind = SharedKind(folder, nodes);
  int allowed = 0;
  if (KdaFolderFillDataObject(data, folder.GetFolderHandle(), nodes.data(), static_cast<int>(nodes.size()),
                              &allowed) != S_OK) {
    return FALSE;
  }
  if (effects) *effects = static_cast<DWORD>(allowed);
  // Items of mixed kinds are no failure: the file formats are set, the own block is left out and
  // `marker` is not written. BeginDrag therefore starts its marker at 0.
  if (marker && kind) {
    std::vector<uint64_t> handles;
    handles.reserve(nodes.size());
    // The handles are pointers stored as 64-bit numbers, so they mean something only inside this
    // process.
    for (KDAITEM node : nodes) handles.push_back(reinterpret_cast<uintptr_t>(node));
    if (FAILED(SetOwnDragBlock(data, kind, handles, marker))) return FALSE;
  }
  return TRUE;
}

BOOL BeginDrag(HWND window, const CBrowserFolder& folder, tagKdaContext* context, OwnDrag* own, DWORD* effect) {
  if (effect) *effect = DROPEFFECT_NONE;
  kp::ComPtr<IDataObject> data;
  DWORD allowed = 0;
  uint32_t made = 0;
  if (FAILED(Kda::CreateDataObject(data.Put())) || !FillDataObject(folder, data.Get(), &allowed, &made)) return FALSE;
  // Set before the drag starts, because DoDragDrop returns only when the drag is over and a drop
  // target may need it meanwhile. Without an own block the pointer stays null.
  if (own) *own = {made, made ? data.Get() : nullptr};
  const CKluCoordinator* coordinator = GetCoordinator();
  // Without a coordinator there is no option to ask, and the preview is shown.
  const BOOL preview = coordinator ? coordinator->GetShowPreviewInDragDrop() : TRUE;
  DWORD performed = DROPEFFECT_NONE;
  const HRESULT result = Kda::DoDragDrop(context, window, data.Get(), allowed | DROPEFFECT_SCROLL, &performed, preview,
                                         theThemeManager.GetHeaderAccentColor(window, TRUE));
  // `data` gives up its reference when this function returns, so the plain pointer must not
  // outlive the drag. The marker is kept.
  if (own) own->data = nullptr;
  if (effect) *effect = performed;
  // Every success code counts, so TRUE does not mean that something was dropped; `effect` tells
  // that.
  return SUCCEEDED(result);
}
