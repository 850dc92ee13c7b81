// SPDX-License-Identifier: GPL-3.0-or-later
// The frame and animation records through which callers read and write the GIF data of an
// animation's frames.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "kba/formats/gif_data.h"
#include "kba/imageops/transparency.h"
#include "kba/imageops/transparency_masks.h"
#include "kba/kim/image_object.h"
#include "kba/kim_pages.h"

namespace {

// Bit 24 of the transparency field marks a palette-index key on read; the highest byte set
// to 1 asks for one on write.
constexpr int32_t kTransparentIndexFlag = 0x01000000;

// A new[] copy of the text, or null for none (or when memory fails).
char* CopyText(const char* text) {
  if (!text) return nullptr;
  const size_t size = std::strlen(text) + 1;
  char* copy = new (std::nothrow) char[size];
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

std::unique_ptr<char[]> OwnedCopy(const char* text) { return std::unique_ptr<char[]>(CopyText(text)); }

template <typename Record>
Record* CopyRecord(const std::unique_ptr<Record>& record) {
  return record ? new Record(*record) : nullptr;
}

int32_t TransparencyOf(const tagKimImage& frame) {
  if (frame.color_key_count != 1 || frame.color_keys[0].kind != 1) return 0;
  return static_cast<int32_t>(frame.color_keys[0].blue & 0xFF) | kTransparentIndexFlag;
}

void FillFromGifData(const CGifData& data, KimFrameInfo& info) {
  info.left = static_cast<uint32_t>(data.frame_left);
  info.top = static_cast<uint32_t>(data.frame_top);
  info.delay = data.frame_delay;
  info.disposal = data.disposal;
  info.note = CopyText(data.frame_note.get());
  info.title = CopyText(data.frame_title.get());
  info.text_record = CopyRecord(data.text_record);
  info.application_record = CopyRecord(data.application_record);
  info.raw_block_record = CopyRecord(data.raw_block_record);
}

// The codec keeps the titles of all frames in one text separated by bars, so a bar inside
// one title is stored as a closing square bracket.
std::unique_ptr<char[]> StoredTitle(const char* title) {
  std::unique_ptr<char[]> copy = OwnedCopy(title);
  if (copy) std::replace(copy.get(), copy.get() + std::strlen(copy.get()), '|', ']');
  return copy;
}

void StoreRecords(const KimFrameInfo& info, CGifData& data) {
  if (info.text_record && !info.text_record->text.empty()) {
    data.text_record = std::make_unique<KimGifTextRecord>(*info.text_record);
  }
  const KimGifApplicationRecord* application = info.application_record;
  if (application && (!application->identifier.empty() || !application->data.empty())) {
    data.application_record = std::make_unique<KimGifApplicationRecord>(*application);
  }
  if (info.raw_block_record && !info.raw_block_record->blocks.empty()) {
    data.raw_block_record = std::make_unique<KimGifRawBlockRecord>(*info.raw_block_record);
  }
}

void StoreFrameData(const KimFrameInfo& info, CGifData& data) {
  data.frame_left = static_cast<int32_t>(info.left);
  data.frame_top = static_cast<int32_t>(info.top);
  data.frame_delay = info.delay;
  data.disposal = info.disposal;
  data.frame_note = OwnedCopy(info.note);
  data.frame_title = StoredTitle(info.title);
  StoreRecords(info, data);
}

// Gives the frame a new, empty GIF data record in place of its old one; false (and no
// record) when memory fails.
bool ResetGifData(tagKimImage& frame) {
  KimReplaceGifData(frame, std::unique_ptr<CGifData>(new (std::nothrow) CGifData));
  return frame.gif_data != nullptr;
}

// Sets the frame's single palette-index key, or clears the keys unless a 1-bit mask still
// describes the transparency.
void StoreTransparency(HIMAGE frame, int32_t transparency) {
  if (((static_cast<uint32_t>(transparency) >> 24) & 0xFF) == 1) {
    const tagKimTransparentKey key{0, 0, transparency & 0xFF, 0, 1, 0, 0};
    KIMSetImageTransparent(frame, &key, 1);
    return;
  }
  KimImageRef mask(KIMGetImageTransparentImage(frame));
  if (!mask || KIMbpp(mask.Get()) > 1) KIMSetImageTransparent(frame, nullptr, 0);
}

}  // namespace

int KIMGetImageFramesInfo(HIMAGE frame, KimFrameInfo* info) {
  if (!info) return 0;
  KimImageLock object(frame, kKimLockRead);
  if (!object) return 0;
  *info = KimFrameInfo{};
  if (object->header) {
    info->width = static_cast<uint32_t>(object->header->biWidth);
    info->height = static_cast<uint32_t>(std::abs(object->header->biHeight));
  }
  info->transparency = TransparencyOf(*object.Get());
  if (!object->gif_data) return 1;
  try {
    FillFromGifData(*object->gif_data, *info);
  } catch (const std::bad_alloc&) {
    // The records copied so far stay the caller's; the rest stay null.
  }
  return 1;
}

int KIMSetImageFramesInfo(HIMAGE frame, const KimFrameInfo* info) {
  if (!info) return 0;
  {
    KimImageLock object(frame, kKimLockWrite);
    if (!object || !ResetGifData(*object.Get())) return 0;
    try {
      StoreFrameData(*info, *object->gif_data);
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  if (!info->keep_transparency) StoreTransparency(frame, info->transparency);
  return 1;
}

int KIMGetAnimateInfo(HIMAGE animation, KimAnimateInfo* info) {
  if (!info) return 0;
  info->frame_count = static_cast<uint32_t>(KIMGetImageFramesNum(animation));
  KimImageLock object(animation, kKimLockRead);
  if (!object || !object->gif_data) return 0;
  const CGifData& data = *object->gif_data;
  info->screen_width = data.screen_width;
  info->screen_height = data.screen_height;
  info->loop_count = (data.loop_count & 0xFFFF) == 0xFFFF ? -1 : data.loop_count;
  info->comment = CopyText(data.comment.get());
  return 1;
}

int KIMSetAnimateInfo(HIMAGE animation, const KimAnimateInfo* info) {
  if (!info) return 0;
  KimImageLock object(animation, kKimLockWrite);
  if (!object || !object->gif_data) return 0;
  CGifData& data = *object->gif_data;
  data.screen_width = info->screen_width;
  data.screen_height = info->screen_height;
  data.loop_count = static_cast<int16_t>(info->loop_count & 0xFFFF);
  data.comment = OwnedCopy(info->comment);
  return 1;
}
