// SPDX-License-Identifier: GPL-3.0-or-later
// One shared reference to a bitmap-core image: copies take another reference on the same
// image (never a copy of its data), and the last holder gives it back.
#pragma once

#include <utility>

#include "kba/kim.h"

class CKluSharedImage {
 public:
  CKluSharedImage() = default;
  // Takes over a reference the caller holds.
  static CKluSharedImage Adopt(HIMAGE image) {
    CKluSharedImage shared;
    shared.image_ = image;
    return shared;
  }
  // A new reference to the image, none (0) when it cannot be taken.
  static CKluSharedImage Share(HIMAGE image) { return Adopt(image ? KIMCreateImageFrom(image, 1) : 0); }
  CKluSharedImage(const CKluSharedImage& other) : image_(other.image_ ? KIMCreateImageFrom(other.image_, 1) : 0) {}
  CKluSharedImage(CKluSharedImage&& other) noexcept : image_(std::exchange(other.image_, 0)) {}
  CKluSharedImage& operator=(CKluSharedImage other) noexcept {
    std::swap(image_, other.image_);
    return *this;
  }
  ~CKluSharedImage() { KIMDeleteImage(image_); }

  HIMAGE Get() const { return image_; }
  explicit operator bool() const { return image_ != 0; }
  HIMAGE Detach() { return std::exchange(image_, 0); }

 private:
  HIMAGE image_ = 0;
};
