// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/file_previews.h"

#include "kba/folder_items.h"
#include "kba/kim_png.h"
#include "kba/kim_transparency.h"
#include "kba/media/image_requests.h"
#include "kba/media/shell_item.h"
#include "kba/media_loader.h"
#include "platform/com/unknown.h"

namespace {

// Loads one kind from the item at once: the image of a record of kind 1, else null.
HIMAGE LoadThumbnail(tagKdaContext* context, IKdaItem* item, int32_t kind) {
  KdaLoadedImage loaded{};
  if (item->LoadImage(context, kind, &loaded) == S_OK && loaded.kind == KDA_LOADED_IMAGE) {
    return reinterpret_cast<HIMAGE>(loaded.object);
  }
  KdaFreeLoadedImage(&loaded);
  return 0;
}

KdaOperation* RequestThumbnail(tagKdaContext* context, const wchar_t* path, KdaNotify* notify, int32_t kind) {
  if (!context || !path || !notify) return nullptr;
  kp::ComPtr<IKdaItem> item;
  item.Attach(KdaCreateShellItem(context, path, KDA_ITEM_OPTIONS_FOLDER));
  KdaOperation* operation = nullptr;
  if (!item || FAILED(item->RequestImage(context, kind, notify, &operation))) return nullptr;
  return operation;
}

}  // namespace

HIMAGE KdaGetFilePreviewW(tagKdaContext* context, const wchar_t* path) {
  if (!context || !path) return 0;
  kp::ComPtr<IKdaItem> item;
  item.Attach(KdaCreateShellItem(context, path, KDA_ITEM_OPTIONS_FOLDER));
  return item ? KdaOpaquePreview(LoadThumbnail(context, item.Get(), KDA_LOAD_THUMBNAIL)) : 0;
}

HIMAGE KdaOpaquePreview(HIMAGE image) {
  if (!image || !KIMIsImageTransparent(image)) return image;
  const HIMAGE flat = FlattenImageTransparency(image, RGB(255, 255, 255));
  if (flat) KIMDeleteImage(image);
  return flat ? flat : image;
}

KdaOperation* KdaGetFilePreviewAsyncW(tagKdaContext* context, const wchar_t* path, KdaNotify* notify) {
  return RequestThumbnail(context, path, notify, KDA_LOAD_THUMBNAIL);
}

KdaOperation* KdaGetFilePreviewAsync_CacheOnlyW(tagKdaContext* context, const wchar_t* path, KdaNotify* notify) {
  return RequestThumbnail(context, path, notify, KDA_LOAD_CACHED_THUMBNAIL);
}

KdaOperation* KdaGetFileImageAsyncW(tagKdaContext* context, const wchar_t* path, KdaNotify* notify) {
  if (!context || !path || !notify) return nullptr;
  kp::ComPtr<IKluPath> shellPath;
  if (FAILED(KluCreateShellPathFromPath(path, shellPath.Put()))) return nullptr;
  return KdaThreadRequestItemImage(context, shellPath.Get(), nullptr, KDA_LOAD_FULL, notify, TRUE, FALSE, FALSE);
}
