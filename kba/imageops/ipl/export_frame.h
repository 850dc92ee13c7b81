// SPDX-License-Identifier: GPL-3.0-or-later
// The frame of the IPL exports: an IplImage header over a bitmap-core image's own rows
// (bottom row first in memory), with an optional region from a picture rectangle, released
// when the frame ends. The pixels stay the image's.
#pragma once

#include <initializer_list>

#include "kba/imageops/ipl/ipl_image.h"
#include "kba/kim.h"
#include "platform/win/types.h"

class IplImageFrame {
 public:
  // A header for the image, or none (Get() null) for a null image, 4 bits per pixel, an image
  // without pixels or a header the layer refused. 32-bit images are wrapped as four 8-bit
  // channels, so each pixel's four bytes are addressed as they lie. `alpha` names the header
  // "Gray"/"GRAY".
  explicit IplImageFrame(HIMAGE image, int origin = 0, bool alpha = false);
  ~IplImageFrame();
  IplImageFrame(const IplImageFrame&) = delete;
  IplImageFrame& operator=(const IplImageFrame&) = delete;

  IplImage* Get() const { return header_; }
  // Gives the header a region from a picture rectangle (all edges included, y downwards):
  // columns min(left, right) on, rows counted from the bottom. False without memory.
  bool SetRegion(const RECT& rectangle);

 private:
  IplImage* header_ = nullptr;
  IplROI* roi_ = nullptr;
};

// Runs a layer operation over frames that must all hold a header: 1 when the operation left
// no status, else 0 with the status cleared; 0 too when a frame has no header or the operation
// ran out of memory. Nothing thrown leaves it.
template <typename Operation>
int IplRunExport(std::initializer_list<const IplImageFrame*> frames, Operation operation) {
  for (const IplImageFrame* frame : frames) {
    if (!frame->Get()) return 0;
  }
  iplSetErrStatus(0);
  try {
    operation();
  } catch (...) {
    iplSetErrStatus(-4);
  }
  const int status = ownGetErrStatus();
  if (status != 0) iplSetErrStatus(0);
  return status == 0 ? 1 : 0;
}

// The IPL channel count and depth of a bitmap-core depth: 1 -> (1, 1), 8 -> (1, 8),
// 16 -> (1, 16), 48 -> (3, 16), 4 -> refused (0, outputs unchanged), any other -> (3, 8).
int KimBppToIplFormat(int bits_per_pixel, int* channels, int* depth);
