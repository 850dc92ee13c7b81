// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel format codes of the tiled engine, sets of them, and the descriptor of a pixel buffer
// in the caller's memory with its region of interest.
#pragma once

#include "kba/export.h"

#include <array>
#include <cstdint>

#include "platform/win/types.h"

// The low byte holds the channel count (1 to 4), the second byte the bits per channel (8, 16
// or 32). 0 is no format; 0xFFFF stands for every format in a CTIEImageBufferTypes only.
enum TIEImageBufferType : uint32_t {
  TIEImageBufferType_None = 0,
  TIEImageBufferType_Gray8 = 0x801,
  TIEImageBufferType_BGR8 = 0x803,
  TIEImageBufferType_Gray16 = 0x1001,
  TIEImageBufferType_BGR16 = 0x1003,
  TIEImageBufferType_GrayF = 0x2001,
  TIEImageBufferType_RGBAF = 0x2004,
  TIEImageBufferType_All = 0xFFFF,
};

constexpr int TIEChannels(TIEImageBufferType type) { return static_cast<int>(type & 0xFF); }
constexpr int TIEBytesPerChannel(TIEImageBufferType type) {
  return static_cast<int>((type >> 11) & 0x1F);
}
constexpr int TIEBytesPerPixel(TIEImageBufferType type) {
  return TIEChannels(type) * TIEBytesPerChannel(type);
}

// A set of formats: one flag byte per combination of 1 to 4 channels and 1 to 4 bytes per
// channel. Equality compares the stored bytes, so a set filled by 0xFFFF differs from one
// into which the sixteen formats were added one by one.
class KBA_API CTIEImageBufferTypes {
 public:
  CTIEImageBufferTypes() = default;
  CTIEImageBufferTypes(TIEImageBufferType type) { *this = type; }  // NOLINT: a set of one
  CTIEImageBufferTypes& operator=(TIEImageBufferType type);

  CTIEImageBufferTypes& operator+=(TIEImageBufferType type);
  CTIEImageBufferTypes& operator-=(TIEImageBufferType type);
  CTIEImageBufferTypes& operator+=(const CTIEImageBufferTypes& other);
  CTIEImageBufferTypes& operator-=(const CTIEImageBufferTypes& other);
  CTIEImageBufferTypes operator+(TIEImageBufferType type) const;
  CTIEImageBufferTypes operator-(TIEImageBufferType type) const;
  CTIEImageBufferTypes operator+(const CTIEImageBufferTypes& other) const;
  CTIEImageBufferTypes operator-(const CTIEImageBufferTypes& other) const;
  bool operator==(const CTIEImageBufferTypes& other) const = default;
  bool operator[](TIEImageBufferType type) const;

  const std::array<uint8_t, 16>& Flags() const { return flags_; }

 private:
  // 0xFFFF writes `value_for_all` into every flag, a format in the grid `value_for_one` into
  // its own; other values change nothing.
  CTIEImageBufferTypes& Mark(TIEImageBufferType type, uint8_t value_for_all, uint8_t value_for_one);

  std::array<uint8_t, 16> flags_{};
};

class ITIETiled;

// A rectangular pixel buffer in its owner's memory. Transfers move exactly the region of
// interest (right and bottom inclusive), whose top-left pixel lies at `ptPosition` in the
// image.
struct KBA_API STIEImageDataBufferEx {
  int32_t nWidth = 0;
  int32_t nHeight = 0;
  TIEImageBufferType eType = TIEImageBufferType_None;
  int32_t nStride = 0;
  void* pData = nullptr;
  RECT rcROI{};
  POINT ptPosition{};

  // The address of the region's first pixel.
  void* GetROIPtr() const;
  // Frees a buffer that the engine allocated 64-byte aligned and clears the pointer.
  void FreeBuffer();
  // Copies this region into the destination's region row by row, without converting.
  // E_INVALIDARG, copying nothing, for a null buffer, unequal formats or unequal region sizes.
  HRESULT CopyTo(STIEImageDataBufferEx& destination) const;
  // Writes the region into the tiled object at `ptPosition`, converting to its format.
  // E_INVALIDARG for a null object; S_FALSE when the region lies outside it.
  HRESULT CopyToTiled(ITIETiled* destination);
  // Makes this descriptor a new 64-byte aligned buffer (rows rounded up to 4 bytes) holding
  // `rect` of the source in `type`, the part outside the source repeating the source's edge
  // pixels (float formats: grey 0). A buffer the descriptor held before is not freed.
  // E_INVALIDARG for a null source, an empty rectangle or no format, E_OUTOFMEMORY without memory, else the copy's status
  // (the buffer then stays allocated; FreeBuffer frees it).
  HRESULT InitFromTiled_ReplicateBorder(ITIETiled* source, RECT rect, TIEImageBufferType type);
};
