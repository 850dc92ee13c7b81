// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/palette.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/objects.h"
#include "platform/gdi/src/entry_range.h"
#include "platform/gdi/src/palette_object.h"
#include "platform/win/src/kernel_handles.h"

namespace kp::gdi {
namespace {

// The most entries a palette can have: its count is a WORD.
constexpr UINT kMaxPaletteEntries = 0xFFFF;

// The top byte of `color` plays no part. The largest result is 3 * 255 * 255 = 195075, which fits
// an int with ease.
int ColorDistance(const PALETTEENTRY& entry, COLORREF color) {
  const int red = entry.peRed - GetRValue(color);
  const int green = entry.peGreen - GetGValue(color);
  const int blue = entry.peBlue - GetBValue(color);
  return red * red + green * green + blue * blue;
}

}  // namespace

Palette::Palette(std::span<const PALETTEENTRY> entries) : entries_(entries.begin(), entries.end()) {}

DWORD Palette::Type() const { return OBJ_PAL; }

int Palette::Describe(int size, void* out) const {
  // A null `out` asks for the size needed, whatever `size` says.
  if (!out) return sizeof(WORD);
  if (size < static_cast<int>(sizeof(WORD))) return 0;
  // Count() takes lock_ itself and std::mutex is not recursive, so the lock must not be held here.
  // The cast loses nothing, because creation and resizing both stop at 0xFFFF entries.
  const auto count = static_cast<WORD>(Count());
  std::memcpy(out, &count, sizeof(count));
  return sizeof(WORD);
}

UINT Palette::Count() const {
  std::lock_guard lock(lock_);
  return static_cast<UINT>(entries_.size());
}

UINT Palette::GetEntries(UINT start, UINT count, PALETTEENTRY* out) const {
  std::lock_guard lock(lock_);
  // The range is worked out under the same lock as the copy, so a Resize on another thread cannot
  // change the list in between.
  const UINT copied = EntryRangeCount(entries_.size(), start, count);
  std::copy_n(entries_.begin() + start, copied, out);
  return copied;
}

// Overwrites existing entries in place; the length of the list changes through Resize alone.
UINT Palette::SetEntries(UINT start, UINT count, const PALETTEENTRY* in) {
  std::lock_guard lock(lock_);
  const UINT copied = EntryRangeCount(entries_.size(), start, count);
  std::copy_n(in, copied, entries_.begin() + start);
  return copied;
}

// A smaller count drops entries from the end, and those that remain keep their index and value.
void Palette::Resize(UINT count) {
  std::lock_guard lock(lock_);
  entries_.resize(count, PALETTEENTRY{0, 0, 0, 0});
}

UINT Palette::NearestIndex(COLORREF color) const {
  std::lock_guard lock(lock_);
  // min_element keeps the first of equals: for entries (0,0,0), (10,0,0) and (0,10,0) and the
  // color (9,9,0) the distances are 162, 82 and 82, so the answer is 1.
  const auto nearest = std::min_element(entries_.begin(), entries_.end(), [color](const auto& a, const auto& b) {
    return ColorDistance(a, color) < ColorDistance(b, color);
  });
  return static_cast<UINT>(nearest - entries_.begin());
}

}  // namespace kp::gdi

using kp::gdi::LookupObjectAs;
using kp::gdi::Palette;
using kp::kernel::Guarded;

namespace {

// Refusing zero as well means that no palette made or resized through these calls is empty, so
// NearestIndex has an entry to point at.
bool IsPaletteSize(UINT count) {
  const bool ok = count != 0 && count <= kp::gdi::kMaxPaletteEntries;
  if (!ok) SetLastError(ERROR_INVALID_PARAMETER);
  return ok;
}

}  // namespace

extern "C" KPLATFORM_API HPALETTE CreatePalette(const LOGPALETTE* description) {
  if (!description) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!IsPaletteSize(description->palNumEntries)) return nullptr;
  return Guarded<HPALETTE>(nullptr, [&] {
    // The caller must supply palNumEntries entries behind the header, as the span covers that many
    // and the constructor copies them.
    const std::span entries(description->palPalEntry, description->palNumEntries);
    return static_cast<HPALETTE>(kp::gdi::InsertObject(std::make_shared<Palette>(entries)));
  });
}

extern "C" KPLATFORM_API UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  return Guarded<UINT>(0, [&]() -> UINT {
    const auto found = LookupObjectAs<Palette>(palette);
    if (!found) return 0;
    // Without a buffer the call is a count query, and `start` and `count` are ignored.
    return entries ? found->GetEntries(start, count, entries) : found->Count();
  });
}

extern "C" KPLATFORM_API UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  return Guarded<UINT>(0, [&]() -> UINT {
    const auto found = LookupObjectAs<Palette>(palette);
    if (!found || !entries) return 0;
    return found->SetEntries(start, count, entries);
  });
}

extern "C" KPLATFORM_API BOOL ResizePalette(HPALETTE palette, UINT count) {
  if (!IsPaletteSize(count)) return FALSE;
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    const auto found = LookupObjectAs<Palette>(palette);
    if (!found) return FALSE;
    found->Resize(count);
    return TRUE;
  });
}

extern "C" KPLATFORM_API UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  // Index 0 is a valid answer, so failure is told by CLR_INVALID instead.
  return Guarded<UINT>(CLR_INVALID, [&]() -> UINT {
    const auto found = LookupObjectAs<Palette>(palette);
    return found ? found->NearestIndex(color) : CLR_INVALID;
  });
}
