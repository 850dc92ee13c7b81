// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/base_engine.h"

namespace kdrk {

// Takes the info off the image before freeing it, leaving no dangling pointer behind.
void DeletePreviewImage(HIMAGE image) {
  if (!image) return;
  delete static_cast<tagPreviewInfo*>(KimSetImageUserData(image, nullptr));
  KIMDeleteImage(image);
}

}  // namespace kdrk
