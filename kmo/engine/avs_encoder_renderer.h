// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer of the disc encoder's path. The slideshow's worker hands it each finished frame
// or field as YUV floats; it sends them through a pipe to its own thread, which weaves the two
// fields of an interlaced frame, applies the antiflicker filter, makes 8-bit planes, resamples
// them to the disc's 720 columns with 4:2:0 chroma and writes each frame as a video packet
// (float64 time, int32 first-packet flag, int32 byte count, the bytes) to the encoder's handle.
#pragma once

#include <thread>
#include <vector>

#include "kmo/engine/slideshow_renderer.h"

class CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread {
 public:
  CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread() = default;
  ~CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread();
  CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread(const CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread&) =
      delete;
  CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread& operator=(
      const CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread&) = delete;

  // Takes a duplicate of the output handle (a previous one closed); antiflicker strength c above
  // 0 weighs each row pair's rows 3 / (c + 3) and c / (c + 3); norm 3 (PAL) puts the top field
  // first.
  void Setup(HANDLE output, BOOL interlaced, int norm, int antiflicker);
  // The pipe (10 MiB asked for) and the thread: E_UNEXPECTED while they exist, E_FAIL when the
  // thread cannot start, else S_OK.
  HRESULT StartThread();
  // Closes the pipe's write end and waits until the thread has written what the pipe held and
  // closed the output. S_OK.
  HRESULT StopThread();
  // One record into the pipe: E_UNEXPECTED without a pipe, E_FAIL when it is not written whole.
  HRESULT WriteFrame(double t, int width, int height, int count, const float* floats);

 private:
  HRESULT ConvertLoop();
  // Copies the frame's (or field's) rows into the line store; true when the frame is complete.
  bool Store(const std::vector<float>& input, int width, int height);
  void Convert(int width, int height);
  void WritePacket(double t, int height);

  std::thread m_thread;
  HANDLE m_hPipeWrite = nullptr;
  HANDLE m_hPipeRead = nullptr;
  BOOL m_bInterlaced = 0;
  BOOL m_bAntiflicker = 0;
  float m_fOwnWeight = 1, m_fOtherWeight = 0;
  BOOL m_bTopFieldFirst = 0;
  HANDLE m_hOutput = nullptr;
  int m_nFrame = 0;
  BOOL m_bFirstPacket = 1;
  BOOL m_bLineStoreFresh = 1;
  std::vector<float> m_LineStore;
  BOOL m_bYUVDirty = 1;
  std::vector<BYTE> m_Planar;
  std::vector<BYTE> m_Output;
};

class CSlideshowRenderer_AVSEncoder : public CSlideshowRenderer {
 public:
  // Of the slideshow whose frames it takes, which outlives it.
  CSlideshowRenderer_AVSEncoder(const SSlideshowFrameFormat* format, BOOL interlaced);

  // The encoder's handle and the video's norm and antiflicker strength, before the run; the
  // aspect is not used.
  void SetOutput(HANDLE output, int norm, int aspect, int antiflicker);
  // The frame's floats into the pipe; S_FALSE.
  HRESULT PushFrame(double t, CSlideshowBuffer* buffer) override;

 protected:
  HRESULT OnOpen() override;
  HRESULT OnClose() override;

 private:
  BOOL m_bInterlaced;
  CSlideshowRenderer_AVSEncoder_ResizeAndConvertThread m_Thread;
};
