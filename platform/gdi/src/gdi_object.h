// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing-object layer. Every HGDIOBJ names a slot of one lock-protected table of
// reference-counted objects; each kind of object (bitmap, palette, later pen, brush, font,
// region) is a small class deriving from kp::gdi::Object. Code that works on an object
// looks it up for the time of the work and holds the shared pointer, so an object deleted
// meanwhile stays alive until that work ends, and a stale handle never reaches it.
#pragma once

#include <memory>

#include "platform/win/errors.h"
#include "platform/win/types.h"

namespace kp::gdi {

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // OBJ_BITMAP, OBJ_PAL, ...
  virtual DWORD Type() const = 0;
  // What GetObjectW writes: the bytes written to `out`, the bytes needed when `out` is
  // null, 0 when `size` is too small.
  virtual int Describe(int size, void* out) const = 0;
  // What GetObjectA writes; it differs from the wide form only for fonts.
  virtual int DescribeNarrow(int size, void* out) const { return Describe(size, out); }
};

// Adds an object to the table and answers its handle; null with ERROR_NOT_ENOUGH_MEMORY
// when the table is full.
HGDIOBJ InsertObject(std::shared_ptr<Object> object);
// The object a handle names; null with ERROR_INVALID_HANDLE for a null, deleted or stale
// handle.
std::shared_ptr<Object> LookupObject(HGDIOBJ handle);
// Takes the object out of the table and hands it back, so that it is destroyed after the
// table's lock is released; null with ERROR_INVALID_HANDLE when the handle names nothing.
std::shared_ptr<Object> RemoveObject(HGDIOBJ handle);

// As LookupObject, but also null with ERROR_INVALID_HANDLE when the object is not a T.
template <class T>
std::shared_ptr<T> LookupObjectAs(HGDIOBJ handle) {
  auto object = LookupObject(handle);
  if (!object) return nullptr;
  auto typed = std::dynamic_pointer_cast<T>(std::move(object));
  if (!typed) SetLastError(ERROR_INVALID_HANDLE);
  return typed;
}

}  // namespace kp::gdi
