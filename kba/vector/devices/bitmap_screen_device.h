// SPDX-License-Identifier: GPL-3.0-or-later
// A window's double buffer: everything is drawn into an off-screen 24-bit DIB section one pixel
// larger than the client area each way, and the dirty part of it is copied (flushed) to the
// window, possibly later and from another thread than the one that drew. Only the accumulated
// region is copied, with one BitBlt clipped to it; scrolling moves the buffer's pixels in place.
#pragma once

#include "kba/vector/devices/dest_device.h"
#include "platform/gdi/bitmap.h"

// What GetBuffer hands out: the buffer bitmap, its pixels and its header, in this order.
struct tagSCREENBUFFER {
  HBITMAP bitmap;
  void* bits;
  BITMAPINFOHEADER header;  // 40 bytes, one plane, 24 bits per pixel
};

class CBmpScrDevice : public CDestDevice {
 public:
  CBmpScrDevice();
  // Under the buffer lock: the buffer DC, then the window's lock round, the bitmap and the
  // pending region.
  ~CBmpScrDevice() override;

  // Keeps the mapper and the window; with a window the result of ChangeSize, without one 1.
  int Init(CMapper* mapper, HWND window, SIZE& size);
  // A new white buffer of (cx + 1) x (cy + 1) pixels (2 for a size of 0); 1 when it was made,
  // else 0 and the device has no buffer.
  int ChangeSize(SIZE& size);
  void ReleaseBmp();
  void ReleaseBufferDC();
  // Takes the device lock and gives it back: the device keeps no window DC of its own.
  void ReleaseDirectDC();
  // Forgets the pending flush.
  void FreeFlushBuffer();

  // The memory DC holding the buffer, made on first use; no lock taken.
  HDC GetBufferDC() override;
  HDC GetDeviceDC() override;
  void ReleaseDeviceDC(HDC dc) override;
  int ClearDevice(COLORREF color, HRGN region) override;
  int ClearBuffer(COLORREF color, HRGN region) override;
  // Adds the region (null: the whole buffer) to what waits to be copied and, unless
  // `defer_only`, flushes; 1 when nothing is pending any more.
  int FlushBufferWith(HRGN region, int defer_only, int wait) override;
  // Copies what is pending to the window. Without `wait` it only tries the device lock, and
  // the flush stays pending when that is held elsewhere.
  void FlushBuffer(int wait) override;
  // Scrolls the window's content; with a region, the region is moved and receives everything
  // the caller must repaint.
  int ScrollDevice(int dx, int dy, HRGN region) override;
  // Moves the buffer's pixels in place (the uncovered strips keep their old content) and a
  // pending region with them.
  int ScrollBuffer(int dx, int dy) override;
  void* GetBuffer() override { return &buffer_; }
  // With `flush`, flushes only when the buffer lock is free: a drawing thread takes the window's
  // lock while it holds the buffer's, so waiting for the buffer here, with the window's lock
  // held, could leave both threads waiting for ever. A flush that finds the buffer busy stays
  // pending.
  void UnlockDevice(int flush) override;

  HWND Window() const { return window_; }
  int FlushPending() const { return flush_pending_; }
  HRGN FlushRegion() const { return flush_region_; }

 private:
  void ClearOn(HDC dc, COLORREF color, HRGN region);
  void CopyPending();

  HWND window_ = nullptr;
  tagSCREENBUFFER buffer_{};
  int flush_pending_ = 0;
  HRGN flush_region_ = nullptr;
  HDC buffer_dc_ = nullptr;
  HGDIOBJ buffer_dc_previous_ = nullptr;
};
