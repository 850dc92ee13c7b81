// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/slideshow_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kmo/engine/image_conversion.h"

namespace {

// Keeps one picture in two forms, four floats per pixel and a 24-bit image, and converts between
// them when a form is asked for. Both forms share one width and height, and a valid flag for each
// tells which holds the current pixels. Asking for a form to write creates it if needed, brings it
// up to date and invalidates the other. The fill functions go through the float form, turning
// fractions of the frame into pixel rectangles and colours into lane values.
constexpr std::align_val_t kAlignment{16};
constexpr float kByteScale = 255;

// Rounds to the nearest pixel after clamping to the frame: 0.05 of 720 gives 36, and 1.2 gives
// 720.
int ToPixel(int size, double fraction) { return static_cast<int>(size * std::clamp(fraction, 0.0, 1.0) + 0.5); }

// Rectangles that do not meet give an inverted result, which IsEmpty recognises.
RECT Intersect(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Right and bottom are inclusive here, so right equal to left is one pixel wide and not empty.
bool IsEmpty(const RECT& rect) { return rect.right < rect.left || rect.bottom < rect.top; }

void PutPixels(float* out, int count, const float value[4]) {
  for (int i = 0; i < count; ++i) std::memcpy(out + i * 4, value, sizeof(float) * 4);
}

}  // namespace

CSlideshowBuffer::~CSlideshowBuffer() { FreeAll(); }

int CSlideshowBuffer::ColorModel() const {
  return GetFrameFormat() != nullptr ? GetFrameFormat()->nColorModel : CM_RGB;
}

// The old floats are gone even when this fails. The size must match an existing image, because
// both forms share it. The new memory is uninitialised until _SyncBuffer fills it from a valid
// image or the caller writes it.
HRESULT CSlideshowBuffer::CreateFloat(int width, int height) {
  FreeFloat();
  if (m_hImage != 0 && (width != m_nWidth || height != m_nHeight)) return E_INVALIDARG;
  if (width <= 0 || height <= 0) return E_OUTOFMEMORY;
  m_pFloat = static_cast<float*>(
      ::operator new(static_cast<size_t>(width) * height * 4 * sizeof(float), kAlignment, std::nothrow));
  if (m_pFloat == nullptr) return E_OUTOFMEMORY;
  m_nWidth = width;
  m_nHeight = height;
  _SyncBuffer(AB_FLOAT);
  return S_OK;
}

// An existing image decides the size, otherwise the frame format does; with neither there is no
// size to use and the call fails.
HRESULT CSlideshowBuffer::CreateFloatDefault() {
  FreeFloat();
  if (m_hImage != 0) return CreateFloat(m_nWidth, m_nHeight);
  if (GetFrameFormat() == nullptr) return E_INVALIDARG;
  return CreateFloat(GetFrameFormat()->nFrameWidth, GetFrameFormat()->nFrameHeight);
}

float* CSlideshowBuffer::GetFloatForWrite() {
  if (m_pFloat == nullptr && FAILED(CreateFloatDefault())) return nullptr;
  // The sync has to come before the image is marked invalid, or its pixels could no longer be
  // converted. It also lets a caller overwrite just a part and keep the rest. The pointer lasts
  // until the float form is freed or created again.
  _SyncBuffer(AB_FLOAT);
  m_bFloatValid = 1;
  m_bImageValid = 0;
  return m_pFloat;
}

int CSlideshowBuffer::GetFloatCount() {
  if (m_pFloat == nullptr && FAILED(CreateFloatDefault())) return 0;
  // Counts floats, not pixels: 768 x 576 gives 1769472, and GetFloatBytes then 7077888.
  return m_nWidth * m_nHeight * 4;
}

int CSlideshowBuffer::GetFloatBytes() { return GetFloatCount() * 4; }

// The delete has to name the alignment used by the allocation. The size survives as long as the
// image exists; pixels that were valid in the float form alone are lost.
void CSlideshowBuffer::FreeFloat() {
  ::operator delete(m_pFloat, kAlignment);
  m_pFloat = nullptr;
  m_bFloatValid = 0;
  if (m_hImage == 0) m_nWidth = m_nHeight = 0;
}

// Mirrors CreateFloat: the old image goes first, the size must match existing floats, and valid
// floats are converted into the new image.
HRESULT CSlideshowBuffer::CreateImage(int width, int height) {
  FreeImage();
  if (m_pFloat != nullptr && (width != m_nWidth || height != m_nHeight)) return E_INVALIDARG;
  m_hImage = width > 0 && height > 0 ? KIMCreateImageFast(width, height, 24, 0, nullptr) : 0;
  if (m_hImage == 0) return E_OUTOFMEMORY;
  m_nWidth = width;
  m_nHeight = height;
  _SyncBuffer(AB_HIMAGE);
  return S_OK;
}

HRESULT CSlideshowBuffer::CreateImageDefault() {
  FreeImage();
  if (m_pFloat != nullptr) return CreateImage(m_nWidth, m_nHeight);
  if (GetFrameFormat() == nullptr) return E_INVALIDARG;
  return CreateImage(GetFrameFormat()->nFrameWidth, GetFrameFormat()->nFrameHeight);
}

HIMAGE CSlideshowBuffer::GetImageForWrite() {
  if (m_hImage == 0 && FAILED(CreateImageDefault())) return 0;
  // As in GetFloatForWrite, the sync precedes the change of the flags so that current pixels carry
  // over.
  _SyncBuffer(AB_HIMAGE);
  m_bImageValid = 1;
  m_bFloatValid = 0;
  return m_hImage;
}

BYTE* CSlideshowBuffer::GetImageBitsForWrite() {
  const HIMAGE image = GetImageForWrite();
  return image != 0 ? KIMGetBits(image) : nullptr;
}

int CSlideshowBuffer::GetImageBytes() {
  if (m_hImage == 0 && FAILED(CreateImageDefault())) return 0;
  // The row size comes from the image library instead of width * 3, so any padding of its rows is
  // counted.
  return KIMGetScanBytes(m_hImage) * m_nHeight;
}

void CSlideshowBuffer::FreeImage() {
  KIMDeleteImage(m_hImage);
  m_hImage = 0;
  m_bImageValid = 0;
  if (m_pFloat == nullptr) m_nWidth = m_nHeight = 0;
}

// Asking for the size has a side effect: it creates the float form when there is none. The result
// is 0 when that fails and no image exists.
int CSlideshowBuffer::GetWidth() {
  if (m_pFloat == nullptr) CreateFloatDefault();
  return m_nWidth;
}

int CSlideshowBuffer::GetHeight() {
  if (m_pFloat == nullptr) CreateFloatDefault();
  return m_nHeight;
}

// The memory stays allocated; with both forms invalid, a sync has no source and leaves the
// contents alone.
void CSlideshowBuffer::Invalidate(BOOL float_form, BOOL image_form) {
  if (float_form) m_bFloatValid = 0;
  if (image_form) m_bImageValid = 0;
}

void CSlideshowBuffer::FreeAll() {
  FreeFloat();
  FreeImage();
  m_nWidth = m_nHeight = 0;
}

// Returns S_OK when the form is already valid, E_INVALIDARG when either form has no memory,
// S_FALSE when the other form has no valid pixels to convert, and E_FAIL for an unknown colour
// model.
HRESULT CSlideshowBuffer::_SyncBuffer(int form) {
  const bool to_float = form == AB_FLOAT;
  if (to_float ? m_bFloatValid : m_bImageValid) return S_OK;
  if (m_pFloat == nullptr || m_hImage == 0) return E_INVALIDARG;
  if (!(to_float ? m_bImageValid : m_bFloatValid)) return S_FALSE;
  const int model = ColorModel();
  if (model != CM_RGB && model != CM_YUV) return E_FAIL;
  if (to_float) {
    m_bFloatValid = 1;
    return model == CM_RGB ? KmoConvertHIMAGEToRGBFloat(m_hImage, m_pFloat, kByteScale)
                           : KmoConvertHIMAGEToYUVFloat(m_hImage, m_pFloat, kByteScale);
  }
  m_bImageValid = 1;
  return model == CM_RGB ? KmoConvertRGBFloatToHIMAGE(m_hImage, m_pFloat, kByteScale)
                         : KmoConvertYUVFloatToHIMAGE(m_hImage, m_pFloat, kByteScale);
}

// One row segment for the rows outside the inner rectangle and one for the rows through it,
// each written once and copied to its other rows.
HRESULT CSlideshowBuffer::FillByValues(const RECT& outer, const float v[4], const RECT& inner, const float w[4]) {
  float* pixels = GetFloatForWrite();
  if (pixels == nullptr) return E_OUTOFMEMORY;
  // Reads the size after GetFloatForWrite, which may just have set it. The last column and row are
  // size - 1 because the edges are inclusive.
  const RECT area = Intersect(outer, RECT{0, 0, m_nWidth - 1, m_nHeight - 1});
  if (IsEmpty(area)) return S_OK;
  // Clipping to the area keeps the inner segment within the row buffer: for columns 10..19 and an
  // inner 12..14, three pixels are written from float 8 on.
  const RECT hole = Intersect(inner, area);
  const int width = area.right - area.left + 1;
  std::vector<float> plain(static_cast<size_t>(width) * 4);
  PutPixels(plain.data(), width, v);
  std::vector<float> crossed = plain;
  if (!IsEmpty(hole)) PutPixels(crossed.data() + (hole.left - area.left) * 4, hole.right - hole.left + 1, w);
  for (int y = area.top; y <= area.bottom; ++y) {
    const bool through_hole = !IsEmpty(hole) && y >= hole.top && y <= hole.bottom;
    float* row = pixels + (static_cast<size_t>(y) * m_nWidth + area.left) * 4;
    std::memcpy(row, (through_hole ? crossed : plain).data(), plain.size() * sizeof(float));
  }
  return S_OK;
}

void CSlideshowBuffer::ColorValues(COLORREF color, float opacity, float out[4]) const {
  // A COLORREF keeps red in the low byte, while the lanes run blue, green, red.
  const float r = static_cast<float>(color & 0xFF);
  const float g = static_cast<float>((color >> 8) & 0xFF);
  const float b = static_cast<float>((color >> 16) & 0xFF);
  float lanes[3] = {b, g, r};
  if (ColorModel() == CM_YUV) {
    // Video-range luma and chroma: white gives Y = 235 with both chroma values at 128, and black
    // gives 16 with 128.
    lanes[0] = 0.25678906f * r + 0.50412893f * g + 0.09790625f * b + 16;
    lanes[1] = 128 - 0.14822266f * r - 0.2909922f * g + 0.43921486f * b;
    lanes[2] = 0.43921486f * r - 0.36778906f * g - 0.07142578f * b + 128;
  }
  // Opacity is multiplied in here: pure red at 0.5 in the RGB model becomes 0, 0, 0.5.
  for (int c = 0; c < 3; ++c) out[c] = lanes[c] / kByteScale * opacity;
  out[3] = 0;
}

HRESULT CSlideshowBuffer::FillByColors(const RECT& outer, COLORREF c1, float a1, const RECT& inner, COLORREF c2,
                                       float a2) {
  float v[4], w[4];
  ColorValues(c1, a1, v);
  ColorValues(c2, a2, w);
  return FillByValues(outer, v, inner, w);
}

RECT CSlideshowBuffer::ToPixels(const CSlideshowRect<double>& rect) {
  const int width = GetWidth();
  const int height = GetHeight();
  // The - 1 turns an exclusive edge into an inclusive one: 0.05 to 0.95 of 720 is columns 36 to
  // 683. Rectangles that share an edge neither overlap nor leave a gap, and one of zero width
  // comes out empty.
  return {ToPixel(width, rect.left), ToPixel(height, rect.top), ToPixel(width, rect.right) - 1,
          ToPixel(height, rect.bottom) - 1};
}

// The field mode is ignored, so the rows of both fields are filled.
HRESULT CSlideshowBuffer::FillFrame(int /*field_mode*/, const CSlideshowRect<double>& outer, COLORREF c1, float a1,
                                    const CSlideshowRect<double>& inner, COLORREF c2, float a2) {
  return FillByColors(ToPixels(outer), c1, a1, ToPixels(inner), c2, a2);
}

HRESULT CSlideshowBuffer::FillRect(int /*field_mode*/, const CSlideshowRect<double>& rect, COLORREF color,
                                   float opacity) {
  const RECT pixels = ToPixels(rect);
  // Passing the same rectangle twice makes the inner fill cover the outer one, leaving one plain
  // colour.
  return FillByColors(pixels, color, opacity, pixels, color, opacity);
}
