// SPDX-License-Identifier: GPL-3.0-or-later
// Audio and video files as the media loader hands them out (load kinds 5 and 6): an object
// that knows its file's duration and gives video frames, decoded through FFmpeg's libraries,
// and plays the file (IKdaMediaPlayer, queried from it).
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

// The sound server dropped the player's sound (see IKdaMediaPlayer::GetState).
constexpr HRESULT KDA_E_MEDIA_SOUND_LOST = static_cast<HRESULT>(0xE0000490);

// {9C4E1A7B-2D58-4F03-A6E9-51B7D8C3F260}
DEFINE_GUID(IID_IKdaMediaPlayer, 0x9C4E1A7B, 0x2D58, 0x4F03, 0xA6, 0xE9, 0x51, 0xB7, 0xD8, 0xC3, 0xF2, 0x60);

// Playing an audio or video object, queried from its IKdaMediaFile. The object opens its file
// stopped at the start with the first frame ready; the sound goes to the user's sound server
// and leads the clock, and without a server the video plays on the system clock. Positions
// are seconds from the file's start.
struct IKdaMediaPlayer : IUnknown {
  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  // Halts and rewinds to the start.
  virtual HRESULT Stop() = 0;
  // 0 stopped, 1 paused, 2 running (also when played to the end); the change of a call above
  // has taken effect on return, so `timeout_ms` bounds no wait. Answers KDA_E_MEDIA_SOUND_LOST,
  // with the state, once the sound server dropped the sound: a file without video then ends,
  // paused where its sound stopped, and a video plays on silently. Run after a pause plays on
  // with a new stream; a seek or a stop clears it.
  virtual HRESULT GetState(int32_t timeout_ms, int32_t* state) = 0;
  virtual HRESULT GetDuration(double* seconds) = 0;
  // Within 0 ... the duration; at the duration once everything was played.
  virtual HRESULT GetCurrentPosition(double* seconds) = 0;
  // Moves to the time (clamped to the file), showing the frame there.
  virtual HRESULT PutCurrentPosition(double seconds) = 0;
  // The video's own size; E_NOINTERFACE for a file without video.
  virtual HRESULT GetVideoSize(int* width, int* height) = 0;
  // The frame shown last, as a 32-bit image the caller frees; E_FAIL before the first,
  // E_NOINTERFACE without video.
  virtual HRESULT GetCurrentImage(HIMAGE* image) = 0;
  // The video window: a hidden child of the first owner (moved to each later one), placed in
  // its owner's client coordinates, painting each frame stretched over itself. Called on the
  // owner's thread; E_NOINTERFACE without video, E_FAIL before an owner.
  virtual HRESULT PutOwner(HWND owner) = 0;
  virtual HRESULT SetWindowPosition(int left, int top, int width, int height) = 0;
  virtual HRESULT PutVisible(BOOL visible) = 0;
  // The window (null: none) that receives the video window's mouse and keyboard messages as
  // they are, so that a click on the video reaches the control showing it.
  virtual HRESULT PutMessageDrain(HWND drain) = 0;
};
