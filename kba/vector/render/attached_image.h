// SPDX-License-Identifier: GPL-3.0-or-later
// An image over a bitmap that someone else owns, so that a draw context can draw into its
// pixels: the image goes with the holder, the bitmap stays.
#pragma once

#include "kba/kim.h"
#include "kba/kim_drawing.h"

class AttachedImage {
 public:
  explicit AttachedImage(HBITMAP bitmap) : image_(bitmap ? KIMCreateImageAttach(bitmap) : 0) {}
  ~AttachedImage() {
    if (image_) KIMDeleteImageDetach(image_);
  }
  AttachedImage(const AttachedImage&) = delete;
  AttachedImage& operator=(const AttachedImage&) = delete;
  HIMAGE get() const { return image_; }

 private:
  HIMAGE image_;
};
