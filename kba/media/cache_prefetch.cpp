// SPDX-License-Identifier: GPL-3.0-or-later
// Filling the disk cache ahead of time: the thumbnail of a file's item is loaded through the
// cache, which stores what it decodes, and the item goes into the context's catalogue.
#include "kba/cache_manager.h"
#include "kba/catalog/catalogue_index.h"
#include "kba/folder_items.h"
#include "kba/media_context.h"
#include "kba/media_loader.h"
#include "platform/com/unknown.h"

namespace {

// A private item of the caller.
constexpr int32_t kPrefetchItemFlags = static_cast<int32_t>(0x80000020);

}  // namespace

extern "C" KBA_API HRESULT KdaCachePrefetch(tagKdaContext* context, IKluPath* path, HIMAGE* thumbnail) {
  if (thumbnail) *thumbnail = 0;
  if (!context || !path) return E_INVALIDARG;
  kp::ComPtr<IKdaItem> item;
  if (const HRESULT created = path->CreateItem(context, item.Put(), kPrefetchItemFlags, nullptr); FAILED(created)) {
    return created;
  }
  if (!item) return E_FAIL;
  // Every step runs; the first error is the answer.
  HRESULT result = item->RefreshInfo();
  KdaLoadedImage record{};
  const HRESULT loaded = item->LoadImage(context, KDA_LOAD_THUMBNAIL, &record);
  if (SUCCEEDED(result)) result = loaded;
  if (thumbnail && record.kind == KDA_LOADED_IMAGE) {
    *thumbnail = reinterpret_cast<HIMAGE>(record.object);
    record = KdaLoadedImage{};
  }
  KdaFreeLoadedImage(&record);
  kp::ComPtr<IKluIndex> index;
  if (KdaContextGetIndex(context, index.Put()) == S_OK && index) {
    const HRESULT written = index->WriteItem(item.Get());
    if (SUCCEEDED(result)) result = written;
  }
  return FAILED(result) ? result : S_OK;
}

extern "C" KBA_API HRESULT KdaCachePrefetchImage(tagKdaContext* context, const wchar_t* path, HIMAGE* thumbnail) {
  if (thumbnail) *thumbnail = 0;
  if (!context || !path || !path[0]) return E_INVALIDARG;
  kp::ComPtr<IKluPath> shellPath;
  if (const HRESULT made = KluCreateShellPathFromPath(path, shellPath.Put()); FAILED(made)) return made;
  return KdaCachePrefetch(context, shellPath.Get(), thumbnail);
}
