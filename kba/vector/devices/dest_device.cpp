// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/devices/dest_device.h"

#include "kba/vector/devices/solid_fill.h"
#include "kba/vector/engine/ui_manager.h"
#include "platform/gdi/region.h"
#include "platform/ui/user.h"

namespace {

// Supplies what the output devices share: the starting device type, the two locks, and a fill
// limited to a DC's clip box. Device locking goes through a mutex and buffer locking through a
// critical section, and both unlocks flush GDI before letting go. The direct device has its single
// clear here, done under the device lock.
tagDEVICETYPE StartType() {
  const uint32_t kind = kDeviceStartKind | (KvdGetDialogData(kDeviceSettingItem) ? kDeviceSettingKindBit : 0);
  return {kind, kDeviceStartColorModel, kDeviceStartQuality, kDeviceStartRaster};
}

}  // namespace

CDestDevice::CDestDevice(CMapper* mapper)
    : device_lock_(CreateMutexW(nullptr, FALSE, nullptr)), mapper_(mapper), device_type_(StartType()) {
  InitializeCriticalSection(&buffer_lock_);
}

CDestDevice::~CDestDevice() {
  DeleteCriticalSection(&buffer_lock_);
  if (device_lock_) CloseHandle(device_lock_);
}

void CDestDevice::LockDevice() { WaitForSingleObject(device_lock_, INFINITE); }

void CDestDevice::UnlockDevice(int flush) {
  // Runs while the mutex is still held, so a flush that takes the device lock re-enters it.
  if (flush) FlushBuffer(0);
  GdiFlush();
  ReleaseMutex(device_lock_);
}

int CDestDevice::TryLockDevice() {
  const DWORD result = WaitForSingleObject(device_lock_, 0);
  // An abandoned mutex, whose owning thread ended without releasing it, is also acquired by this
  // wait and must be released like any other.
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED ? 1 : 0;
}

void CDestDevice::LockBuffer() { EnterCriticalSection(&buffer_lock_); }

void CDestDevice::UnlockBuffer() {
  GdiFlush();
  LeaveCriticalSection(&buffer_lock_);
}

int CDestDevice::TryLockBuffer() { return 0; }

CDirectDevice::CDirectDevice(HDC dc, CMapper* mapper) : CDestDevice(mapper), dc_(dc) {}

int CDirectDevice::ClearDevice(COLORREF color, HRGN /*region*/) {
  LockDevice();
  if (Mapper()) {
    RECT client;
    Mapper()->GetClient(&client);
    FillInclusive(dc_, color, client);
  }
  UnlockDevice(0);
  return 1;
}

void FillClipBoxWithColor(HDC dc, COLORREF color, const RECT* rect) {
  if (!rect) return;
  RECT box;
  const int clip = GetClipBox(dc, &box);
  if (clip == ERROR || clip == NULLREGION || IsRectEmpty(&box)) {
    FillInclusive(dc, color, *rect);
    return;
  }
  RECT target;
  // A box of 0 to 100 and a rectangle of 50 to 200 across fill from 50 to 100; without overlap
  // nothing is drawn.
  if (IntersectRect(&target, &box, rect)) FillInclusive(dc, color, target);
}
