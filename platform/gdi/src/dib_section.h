// SPDX-License-Identifier: GPL-3.0-or-later
// The DIB-section bitmap object: zeroed, page-aligned pixel memory that callers address
// directly, with the header it was made from and, up to 8 bits per pixel, its colour table.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/src/dib_format.h"
#include "platform/gdi/src/gdi_object.h"
#include "platform/gdi/src/pixel_blocks.h"

namespace kp::gdi {

// The largest pixel block a DIB section gets: row bytes times rows stay within a LONG, as
// code computing bmWidthBytes * bmHeight expects.
constexpr uint64_t kMaxDibSectionBytes = 0x7FFFFFFF;

// Anonymous zero-filled memory, page-aligned, released with its owner.
class PixelMemory {
 public:
  // Nothing (ERROR_NOT_ENOUGH_MEMORY) when the system gives no memory.
  static std::optional<PixelMemory> Allocate(size_t size);
  PixelMemory(PixelMemory&& other) noexcept
      : block_(std::exchange(other.block_, PixelBlock{})), size_(std::exchange(other.size_, 0)) {}
  PixelMemory& operator=(PixelMemory&&) = delete;
  ~PixelMemory();

  BYTE* data() const { return static_cast<BYTE*>(block_.data); }

 private:
  PixelMemory(const PixelBlock& block, size_t size) : block_(block), size_(size) {}

  PixelBlock block_;
  size_t size_;
};

class DibSection final : public Object {
 public:
  // Checks `format` for a DIB section and makes one; null with the last error set when the
  // format is refused (ERROR_INVALID_PARAMETER) or too large (ERROR_NOT_ENOUGH_MEMORY).
  static std::shared_ptr<DibSection> Create(const DibFormat& format);
  // A device-dependent bitmap (CreateBitmap, CreateCompatibleBitmap): a top-down DIB
  // section of 1 bit (black and white) or 32 bits whose pixels callers do not see.
  static std::shared_ptr<DibSection> CreateDeviceBitmap(LONG width, LONG height, WORD bit_count);
  // Takes a format that Create has checked and pixel memory of its size.
  DibSection(const DibFormat& format, PixelMemory pixels, bool device_dependent = false);

  DWORD Type() const override;
  int Describe(int size, void* out) const override;

  // The header in its 40-byte form; biHeight keeps its sign, biSizeImage is filled in.
  const BITMAPINFOHEADER& Header() const { return header_; }
  LONG Width() const { return header_.biWidth; }
  LONG Height() const { return header_.biHeight < 0 ? -header_.biHeight : header_.biHeight; }
  bool TopDown() const { return header_.biHeight < 0; }
  WORD BitCount() const { return header_.biBitCount; }
  size_t Stride() const { return stride_; }
  BYTE* Bits() const { return pixels_.data(); }
  // Red, green and blue masks above 8 bits per pixel, zero otherwise.
  const std::array<DWORD, 3>& Masks() const { return masks_; }

  bool DeviceDependent() const { return device_dependent_; }
  // The row bytes of GetBitmapBits and SetBitmapBits: padded to 2 bytes.
  LONG DeviceRowBytes() const;
  // A bitmap is selected into one DC at a time: Attach fails while another owner holds it.
  bool Attach(const void* owner);
  void Detach(const void* owner);
  bool Attached() const { return owner_.load() != nullptr; }

  // The colour table: as many entries as the bitmap's format has (none above 8 bits).
  UINT ColorCount() const;
  // Copy up to `count` entries from index `start` on; answer how many were copied.
  UINT GetColors(UINT start, UINT count, RGBQUAD* out) const;
  UINT SetColors(UINT start, UINT count, const RGBQUAD* in);

  // A bitmap that two threads share (a window's surface: drawn by its DCs, copied to the
  // screen by the host's thread) gets a lock; every view of its pixels holds it (Surface::Of).
  void ShareBetweenThreads() { lock_ = std::make_unique<std::recursive_mutex>(); }
  std::recursive_mutex* Lock() const { return lock_.get(); }

 private:
  static std::shared_ptr<DibSection> Build(const DibFormat& format, bool device_dependent);

  BITMAPINFOHEADER header_;
  std::array<DWORD, 3> masks_;
  size_t stride_;
  PixelMemory pixels_;
  bool device_dependent_;
  std::atomic<const void*> owner_{nullptr};
  mutable std::mutex colors_lock_;
  std::vector<RGBQUAD> colors_;
  std::unique_ptr<std::recursive_mutex> lock_;
};

}  // namespace kp::gdi
