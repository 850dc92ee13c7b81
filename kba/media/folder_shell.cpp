// SPDX-License-Identifier: GPL-3.0-or-later
// The shell helpers of the folder API: shell folders of item lists, the enumerable and
// mounted tests, the system image lists and the link overlay.
#include "kba/folder_api.h"

#include <atomic>

#include "kba/folder_items.h"
#include "kba/media/folder_handles.h"
#include "kba/media/media_context.h"
#include "kba/media/shell_item.h"
#include "kba/media/shell_path.h"
#include "platform/shell/file_info.h"
#include "platform/shell/namespace.h"
#include "platform/shell/shell_folder.h"
#include "platform/shell/system_image_list.h"

namespace {

// A medium kind of an offline-archive folder.
constexpr int32_t kMediumOfflineArchive = 8;

HIMAGELIST ShellImageList(int which) {
  void* list = nullptr;
  return SUCCEEDED(SHGetImageList(which, IID_IImageList, &list)) ? static_cast<HIMAGELIST>(list) : nullptr;
}

HIMAGELIST FileInfoImageList(UINT size) {
  SHFILEINFOW info{};
  return reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(L"/", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | size));
}

// A handle computed on first use and kept, a null one too.
class KeptList {
 public:
  template <typename Make>
  HIMAGELIST Get(Make make) {
    if (!computed_.load(std::memory_order_acquire)) {
      list_.store(make(), std::memory_order_relaxed);
      computed_.store(true, std::memory_order_release);
    }
    return list_.load(std::memory_order_relaxed);
  }

 private:
  std::atomic<HIMAGELIST> list_{nullptr};
  std::atomic<bool> computed_{false};
};

}  // namespace

IShellFolder* KdaFloderGetShellFolderFromPIDL(PCIDLIST_ABSOLUTE list) {
  IShellFolder* folder = nullptr;
  if (FAILED(SHGetDesktopFolder(&folder))) return nullptr;
  if (!list) return folder;
  // One item at a time: each step binds the child folder of the one before.
  for (PCUIDLIST_RELATIVE item = list; folder && !ILIsEmpty(item); item = ILGetNext(item)) {
    PIDLIST_RELATIVE one = ILClone(item);
    if (one) ILGetNext(one)->mkid.cb = 0;
    IShellFolder* child = nullptr;
    if (!one || FAILED(folder->BindToObject(one, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&child)))) {
      child = nullptr;
    }
    ILFree(one);
    folder->Release();
    folder = child;
  }
  return folder;
}

BOOL KdaFolderIsEnumerable(tagKdaContext* context, PCIDLIST_ABSOLUTE list) {
  IShellFolder* folder = KdaFloderGetShellFolderFromPIDL(list);
  if (!folder) return FALSE;
  const HWND owner = context && SUCCEEDED(KdaContextCheckThread(context)) ? KdaContextGetParentWindow(context) : nullptr;
  IEnumIDList* children = nullptr;
  const HRESULT hr = folder->EnumObjects(owner, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &children);
  if (children) children->Release();
  folder->Release();
  return hr == S_OK ? TRUE : FALSE;
}

BOOL KdaFolderIsPathMounted(tagKdaContext* context, IKluPath* path) {
  if (!path) return FALSE;
  if (context) {
    kp::ComPtr<IKdaItem> item;
    int32_t medium = 0;
    if (SUCCEEDED(path->CreateItem(context, item.Put(), KDA_ITEM_OPTIONS_FOLDER, nullptr)) &&
        SUCCEEDED(item->GetDriveType(&medium)) && medium == kMediumOfflineArchive) {
      return TRUE;
    }
  }
  if (!KluShellPathOf(path)) return TRUE;
  PIDLIST_ABSOLUTE list = nullptr;
  if (FAILED(KluGetPidlFromShellPathObjHack(path, &list, 1))) return FALSE;
  const BOOL enumerable = KdaFolderIsEnumerable(nullptr, list);
  ILFree(list);
  return enumerable;
}

HIMAGELIST KdaFolderGetSystemImageList(int which) { return ShellImageList(which); }

HIMAGELIST KdaFolderGetSmallImageList() {
  static KeptList kept;
  return kept.Get([] {
    HIMAGELIST list = ShellImageList(SHIL_SMALL);
    return list ? list : FileInfoImageList(SHGFI_SMALLICON);
  });
}

HIMAGELIST KdaFolderGetMediumImageList() {
  static KeptList kept;
  return kept.Get([] {
    HIMAGELIST list = ShellImageList(SHIL_LARGE);
    return list ? list : FileInfoImageList(0);
  });
}

HIMAGELIST KdaFolderGetLargeImageList() {
  static KeptList kept;
  return kept.Get([] {
    HIMAGELIST list = ShellImageList(SHIL_EXTRALARGE);
    return list ? list : KdaFolderGetMediumImageList();
  });
}

HIMAGELIST KdaFolderGetExtraLargeImageList() {
  static KeptList kept;
  return kept.Get([] { return ShellImageList(SHIL_JUMBO); });
}

HIMAGELIST KdaFolderGetImageList(int medium) {
  return medium ? KdaFolderGetMediumImageList() : KdaFolderGetSmallImageList();
}

void KdaFolderGetLinkOverlay(int* overlayIcon, int* overlayIndex) {
  // The desktops of this system draw no overlay over links: the answer is "none", and no file
  // is made to ask for one.
  if (overlayIcon) *overlayIcon = -1;
  if (overlayIndex) *overlayIndex = 0;
}
