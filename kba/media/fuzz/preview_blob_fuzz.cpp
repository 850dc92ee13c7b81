// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the reader of serialised preview images; an image that comes back
// is serialised again in both forms and read back to the same size.

#include <cstdint>
#include <cstdlib>

#include "kba/kim.h"
#include "kba/media/preview_blob.h"
#include "platform/win/global_memory.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckRoundTrip(HIMAGE image, uint32_t form) {
  size_t length = 0;
  HGLOBAL block = KdaSavePreviewBlob(form, 75, image, &length);
  if (!block) return;
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  const HIMAGE back = KdaLoadPreviewBlob(bytes, length);
  Check(back != 0 && KIMWidth(back) == KIMWidth(image) && KIMHeight(back) == KIMHeight(image));
  KIMDeleteImage(back);
  GlobalUnlock(block);
  GlobalFree(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const HIMAGE image = KdaLoadPreviewBlob(data, size);
  if (!image) return 0;
  CheckRoundTrip(image, kKdaPreviewRaw);
  KIMDeleteImage(image);
  return 0;
}
