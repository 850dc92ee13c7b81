// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the drawing-object tests: packed DIB descriptions, and handles that are
// deleted when a test ends.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/objects.h"

namespace kelvo::test {

// A header followed by whatever the test appends (masks, colour entries), DWORD-aligned.
class PackedDib {
 public:
  template <class Header>
  explicit PackedDib(const Header& header) {
    Append(header);
  }

  template <class T>
  PackedDib& Append(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const size_t offset = used_;
    used_ += sizeof(T);
    words_.resize((used_ + 3) / 4);
    std::memcpy(reinterpret_cast<unsigned char*>(words_.data()) + offset, &value, sizeof(T));
    return *this;
  }

  // Colour entries 0 to count - 1 made by TestColor.
  PackedDib& AppendTestColors(unsigned count);

  const BITMAPINFO* get() const { return reinterpret_cast<const BITMAPINFO*>(words_.data()); }

 private:
  std::vector<uint32_t> words_;
  size_t used_ = 0;
};

inline BITMAPINFOHEADER InfoHeader(LONG width, LONG height, WORD bit_count, DWORD compression = BI_RGB) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bit_count;
  header.biCompression = compression;
  return header;
}

// A recognisable colour for entry `i` of a test colour table.
inline RGBQUAD TestColor(unsigned i) {
  return RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};
}

inline PackedDib& PackedDib::AppendTestColors(unsigned count) {
  for (unsigned i = 0; i < count; ++i) Append(TestColor(i));
  return *this;
}

struct GdiObjectDeleter {
  void operator()(void* object) const { DeleteObject(object); }
};
template <class Handle>
using OwnedGdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDeleter>;

inline OwnedGdiObject<HBITMAP> MakeDib(const PackedDib& info, void** bits = nullptr) {
  return OwnedGdiObject<HBITMAP>(CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, bits, nullptr, 0));
}

}  // namespace kelvo::test
