// SPDX-License-Identifier: GPL-3.0-or-later
// The reference-counted base of every persistent thing of the pack's document model, and the
// stored type codes that name each class in a stream.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win/types.h"

namespace vexport {

class CStream;
struct LoadContext;
struct SaveContext;

// Stored type codes of the classes the object factory makes (only the low 16 bits count).
enum ObjectType : uint32_t {
  kTypeObjBase = 1,
  kTypeLinkObj = 512,
  kTypeLinkBmp = 513,
  kTypeTextStyleLink = 514,
  kTypeStdNode = 768,
  kTypeLinkNode = 769,
  kTypeObjBaseNode = 770,
  kTypeMemNode = 771,
  kTypeUnionNode = 772,
  kTypeNoRefNode = 773,
  kTypeStdServer = 784,
  kTypeUnionServer = 785,
};

class CObjBase {
 public:
  CObjBase() = default;
  CObjBase(const CObjBase&) = delete;
  CObjBase& operator=(const CObjBase&) = delete;
  virtual ~CObjBase() = default;

  // The count after the interlocked change; at zero Release deletes the object.
  virtual ULONG AddRef();
  virtual ULONG Release();
  // The parent is not counted.
  virtual void SetParent(CObjBase* parent);
  // The base marks the object valid and reads nothing; overrides call it first.
  virtual int32_t Load(CStream* stream, LoadContext* context);
  // The base writes nothing.
  virtual int32_t Save(CStream* stream, SaveContext* context);
  // The version stored beside the type code.
  virtual uint32_t GetVersion();
  virtual uint32_t GetType();

  CObjBase* Parent() const { return parent_; }
  bool IsValid() const { return valid_ != 0; }
  ULONG References() const { return static_cast<ULONG>(references_.load()); }

 protected:
  void SetValid(bool valid) { valid_ = valid ? 1 : 0; }

 private:
  std::atomic<int32_t> references_{1};
  CObjBase* parent_ = nullptr;
  int32_t valid_ = 0;
};

// A new object of the class of the code's low 16 bits (one reference), its parent set; null for
// an unassigned code, for a class not in this pack yet, or when memory runs out.
CObjBase* CreateObjectByType(CObjBase* parent, uint32_t code);

// Makes a new object of a class the model does not hold itself (a drawing object), or null.
using ObjectClassMaker = CObjBase* (*)();
// The factory makes the code's objects with `maker` from now on; the drawing objects' files
// register their classes so as they start. Answers true.
bool RegisterObjectClass(uint32_t code, ObjectClassMaker maker);

}  // namespace vexport
