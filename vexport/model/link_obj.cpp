// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/link_obj.h"

#include "kba/kim_depth.h"
#include "vexport/model/stream.h"

namespace vexport {

int32_t CLinkObj::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  int32_t count = 0;
  stream->ReadInt(count);
  use_count_ = static_cast<uint32_t>(count);
  return 0;
}

int32_t CLinkObj::Save(CStream* stream, SaveContext*) {
  stream->WriteInt(static_cast<int32_t>(use_count_));
  return 0;
}

int32_t CLinkObj::SetPayload(void*) { return 0; }

void* CLinkObj::TakePayload() { return nullptr; }

int32_t CLinkObj::FreePayload() { return 0; }

int32_t CLinkObj::ComparePayload(void*) { return 0; }

void* CLinkObj::GetPayload() { return nullptr; }

int32_t CLinkObj::ReleaseUse() {
  if (use_count_ == 0) return 0;
  if (--use_count_ != 0) return 1;
  FreePayload();
  return 0;
}

}  // namespace vexport

namespace vexport {

CLinkBmp::~CLinkBmp() {
  if (image_ != 0) KIMDeleteImage(image_);
}

int32_t CLinkBmp::SetPayload(void* payload) {
  if (image_ != 0) return 0;
  image_ = reinterpret_cast<HIMAGE>(payload);
  return 1;
}

void* CLinkBmp::TakePayload() {
  HIMAGE image = image_;
  image_ = 0;
  return reinterpret_cast<void*>(image);
}

int32_t CLinkBmp::FreePayload() {
  if (image_ == 0 || KIMDeleteImage(image_) == 0) return 0;
  image_ = 0;
  return 1;
}

int32_t CLinkBmp::ComparePayload(void* payload) {
  if (image_ == 0) return 0;
  return KIMCompareImages(image_, reinterpret_cast<HIMAGE>(payload)) != 0 ? 1 : 0;
}

}  // namespace vexport
