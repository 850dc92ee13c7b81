// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the LIST body parser: every chunk it keeps has a four-character
// id and content taken from within the body.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kbadlgs/voice/wave_file_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  // A copy of exactly the input's size, so that a read past the body is caught.
  const std::vector<BYTE> body(data, data + size);
  CWaveFileText sound;
  sound.ParseList(body.data(), static_cast<int32_t>(body.size()));
  for (const auto& chunk : sound.InfoChunks()) {
    const bool text = chunk->binary_length == 0;
    if (chunk->id.size() != 4 || chunk->binary_length > static_cast<int32_t>(size) ||
        (text ? chunk->text.size() > size || chunk->binary != nullptr : chunk->binary == nullptr))
      std::abort();
  }
  return 0;
}
