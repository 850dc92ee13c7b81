// SPDX-License-Identifier: GPL-3.0-or-later
// What a slideshow hands its finished frames to. The frame loop opens the renderer when a run
// begins and closes it after the last frame; a renderer that keeps a pool of buffers lends one
// for each frame and takes it back with the frame.
#pragma once

#include "kmo/engine/slideshow_buffer.h"
#include "kmo/engine/slideshow_object.h"

class CSlideshowRenderer : public CSlideshowObject {
 public:
  using CSlideshowObject::CSlideshowObject;

  // The frame (or field) of time t in a buffer the loop made; the renderer takes its own
  // reference when it keeps it. E_NOTIMPL for a renderer that takes no such frames.
  virtual HRESULT PushFrame(double t, CSlideshowBuffer* buffer);
  // Nonzero when the renderer lends the buffers the frames are drawn into.
  virtual int LendsBuffers() { return 0; }
  // A lent buffer with one reference for the caller.
  virtual HRESULT BorrowBuffer(CSlideshowBuffer** buffer);
  // A lent buffer back with the frame of time t drawn into it.
  virtual HRESULT PushBorrowedFrame(double t, CSlideshowBuffer* buffer);
};
