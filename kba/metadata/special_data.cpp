// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/special_data.h"

#include <memory>
#include <new>

#include "kba/kim/image_object.h"

namespace {

// A copy of the image's section, or null; `ok` is false when the image is invalid or memory failed.
std::unique_ptr<KimSpecialDataSection> CopySection(HIMAGE image, bool& ok) {
  KimImageLock object(image, kKimLockRead);
  ok = static_cast<bool>(object);
  if (!object || !object->special_data) return nullptr;
  try {
    return std::make_unique<KimSpecialDataSection>(*object->special_data);
  } catch (const std::bad_alloc&) {
    ok = false;
    return nullptr;
  }
}

}  // namespace

int KimFreeSpecialDataSection(KimSpecialDataSection** section, int delete_section) {
  if (!section || !*section) return 0;
  (*section)->blocks.clear();
  if (delete_section) {
    delete *section;
    *section = nullptr;
  }
  return 1;
}

int KimTransferSpecialData(HIMAGE source, HIMAGE target) {
  bool ok = false;
  std::unique_ptr<KimSpecialDataSection> copy = CopySection(source, ok);
  if (!ok) return 0;
  KimImageLock object(target, kKimLockWrite);
  if (!object) return 0;
  KimFreeSpecialDataSection(&object->special_data, 1);
  object->special_data = copy.release();
  return 1;
}
