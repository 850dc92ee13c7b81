// SPDX-License-Identifier: GPL-3.0-or-later
// Output devices: where a view draws. A direct device draws straight into a device context that
// somebody else owns (a printer page, a metafile, a caller's DC); a bitmap device draws into a
// 24-bit bottom-up DIB section, one pixel wider and higher than the view, and copies what was
// drawn to the window in pieces.
//
// Two locks guard a bitmap device: the buffer lock (recursive) guards the bitmap, the device
// lock (a mutex) the window. They are always taken in that one order, buffer then device: a
// flush holds the buffer lock and then takes the device lock, and nothing waits for the buffer
// lock while it holds the device lock (UnlockDevice's flush only tries it, and when the buffer
// is busy it flushes after giving the device lock back).
#pragma once

#include <cstdint>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/ui/user.h"
#include "platform/win/sync.h"
#include "vexport/view/mapper.h"

namespace vexport::view {

// How a view draws, as the view sets it: the device kind (1 screen, 3 to 6 printer kinds, 3
// being a PostScript printer), the colour selector or separation plate, the clip mode of fills,
// a value only passed on, and the output mode.
struct DeviceType {
  int32_t kind = 1;
  int32_t plate = 1;
  int32_t clip_mode = 1;
  int32_t passed_on = 1;
  int32_t output_mode = 0;
};

// What a bitmap device hands to code that writes pixels directly, laid out as the device holds it.
struct DeviceBuffer {
  HBITMAP bitmap = nullptr;
  void* bits = nullptr;
  BITMAPINFOHEADER header{};
};

class CDestDevice : public CObjBase {
 public:
  CDestDevice();
  ~CDestDevice() override;

  int32_t GetType() const override { return 1; }
  virtual HDC GetBufferDC() = 0;
  virtual HDC GetDeviceDC() = 0;
  virtual void ReleaseDeviceDC(HDC dc) = 0;
  virtual int32_t ClearDevice(COLORREF colour, HRGN region) = 0;
  virtual int32_t ClearBuffer(COLORREF colour, HRGN region) = 0;
  virtual int32_t FlushBufferWith(const RECT* rect, HRGN region, int32_t defer, int32_t wait) = 0;
  virtual void FlushBuffer(int32_t wait) = 0;
  virtual int32_t ScrollDevice(int32_t dx, int32_t dy, HRGN region) = 0;
  virtual int32_t ScrollBuffer(int32_t dx, int32_t dy) = 0;
  virtual DeviceBuffer* GetBuffer() = 0;
  virtual void LockDevice();
  virtual void UnlockDevice(int32_t flush);
  virtual int32_t TryLockDevice();
  virtual void LockBuffer();
  virtual void UnlockBuffer();
  virtual int32_t TryLockBuffer() { return 0; }

  CScrMapper* GetMapper() const { return mapper_; }
  DeviceType* GetDeviceType() { return &device_type_; }

 protected:
  // Fills `box` of `dc` with a solid brush of the colour.
  static void FillBox(HDC dc, const RECT& box, COLORREF colour);
  // The flush that UnlockDevice asks for, while the device lock is still held; false when it
  // could not run without waiting for the buffer lock and has to follow the release instead.
  virtual bool FlushUnderDeviceLock() {
    FlushBuffer(0);
    return true;
  }

  CRITICAL_SECTION buffer_lock_;
  HANDLE device_lock_;
  CScrMapper* mapper_ = nullptr;
  DeviceType device_type_;
};

class CDirectDevice : public CDestDevice {
 public:
  CDirectDevice(HDC target, CScrMapper* mapper);

  int32_t GetType() const override { return 0x501; }
  HDC GetBufferDC() override { return target_; }
  HDC GetDeviceDC() override { return target_; }
  void ReleaseDeviceDC(HDC) override {}
  int32_t ClearDevice(COLORREF colour, HRGN region) override;
  int32_t ClearBuffer(COLORREF colour, HRGN region) override { return ClearDevice(colour, region); }
  int32_t FlushBufferWith(const RECT*, HRGN, int32_t, int32_t) override { return 0; }
  void FlushBuffer(int32_t) override {}
  int32_t ScrollDevice(int32_t, int32_t, HRGN) override { return 0; }
  int32_t ScrollBuffer(int32_t, int32_t) override { return 0; }
  DeviceBuffer* GetBuffer() override { return nullptr; }
  // Both locks are the one mutex.
  void LockBuffer() override { LockDevice(); }
  void UnlockBuffer() override { UnlockDevice(1); }
  int32_t TryLockBuffer() override { return TryLockDevice(); }

 private:
  HDC target_;
};

class CBmpScrDevice : public CDestDevice {
 public:
  CBmpScrDevice() = default;
  ~CBmpScrDevice() override;

  int32_t Init(CScrMapper* mapper, HWND window, const SIZE* size);
  int32_t ChangeSize(const SIZE* size);
  void ReleaseBmp();

  int32_t GetType() const override { return 0x500; }
  HDC GetBufferDC() override;
  HDC GetDeviceDC() override { return GetDC(window_); }
  void ReleaseDeviceDC(HDC dc) override { ReleaseDC(window_, dc); }
  int32_t ClearDevice(COLORREF colour, HRGN region) override;
  int32_t ClearBuffer(COLORREF colour, HRGN region) override;
  int32_t FlushBufferWith(const RECT* rect, HRGN region, int32_t defer, int32_t wait) override;
  void FlushBuffer(int32_t wait) override;
  int32_t ScrollDevice(int32_t dx, int32_t dy, HRGN region) override;
  int32_t ScrollBuffer(int32_t dx, int32_t dy) override;
  DeviceBuffer* GetBuffer() override { return &buffer_; }
  void LockDevice() override;
  void UnlockDevice(int32_t flush) override;
  int32_t TryLockDevice() override;

  bool IsPending() const { return pending_; }
  RECT PendingRect() const { return pending_rect_; }

 protected:
  bool FlushUnderDeviceLock() override;

 private:
  void DropPending();
  void CopyPendingTo(HDC dc);
  void MoveBits(int32_t dx, int32_t dy);

  HWND window_ = nullptr;
  DeviceBuffer buffer_;
  RECT pending_rect_{};
  HRGN pending_region_ = nullptr;
  bool pending_ = false;
  HDC buffer_dc_ = nullptr;
  HGDIOBJ buffer_dc_previous_ = nullptr;
};

}  // namespace vexport::view
