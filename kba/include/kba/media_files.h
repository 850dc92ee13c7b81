// SPDX-License-Identifier: GPL-3.0-or-later
// Audio and video files as the media loader hands them out (load kinds 5 and 6): an object
// that knows its file's duration and gives video frames, decoded through FFmpeg's libraries.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

// {6F2B5D1E-7A43-4C8E-9B1D-3E5A0C7F2D48}
DEFINE_GUID(IID_IKdaMediaFile, 0x6F2B5D1E, 0x7A43, 0x4C8E, 0x9B, 0x1D, 0x3E, 0x5A, 0x0C, 0x7F, 0x2D, 0x48);

struct IKdaMediaFile : IUnknown {
  // 5 an audio file, 6 a video file (the loaded record's kind).
  virtual HRESULT GetKind(uint32_t* kind) = 0;
  // The playing time in milliseconds; S_FALSE with 0 when the file does not tell.
  virtual HRESULT GetDuration(int64_t* milliseconds) = 0;
  // The video frame shown at the time, reduced to fit width x height (0 x 0: whole) as a
  // 24-bit image the caller frees; E_FAIL when there is no video or no frame there.
  virtual HRESULT GetFrame(int64_t milliseconds, int width, int height, HIMAGE* frame) = 0;
};
