// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/devices/bitmap_screen_device.h"

#include <cstdlib>
#include <cstring>

#include "kba/kim_drawing.h"
#include "kba/kim_formats.h"
#include "kba/vector/devices/solid_fill.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Keeps a window's picture in a 24-bit DIB section and copies the changed part to the window.
// Drawing goes through the memory DC from GetBufferDC; FlushBufferWith then records what changed
// and FlushBuffer hands it to CopyPending, which clears the record once it has copied. The record
// is a flag plus a region, and the flag set with a null region means the whole buffer. Code that
// needs both locks takes the buffer lock before the device lock; UnlockDevice, which runs with the
// device lock held, may only try for the buffer lock.
constexpr int kWhite = 255;
// Window DCs of this depth or less are drawn through the bitmap core's palette.
constexpr int kPaletteDepth = 8;

// Holds the buffer lock for a scope.
class BufferLock {
 public:
  // The lock is re-entrant, so a method holding it may call another that takes it again, as
  // ReleaseBmp does with ReleaseBufferDC.
  explicit BufferLock(CDestDevice& device) : device_(device) { device_.LockBuffer(); }
  ~BufferLock() { device_.UnlockBuffer(); }
  BufferLock(const BufferLock&) = delete;
  BufferLock& operator=(const BufferLock&) = delete;

 private:
  CDestDevice& device_;
};

int BufferSide(LONG size) { return size == 0 ? 2 : size + 1; }

// Depths of 9 to 16 bits need their own case: 15 / 8 would give 1, yet such a pixel fills 2 bytes.
// 24 bits give 3.
size_t BytesPerPixel(WORD bits) { return bits > 8 && bits <= 16 ? 2 : bits / 8; }

}  // namespace

CBmpScrDevice::CBmpScrDevice() : CDestDevice(nullptr) {
  buffer_.header.biSize = sizeof(BITMAPINFOHEADER);
  buffer_.header.biPlanes = 1;
  buffer_.header.biBitCount = 24;
}

CBmpScrDevice::~CBmpScrDevice() {
  // This guard ends with the destructor body, before the base destructor deletes the critical
  // section.
  BufferLock lock(*this);
  ReleaseBufferDC();
  ReleaseDirectDC();
  ReleaseBmp();
  if (flush_region_) DeleteObject(flush_region_);
  flush_region_ = nullptr;
}

int CBmpScrDevice::Init(CMapper* mapper, HWND window, SIZE& size) {
  SetMapper(mapper);
  window_ = window;
  // Without a window no bitmap is made, so GetBufferDC returns null and ClearBuffer paints
  // nothing.
  return window ? ChangeSize(size) : 1;
}

int CBmpScrDevice::ChangeSize(SIZE& size) {
  BufferLock lock(*this);
  // The old picture is not carried over, and the pending flag and region are left as they were.
  ReleaseBmp();
  BITMAPINFOHEADER& header = buffer_.header;
  header.biWidth = BufferSide(size.cx);
  // A positive height makes the DIB bottom-up, which the vertical move in ScrollBuffer relies on.
  header.biHeight = BufferSide(size.cy);
  header.biBitCount = 24;
  header.biSizeImage = static_cast<DWORD>(KIMCalcScanBytes(header.biWidth, 24)) * static_cast<DWORD>(header.biHeight);
  void* bits = nullptr;
  buffer_.bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                    nullptr, 0);
  if (!buffer_.bitmap) return 0;
  buffer_.bits = bits;
  std::memset(bits, kWhite, header.biSizeImage);
  return 1;
}

void CBmpScrDevice::ReleaseBmp() {
  BufferLock lock(*this);
  if (!buffer_.bitmap) return;
  // GDI will not delete a bitmap that is still selected into a DC, so the DC goes first.
  ReleaseBufferDC();
  DeleteObject(buffer_.bitmap);
  buffer_.bitmap = nullptr;
  buffer_.bits = nullptr;
}

void CBmpScrDevice::ReleaseBufferDC() {
  BufferLock lock(*this);
  if (!buffer_dc_) return;
  GdiFlush();
  // Puts back the object the DC was created with, which frees the buffer bitmap from it.
  if (buffer_dc_previous_) SelectObject(buffer_dc_, buffer_dc_previous_);
  DeleteDC(buffer_dc_);
  buffer_dc_ = nullptr;
  buffer_dc_previous_ = nullptr;
}

void CBmpScrDevice::ReleaseDirectDC() {
  LockDevice();
  UnlockDevice(0);
}

void CBmpScrDevice::FreeFlushBuffer() {
  BufferLock lock(*this);
  // Flag and region are cleared together: dropping only the region would turn a partial flush into
  // a whole one.
  flush_pending_ = 0;
  if (flush_region_) DeleteObject(flush_region_);
  flush_region_ = nullptr;
}

HDC CBmpScrDevice::GetBufferDC() {
  if (buffer_dc_ || !buffer_.bitmap) return buffer_dc_;
  buffer_dc_ = CreateCompatibleDC(nullptr);
  if (buffer_dc_) buffer_dc_previous_ = SelectObject(buffer_dc_, buffer_.bitmap);
  return buffer_dc_;
}

HDC CBmpScrDevice::GetDeviceDC() { return window_ ? GetDC(window_) : nullptr; }

void CBmpScrDevice::ReleaseDeviceDC(HDC dc) {
  if (dc) ReleaseDC(window_, dc);
}

void CBmpScrDevice::ClearOn(HDC dc, COLORREF color, HRGN region) {
  RECT rect{};
  if (region) {
    // With a region, its bounding box is filled and the clip confines the paint to the region's
    // actual shape.
    SelectClipRgn(dc, region);
    GetClipBox(dc, &rect);
  } else if (Mapper()) {
    Mapper()->GetClient(&rect);
  }
  FillInclusive(dc, color, rect);
  // The buffer DC lives on between calls, so a clip left here would cut off later drawing.
  SelectClipRgn(dc, nullptr);
}

int CBmpScrDevice::ClearDevice(COLORREF color, HRGN region) {
  LockDevice();
  if (const HDC dc = GetDeviceDC()) {
    ClearOn(dc, color, region);
    ReleaseDeviceDC(dc);
  }
  UnlockDevice(0);
  return 1;
}

int CBmpScrDevice::ClearBuffer(COLORREF color, HRGN region) {
  BufferLock lock(*this);
  if (const HDC dc = GetBufferDC()) {
    if (!region) SelectClipRgn(dc, nullptr);
    ClearOn(dc, color, region);
  }
  return 1;
}

int CBmpScrDevice::FlushBufferWith(HRGN region, int defer_only, int wait) {
  BufferLock lock(*this);
  // Must be read before the region changes below, because a null region alone cannot tell "whole
  // buffer" from "nothing pending".
  const bool whole_pending = flush_pending_ && !flush_region_;
  if (!region) {
    if (flush_region_) DeleteObject(flush_region_);
    flush_region_ = nullptr;
  } else if (flush_region_) {
    CombineRgn(flush_region_, flush_region_, region, RGN_OR);
  } else if (!whole_pending) {
    // A region added while the whole buffer waits leaves the whole buffer waiting.
    flush_region_ = CreateRectRgn(0, 0, 0, 0);
    // CombineRgn needs an existing destination, hence the empty region above. The caller keeps its
    // own handle; if no region could be created, the null leaves the whole buffer pending.
    if (flush_region_) CombineRgn(flush_region_, region, nullptr, RGN_COPY);
  }
  flush_pending_ = 1;
  if (!defer_only) FlushBuffer(wait);
  return flush_pending_ ? 0 : 1;
}

void CBmpScrDevice::FlushBuffer(int wait) {
  BufferLock lock(*this);
  if (!flush_pending_) return;
  if (wait) {
    LockDevice();
  } else if (!TryLockDevice()) {
    return;
  }
  CopyPending();
  // The 0 matters: a copy that stays pending for want of a DC would, with 1, flush again from
  // UnlockDevice and recurse without end.
  UnlockDevice(0);
}

// Copies the pending part of the buffer to the window under both locks; without a window DC
// the flush stays pending.
void CBmpScrDevice::CopyPending() {
  const HDC window_dc = GetDeviceDC();
  const HDC buffer_dc = GetBufferDC();
  if (!window_dc || !buffer_dc) {
    ReleaseDeviceDC(window_dc);
    return;
  }
  const LONG width = buffer_.header.biWidth;
  const LONG height = buffer_.header.biHeight;
  // A null region removes the clip, so a whole flush reaches all of the window.
  SelectClipRgn(window_dc, flush_region_);
  RECT rect{0, 0, width - 1, height - 1};
  if (flush_region_) GetRgnBox(flush_region_, &rect);
  // Batched GDI drawing must be in the DIB before its bits are read directly by the fallback
  // below.
  GdiFlush();
  rect.right = rect.right + 1 > width ? width - 1 : rect.right + 1;
  rect.bottom = rect.bottom + 1 > height ? height - 1 : rect.bottom + 1;
  const int copy_width = std::abs(rect.right - rect.left) + 1;
  const int copy_height = std::abs(rect.bottom - rect.top) + 1;
  const bool palette = GetDeviceCaps(window_dc, BITSPIXEL) <= kPaletteDepth;
  // Palette windows skip BitBlt altogether; on deeper ones the bitmap core draws only when BitBlt
  // fails.
  if (palette || !BitBlt(window_dc, rect.left, rect.top, copy_width, copy_height, buffer_dc, rect.left, rect.top, SRCCOPY)) {
    if (palette && !KIMUseVFW()) KIMSet256PaletteToDC(window_dc, FALSE);
    KIMBitmapDrawVFWWhole(&buffer_.header, buffer_.bits, window_dc, &rect, POINT{rect.left, rect.top}, buffer_dc);
  }
  SelectClipRgn(window_dc, nullptr);
  ReleaseDeviceDC(window_dc);
  flush_pending_ = 0;
  // Selecting a clip region copies it, so this handle still belongs to the device and is deleted
  // here.
  if (flush_region_) DeleteObject(flush_region_);
  flush_region_ = nullptr;
}

void CBmpScrDevice::UnlockDevice(int flush) {
  if (flush && TryEnterBufferLock()) {
    // The caller already holds the device lock, so the try inside FlushBuffer succeeds at once.
    FlushBuffer(0);
    UnlockBuffer();
  }
  // Passes 0 because the base's own flush would wait for the buffer lock while the device lock is
  // held.
  CDestDevice::UnlockDevice(0);
}

int CBmpScrDevice::ScrollDevice(int dx, int dy, HRGN region) {
  const HRGN update = CreateRectRgn(0, 0, 0, 0);
  if (!update) return 0;
  LockDevice();
  if (region) {
    CombineRgn(update, region, nullptr, RGN_COPY);
    // Changes the caller's region in place, so that it follows the content it describes.
    OffsetRgn(region, dx, dy);
  }
  // Without a region the uncovered strip simply stays invalid, and the window gets it with its
  // next paint.
  ScrollWindowEx(window_, dx, dy, nullptr, nullptr, update, nullptr, SW_INVALIDATE);
  if (region) {
    // The caller repaints everything the window would: the update region becomes its own.
    GetUpdateRgn(window_, update, FALSE);
    ValidateRgn(window_, nullptr);
    CombineRgn(region, region, update, RGN_OR);
  }
  UnlockDevice(0);
  DeleteObject(update);
  return 1;
}

int CBmpScrDevice::ScrollBuffer(int dx, int dy) {
  BufferLock lock(*this);
  GdiFlush();
  auto* bits = static_cast<uint8_t*>(buffer_.bits);
  const BITMAPINFOHEADER& header = buffer_.header;
  const size_t width = static_cast<size_t>(header.biWidth);
  const size_t height = static_cast<size_t>(header.biHeight);
  const size_t pixel = BytesPerPixel(header.biBitCount);
  // Rows are padded to 4 bytes: 641 pixels of 24 bits take 1923 bytes and a stride of 1924.
  const size_t stride = (width * header.biBitCount + 31) / 32 * 4;
  const size_t shift_x = static_cast<size_t>(std::abs(dx));
  const size_t shift_y = static_cast<size_t>(std::abs(dy));
  // A shift of the full width or more moves nothing, which also keeps width - shift_x from
  // wrapping below zero.
  if (bits && dx != 0 && shift_x < width) {
    for (size_t row = 0; row < height; ++row) {
      uint8_t* line = bits + row * stride;
      if (dx < 0) {
        // Source and target overlap, hence memmove. With dx = -3, each row moves 9 bytes towards
        // its start.
        std::memmove(line, line + shift_x * pixel, (width - shift_x) * pixel);
      } else {
        std::memmove(line + shift_x * pixel, line, (width - shift_x) * pixel);
      }
    }
  }
  // Rows are stored bottom-up: moving the picture up moves stored rows towards the end.
  if (bits && dy != 0 && shift_y < height) {
    if (dy < 0) {
      // For dy = -2 and 101 rows, stored rows 0 to 98 move to rows 2 to 100.
      std::memmove(bits + shift_y * stride, bits, (height - shift_y) * stride);
    } else {
      std::memmove(bits, bits + shift_y * stride, (height - shift_y) * stride);
    }
  }
  // A pending whole buffer has no region to move and stays whole.
  if (flush_pending_ && flush_region_) OffsetRgn(flush_region_, dx, dy);
  return 1;
}
