// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/dib_section.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/objects.h"
#include "platform/gdi/src/entry_range.h"
#include "platform/gdi/src/pixel_blocks.h"
#include "platform/win/src/kernel_handles.h"

namespace kp::gdi {
namespace {

// Makes bitmap objects that own their pixels and implements CreateDIBSection on top of them. Both
// factories go through DibSection::Build, which checks the layout, sizes the pixel block,
// allocates it and then constructs the object; the order matters, because the size arithmetic
// relies on the layout check. The colour table is copied at construction and later read and
// changed under colors_lock_, while the owning device context is tracked by a separate atomic
// pointer. CreateDIBSection validates its arguments, reads the header, builds the object and
// publishes it as a handle.
bool IsDibSectionBitCount(WORD bit_count) {
  switch (bit_count) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// Uncompressed pixels of 1 to 32 bits, or channel masks for 16 and 32 bits.
bool IsDibSectionLayout(const BITMAPINFOHEADER& header) {
  // The height may be negative (top-down) but not zero: PixelBytes divides by the row count, and
  // RowBytes casts the width to unsigned.
  if (header.biWidth <= 0 || header.biHeight == 0 || header.biPlanes != 1) return false;
  if (!IsDibSectionBitCount(header.biBitCount)) return false;
  if (header.biCompression == BI_RGB) return true;
  return header.biCompression == BI_BITFIELDS && (header.biBitCount == 16 || header.biBitCount == 32);
}

uint64_t RowCount(const BITMAPINFOHEADER& header) {
  // Widening before the negation keeps the lowest LONG valid: -2147483648 becomes 2147483648 rows,
  // which PixelBytes then refuses.
  return static_cast<uint64_t>(header.biHeight < 0 ? -int64_t{header.biHeight} : int64_t{header.biHeight});
}

uint64_t RowBytes(const BITMAPINFOHEADER& header) {
  return DibStride(static_cast<uint64_t>(header.biWidth), header.biBitCount);
}

// The pixel block's size, or nothing when it would pass kMaxDibSectionBytes. Checked by
// division, so no product can wrap around.
std::optional<uint64_t> PixelBytes(const BITMAPINFOHEADER& header) {
  const uint64_t stride = RowBytes(header);
  const uint64_t rows = RowCount(header);
  // A stride of 4096 with 524288 rows makes 2^31 bytes, one too many: 2147483647 / 524288 is 4095,
  // and 4096 exceeds it.
  if (stride > kMaxDibSectionBytes / rows) return std::nullopt;
  return stride * rows;
}

}  // namespace

std::optional<PixelMemory> PixelMemory::Allocate(size_t size) {
  const PixelBlock block = TakePixelBlock(size);
  if (!block.data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return std::nullopt;
  }
  // The size travels with the block because GivePixelBlock needs it again on release.
  return PixelMemory(block, size);
}

PixelMemory::~PixelMemory() {
  // The move constructor leaves an empty PixelBlock behind, so a block is given back once, by its
  // last holder.
  if (block_.data) GivePixelBlock(block_, size_);
}

std::shared_ptr<DibSection> DibSection::Create(const DibFormat& format) { return Build(format, false); }

std::shared_ptr<DibSection> DibSection::CreateDeviceBitmap(LONG width, LONG height, WORD bit_count) {
  DibFormat format;
  // The negated height makes the rows top-down, so row 0 is the first in memory.
  format.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, bit_count, BI_RGB, 0, 0, 0, 0, 0};
  // Two entries suffice for 1 bit; at 32 bits DibColorCount is 0 and the table is not read.
  static constexpr std::array<RGBQUAD, 2> kBlackWhite{RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  format.colors = reinterpret_cast<const BYTE*>(kBlackWhite.data());
  return Build(format, true);
}

std::shared_ptr<DibSection> DibSection::Build(const DibFormat& format, bool device_dependent) {
  if (!IsDibSectionLayout(format.header)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::optional<uint64_t> size = PixelBytes(format.header);
  if (!size) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::optional<PixelMemory> pixels = PixelMemory::Allocate(*size);
  // Allocate has already set the last error.
  if (!pixels) return nullptr;
  return std::make_shared<DibSection>(format, std::move(*pixels), device_dependent);
}

// ReadDibColors copies the table here, so the caller's BITMAPINFO is no longer needed once the
// object exists.
DibSection::DibSection(const DibFormat& format, PixelMemory pixels, bool device_dependent)
    : header_(format.header),
      masks_(DibChannelMasks(format)),
      stride_(RowBytes(format.header)),
      pixels_(std::move(pixels)),
      device_dependent_(device_dependent),
      colors_(ReadDibColors(format, DibColorCount(format.header))) {
  // The cast loses nothing, since Build has kept the product within kMaxDibSectionBytes.
  header_.biSizeImage = static_cast<DWORD>(stride_ * RowCount(header_));
}

DWORD DibSection::Type() const { return OBJ_BITMAP; }

// A null buffer asks for the size of a BITMAP; a buffer that holds a DIBSECTION gets one.
// A device-dependent bitmap describes itself as a BITMAP with rows padded to 2 bytes and
// no pixel address.
int DibSection::Describe(int size, void* out) const {
  if (!out) return sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  // Zeroed at the start, so the section handle and offset fields, which are not set below, read as
  // null and 0.
  DIBSECTION section{};
  section.dsBm = BITMAP{0, Width(), Height(), static_cast<LONG>(stride_), 1, BitCount(), Bits()};
  if (device_dependent_) section.dsBm = BITMAP{0, Width(), Height(), DeviceRowBytes(), 1, BitCount(), nullptr};
  // A buffer between the two sizes gets just the BITMAP; the return value tells the caller which
  // structure was written.
  if (device_dependent_ || size < static_cast<int>(sizeof(DIBSECTION))) {
    std::memcpy(out, &section.dsBm, sizeof(BITMAP));
    return sizeof(BITMAP);
  }
  section.dsBmih = header_;
  std::copy(masks_.begin(), masks_.end(), section.dsBitfields);
  std::memcpy(out, &section, sizeof(section));
  return sizeof(DIBSECTION);
}

// A 10-pixel row at 1 bit takes (10 + 15) / 16 * 2 = 2 bytes here, against a Stride of 4.
LONG DibSection::DeviceRowBytes() const { return (Width() * BitCount() + 15) / 16 * 2; }

bool DibSection::Attach(const void* owner) {
  const void* expected = nullptr;
  // On failure the exchange stores the current owner in `expected`, so a repeated Attach by the
  // same owner succeeds. Attaches are not counted: one Detach frees the bitmap.
  return owner_.compare_exchange_strong(expected, owner) || expected == owner;
}

void DibSection::Detach(const void* owner) {
  // The exchange clears the owner if it is still `owner`; a call by someone else changes nothing.
  const void* expected = owner;
  owner_.compare_exchange_strong(expected, nullptr);
}

// The table's size is fixed when the bitmap is made; only its entries change.
UINT DibSection::ColorCount() const { return static_cast<UINT>(colors_.size()); }

UINT DibSection::GetColors(UINT start, UINT count, RGBQUAD* out) const {
  if (!out) return 0;
  // The lock keeps a reader from seeing a table that SetColors has half replaced.
  std::lock_guard lock(colors_lock_);
  const UINT copied = EntryRangeCount(colors_.size(), start, count);
  std::copy_n(colors_.begin() + start, copied, out);
  return copied;
}

UINT DibSection::SetColors(UINT start, UINT count, const RGBQUAD* in) {
  if (!in) return 0;
  std::lock_guard lock(colors_lock_);
  const UINT copied = EntryRangeCount(colors_.size(), start, count);
  std::copy_n(in, copied, colors_.begin() + start);
  return copied;
}

UINT DibSectionColorTable(HBITMAP bitmap, UINT start, UINT count, RGBQUAD* colors) {
  return kernel::Guarded<UINT>(0, [&]() -> UINT {
    // A handle that yields no DibSection answers 0, the same as copying no entries.
    const auto section = LookupObjectAs<DibSection>(bitmap);
    return section ? section->GetColors(start, count, colors) : 0;
  });
}

UINT SetDibSectionColorTable(HBITMAP bitmap, UINT start, UINT count, const RGBQUAD* colors) {
  return kernel::Guarded<UINT>(0, [&]() -> UINT {
    const auto section = LookupObjectAs<DibSection>(bitmap);
    return section ? section->SetColors(start, count, colors) : 0;
  });
}

}  // namespace kp::gdi

namespace {

// The checks that come before the header is read.
bool AcceptsCreateArguments(const BITMAPINFO* info, UINT usage, HANDLE section) {
  // DIB_PAL_COLORS passes here because it is harmless without a colour table; MakeDibSection
  // refuses it once the header shows there is one.
  const bool ok = info && section == nullptr && (usage == DIB_RGB_COLORS || usage == DIB_PAL_COLORS);
  if (!ok) SetLastError(ERROR_INVALID_PARAMETER);
  return ok;
}

HBITMAP MakeDibSection(const BITMAPINFO* info, UINT usage, void** bits) {
  const auto format = kp::gdi::ReadDibFormat(info);
  if (!format) return nullptr;
  // A colour table of palette indexes needs the palette of a device context.
  if (usage == DIB_PAL_COLORS && kp::gdi::DibColorCount(format->header) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto dib = kp::gdi::DibSection::Create(*format);
  if (!dib) return nullptr;
  BYTE* const pixels = dib->Bits();
  auto* const handle = static_cast<HBITMAP>(kp::gdi::InsertObject(dib));
  // The address is handed out after the handle exists, so a failed insertion leaves the caller's
  // pointer null.
  if (handle && bits) *bits = pixels;
  return handle;
}

}  // namespace

extern "C" KPLATFORM_API HBITMAP CreateDIBSection(HDC /*dc*/, const BITMAPINFO* info, UINT usage, void** bits,
                                                  HANDLE section, DWORD /*offset*/) {
  // Cleared ahead of the checks, so a refused call leaves null rather than an old address.
  if (bits) *bits = nullptr;
  if (!AcceptsCreateArguments(info, usage, section)) return nullptr;
  return kp::kernel::Guarded<HBITMAP>(nullptr, [&] { return MakeDibSection(info, usage, bits); });
}
