// SPDX-License-Identifier: GPL-3.0-or-later
// A memory DC drawing on one bitmap for the life of the object.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace kp::gdi {

// Selects the bitmap into a new memory DC and, at the end, selects it out again and deletes the
// DC. Get() is null when there was no bitmap or it could not be selected (a bitmap is selected
// into one DC at a time).
class BitmapDC {
 public:
  explicit BitmapDC(HBITMAP bitmap) : dc_(bitmap ? CreateCompatibleDC(nullptr) : nullptr) {
    previous_ = dc_ ? SelectObject(dc_, bitmap) : nullptr;
  }
  ~BitmapDC() {
    if (previous_) SelectObject(dc_, previous_);
    if (dc_) DeleteDC(dc_);
  }
  BitmapDC(const BitmapDC&) = delete;
  BitmapDC& operator=(const BitmapDC&) = delete;

  HDC Get() const { return previous_ ? dc_ : nullptr; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace kp::gdi
