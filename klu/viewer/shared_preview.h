// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinator's shared preview: a preview image cache of three entries that hears the
// coordinator's batch operations, follows the item focused in the browser while a window
// watches it, and is shown by the file panels. The viewer library hands the coordinator the way
// to make it at start-up, before the media context is attached.
#pragma once

#include <memory>

#include "klu/shell/options/options_record.h"
#include "klu/viewer/preview_image_cache.h"

class CKluSharedPreview : public CKluCoordinator::SharedPreview {
 public:
  static constexpr int kEntries = 3;

  CKluSharedPreview(CKluCoordinator& coordinator, tagKdaContext* context);
  ~CKluSharedPreview() override;

  void ShowItem(IUnknown* folder, KDAITEM item) override;
  void DropCurrent() override;
  CKluPreviewImageCache* GetCache() override { return &cache_; }
  IKdaItem* GetCurrentItem() override;

  static std::unique_ptr<CKluCoordinator::SharedPreview> Make(CKluCoordinator& coordinator, tagKdaContext* context);

 private:
  CKluPreviewImageCache cache_;
};

// Every coordinator that attaches a media context from now on makes its shared preview.
void RegisterSharedPreview();
