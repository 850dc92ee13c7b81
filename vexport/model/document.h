// SPDX-License-Identifier: GPL-3.0-or-later
// The pack's document as far as the styles reach it: the link to the document's shared bitmap
// store, through which a bitmap fill keeps its image.
#pragma once

#include <cstdint>

#include "vexport/model/obj_base.h"

namespace vexport {

class CBitmapManager;

constexpr uint32_t kTypeDocument = 2;

class CKWDoc : public CObjBase {
 public:
  CKWDoc() = default;
  ~CKWDoc() override;

  uint32_t GetType() override { return kTypeDocument; }
  uint32_t GetVersion() override { return 8; }

  // The store with a reference added (the caller releases it); null when none is attached.
  CBitmapManager* GetBitmapManager();
  // Keeps the store with a reference of its own, giving back the one it held.
  void SetBitmapManager(CBitmapManager* store);

 private:
  CBitmapManager* bitmaps_ = nullptr;
};

}  // namespace vexport
