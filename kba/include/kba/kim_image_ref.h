// SPDX-License-Identifier: GPL-3.0-or-later
// The owner of one reference of an image, which a caller of the bitmap core frees with
// KIMDeleteImage.
#pragma once

#include "kba/kim.h"

// Owns one reference of an image until Detach(): an image under construction is released when
// a later step fails.
class KimImageRef {
 public:
  explicit KimImageRef(HIMAGE image = 0) : image_(image) {}
  ~KimImageRef() { KIMDeleteImage(image_); }
  KimImageRef(const KimImageRef&) = delete;
  KimImageRef& operator=(const KimImageRef&) = delete;

  HIMAGE Get() const { return image_; }
  explicit operator bool() const { return image_ != 0; }
  HIMAGE Detach() {
    const HIMAGE image = image_;
    image_ = 0;
    return image;
  }
  // Releases the image held and holds another.
  void Reset(HIMAGE image = 0) {
    KIMDeleteImage(image_);
    image_ = image;
  }

 private:
  HIMAGE image_;
};
