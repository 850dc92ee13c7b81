// SPDX-License-Identifier: GPL-3.0-or-later
// The files of a folder's items for drag and drop and the clipboard: a double-zero-terminated
// path list, a file drop block, the first file's name, and a shell item list.
#include <cstring>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/media/folder_handles.h"
#include "kba/media/clipboard_formats.h"
#include "platform/com/unknown.h"
#include "platform/shell/namespace.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"
#include "platform/win/files.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

constexpr int kDropAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

// The file of a node: its file path, else a target that is a real file; empty to skip it.
std::wstring FileOf(IKdaFolder* folder, KDAITEM node) {
  kp::ComPtr<IKdaItem> item;
  if (!node || FAILED(folder->GetItem(node, item.Put(), 5))) return {};
  wchar_t path[MAX_PATH] = {};
  if (SUCCEEDED(item->GetFilePath(path, MAX_PATH)) && path[0]) return path;
  BOOL isFile = 0;
  if (FAILED(item->GetTargetPath(path, MAX_PATH, &isFile)) || !isFile) return {};
  return path;
}

std::vector<std::wstring> FilesOf(IKdaFolder* folder, KDAITEM* nodes, int count) {
  std::vector<std::wstring> files;
  for (int i = 0; i < count; ++i) {
    if (std::wstring file = FileOf(folder, nodes[i]); !file.empty()) files.push_back(std::move(file));
  }
  return files;
}

// Hands a global block to the data object under the format; frees it when refused.
HRESULT Offer(IDataObject* target, UINT format, HGLOBAL block) {
  FORMATETC etc{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  const HRESULT hr = target->SetData(&etc, &medium, TRUE);
  if (FAILED(hr)) GlobalFree(block);
  return hr;
}

HGLOBAL CopyToGlobal(const void* data, size_t bytes, UINT flags) {
  HGLOBAL block = GlobalAlloc(flags, bytes);
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), data, bytes);
  GlobalUnlock(block);
  return block;
}

// A file drop block of the nodes' files (with the list's drop effects), or null when no node
// has one.
HGLOBAL BuildHDrop(IUnknown* handle, KDAITEM* nodes, int count, int* dropEffects) {
  const size_t length = KdaFolderGenerateFileListW(handle, nodes, count, dropEffects, nullptr, 0);
  if (length == 0) return nullptr;
  std::vector<wchar_t> list(length);
  KdaFolderGenerateFileListW(handle, nodes, count, nullptr, list.data(), length);
  std::vector<BYTE> bytes(sizeof(DROPFILES) + length * sizeof(wchar_t));
  const DROPFILES header{sizeof(DROPFILES), {0, 0}, FALSE, TRUE};
  std::memcpy(bytes.data(), &header, sizeof(header));
  std::memcpy(bytes.data() + sizeof(header), list.data(), length * sizeof(wchar_t));
  return CopyToGlobal(bytes.data(), bytes.size(), GHND);
}

struct IdList {
  PIDLIST_ABSOLUTE list = nullptr;
  ~IdList() { ILFree(list); }
};

// The identifier list of a node's location.
bool ListOf(IKdaFolder* folder, KDAITEM node, IdList* out) {
  kp::ComPtr<IKluPath> path;
  return node && SUCCEEDED(folder->GetItemPath(node, path.Put())) &&
         SUCCEEDED(KluGetPidlFromShellPathObjHack(path.Get(), &out->list, 1));
}

// A shell item list block: the nodes' common parent and each node below it; null unless every
// node lies in that parent.
HGLOBAL BuildShellIdList(IKdaFolder* folder, KDAITEM* nodes, int count) {
  IdList parent;
  if (!ListOf(folder, nodes[0], &parent) || !ILRemoveLastID(parent.list)) return nullptr;
  std::vector<std::vector<BYTE>> children;
  for (int i = 0; i < count; ++i) {
    IdList absolute;
    if (!ListOf(folder, nodes[i], &absolute)) return nullptr;
    const auto* child = reinterpret_cast<const BYTE*>(ILFindChild(parent.list, absolute.list));
    if (!child) return nullptr;
    children.emplace_back(child, child + ILGetSize(reinterpret_cast<PCUIDLIST_RELATIVE>(child)));
  }
  const size_t n = children.size();
  std::vector<BYTE> block((n + 2) * sizeof(UINT) + sizeof(UINT));
  auto put = [&block](size_t at, UINT value) { std::memcpy(block.data() + at, &value, sizeof(value)); };
  put(0, static_cast<UINT>(n));
  auto append = [&](const BYTE* data, size_t size, size_t slot) {
    put(sizeof(UINT) * (slot + 1), static_cast<UINT>(block.size()));
    block.insert(block.end(), data, data + size);
  };
  append(reinterpret_cast<const BYTE*>(parent.list), ILGetSize(parent.list), 0);
  for (size_t i = 0; i < n; ++i) append(children[i].data(), children[i].size(), i + 1);
  return CopyToGlobal(block.data(), block.size(), GHND);
}

// The first file's name as narrow and wide text; true when either was taken.
bool OfferFirstName(IDataObject* target, const std::wstring& file) {
  if (file.empty() || GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  bool offered = false;
  const std::string narrow = kp::WideToUtf8(file);
  if (narrow.size() < MAX_PATH) {
    std::string bytes = narrow;
    bytes.resize(MAX_PATH, '\0');
    if (HGLOBAL block = CopyToGlobal(bytes.data(), bytes.size(), GMEM_FIXED)) {
      offered = SUCCEEDED(Offer(target, KdaFormats().fileNameA, block)) || offered;
    }
  }
  std::wstring wide = file;
  wide.resize(MAX_PATH, L'\0');
  if (HGLOBAL block = CopyToGlobal(wide.data(), wide.size() * sizeof(wchar_t), GMEM_FIXED)) {
    offered = SUCCEEDED(Offer(target, KdaFormats().fileNameW, block)) || offered;
  }
  return offered;
}

}  // namespace

size_t KdaFolderGenerateFileListW(IUnknown* handle, KDAITEM* nodes, int count, int* dropEffects, wchar_t* buffer,
                                  size_t length) {
  if (dropEffects) *dropEffects = 0;
  const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle);
  if (!folder || !nodes || count <= 0) return 0;
  const std::vector<std::wstring> files = FilesOf(folder.Get(), nodes, count);
  size_t needed = 1;
  bool driveRoot = false;
  for (const std::wstring& file : files) {
    needed += file.size() + 1;
    driveRoot = driveRoot || file.size() < 4;
  }
  if (dropEffects) *dropEffects = driveRoot ? DROPEFFECT_LINK : kDropAll;
  if (!buffer) return files.empty() ? 0 : needed;
  if (length == 0) return 0;
  std::wmemset(buffer, L'\0', length);
  // The list stops at the buffer's end: the last two characters stay the list's terminators.
  size_t used = 0;
  for (const std::wstring& file : files) {
    if (used + file.size() + 2 > length) break;
    std::wmemcpy(buffer + used, file.data(), file.size());
    used += file.size() + 1;
  }
  return used + 1;
}

HRESULT KdaFolderFillDataObjectWith_CFSTR_SHELLIDLIST(IDataObject* target, IUnknown* handle, KDAITEM* nodes,
                                                      int count, int* dropEffects) {
  if (dropEffects) *dropEffects = 0;
  const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle);
  if (!target || !folder || !nodes || count <= 0) return E_INVALIDARG;
  HGLOBAL block = BuildShellIdList(folder.Get(), nodes, count);
  if (!block) return S_FALSE;
  if (dropEffects) *dropEffects = 1;
  return Offer(target, KdaFormats().shellIdList, block);
}

HRESULT KdaFolderFillDataObject(IDataObject* target, IUnknown* handle, KDAITEM* nodes, int count, int* dropEffects) {
  if (dropEffects) *dropEffects = 0;
  const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle);
  if (!target || !folder || !nodes || count <= 0) return E_INVALIDARG;
  bool offered = false;
  HGLOBAL drop = BuildHDrop(handle, nodes, count, dropEffects);
  if (drop) {
    if (const HRESULT hr = Offer(target, CF_HDROP, drop); FAILED(hr)) return hr;
    offered = true;
  }
  if (OfferFirstName(target, FileOf(folder.Get(), nodes[0]))) offered = true;
  if (!drop && KdaFolderFillDataObjectWith_CFSTR_SHELLIDLIST(target, handle, nodes, count, dropEffects) == S_OK) {
    offered = true;
  }
  return offered ? S_OK : S_FALSE;
}
