// SPDX-License-Identifier: GPL-3.0-or-later
// Byte vectors into global memory blocks and back, as the clipboard and the data objects
// hand data over. A block holds exactly the bytes given: an empty item stays empty.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win/global_memory.h"

namespace kp::ui {

// A new movable block with a copy of `bytes`; null when memory runs out.
inline HGLOBAL BlockOf(const std::vector<uint8_t>& bytes) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) return nullptr;
  if (void* memory = GlobalLock(block)) {
    if (!bytes.empty()) std::memcpy(memory, bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

// A copy of a block's bytes; nothing for a handle that is not a block.
inline std::vector<uint8_t> BlockBytes(HGLOBAL block) {
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  if (!bytes) return {};
  std::vector<uint8_t> copy(bytes, bytes + GlobalSize(block));
  GlobalUnlock(block);
  return copy;
}

}  // namespace kp::ui
