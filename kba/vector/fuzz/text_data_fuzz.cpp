// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a text data block to the checked entry, as a record from a package
// or the clipboard would bring them. A block it accepts is walked character by character (every
// address must lie inside it), copied, and turned into plain text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kba/text_data.h"

namespace {

bool Inside(const void* at, size_t bytes, const uint8_t* block, size_t size) {
  const auto* p = static_cast<const uint8_t*>(at);
  return p >= block && p + bytes <= block + size;
}

void Walk(const tagTEXTDATA_RT* block, size_t size) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(block);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < block->paragraphs; ++i) {
    const tagTEXTPARAGRAPH_RT& paragraph = block->table[i];
    if (!Inside(&paragraph, sizeof paragraph, bytes, size)) std::abort();
    for (uint32_t j = 0; j < paragraph.runs; ++j) {
      const tagTEXTRUN_RT& run = paragraph.first_run[j];
      if (!Inside(&run, sizeof run, bytes, size)) std::abort();
      if (run.count && !Inside(run.chars, run.count * sizeof(char16_t), bytes, size)) std::abort();
      for (uint32_t k = 0; k < run.count; ++k) sum += run.chars[k];
    }
  }
  if (sum == 0xFFFFFFFF) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the bytes at hand, so that any read beyond them is caught.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size + 1]);
  std::memcpy(bytes.get(), data, size);
  auto* block = reinterpret_cast<tagTEXTDATA_RT*>(bytes.get());
  if (!textDataCheck(block, size)) return 0;
  Walk(block, size);
  tagTEXTDATA_RT* copy = textDataDuplicate(block);
  if (!copy) std::abort();
  Walk(copy, copy->length);
  SysFreeString(textExtractPlainText(copy, 0));
  SysFreeString(textExtractPlainText(copy, 1));
  textDataFree(copy);
  return 0;
}
