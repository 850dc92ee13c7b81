// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/core/src/metafile_pictures.h"

#include <cstddef>
#include <cstring>

#include "platform/gdi/metafile.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"

namespace kp::ui {
namespace {

constexpr size_t kMapping = offsetof(METAFILEPICT, hMF);

// The block's picture; false when it is too short to hold one.
bool PictureIn(HGLOBAL block, METAFILEPICT* picture) {
  const auto* locked = static_cast<const METAFILEPICT*>(GlobalLock(block));
  if (!locked) return false;
  const bool whole = GlobalSize(block) >= sizeof(METAFILEPICT);
  if (whole) *picture = *locked;
  GlobalUnlock(block);
  return whole;
}

}  // namespace

bool IsHandleFormat(UINT format) {
  return format == CF_BITMAP || format == CF_PALETTE || format == kMetafilePictureFormat ||
         format == kEnhancedMetafileFormat;
}

void FreeMetafilePicture(HGLOBAL block) {
  METAFILEPICT picture{};
  if (PictureIn(block, &picture) && picture.hMF) DeleteMetaFile(picture.hMF);
  GlobalFree(block);
}

std::vector<uint8_t> MetafilePictureBytes(HGLOBAL block) {
  METAFILEPICT picture{};
  if (!PictureIn(block, &picture) || !picture.hMF) return {};
  const UINT size = GetMetaFileBitsEx(picture.hMF, 0, nullptr);
  if (size == 0) return {};
  std::vector<uint8_t> bytes(kMapping + size);
  std::memcpy(bytes.data(), &picture, kMapping);
  if (GetMetaFileBitsEx(picture.hMF, size, bytes.data() + kMapping) != size) return {};
  return bytes;
}

HGLOBAL MetafilePictureOf(const std::vector<uint8_t>& bytes) {
  if (bytes.size() <= kMapping) return nullptr;
  METAFILEPICT picture{};
  std::memcpy(&picture, bytes.data(), kMapping);
  picture.hMF = SetMetaFileBitsEx(static_cast<UINT>(bytes.size() - kMapping), bytes.data() + kMapping);
  if (!picture.hMF) return nullptr;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof picture);
  void* memory = block ? GlobalLock(block) : nullptr;
  if (!memory) {
    if (block) GlobalFree(block);
    DeleteMetaFile(picture.hMF);
    return nullptr;
  }
  std::memcpy(memory, &picture, sizeof picture);
  GlobalUnlock(block);
  return block;
}

}  // namespace kp::ui
