// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the preview block reader, with and without a preview request: no
// entry may reach outside the block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kba/kim/icm/preview_block.h"
#include "kba/kim/load_context.h"
#include "kba/kim_codecs.h"
#include "kba/kim_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KimExifPreviewsEnable(1);
  // A copy of exactly the input, so that a read past its end is caught.
  const std::vector<BYTE> block(data, data + size);
  for (const uint32_t flags : {0u, KIMLOAD_PREVIEW}) {
    tagKimLoadContext context{};
    context.flags = flags;
    context.width = 16;
    context.height = 16;
    KimReadPreviewBlock(block.data(), static_cast<int>(block.size()), &context);
    KIMDeleteImage(context.image);
    KimFreeLoadContextData(&context);
  }
  return 0;
}
