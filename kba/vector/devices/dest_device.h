// SPDX-License-Identifier: GPL-3.0-or-later
// Output devices: what a view of the page engine draws on. `CDestDevice` owns the two locks that
// keep a view's render thread and the user-interface thread apart (the buffer lock, a critical
// section, and the device lock, an unnamed mutex), knows the view's mapper and carries the device
// description every draw context made for it receives. `CDirectDevice` draws straight into a
// device context its owner supplies; `CBmpScrDevice` (bitmap_screen_device.h) is a window's
// double buffer.
//
// Lock order: the buffer lock first, then the device lock. Both are re-entrant for the thread
// that holds them, and every unlock first flushes GDI so that drawing has reached the bitmap
// before another thread reads it. A device owns its locks and handles: it cannot be copied.
#pragma once

#include <mutex>

#include "kba/node_server.h"
#include "kba/vector/model/view_mapper.h"
#include "kba/vector/objects/device_type.h"
#include "platform/gdi/dc.h"
#include "platform/win/sync.h"

// The device description a device starts with: a window with bit 0x400 (and 0x200 when the
// user-interface setting 47 is on), composite colour, quality class 5, supersampled by 4.
constexpr uint32_t kDeviceStartKind = 0x401;
constexpr uint32_t kDeviceSettingKindBit = 0x200;
constexpr uint32_t kDeviceSettingItem = 47;
constexpr uint32_t kDeviceStartColorModel = 1;
constexpr uint32_t kDeviceStartQuality = 5;
constexpr uint32_t kDeviceStartRaster = 0x20004;

class CDestDevice : public CObjBase {
 public:
  CDestDevice(const CDestDevice&) = delete;
  CDestDevice& operator=(const CDestDevice&) = delete;
  // Deletes the buffer lock and closes the device lock.
  ~CDestDevice() override;

  virtual HDC GetBufferDC() = 0;
  virtual HDC GetDeviceDC() = 0;
  virtual void ReleaseDeviceDC(HDC dc) = 0;
  virtual int ClearDevice(COLORREF color, HRGN region) = 0;
  virtual int ClearBuffer(COLORREF color, HRGN region) = 0;
  virtual int FlushBufferWith(HRGN region, int defer_only, int wait) = 0;
  virtual void FlushBuffer(int wait) = 0;
  virtual int ScrollDevice(int dx, int dy, HRGN region) = 0;
  virtual int ScrollBuffer(int dx, int dy) = 0;
  virtual void* GetBuffer() = 0;
  // Waits for the device lock without a time limit.
  virtual void LockDevice();
  // With `flush` non-zero FlushBuffer(0) first; then GDI is flushed and the lock released.
  virtual void UnlockDevice(int flush);
  // 1 when the device lock could be taken at once, else 0.
  virtual int TryLockDevice();
  virtual void LockBuffer();
  // GDI is flushed, then the buffer lock left.
  virtual void UnlockBuffer();
  // Takes nothing: 0.
  virtual int TryLockBuffer();

  CMapper* Mapper() const { return mapper_; }
  // The kind record is read by the view's drawing thread while the window's thread may change
  // it (the redraw quality, the tool-feedback kind bit): each read and write is whole.
  tagDEVICETYPE DeviceType() const {
    const std::lock_guard held(device_type_lock_);
    return device_type_;
  }
  void SetDeviceType(const tagDEVICETYPE& type) {
    const std::lock_guard held(device_type_lock_);
    device_type_ = type;
  }

 protected:
  explicit CDestDevice(CMapper* mapper);
  void SetMapper(CMapper* mapper) { mapper_ = mapper; }
  // Takes the buffer lock only when no other thread holds it.
  bool TryEnterBufferLock() { return TryEnterCriticalSection(&buffer_lock_) != FALSE; }

 private:
  CRITICAL_SECTION buffer_lock_;
  HANDLE device_lock_;
  CMapper* mapper_;  // not owned
  mutable std::mutex device_type_lock_;
  tagDEVICETYPE device_type_;  // guarded by device_type_lock_
};

// Draws straight into a device context that its owner keeps; it has one lock, the device lock.
class CDirectDevice : public CDestDevice {
 public:
  CDirectDevice(HDC dc, CMapper* mapper);

  HDC GetBufferDC() override { return dc_; }
  HDC GetDeviceDC() override { return dc_; }
  void ReleaseDeviceDC(HDC) override {}
  // Fills the mapper's whole client rectangle under the device lock, whatever the region; 1.
  int ClearDevice(COLORREF color, HRGN region) override;
  int ClearBuffer(COLORREF color, HRGN region) override { return ClearDevice(color, region); }
  // There is no buffer: nothing to flush, scroll or hand out.
  int FlushBufferWith(HRGN, int, int) override { return 0; }
  void FlushBuffer(int) override {}
  int ScrollDevice(int, int, HRGN) override { return 0; }
  int ScrollBuffer(int, int) override { return 0; }
  void* GetBuffer() override { return nullptr; }
  void LockBuffer() override { LockDevice(); }
  void UnlockBuffer() override { UnlockDevice(1); }
  int TryLockBuffer() override { return TryLockDevice(); }

 private:
  HDC dc_;  // not owned
};

// Fills the DC's clip box intersected with `rect` (the rectangle itself when the clip box is
// empty or cannot be read) with a solid brush of the colour, the rectangle's corners inclusive.
// Nothing without a rectangle.
void FillClipBoxWithColor(HDC dc, COLORREF color, const RECT* rect);
