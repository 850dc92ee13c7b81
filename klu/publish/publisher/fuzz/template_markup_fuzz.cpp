// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary UTF-8 texts to the template markup reader as the texts of two block frames:
// the blocks, variables, sort order and year label of whatever it reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "klu/publish/publisher/publish_blocks.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = kp::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
  CPublishBlocks blocks;
  blocks.ParseText(text.c_str(), {});
  blocks.ParseText(text.c_str(), {POINT{0, 0}, POINT{10, 0}, POINT{10, 10}, POINT{0, 10}});
  for (size_t i = 1; i < blocks.Blocks().size(); ++i) {
    if (blocks.Blocks()[i - 1].sortIndex > blocks.Blocks()[i].sortIndex) std::abort();
  }
  blocks.YearLabelText(2027, 1 + static_cast<int>(size % 12));
  return 0;
}
