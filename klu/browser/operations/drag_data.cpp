// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/operations/drag_data.h"

#include <cstring>

#include "kba/drag_drop.h"
#include "kba/folder_api.h"
#include "klu/browser/operations/item_operations.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/com/unknown.h"
#include "platform/ui/clipboard.h"
#include "platform/win/clock.h"
#include "platform/win/global_memory.h"

namespace {

constexpr size_t kHeaderBytes = 4 * sizeof(uint32_t);

CLIPFORMAT BrowserDragFormat() { return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(kBrowserDragFormatName)); }

FORMATETC BlockFormat() { return FORMATETC{BrowserDragFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// The kind all items share; 0 when they differ or one cannot be read.
uint32_t SharedKind(const CBrowserFolder& folder, const std::vector<KDAITEM>& nodes) {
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

BOOL SetBlock(IDataObject* data, const std::vector<KDAITEM>& nodes, uint32_t kind, uint32_t marker) {
  const uint32_t header[4] = {marker, static_cast<uint32_t>(nodes.size()), kind, 0};
  const size_t size = kHeaderBytes + nodes.size() * sizeof(uint64_t);
  const HGLOBAL block = GlobalAlloc(GHND, size);
  if (!block) return FALSE;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  std::memcpy(bytes, header, kHeaderBytes);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const uint64_t handle = reinterpret_cast<uintptr_t>(nodes[i]);
    std::memcpy(bytes + kHeaderBytes + i * sizeof handle, &handle, sizeof handle);
  }
  GlobalUnlock(block);
  FORMATETC format = BlockFormat();
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  if (FAILED(data->SetData(&format, &medium, TRUE))) {
    GlobalFree(block);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL FillDataObject(const CBrowserFolder& folder, IDataObject* data, DWORD* effects, uint32_t* marker) {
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
  if (marker && kind) {
    *marker = GetTickCount();
    if (!SetBlock(data, nodes, kind, *marker)) return FALSE;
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

BOOL ReadBrowserDragBlock(IDataObject* data, BrowserDragBlock* block) {
  FORMATETC format = BlockFormat();
  STGMEDIUM medium{};
  if (!data || !block || FAILED(data->GetData(&format, &medium))) return FALSE;
  const size_t size = GlobalSize(medium.hGlobal);
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal));
  BOOL read = FALSE;
  if (bytes && size >= kHeaderBytes) {
    uint32_t header[4];
    std::memcpy(header, bytes, kHeaderBytes);
    if ((size - kHeaderBytes) / sizeof(uint64_t) >= header[1]) {
      *block = {header[0], header[1], header[2], header[3], std::vector<uint64_t>(header[1])};
      std::memcpy(block->items.data(), bytes + kHeaderBytes, header[1] * sizeof(uint64_t));
      read = TRUE;
    }
  }
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);
  return read;
}
