// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/gif_data.h"

#include <cstring>

std::unique_ptr<char[]> GifCopyText(const char* text, size_t length) {
  if (!text) return nullptr;
  auto copy = std::make_unique<char[]>(length + 1);
  std::memcpy(copy.get(), text, length);
  copy[length] = '\0';
  return copy;
}

std::unique_ptr<char[]> GifCopyText(const char* text) { return text ? GifCopyText(text, std::strlen(text)) : nullptr; }

// Defined here so the class's virtual table lives in one object file.
CGifData::~CGifData() {
  // The background stays with the image (see the declaration); everything else goes.
  background = 0;
  Clear();
}

void CGifData::Clear() {
  frame_note.reset();
  frame_title.reset();
  comment.reset();
  text_record.reset();
  application_record.reset();
  raw_block_record.reset();
  text_info.reset();
  control_info.reset();
  vector_info.reset();
  np_image_info.reset();
  if (background) KIMDeleteImage(background);
  background = 0;
}

void CGifData::SetTextInfo(const tagGifTextInfo& source) { text_info = std::make_unique<tagGifTextInfo>(source); }

void CGifData::SetControlInfo(const tagGifControlInfo& source) {
  control_info = std::make_unique<tagGifControlInfo>(source);
}

void CGifData::SetVectorInfo(const tagGifVectorInfo& source) {
  vector_info = std::make_unique<tagGifVectorInfo>(source);
}

void CGifData::SetNpImageInfo(const tagGifNpImageInfo& source) {
  auto copy = std::make_unique<tagGifNpImageInfo>(source);
  if (source.sizeA == 0) copy->dataA.clear();
  if (source.sizeA == 0 || source.sizeB == 0) copy->dataB.clear();
  if (source.sizeC == 0) copy->dataC.clear();
  if (source.sizeD == 0) {
    copy->dataD.clear();
    copy->dataE.clear();
  }
  np_image_info = std::move(copy);
}

CGifData& CGifData::operator=(const CGifData& other) {
  if (this == &other) return *this;
  Clear();
  frame_note = GifCopyText(other.frame_note.get());
  frame_title = GifCopyText(other.frame_title.get());
  comment = GifCopyText(other.comment.get());
  if (other.text_record) text_record = std::make_unique<KimGifTextRecord>(*other.text_record);
  if (other.application_record) {
    application_record = std::make_unique<KimGifApplicationRecord>(*other.application_record);
  }
  if (other.raw_block_record) raw_block_record = std::make_unique<KimGifRawBlockRecord>(*other.raw_block_record);
  if (other.text_info) SetTextInfo(*other.text_info);
  if (other.control_info) SetControlInfo(*other.control_info);
  if (other.vector_info) SetVectorInfo(*other.vector_info);
  if (other.np_image_info) SetNpImageInfo(*other.np_image_info);
  if (other.background) background = KIMCreateImageFrom(other.background, 0);
  frame_delay = other.frame_delay;
  frame_left = other.frame_left;
  frame_top = other.frame_top;
  screen_width = other.screen_width;
  screen_height = other.screen_height;
  disposal = other.disposal;
  loop_count = other.loop_count;
  transparency = other.transparency;
  disposal_state = other.disposal_state;
  drawn_rect = other.drawn_rect;
  return *this;
}
