// SPDX-License-Identifier: GPL-3.0-or-later
// The items of a data manager: a use count (the number of objects that refer to the item by
// its index) and one shared payload, which the kinds of link define.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "vexport/model/obj_base.h"

namespace vexport {

class CLinkObj : public CObjBase {
 public:
  uint32_t GetType() override { return kTypeLinkObj; }
  // The stored form is the use count; the payload is stored by the store that owns the item.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;

  // The plain link holds no payload: every payload operation answers 0.
  virtual int32_t SetPayload(void* payload);
  virtual void* TakePayload();
  virtual int32_t FreePayload();
  // Nonzero when the held payload equals `payload`.
  virtual int32_t ComparePayload(void* payload);
  virtual void* GetPayload();

  void AddUse() { ++use_count_; }
  // 0 without change at a count of 0; at the drop to 0 the payload is freed (answers 0); else 1.
  int32_t ReleaseUse();
  bool IsUnused() const { return use_count_ == 0; }
  uint32_t UseCount() const { return use_count_; }

 private:
  uint32_t use_count_ = 0;
};

}  // namespace vexport

namespace vexport {

// A link whose payload is an image of the bitmap core, compared by header, palette and pixels;
// destroying the link deletes its image.
class CLinkBmp : public CLinkObj {
 public:
  ~CLinkBmp() override;
  uint32_t GetType() override { return kTypeLinkBmp; }
  // Stores the image only when none is held.
  int32_t SetPayload(void* payload) override;
  void* TakePayload() override;
  // Keeps the handle when the bitmap core refuses the delete.
  int32_t FreePayload() override;
  int32_t ComparePayload(void* payload) override;
  void* GetPayload() override { return reinterpret_cast<void*>(image_); }

 private:
  HIMAGE image_ = 0;
};

}  // namespace vexport

namespace vexport {

class CTextStyle;

// A link whose payload is a text style, compared by text-style equality; in use, the style is
// stored with the link. Destroying the link deletes its style.
class CTextStyleLink : public CLinkObj {
 public:
  ~CTextStyleLink() override;
  uint32_t GetType() override { return kTypeTextStyleLink; }
  // The use count; when it is not 0, the style as an object block (its parent the link's).
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  // Keeps a non-null style; a different style held before is deleted.
  int32_t SetPayload(void* payload) override;
  void* TakePayload() override;
  int32_t FreePayload() override;
  int32_t ComparePayload(void* payload) override;
  // In use without a style, a default style is made and kept.
  void* GetPayload() override;

 private:
  CTextStyle* style_ = nullptr;
};

}  // namespace vexport
