// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/shared_preview.h"

namespace {

// Quick item creation: the focus moves often, the full item is made when the photo loads.
constexpr int kQuickItem = 1;

kp::ComPtr<IKluPath> ItemPath(IUnknown* folder, KDAITEM item) {
  kp::ComPtr<IKdaFolder> view;
  kp::ComPtr<IKluPath> path;
  if (!folder || !item || FAILED(folder->QueryInterface(IID_IKdaFolder, view.PutVoid())) || !view) return nullptr;
  if (FAILED(view->GetItemPath(item, path.Put()))) return nullptr;
  return path;
}

}  // namespace

CKluSharedPreview::CKluSharedPreview(CKluCoordinator& coordinator, tagKdaContext* context) {
  cache_.Init(context, &coordinator, kEntries, TRUE);
}

CKluSharedPreview::~CKluSharedPreview() { cache_.Release(); }

void CKluSharedPreview::ShowItem(IUnknown* folder, KDAITEM item) {
  if (const kp::ComPtr<IKluPath> path = ItemPath(folder, item)) {
    cache_.RequestIfObserved(path.Get(), kQuickItem);
  } else {
    DropCurrent();
  }
}

void CKluSharedPreview::DropCurrent() { cache_.Deselect(TRUE, FALSE); }

IKdaItem* CKluSharedPreview::GetCurrentItem() {
  const CKluPreviewImageCache::Entry* current = cache_.GetCurrent();
  return current ? current->item.Get() : nullptr;
}

std::unique_ptr<CKluCoordinator::SharedPreview> CKluSharedPreview::Make(CKluCoordinator& coordinator,
                                                                        tagKdaContext* context) {
  auto preview = std::make_unique<CKluSharedPreview>(coordinator, context);
  // A cache that could not start would take every request and show nothing; without one the
  // coordinator answers that it has no shared cache.
  if (preview->cache_.GetCount() == 0) return nullptr;
  return preview;
}

void RegisterSharedPreview() { CKluCoordinator::SetSharedPreviewMaker(&CKluSharedPreview::Make); }
