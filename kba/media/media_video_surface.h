// SPDX-License-Identifier: GPL-3.0-or-later
// The surface of a playing video: the frame shown last, kept as a bottom-up 32-bit image, and
// the child window that paints it inside its owner.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "kba/kim.h"
#include "platform/media/player.h"
#include "platform/ui/user.h"

class CKdaVideoSurface : public kp::media::VideoTarget {
 public:
  CKdaVideoSurface() = default;
  ~CKdaVideoSurface() override;
  CKdaVideoSurface(const CKdaVideoSurface&) = delete;
  CKdaVideoSurface& operator=(const CKdaVideoSurface&) = delete;

  // On the player's video thread: keeps the frame and asks the window to paint it.
  void OnFrame(const kp::media::VideoFrame& frame) override;
  // A copy of the frame shown last, or 0 before the first.
  HIMAGE Image();

  // The window, made hidden as a child of the first owner and moved to each later one; a
  // null owner leaves it where it is. On the owner's thread, as are the calls below.
  bool SetOwner(HWND owner);
  bool Place(int left, int top, int width, int height);
  bool Show(bool visible);
  // The window that receives the video window's mouse and keyboard messages (null: none).
  void SetDrain(HWND drain) { drain_ = drain; }
  HWND drain() const { return drain_; }
  HWND window() const { return window_; }

  // Paints the frame stretched over the window's client area.
  void Paint(HDC dc, const RECT& client);

 private:
  std::mutex lock_;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;  // bottom-up rows of width_ * 4 bytes
  HWND window_ = nullptr;        // set and cleared on the owner's thread only
  HWND drain_ = nullptr;
  std::atomic<HWND> notify_{nullptr};
};
