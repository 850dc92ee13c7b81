// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/special_data.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "kba/kim/image_object.h"

namespace {

// A copy of the image's section, or null; `ok` is false when the image is invalid or memory failed.
std::unique_ptr<KimSpecialDataSection> CopySection(HIMAGE image, bool& ok) {
  KimImageLock object(image, kKimLockRead);
  // The lock result is stored before the section is looked at, so a valid image without a section
  // returns null with `ok` true. KimTransferSpecialData relies on that difference: null with `ok`
  // true empties the target, null with `ok` false leaves it alone.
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

// Takes the address of the pointer so that the caller's own pointer can be cleared after the
// delete. Without `delete_section` the section stays usable: its blocks are gone, its format_id is
// kept.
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
  // The copy is complete before the target is locked. A failure therefore leaves the target's
  // section as it was, the two locks are not held together, and an image may even be transferred
  // to itself.
  std::unique_ptr<KimSpecialDataSection> copy = CopySection(source, ok);
  if (!ok) return 0;
  KimImageLock object(target, kKimLockWrite);
  if (!object) return 0;
  KimFreeSpecialDataSection(&object->special_data, 1);
  // The image holds a raw pointer and takes over ownership here; a null copy leaves it without a
  // section.
  object->special_data = copy.release();
  return 1;
}

int KimCreateSpecialDataSection(HIMAGE image, uint32_t format_id) {
  auto section = std::unique_ptr<KimSpecialDataSection>(new (std::nothrow) KimSpecialDataSection);
  if (!section) return 0;
  section->format_id = format_id;
  KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  KimFreeSpecialDataSection(&object->special_data, 1);
  object->special_data = section.release();
  return 1;
}

int KimAddSpecialData(HIMAGE image, const KimSpecialDataRecord* block) {
  // Null data is accepted with length 0 and gives a block that has a marker but no bytes.
  if (!block || (!block->data && block->length > 0)) return 0;
  KimImageLock object(image, kKimLockWrite);
  if (!object || !object->special_data) return 0;
  try {
    // The bytes are copied into the block, so the caller may free its buffer after the call.
    object->special_data->blocks.push_back({block->marker, {block->data, block->data + block->length}});
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

uint32_t KimGetSpecialDataFormat(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object && object->special_data ? object->special_data->format_id : 0;
}

uint32_t KimGetSpecialDataPosFirst(HIMAGE image) { return KimGetSpecialDataPosNext(image, 0); }

// Positions count from 1, and 0 means both "before the first" and "no more". With three blocks the
// calls go 0 to 1, 1 to 2, 2 to 3 and 3 to 0.
uint32_t KimGetSpecialDataPosNext(HIMAGE image, uint32_t position) {
  KimImageLock object(image, kKimLockRead);
  if (!object || !object->special_data) return 0;
  return position < object->special_data->blocks.size() ? position + 1 : 0;
}

// The record's data pointer leads into the section's own vector. It must not be used after the
// block is deleted or the section is replaced or freed.
int KimGetSpecialDataAt(HIMAGE image, uint32_t position, KimSpecialDataRecord* block) {
  KimImageLock object(image, kKimLockRead);
  if (!block || !object || !object->special_data) return 0;
  const std::list<tagSpecialDataBlock>& blocks = object->special_data->blocks;
  if (position == 0 || position > blocks.size()) return 0;
  const tagSpecialDataBlock& found = *std::next(blocks.begin(), position - 1);
  *block = {found.marker, static_cast<uint32_t>(found.data.size()), found.data.data()};
  return 1;
}

int KimDeleteSpecialDataAt(HIMAGE image, uint32_t position) {
  KimImageLock object(image, kKimLockWrite);
  if (!object || !object->special_data) return 0;
  std::list<tagSpecialDataBlock>& blocks = object->special_data->blocks;
  if (position == 0 || position > blocks.size()) return 0;
  // Later blocks move down by one position. After deleting block 2, the former block 3 is found at
  // 2, so a walk goes on from position 1.
  blocks.erase(std::next(blocks.begin(), position - 1));
  return 1;
}

int KimJpegIsFlashPixSegment(const BYTE* data, uint32_t length) {
  static constexpr BYTE kSignature[11] = {'F', 'P', 'X', 'R', 0, 0, 2, 0, 4, 0, 0};
  // The length test comes first and keeps the comparison of 11 bytes inside the data; 13 bytes is
  // the shortest segment accepted.
  return data && length > 12 && std::memcmp(data, kSignature, sizeof(kSignature)) == 0 ? 1 : 0;
}
