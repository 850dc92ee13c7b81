// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/drop/own_drag_block.h"

#include <cstring>

#include "platform/ui/clipboard.h"
#include "platform/win/clock.h"
#include "platform/win/global_memory.h"

UINT GetInternalDragFormat() {
  // Registering the same name gives the same number in every process of the desktop, so a block
  // made by one process is found by another.
  static const UINT format = RegisterClipboardFormatW(L"{1C964572-77D5-4db3-8122-2681B7CDA356}");
  return format;
}

HGLOBAL MakeOwnDragBlock(DWORD marker, DWORD kind, const std::vector<uint64_t>& items) {
  // Two items take 16 + 2 * 8 = 32 bytes.
  const size_t size = sizeof(OwnDragHeader) + items.size() * sizeof(uint64_t);
  const HGLOBAL block = GlobalAlloc(GHND, size);
  if (!block) return nullptr;
  auto* memory = static_cast<uint8_t*>(GlobalLock(block));
  if (!memory) {
    GlobalFree(block);
    return nullptr;
  }
  const OwnDragHeader header{marker, static_cast<DWORD>(items.size()), kind, 0};
  std::memcpy(memory, &header, sizeof header);
  // An empty vector may have a null data pointer, which memcpy must not be given.
  if (!items.empty()) std::memcpy(memory + sizeof header, items.data(), items.size() * sizeof(uint64_t));
  GlobalUnlock(block);
  return block;
}

HRESULT SetOwnDragBlock(IDataObject* data, DWORD kind, const std::vector<uint64_t>& items, DWORD* marker) {
  if (!data) return E_INVALIDARG;
  // The tick count is taken once, so that the marker inside the block and the one handed to the
  // caller are the same value.
  const DWORD made = GetTickCount();
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = MakeOwnDragBlock(made, kind, items);
  if (!medium.hGlobal) return E_OUTOFMEMORY;
  FORMATETC format{static_cast<CLIPFORMAT>(GetInternalDragFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  // TRUE passes the block to the data object, but only if the call succeeds. After a failure it
  // still belongs to this function, which therefore frees it, and `marker` is left untouched.
  const HRESULT hr = data->SetData(&format, &medium, TRUE);
  if (FAILED(hr)) {
    GlobalFree(medium.hGlobal);
    return hr;
  }
  if (marker) *marker = made;
  return S_OK;
}

std::optional<OwnDragHeader> ReadOwnDragHeader(HGLOBAL block) {
  if (!block || GlobalSize(block) < sizeof(OwnDragHeader)) return std::nullopt;
  const void* memory = GlobalLock(block);
  if (!memory) return std::nullopt;
  // The header is copied out so that the lock can end before the function returns.
  OwnDragHeader header{};
  std::memcpy(&header, memory, sizeof header);
  GlobalUnlock(block);
  return header;
}

namespace {

// What `read` makes of the block the data object offers; none when it offers none.
template <typename T, typename Read>
std::optional<T> ReadOffered(IDataObject* data, Read read) {
  if (!data) return std::nullopt;
  FORMATETC format{static_cast<CLIPFORMAT>(GetInternalDragFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (data->GetData(&format, &medium) != S_OK) return std::nullopt;
  std::optional<T> value;
  // `read` has to return a copy, because the release on the next line may free the block.
  if (medium.tymed == TYMED_HGLOBAL) value = read(medium.hGlobal);
  ReleaseStgMedium(&medium);
  return value;
}

}  // namespace

std::optional<OwnDragHeader> ReadOwnDragHeader(IDataObject* data) {
  return ReadOffered<OwnDragHeader>(data, [](HGLOBAL block) { return ReadOwnDragHeader(block); });
}

std::optional<OwnDragHeader> ReadOwnDragHeader(IDataObject* data, const OwnDrag& own) {
  // The pointers are compared before anything is called on `data`, so another program's object is
  // turned away without being asked. A marker of 0 stands for no drag and never matches.
  if (!data || data != own.data || own.marker == 0) return std::nullopt;
  std::optional<OwnDragHeader> header = ReadOwnDragHeader(data);
  if (header && header->marker != own.marker) return std::nullopt;
  return header;
}

std::optional<OwnDragBlock> ReadOwnDragBlock(HGLOBAL block) {
  const std::optional<OwnDragHeader> header = ReadOwnDragHeader(block);
  // The header has been read, so the block has at least 16 bytes and the subtraction cannot wrap.
  // A block of 24 bytes holds (24 - 16) / 8 = 1 handle; a header that counts 2 is rejected. The
  // check also bounds the vector allocated below by the block's real size.
  if (!header || (GlobalSize(block) - sizeof(OwnDragHeader)) / sizeof(uint64_t) < header->count) return std::nullopt;
  const auto* memory = static_cast<const uint8_t*>(GlobalLock(block));
  if (!memory) return std::nullopt;
  OwnDragBlock whole{*header, std::vector<uint64_t>(header->count)};
  if (header->count) std::memcpy(whole.items.data(), memory + sizeof(OwnDragHeader), header->count * sizeof(uint64_t));
  GlobalUnlock(block);
  return whole;
}

std::optional<OwnDragBlock> ReadOwnDragBlock(IDataObject* data) {
  return ReadOffered<OwnDragBlock>(data, [](HGLOBAL block) { return ReadOwnDragBlock(block); });
}
