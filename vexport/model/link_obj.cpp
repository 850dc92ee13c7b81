// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/link_obj.h"

#include <new>

#include "kba/kim_depth.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"
#include "vexport/model/text_style.h"

namespace vexport {

// Keeps shared payloads alive by a use count and lets each kind of link decide how a payload is
// held, compared and freed. ReleaseUse drives the virtual FreePayload when the last use goes, and
// the destructors free what is still held then. TakePayload instead hands the payload out and
// forgets it, so the caller becomes its owner. The text style link also loads and saves its
// payload, and the count read first decides whether one follows in the stream.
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
  // From a count of 2 the first call answers 1 and the second frees the payload and answers 0. The
  // count is already 0 when FreePayload runs.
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
  // A refused image is not taken over: after an answer of 0 it still belongs to the caller.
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

namespace vexport {

CTextStyleLink::~CTextStyleLink() { FreePayload(); }

int32_t CTextStyleLink::Load(CStream* stream, LoadContext* context) {
  CLinkObj::Load(stream, context);
  // The style held before goes even when the new count is 0, so an unused link ends up with none.
  FreePayload();
  if (IsUnused()) return 0;
  CObjBase* object = nullptr;
  const int32_t result = StreamLoadObject(stream, &object, Parent());
  // The type is checked before the cast; an object of another type is released below, and a read
  // that otherwise succeeded then answers kErrLoadFailed.
  if (object != nullptr && object->GetType() == kTypeTextStyle) {
    style_ = static_cast<CTextStyle*>(object);
    return result;
  }
  if (object != nullptr) object->Release();
  return result < 0 ? result : kErrLoadFailed;
}

int32_t CTextStyleLink::Save(CStream* stream, SaveContext* context) {
  CLinkObj::Save(stream, context);
  if (IsUnused()) return 0;
  // GetPayload rather than style_, so a link in use that holds no style yet writes a default one.
  return StreamSaveObject(stream, static_cast<CTextStyle*>(GetPayload()), 0, context->value);
}

int32_t CTextStyleLink::SetPayload(void* payload) {
  if (payload == nullptr) return 0;
  auto* style = static_cast<CTextStyle*>(payload);
  // Setting the style already held must not release it, or the link would keep a dangling pointer.
  // No reference is added: the link takes over the caller's.
  if (style != style_) FreePayload();
  style_ = style;
  return 1;
}

void* CTextStyleLink::TakePayload() {
  CTextStyle* style = style_;
  style_ = nullptr;
  return style;
}

int32_t CTextStyleLink::FreePayload() {
  if (style_ != nullptr) style_->Release();
  style_ = nullptr;
  return 1;
}

int32_t CTextStyleLink::ComparePayload(void* payload) {
  if (style_ == nullptr || payload == nullptr) return 0;
  return CTextStyle::IsEqual(*style_, *static_cast<const CTextStyle*>(payload));
}

void* CTextStyleLink::GetPayload() {
  // An unused link gets no default style and answers null.
  if (style_ == nullptr && !IsUnused()) {
    style_ = new (std::nothrow) CTextStyle();
    if (style_ != nullptr) style_->SetParent(Parent());
  }
  return style_;
}

}  // namespace vexport
