// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/output_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kba/kim_drawing.h"
#include "kba/kim_formats.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/caret.h"

namespace vexport::view {

namespace {

// A flush copies no more than this many pixels from the buffer's origin on either axis.
constexpr LONG kFlushLimit = 3000;

RECT ClientOf(const CScrMapper* mapper) {
  RECT client;
  mapper->GetClient(&client);
  return client;
}

}  // namespace

// The mutex starts unowned. Like the critical section, it may be taken again by the thread that
// holds it, and the nested lock calls below depend on that.
CDestDevice::CDestDevice() : device_lock_(CreateMutexW(nullptr, FALSE, nullptr)) {
  InitializeCriticalSection(&buffer_lock_);
}

CDestDevice::~CDestDevice() {
  DeleteCriticalSection(&buffer_lock_);
  CloseHandle(device_lock_);
}

void CDestDevice::FillBox(HDC dc, const RECT& box, COLORREF colour) {
  // The old brush goes back into the DC before the new one is deleted, because a GDI object must
  // not be deleted while it is selected.
  const HBRUSH brush = CreateSolidBrush(colour);
  const HGDIOBJ previous = SelectObject(dc, brush);
  PatBlt(dc, box.left, box.top, std::abs(box.right - box.left), std::abs(box.bottom - box.top), PATCOPY);
  SelectObject(dc, previous);
  DeleteObject(brush);
}

void CDestDevice::LockDevice() { WaitForSingleObject(device_lock_, INFINITE); }

int32_t CDestDevice::TryLockDevice() { return WaitForSingleObject(device_lock_, 0) == WAIT_OBJECT_0 ? 1 : 0; }

void CDestDevice::UnlockDevice(int32_t flush) {
  // The hook runs while the mutex is still held. Only a requested flush that the hook could not
  // run is left for after the release.
  const bool flush_after = flush && !FlushUnderDeviceLock();
  // GDI batches calls per thread, so the batch is emptied before another thread can take the mutex
  // and draw.
  GdiFlush();
  ReleaseMutex(device_lock_);
  if (!flush_after) return;
  // The buffer was busy: flush now that nothing is held, in the one order (buffer, device).
  LockBuffer();
  FlushBuffer(1);
  UnlockBuffer();
}

void CDestDevice::LockBuffer() { EnterCriticalSection(&buffer_lock_); }

void CDestDevice::UnlockBuffer() {
  // Batched drawing has to reach the bitmap's memory before another thread may read or move the
  // bits.
  GdiFlush();
  LeaveCriticalSection(&buffer_lock_);
}

CDirectDevice::CDirectDevice(HDC target, CScrMapper* mapper) : target_(target) { mapper_ = mapper; }

// The region is ignored: the whole client area of the mapper is filled.
int32_t CDirectDevice::ClearDevice(COLORREF colour, HRGN) {
  LockDevice();
  FillBox(target_, ClientOf(mapper_), colour);
  UnlockDevice(0);
  return 1;
}

CBmpScrDevice::~CBmpScrDevice() {
  LockBuffer();
  if (buffer_dc_) {
    SelectObject(buffer_dc_, buffer_dc_previous_);
    DeleteDC(buffer_dc_);
    buffer_dc_ = nullptr;
  }
  UnlockBuffer();
  // Taking and giving back the mutex waits until a thread still using the window is done. The base
  // versions are named so that the caret is left alone.
  CDestDevice::LockDevice();
  CDestDevice::UnlockDevice(0);
  ReleaseBmp();
  if (pending_region_) DeleteObject(pending_region_);
}

// Without a window no bitmap is made, `size` is not read and the answer is still 1.
int32_t CBmpScrDevice::Init(CScrMapper* mapper, HWND window, const SIZE* size) {
  mapper_ = mapper;
  window_ = window;
  return window ? ChangeSize(size) : 1;
}

int32_t CBmpScrDevice::ChangeSize(const SIZE* size) {
  LockBuffer();
  ReleaseBmp();
  // A view 800 wide gets 801 columns; a size of 0 gives 2, so the bitmap is never made with a zero
  // side.
  const LONG width = size->cx ? size->cx + 1 : 2;
  const LONG height = size->cy ? size->cy + 1 : 2;
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB,
                                    static_cast<DWORD>(KIMCalcScanBytes(width, 24) * height), 0, 0, 0, 0};
  buffer_.header = info.bmiHeader;
  buffer_.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &buffer_.bits, nullptr, 0);
  if (!buffer_.bitmap) buffer_.bits = nullptr;
  const int32_t made = buffer_.bitmap ? 1 : 0;
  UnlockBuffer();
  return made;
}

void CBmpScrDevice::ReleaseBmp() {
  LockBuffer();
  // The DC goes with its bitmap: it must let go of the bitmap before the deletion, and the next
  // GetBufferDC then selects the new one.
  if (buffer_dc_) {
    GdiFlush();
    SelectObject(buffer_dc_, buffer_dc_previous_);
    DeleteDC(buffer_dc_);
    buffer_dc_ = nullptr;
  }
  if (buffer_.bitmap) DeleteObject(buffer_.bitmap);
  buffer_.bitmap = nullptr;
  buffer_.bits = nullptr;
  UnlockBuffer();
}

// Makes the DC on first use and keeps it until the bitmap is released, so its clip region and
// other settings last from call to call. It takes no lock itself; the callers here hold the buffer
// lock.
HDC CBmpScrDevice::GetBufferDC() {
  if (!buffer_dc_) {
    buffer_dc_ = CreateCompatibleDC(nullptr);
    buffer_dc_previous_ = buffer_.bitmap ? SelectObject(buffer_dc_, buffer_.bitmap) : nullptr;
  }
  return buffer_dc_;
}

int32_t CBmpScrDevice::ClearDevice(COLORREF colour, HRGN region) {
  LockDevice();
  const HDC dc = GetDeviceDC();
  RECT box = ClientOf(mapper_);
  if (region) {
    SelectClipRgn(dc, region);
    // The fill shrinks to the box around the clip, and the clip itself trims it to the region's
    // shape.
    GetClipBox(dc, &box);
  }
  FillBox(dc, box, colour);
  if (region) SelectClipRgn(dc, region);
  ReleaseDeviceDC(dc);
  UnlockDevice(0);
  return 1;
}

int32_t CBmpScrDevice::ClearBuffer(COLORREF colour, HRGN region) {
  LockBuffer();
  const HDC dc = GetBufferDC();
  RECT box = ClientOf(mapper_);
  if (region) {
    SelectClipRgn(dc, region);
    GetClipBox(dc, &box);
  } else {
    // The DC is kept between calls, so a region selected by an earlier clear would otherwise still
    // limit this fill.
    SelectClipRgn(dc, nullptr);
  }
  FillBox(dc, box, colour);
  // The region stays selected: what is drawn next is clipped to it.
  if (region) SelectClipRgn(dc, region);
  UnlockBuffer();
  return 1;
}

void CBmpScrDevice::DropPending() {
  pending_ = false;
  if (pending_region_) DeleteObject(pending_region_);
  pending_region_ = nullptr;
}

// Adds the rectangle to the pending area and, unless deferred, tries to copy it at once. The
// answer is 1 when nothing is left pending, and 0 when the copy was deferred or the device was
// busy and `wait` was 0.
int32_t CBmpScrDevice::FlushBufferWith(const RECT* rect, HRGN region, int32_t defer, int32_t wait) {
  LockBuffer();
  if (pending_) {
    // Pending 0,0,10,10 joined with 20,20,30,30 becomes 0,0,30,30. The union fails when both are
    // empty; then there is nothing to copy and the answer is 0.
    if (!UnionRect(&pending_rect_, &pending_rect_, rect)) {
      DropPending();
      UnlockBuffer();
      return 0;
    }
  } else {
    pending_rect_ = *rect;
    pending_ = true;
  }
  if (region) {
    if (!pending_region_) pending_region_ = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(pending_region_, pending_region_, region, RGN_OR);
  } else if (pending_region_) {
    DeleteObject(pending_region_);
    pending_region_ = nullptr;  // the whole pending rectangle is copied
  }
  if (!defer) FlushBuffer(wait);
  const int32_t flushed = pending_ ? 0 : 1;
  UnlockBuffer();
  return flushed;
}

void CBmpScrDevice::CopyPendingTo(HDC dc) {
  RECT& p = pending_rect_;
  // Clamping writes to the pending rectangle itself, which the caller drops after the copy.
  p.left = std::max<LONG>(p.left, 0);
  p.top = std::max<LONG>(p.top, 0);
  p.right = std::min(p.right, kFlushLimit);
  p.bottom = std::min(p.bottom, kFlushLimit);
  GdiFlush();
  // The pending edges count as inclusive: 10 to 50 gives a right end of 51 and a width of 41.
  RECT r{p.left, p.top, p.right + 1, p.bottom + 1};
  const BITMAPINFOHEADER& header = buffer_.header;
  // On a buffer 801 wide, a right end of 900 becomes 800, which leaves out the extra column.
  if (r.right > header.biWidth) r.right = header.biWidth - 1;
  if (r.bottom > header.biHeight) r.bottom = header.biHeight - 1;
  const bool true_colour = GetDeviceCaps(dc, BITSPIXEL) > 8;
  if (true_colour && BitBlt(dc, p.left, p.top, std::abs(r.right - p.left), std::abs(r.bottom - p.top),
                            GetBufferDC(), p.left, p.top, SRCCOPY))
    return;
  // Reached on displays of 8 bits or fewer, which may need the palette first, and on deeper ones
  // when BitBlt failed.
  if (!true_colour && KIMUseVFW() == 0) KIMSet256PaletteToDC(dc, FALSE);
  KIMBitmapDrawVFWWhole(&buffer_.header, buffer_.bits, dc, &r, POINT{p.left, p.top}, GetBufferDC());
}

void CBmpScrDevice::FlushBuffer(int32_t wait) {
  LockBuffer();
  if (!pending_) {
    UnlockBuffer();
    return;
  }
  if (wait) {
    LockDevice();
  } else if (!TryLockDevice()) {
    UnlockBuffer();  // busy: the area stays pending for a later flush
    return;
  }
  const HDC dc = GetDeviceDC();
  // A null region removes the clip, so the whole pending rectangle is copied.
  SelectClipRgn(dc, pending_region_);
  CopyPendingTo(dc);
  ReleaseDeviceDC(dc);
  DropPending();
  UnlockDevice(0);
  UnlockBuffer();
}

int32_t CBmpScrDevice::ScrollDevice(int32_t dx, int32_t dy, HRGN region) {
  const HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
  if (!uncovered) return 0;
  LockDevice();
  // The region is moved first, so that it and the uncovered area are joined in the coordinates
  // after the scroll. The caller's own handle is changed.
  if (region) OffsetRgn(region, dx, dy);
  ScrollWindowEx(window_, dx, dy, nullptr, nullptr, uncovered, nullptr, SW_INVALIDATE);
  if (region) {
    // The caller repaints the moved area and all the window needs; the window is left valid.
    GetUpdateRgn(window_, uncovered, FALSE);
    ValidateRgn(window_, nullptr);
    CombineRgn(region, region, uncovered, RGN_OR);
  }
  UnlockDevice(0);
  DeleteObject(uncovered);
  return 1;
}

// Shifts the pixels in place, with memmove because source and target overlap. The uncovered strip
// keeps its old pixels, and a shift as large as the bitmap's side moves nothing on that axis.
void CBmpScrDevice::MoveBits(int32_t dx, int32_t dy) {
  const BITMAPINFOHEADER& header = buffer_.header;
  if (!buffer_.bits) return;
  const int32_t bit_count = header.biBitCount;
  const bool sixteen = bit_count >= 9 && bit_count <= 16;
  const size_t pixel_bytes = sixteen ? 2 : static_cast<size_t>(bit_count / 8);
  const int32_t width = header.biWidth;
  const int32_t height = header.biHeight;
  // Rows are padded to 4 bytes: 801 pixels of 24 bits are 19224 bits, which gives 2404 bytes.
  const size_t scan = static_cast<size_t>((width * (sixteen ? 16 : bit_count) + 31) / 32 * 4);
  auto* bits = static_cast<uint8_t*>(buffer_.bits);
  const int32_t n = std::abs(dx);
  const int32_t m = std::abs(dy);
  if (dx != 0 && n < width) {
    // With width 801 and dx -10, 791 pixels (2373 bytes) move from byte 30 to the start of the
    // row.
    const size_t moved = static_cast<size_t>(width - n) * pixel_bytes;
    const size_t shift = static_cast<size_t>(n) * pixel_bytes;
    for (int32_t row = 0; row < height; ++row) {
      uint8_t* line = bits + static_cast<size_t>(row) * scan;
      if (dx < 0)
        std::memmove(line, line + shift, moved);
      else
        std::memmove(line + shift, line, moved);
    }
  }
  if (dy != 0 && m < height) {
    // Rows are stored bottom-up: a higher row in memory is higher on screen.
    const size_t moved = static_cast<size_t>(height - m) * scan;
    const size_t shift = static_cast<size_t>(m) * scan;
    if (dy < 0)
      std::memmove(bits + shift, bits, moved);
    else
      std::memmove(bits, bits + shift, moved);
  }
}

int32_t CBmpScrDevice::ScrollBuffer(int32_t dx, int32_t dy) {
  LockBuffer();
  // MoveBits works on the memory directly, so batched drawing must be in it first.
  GdiFlush();
  MoveBits(dx, dy);
  if (pending_) {
    // The pending area follows its pixels; otherwise a later flush would copy the wrong place.
    if (pending_region_) OffsetRgn(pending_region_, dx, dy);
    OffsetRect(&pending_rect_, dx, dy);
  }
  UnlockBuffer();
  return 1;
}

void CBmpScrDevice::LockDevice() {
  CDestDevice::LockDevice();
  // Hides of the caret add up, so each successful lock is paired with one ShowCaret in
  // UnlockDevice.
  HideCaret(window_);
}

int32_t CBmpScrDevice::TryLockDevice() {
  if (!CDestDevice::TryLockDevice()) return 0;
  HideCaret(window_);
  return 1;
}

void CBmpScrDevice::UnlockDevice(int32_t flush) {
  ShowCaret(window_);
  CDestDevice::UnlockDevice(flush);
}

bool CBmpScrDevice::FlushUnderDeviceLock() {
  // Waiting here could deadlock with a thread that holds the buffer lock and waits for the device.
  if (!TryEnterCriticalSection(&buffer_lock_)) return false;
  // The try for the device succeeds, since this thread already owns the mutex.
  FlushBuffer(0);
  LeaveCriticalSection(&buffer_lock_);
  return true;
}

}  // namespace vexport::view
