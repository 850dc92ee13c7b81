// SPDX-License-Identifier: GPL-3.0-or-later
// The base of everything that belongs to one slideshow, and the frame format that the
// slideshow gives its objects: the frame size and the colour model of its buffers.
#pragma once

#include "kmo/engine/color_model.h"
#include "kmo/engine/kmo_object.h"

// Owned by the slideshow, which outlives its objects.
struct SSlideshowFrameFormat {
  int nFrameWidth = 768;
  int nFrameHeight = 576;
  int nColorModel = CM_RGB;
};

class CSlideshowObjectBase : public CKmoObject {
 public:
  // Not referenced: the owner outlives the object. None for an object of no slideshow.
  explicit CSlideshowObjectBase(const SSlideshowFrameFormat* format) : m_pFormat(format) {}

  const SSlideshowFrameFormat* GetFrameFormat() const { return m_pFormat; }

 private:
  const SSlideshowFrameFormat* m_pFormat;
};
