// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/buffer_types.h"

#include <cstring>

#include "kba/kim/fast_memory.h"
#include "kba/tie/aligned_memory.h"
#include "platform/com/hresult.h"

namespace {

// The flag index of a format, or -1 for 0, 0xFFFF and every value outside the grid.
int FlagIndex(TIEImageBufferType type) {
  const int channels = TIEChannels(type);
  const int bytes = TIEBytesPerChannel(type);
  if (channels < 1 || channels > 4 || bytes < 1 || bytes > 4) return -1;
  return (channels - 1) * 4 + (bytes - 1);
}

int RegionWidth(const RECT& region) { return region.right - region.left + 1; }
int RegionHeight(const RECT& region) { return region.bottom - region.top + 1; }

}  // namespace

CTIEImageBufferTypes& CTIEImageBufferTypes::operator=(TIEImageBufferType type) {
  flags_.fill(0);
  return *this += type;
}

CTIEImageBufferTypes& CTIEImageBufferTypes::Mark(TIEImageBufferType type, uint8_t value_for_all,
                                                  uint8_t value_for_one) {
  if (type == TIEImageBufferType_All) {
    flags_.fill(value_for_all);
    return *this;
  }
  const int index = FlagIndex(type);
  if (index >= 0) flags_[index] = value_for_one;
  return *this;
}

CTIEImageBufferTypes& CTIEImageBufferTypes::operator+=(TIEImageBufferType type) {
  return Mark(type, 0xFF, 1);
}

CTIEImageBufferTypes& CTIEImageBufferTypes::operator-=(TIEImageBufferType type) {
  return Mark(type, 0, 0);
}

CTIEImageBufferTypes& CTIEImageBufferTypes::operator+=(const CTIEImageBufferTypes& other) {
  for (size_t i = 0; i < flags_.size(); ++i) flags_[i] |= other.flags_[i];
  return *this;
}

CTIEImageBufferTypes& CTIEImageBufferTypes::operator-=(const CTIEImageBufferTypes& other) {
  for (size_t i = 0; i < flags_.size(); ++i)
    flags_[i] = other.flags_[i] == 0 ? (flags_[i] & 1) : 0;
  return *this;
}

CTIEImageBufferTypes CTIEImageBufferTypes::operator+(TIEImageBufferType type) const {
  CTIEImageBufferTypes result(*this);
  return result += type;
}

CTIEImageBufferTypes CTIEImageBufferTypes::operator-(TIEImageBufferType type) const {
  CTIEImageBufferTypes result(*this);
  return result -= type;
}

CTIEImageBufferTypes CTIEImageBufferTypes::operator+(const CTIEImageBufferTypes& other) const {
  CTIEImageBufferTypes result(*this);
  return result += other;
}

CTIEImageBufferTypes CTIEImageBufferTypes::operator-(const CTIEImageBufferTypes& other) const {
  CTIEImageBufferTypes result(*this);
  return result -= other;
}

bool CTIEImageBufferTypes::operator[](TIEImageBufferType type) const {
  const int index = FlagIndex(type);
  return index >= 0 && flags_[index] != 0;
}

void* STIEImageDataBufferEx::GetROIPtr() const {
  return static_cast<uint8_t*>(pData) + static_cast<ptrdiff_t>(rcROI.left) * TIEBytesPerPixel(eType) +
         static_cast<ptrdiff_t>(rcROI.top) * nStride;
}

void STIEImageDataBufferEx::FreeBuffer() {
  if (!pData) return;
  TIEAlignedFree(pData);
  pData = nullptr;
}

HRESULT STIEImageDataBufferEx::CopyTo(STIEImageDataBufferEx& destination) const {
  if (!pData || !destination.pData || eType != destination.eType) return E_INVALIDARG;
  const int width = RegionWidth(rcROI);
  const int height = RegionHeight(rcROI);
  if (width != RegionWidth(destination.rcROI) || height != RegionHeight(destination.rcROI))
    return E_INVALIDARG;
  const auto* source_row = static_cast<const uint8_t*>(GetROIPtr());
  auto* destination_row = static_cast<uint8_t*>(destination.GetROIPtr());
  const size_t row_bytes = static_cast<size_t>(width) * TIEBytesPerPixel(eType);
  for (int y = 0; y < height; ++y) {
    KimFastMemCopy(destination_row, source_row, row_bytes);
    source_row += nStride;
    destination_row += destination.nStride;
  }
  return S_OK;
}

STIEImageDataBufferEx TIEDescribeBuffer(void* data, int stride, int width, int height, TIEImageBufferType type,
                                        POINT position) {
  STIEImageDataBufferEx buffer;
  buffer.nWidth = width;
  buffer.nHeight = height;
  buffer.eType = type;
  buffer.nStride = stride;
  buffer.pData = data;
  buffer.rcROI = {0, 0, width - 1, height - 1};
  buffer.ptPosition = position;
  return buffer;
}

bool TIEIsUsableBuffer(const STIEImageDataBufferEx* buffer) {
  if (!buffer) return false;
  const RECT& roi = buffer->rcROI;
  return buffer->pData && buffer->nWidth >= 1 && buffer->nHeight >= 1 && roi.left >= 0 && roi.top >= 0 &&
         roi.right < buffer->nWidth && roi.bottom < buffer->nHeight && roi.left <= roi.right && roi.top <= roi.bottom;
}
