// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/operations/drag_data.h"

#include "kba/drag_drop.h"
#include "kba/folder_api.h"
#include "klu/browser/drop/own_drag_block.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/com/unknown.h"

namespace {

constexpr uint32_t kItemWithState = 5;

// The kind all items share; 0 when they differ or one cannot be read.
uint32_t SharedKind(const CBrowserFolder& folder, const std::vector<KDAITEM>& nodes) {
  int32_t shared = 0;
  for (KDAITEM node : nodes) {
    kp::ComPtr<IKdaItem> item;
    int32_t kind = 0;
    if (FAILED(folder.GetFolder()->GetItem(node, item.Put(), kItemWithState)) || FAILED(item->GetKind(&kind))) {
      return 0;
    }
    if (shared && kind != shared) return 0;
    shared = kind;
  }
  return static_cast<uint32_t>(shared);
}

}  // namespace

std::vector<KDAITEM> SelectedItemsInViewOrder(const CBrowserFolder& folder) {
  std::vector<KDAITEM> nodes;
  IKdaFolder* model = folder.GetFolder();
  if (!model) return nodes;
  KDAITEM node = nullptr;
  for (KDAPOSITION position = nullptr; model->GetNextItem(&node, &position, KDA_LIST_SELECTION_ORDERED) == S_OK;) {
    nodes.push_back(node);
  }
  return nodes;
}

BOOL FillDataObject(const CBrowserFolder& folder, IDataObject* data, DWORD* effects, uint32_t* marker) {
  if (effects) *effects = 0;
  std::vector<KDAITEM> nodes = SelectedItemsInViewOrder(folder);
  if (!data || nodes.empty()) return FALSE;
  const uint32_t kind = SharedKind(folder, nodes);
  int allowed = 0;
  if (KdaFolderFillDataObject(data, folder.GetFolderHandle(), nodes.data(), static_cast<int>(nodes.size()),
                              &allowed) != S_OK) {
    return FALSE;
  }
  if (effects) *effects = static_cast<DWORD>(allowed);
  if (marker && kind) {
    std::vector<uint64_t> handles;
    handles.reserve(nodes.size());
    for (KDAITEM node : nodes) handles.push_back(reinterpret_cast<uintptr_t>(node));
    if (FAILED(SetOwnDragBlock(data, kind, handles, marker))) return FALSE;
  }
  return TRUE;
}

BOOL BeginDrag(HWND window, const CBrowserFolder& folder, tagKdaContext* context, uint32_t* marker, DWORD* effect) {
  if (effect) *effect = DROPEFFECT_NONE;
  kp::ComPtr<IDataObject> data;
  DWORD allowed = 0;
  uint32_t made = 0;
  if (FAILED(Kda::CreateDataObject(data.Put())) || !FillDataObject(folder, data.Get(), &allowed, &made)) return FALSE;
  if (marker) *marker = made;
  const CKluCoordinator* coordinator = GetCoordinator();
  const BOOL preview = coordinator ? coordinator->GetShowPreviewInDragDrop() : TRUE;
  DWORD performed = DROPEFFECT_NONE;
  const HRESULT result = Kda::DoDragDrop(context, window, data.Get(), allowed | DROPEFFECT_SCROLL, &performed, preview,
                                         theThemeManager.GetHeaderAccentColor(window, TRUE));
  if (effect) *effect = performed;
  return SUCCEEDED(result);
}
