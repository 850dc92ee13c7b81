// SPDX-License-Identifier: GPL-3.0-or-later
// The folder API: opening folder objects, the forwarding functions on folder handles, the
// context-wide refresh, path string classes and the requests to the change journal.
#include "kba/folder_api.h"
#include "kba/media/folder_handles.h"

#include "kba/change_journal.h"
#include "kba/folder_filter.h"
#include "kba/media/media_context.h"
#include "kba/media/removable_media.h"
#include "kba/media/util.h"
#include "kba/media_events.h"
#include "platform/com/unknown.h"
#include "platform/shell/namespace.h"
#include "platform/win/files.h"

namespace {

using kba::media::IsPathSeparator;

constexpr uint32_t kFailedMask = 0xFFFFFFFF;

IUnknown* Bind(tagKdaContext* context, IKluPath* path) {
  kp::ComPtr<IKdaFolder> folder;
  if (FAILED(path->BindToObject(context, IID_IKdaFolder, folder.PutVoid()))) return nullptr;
  return folder.Detach();
}

IUnknown* BindItem(IUnknown* handle, KDAITEM node, int copyState) {
  const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle);
  kp::ComPtr<IKdaFolder> opened;
  if (!folder || FAILED(folder->BindItemToObject(node, IID_IKdaFolder, opened.PutVoid(), copyState))) return nullptr;
  return opened.Detach();
}

// The nearest separator of either kind from `from` on.
size_t NextSeparator(std::wstring_view text, size_t from) { return text.find_first_of(L"\\/", from); }

}  // namespace

kp::ComPtr<IKdaFolder> KdaFolderOf(IUnknown* handle) {
  kp::ComPtr<IKdaFolder> folder;
  if (handle) handle->QueryInterface(IID_IKdaFolder, folder.PutVoid());
  return folder;
}

// ---- Opening and closing ----

IUnknown* KdaFolderOpenFromPathW(tagKdaContext* context, const wchar_t* path) {
  if (!context || !path || !path[0]) return nullptr;
  kp::ComPtr<IKluPath> shellPath;
  if (FAILED(KluCreateShellPathFromPath(path, shellPath.Put()))) return nullptr;
  return Bind(context, shellPath.Get());
}

IUnknown* KdaFolderOpenRoot(tagKdaContext* context) {
  if (!context) return nullptr;
  PIDLIST_ABSOLUTE desktop = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(KdaContextGetParentWindow(context), CSIDL_DESKTOP, &desktop))) return nullptr;
  kp::ComPtr<IKluPath> path;
  if (FAILED(KluCreateShellPathFromPidl(desktop, 0, path.Put()))) return nullptr;
  return Bind(context, path.Get());
}

IUnknown* KdaFolderOpenFromItem(IUnknown* folder, KDAITEM node, int copyState) {
  return BindItem(folder, node, copyState);
}

IUnknown* KdaFolderDuplicate(IUnknown* folder, int copyState) { return BindItem(folder, nullptr, copyState); }

void KdaFolderClose(IUnknown* folder) {
  if (folder) folder->Release();
}

// ---- Forwarding functions ----

BOOL KdaFolderForceRescan(IUnknown* handle) {
  const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle);
  return folder && SUCCEEDED(folder->Refresh()) ? TRUE : FALSE;
}

KdaNotify* KdaFolderAdvise(IUnknown* handle, KdaNotify* sink) {
  const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle);
  KdaNotify* previous = nullptr;
  if (!folder || FAILED(folder->Advise(sink, &previous))) return nullptr;
  return previous;
}

BOOL KdaFolderUnadvise(IUnknown* handle, KdaNotify* sink) {
  const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle);
  return folder && folder->Unadvise(sink) == S_OK ? TRUE : FALSE;
}

void KdaFolderSetItemVisible(IUnknown* handle, KDAITEM node, BOOL visible) {
  if (const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle)) folder->SetItemVisible(node, visible, FALSE);
}

KDAITEM KdaFolderGetNextItem(IUnknown* handle, KDAITEM node) {
  const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle);
  if (!folder || folder->GetNextItem(&node, nullptr, KDA_LIST_ITEMS) != S_OK) return nullptr;
  return node;
}

KDAITEM KdaFolderGetPrevItem(IUnknown* handle, KDAITEM node) {
  const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle);
  if (!folder || folder->GetPrevItem(&node, nullptr, KDA_LIST_ITEMS) != S_OK) return nullptr;
  return node;
}

BOOL KdaFolderSetChangeScanning(IUnknown* handle, int mode) {
  const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle);
  return folder && SUCCEEDED(folder->SetChangeScanning(mode)) ? TRUE : FALSE;
}

int KdaFolderGetItemCount(IUnknown* handle) {
  const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle);
  int32_t count = -1;
  if (!folder || FAILED(folder->GetItemCount(&count, KDA_LIST_ITEMS))) return -1;
  return count;
}

int KdaFolderGetImageType(IUnknown* handle, KDAITEM node, uint32_t* previewFlags) {
  const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle);
  int32_t type = 0;
  if (!folder || FAILED(folder->GetImageType(node, &type, previewFlags))) return 0;
  return type;
}

uint32_t KdaFolderSetFilter(IUnknown* handle, uint32_t kindMask) {
  const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle);
  kp::ComPtr<IKdaFilter> filter;
  uint32_t previous = kFailedMask;
  if (!folder || FAILED(folder->GetFilter(filter.Put())) || FAILED(filter->GetImageTypeMask(&previous))) {
    return kFailedMask;
  }
  filter->SetImageTypeMask(kindMask);
  filter->Prepare();
  return previous;
}

uint32_t KdaFolderGetFilter(IUnknown* handle) {
  const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle);
  kp::ComPtr<IKdaFilter> filter;
  uint32_t mask = kFailedMask;
  if (!folder || FAILED(folder->GetFilter(filter.Put())) || FAILED(filter->GetImageTypeMask(&mask))) {
    return kFailedMask;
  }
  return mask;
}

void KdaFolderSortMoveItemsAfter(IUnknown* handle, KDAITEM* nodes, int count, KDAITEM after) {
  if (const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle)) folder->SortMoveItemsAfter(nodes, count, after);
}

void KdaFolderResetSortIndex(IUnknown* handle) {
  if (const kp::ComPtr<IKdaFolder> folder = KdaFolderOf(handle)) folder->ResetSortIndex();
}

// ---- The whole context ----

void KdaFolderRefreshAll(tagKdaContext* context) {
  KdaWalkList<IKdaFolder*>* folders = KdaContextFolders(context);
  if (!folders) return;
  auto forEach = [folders](HRESULT (IKdaFolder::*operation)()) {
    folders->BeginWalk();
    for (auto* node = folders->First(); node; node = folders->Next(node)) (node->value->*operation)();
    folders->EndWalk();
  };
  forEach(&IKdaFolder::Refresh);
  KdaMediumMonitorRecheck();
  KdaCheckForEvents(0);
  forEach(&IKdaFolder::RefreshAllThumbnails);
}

// ---- Path string classes ----

BOOL KdaFolderIsPureDiskPathW(const wchar_t* path) {
  if (!path || !path[0]) return FALSE;
  if (path[0] == L'/' && !path[1]) return TRUE;  // the root stands where a drive root stood
  return path[1] == L':' && IsPathSeparator(path[2]) && !path[3] ? TRUE : FALSE;
}

BOOL KdaFolderIsNetworkPathW(const wchar_t* path) {
  return path && IsPathSeparator(path[0]) && IsPathSeparator(path[1]) ? TRUE : FALSE;
}

BOOL KdaFolderIsPureNetworkPathW(const wchar_t* path) {
  if (!KdaFolderIsNetworkPathW(path)) return FALSE;
  const std::wstring_view text(path);
  // The server ends at its separator; the share at the next; nothing may follow that.
  const size_t server = NextSeparator(text, 2);
  if (server == std::wstring_view::npos) return TRUE;
  const size_t share = NextSeparator(text, server + 1);
  return share == std::wstring_view::npos || share + 1 == text.size() ? TRUE : FALSE;
}

BOOL KdaFolderIsPureNetworkServerPathW(const wchar_t* path) {
  if (!KdaFolderIsNetworkPathW(path)) return FALSE;
  const std::wstring_view text(path);
  const size_t server = NextSeparator(text, 2);
  return server == std::wstring_view::npos || server + 1 == text.size() ? TRUE : FALSE;
}

// ---- File tests ----

BOOL KdaFolderPathExists(const wchar_t* path) {
  if (!path) return FALSE;
  return KdaFolderIsPureDiskPathW(path) || GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? TRUE : FALSE;
}

BOOL KdaFolderIsExistingFile(const wchar_t* path, DWORD* attributes) {
  if (!path || KdaFolderIsPureDiskPathW(path)) return FALSE;
  if (attributes && *attributes != INVALID_FILE_ATTRIBUTES) return (*attributes & FILE_ATTRIBUTE_DIRECTORY) ? FALSE : TRUE;
  const DWORD read = GetFileAttributesW(path);
  if (attributes) *attributes = read;
  return read != INVALID_FILE_ATTRIBUTES && !(read & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
}

BOOL KdaFolderIsFileByAttributes(const wchar_t* path, DWORD attributes) {
  if (!path || KdaFolderIsPureDiskPathW(path)) return FALSE;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FALSE : TRUE;
}

// ---- Requests to the change journal ----

void KdaFolderForceRescanFromPathW(void*, const wchar_t* path) {
  KluJournalNotifyValidateFileOrFolder(path, 0, nullptr);
}

void KdaFolderForceRescanFromPathEx(void*, const wchar_t* path, int branch) {
  if (branch) {
    KluJournalNotifyValidatePathBranch(path, 0, nullptr);
  } else {
    KluJournalNotifyValidateFileOrFolder(path, 0, nullptr);
  }
}
