// SPDX-License-Identifier: GPL-3.0-or-later
// The document's pixels: opening from an image, reading and writing the background, undo
// copies, flattening, and reading the blended result.
#include <algorithm>
#include <memory>
#include <new>

#include "kba/tie/aligned_memory.h"
#include "kba/tie/buffer_operations.h"
#include "kba/tie/document.h"
#include "kba/runtime/benchmark_table.h"
#include "platform/com/hresult.h"

namespace {

TIEImageBufferType OneChannelOf(TIEImageBufferType type) {
  return static_cast<TIEImageBufferType>((type & 0xFF00u) | 1u);
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A 64-byte aligned scratch buffer of the region's size at the buffer's position.
struct Scratch {
  STIEImageDataBufferEx buffer;
  ~Scratch() { buffer.FreeBuffer(); }
  bool Make(const STIEImageDataBufferEx& like, TIEImageBufferType type, int stride) {
    const int width = like.rcROI.right - like.rcROI.left + 1, height = like.rcROI.bottom - like.rcROI.top + 1;
    buffer = TIEDescribeBuffer(TIEAlignedAlloc(static_cast<size_t>(stride) * height), stride, width, height, type,
                               like.ptPosition);
    return buffer.pData != nullptr;
  }
};

// Writes a buffer into a tile-sharing copy of the object, which the object then takes over, so
// copies handed out for undo keep their pixels.
template <typename Copy, typename Replace>
HRESULT WriteThroughCopy(STIEImageDataBufferEx* buffer, Copy copy, Replace replace) {
  auto* target = copy();
  if (!target) return E_OUTOFMEMORY;
  HRESULT status = target->CopyRect(buffer, 1);
  if (SUCCEEDED(status)) status = replace(target);
  target->Release();
  return status;
}

}  // namespace

RECT CTIEDocument::PlacedRect(const STIEImageDataBufferEx& buffer) {
  return RECT{buffer.ptPosition.x, buffer.ptPosition.y,
              buffer.ptPosition.x + buffer.rcROI.right - buffer.rcROI.left,
              buffer.ptPosition.y + buffer.rcROI.bottom - buffer.rcROI.top};
}

HRESULT CTIEDocument::Document_Open(STIEImageDataBufferEx* image, STIEImageDataBufferEx* alpha) {
  std::lock_guard guard(lock_);
  const auto non_negative = [](const RECT& r) { return r.left >= 0 && r.top >= 0 && r.right >= 0 && r.bottom >= 0; };
  if (!image || !non_negative(image->rcROI)) return E_INVALIDARG;
  if (alpha && (!non_negative(alpha->rcROI) || !SameRect(alpha->rcROI, image->rcROI) ||
                alpha->ptPosition.x != image->ptPosition.x || alpha->ptPosition.y != image->ptPosition.y ||
                alpha->eType != OneChannelOf(image->eType))) {
    return E_INVALIDARG;
  }
  Document_Close();
  const RECT placed = PlacedRect(*image);
  Document_BeginUpdate();
  HRESULT status = Document_SetSize(SIZE{placed.right + 1, placed.bottom + 1});
  if (SUCCEEDED(status)) status = Document_SetType(image->eType, alpha ? 1 : 0);
  if (SUCCEEDED(status)) status = BackgroundImage_Update(image);
  if (SUCCEEDED(status) && alpha) status = BackgroundAlpha_Update(alpha);
  Document_EndUpdate();
  return status;
}

HRESULT CTIEDocument::BackgroundImage_CopyToBuffer(STIEImageDataBufferEx* buffer) {
  std::lock_guard guard(lock_);
  if (!buffer) return E_INVALIDARG;
  if (!background_->pImage) return E_UNEXPECTED;
  if (!buffer->pData) return E_INVALIDARG;
  return background_->pImage->CopyRect(buffer, 0);
}

HRESULT CTIEDocument::BackgroundAlpha_CopyToBuffer(STIEImageDataBufferEx* buffer) {
  std::lock_guard guard(lock_);
  if (!buffer) return E_INVALIDARG;
  if (!background_->pAlpha) return E_UNEXPECTED;
  if (!buffer->pData) return E_INVALIDARG;
  return background_->pAlpha->CopyRect(buffer, 0);
}

HRESULT CTIEDocument::BackgroundImage_Update(STIEImageDataBufferEx* buffer) {
  std::lock_guard guard(lock_);
  if (!TIEIsUsableBuffer(buffer)) return E_INVALIDARG;
  const HRESULT created = _CreateLayerImages();
  if (!background_->pImage) return FAILED(created) ? created : E_UNEXPECTED;
  ITIEImage* image = background_->pImage;
  const HRESULT status = WriteThroughCopy(
      buffer,
      [&] {
        ITIEImage* copy = nullptr;
        image->QueryCopy(&copy, 1, L"TIE\\TIEDocument", 11);
        return copy;
      },
      [&](ITIEImage* copy) { return image->Replace(copy); });
  if (SUCCEEDED(status)) {
    const RECT rect = PlacedRect(*buffer);
    Document_Layers_MarkRectUpdated(&rect, 0);
  }
  return status;
}

HRESULT CTIEDocument::BackgroundAlpha_Update(STIEImageDataBufferEx* buffer) {
  std::lock_guard guard(lock_);
  if (!TIEIsUsableBuffer(buffer)) return E_INVALIDARG;
  const HRESULT created = _CreateLayerImages();
  if (!background_->pAlpha) return FAILED(created) ? created : E_UNEXPECTED;
  ITIEAlpha* alpha = background_->pAlpha;
  const HRESULT status = WriteThroughCopy(
      buffer,
      [&] {
        ITIEAlpha* copy = nullptr;
        alpha->QueryCopy(&copy, 1, L"TIE\\TIEDocument", 12);
        return copy;
      },
      [&](ITIEAlpha* copy) { return alpha->Replace(copy, 1); });
  if (SUCCEEDED(status)) {
    const RECT rect = PlacedRect(*buffer);
    Document_Layers_MarkRectUpdated(&rect, 0);
  }
  return status;
}

HRESULT CTIEDocument::Background_QueryCopy(ITIEImage** image, ITIEAlpha** alpha, int option) {
  std::lock_guard guard(lock_);
  if (!image || !alpha) return E_INVALIDARG;
  *image = nullptr;
  *alpha = nullptr;
  if (!background_->pImage) return E_UNEXPECTED;
  HRESULT status = background_->pImage->QueryCopy(image, option, L"TIE\\TIEDocument", 13);
  if (SUCCEEDED(status) && background_->pAlpha) {
    status = background_->pAlpha->QueryCopy(alpha, option, L"TIE\\TIEDocument", 14);
  }
  if (FAILED(status)) {
    if (*image) (*image)->Release();
    if (*alpha) (*alpha)->Release();
    *image = nullptr;
    *alpha = nullptr;
  }
  return status;
}

HRESULT CTIEDocument::Background_Replace(ITIEImage* image, ITIEAlpha* alpha) {
  std::lock_guard guard(lock_);
  const SIZE size = Size();
  const auto fits = [&](ITIETiled* object, TIEImageBufferType type) {
    return object->GetWidth() > 0 && object->GetHeight() > 0 && object->GetWidth() == size.cx &&
           object->GetHeight() == size.cy && object->GetBufferType() == type;
  };
  if ((image && !fits(image, type_)) || (alpha && !fits(alpha, alpha_type_))) return E_INVALIDARG;
  HRESULT status = _CreateLayerImages();
  if (SUCCEEDED(status) && image) status = background_->pImage->Replace(image);
  if (SUCCEEDED(status) && alpha) {
    status = background_->pAlpha ? background_->pAlpha->Replace(alpha, 0) : E_UNEXPECTED;
  }
  if (SUCCEEDED(status)) {
    const RECT whole{0, 0, size.cx - 1, size.cy - 1};
    Document_Layers_MarkRectUpdated(&whole, 0);
  }
  return status;
}

HRESULT CTIEDocument::Background_Flatten(int flatten, COLORREF colour) {
  std::lock_guard guard(lock_);
  if (!flatten) return S_OK;
  if (temporary_layer_) return E_UNEXPECTED;
  ITIEImage* image = nullptr;
  ITIEAlpha* alpha = nullptr;
  HRESULT status = Background_QueryCopy(&image, &alpha, 1);
  if (SUCCEEDED(status)) {
    const SIZE size = Size();
    auto* blender = new (std::nothrow) CTIEDocumentBlender(image, alpha, nullptr, 1);
    auto* layer = new (std::nothrow) CTIELayer_Background(nullptr, MemoryManager(), nullptr, nullptr);
    auto* solid =
        new (std::nothrow) CTIEImage(STIEManagers{MemoryManager(), nullptr}, size.cx, size.cy, type_, nullptr, 0);
    status = blender && layer && solid && solid->GetWidth() ? S_OK : E_OUTOFMEMORY;
    if (SUCCEEDED(status)) {
      STIETileBuffer fill;
      if (SUCCEEDED(solid->LockStorageBuffer(TIEStorage_Fill, fill, TIEAccess_Overwrite))) {
        BufferOp_SetC(STIEColor(colour, uint8_t{255}), fill.pData, fill.nStride, fill.nWidth, fill.nHeight, type_);
        solid->ReleaseTileBuffer(fill);
      }
      solid->AssignAllTilesStorage(TIEStorage_Fill);
      layer->pImage = solid;
      solid->AddRef();
      POINT position{};
      background_->GetPosition(position);
      layer->SetPosition(position);
      layer->SetSize(size);
      ITIEBlendableLayer* layers[2] = {layer, background_};
      status = blender->Blend(RECT{0, 0, size.cx - 1, size.cy - 1}, layers, 2, &selection_origin_, nullptr, -1,
                              nullptr);
      if (SUCCEEDED(status)) status = background_->pImage->Replace(image);
      layer->pImage->Release();
    }
    for (ITIEReferenceable* object : std::initializer_list<ITIEReferenceable*>{layer, solid, blender}) {
      if (object) object->Release();
    }
  }
  if (image) image->Release();
  if (alpha) alpha->Release();
  if (FAILED(status)) return status;  // the background keeps its pixels and its alpha
  if (background_->pAlpha) background_->pAlpha->Release();
  background_->pAlpha = nullptr;
  alpha_type_ = TIEImageBufferType_None;
  _ChooseBlendedTypes();
  _CreateAll();
  const SIZE size = Size();
  const RECT whole{0, 0, size.cx - 1, size.cy - 1};
  Document_Layers_MarkRectUpdated(&whole, 0);
  return status;
}

HRESULT CTIEDocument::BlendedImage_CopyToBuffer(STIEImageDataBufferEx* buffer, int demultiply) {
  std::lock_guard guard(lock_);
  if (!blended_image_) return E_UNEXPECTED;
  if (!buffer || !buffer->pData) return E_INVALIDARG;
  _UpdateBlended(PlacedRect(*buffer));
  const HRESULT status = blended_image_->CopyRect(buffer, 0);
  if (!demultiply || !blended_alpha_) return status;
  const TIEImageBufferType alpha_type = OneChannelOf(buffer->eType);
  Scratch scratch;
  if (!scratch.Make(*buffer, alpha_type, buffer->nWidth * TIEBytesPerPixel(alpha_type))) return E_OUTOFMEMORY;
  if (SUCCEEDED(blended_alpha_->CopyRect(&scratch.buffer, 0))) {
    BufferOp_Demultiply(buffer->GetROIPtr(), buffer->nStride, scratch.buffer.pData, scratch.buffer.nStride,
                        scratch.buffer.nWidth, scratch.buffer.nHeight, buffer->eType);
  }
  return status;
}

HRESULT CTIEDocument::BlendedAlpha_CopyToBuffer(STIEImageDataBufferEx* buffer, int withSelection) {
  std::lock_guard guard(lock_);
  if (!blended_alpha_) return E_UNEXPECTED;
  if (!buffer || !buffer->pData) return E_INVALIDARG;
  const RECT rect = PlacedRect(*buffer);
  CTIEAlpha* mask = withSelection ? ActiveSelection() : nullptr;
  const int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
  if (mask && mask->GetAlphaCoverage(rect) == TIEAlphaCoverage_None) {
    BufferOp_SetC(STIEColor(0.0f, 1.0f), buffer->GetROIPtr(), buffer->nStride, width, height, buffer->eType);
    return S_OK;
  }
  _UpdateBlended(rect);
  const HRESULT status = blended_alpha_->CopyRect(buffer, 0);
  if (!mask) return status;
  Scratch scratch;
  if (!scratch.Make(*buffer, buffer->eType, buffer->nStride)) return E_OUTOFMEMORY;
  scratch.buffer.ptPosition = POINT{rect.left - selection_origin_.x, rect.top - selection_origin_.y};
  BufferOp_SetC(STIEColor(0.0f, 1.0f), scratch.buffer.pData, scratch.buffer.nStride, width, height, buffer->eType);
  mask->CopyRect(&scratch.buffer, 0);
  BufferOp_Mul(scratch.buffer.pData, scratch.buffer.nStride, buffer->GetROIPtr(), buffer->nStride, width, height,
               buffer->eType);
  return status;
}

HRESULT CTIEDocument::Blended_Query(ITIETiled** image, ITIETiled** alpha) {
  std::lock_guard guard(lock_);
  if (!image || !alpha) return E_INVALIDARG;
  if (!blended_image_) return E_UNEXPECTED;
  *image = blended_image_;
  blended_image_->AddRef();
  *alpha = blended_alpha_;
  if (blended_alpha_) blended_alpha_->AddRef();
  return S_OK;
}

HRESULT CTIEDocument::Blended_PickColor(int x, int y, STIEColor& colour) {
  if (!blended_image_ || x < 0 || y < 0 || x >= blended_image_->GetWidth() || y >= blended_image_->GetHeight()) {
    return S_OK;  // a point outside the blended image leaves the colour as it was
  }
  STIEImageDataBufferEx image, alpha;
  if (FAILED(blended_image_->LockBuffer(image))) return S_OK;
  if (blended_alpha_ && FAILED(blended_alpha_->LockBuffer(alpha))) {
    blended_image_->UnlockBuffer();
    return S_OK;
  }
  const int depth = TIEBytesPerChannel(image.eType);
  const uint32_t full = depth == 1 ? 255u : 65535u;
  const auto sample = [&](const STIEImageDataBufferEx& buffer, int channel) -> uint32_t {
    const uint8_t* pixel = static_cast<const uint8_t*>(buffer.pData) + static_cast<ptrdiff_t>(y) * buffer.nStride +
                           static_cast<ptrdiff_t>(x) * TIEBytesPerPixel(buffer.eType);
    return depth == 1 ? pixel[channel] : reinterpret_cast<const uint16_t*>(pixel)[channel];
  };
  const uint32_t a = blended_alpha_ ? sample(alpha, 0) : full;
  const auto straight = [&](uint32_t v) { return blended_alpha_ && a != 0 && a >= v ? v * full / a : v; };
  switch (image.eType) {
    case TIEImageBufferType_Gray8:
      colour.Set(static_cast<uint8_t>(straight(sample(image, 0))), static_cast<uint8_t>(a));
      break;
    case TIEImageBufferType_BGR8:
      colour.Set(static_cast<uint8_t>(straight(sample(image, 2))), static_cast<uint8_t>(straight(sample(image, 1))),
                 static_cast<uint8_t>(straight(sample(image, 0))), static_cast<uint8_t>(a));
      break;
    case TIEImageBufferType_Gray16:
      colour.Set(static_cast<uint16_t>(straight(sample(image, 0))), static_cast<uint16_t>(a));
      break;
    case TIEImageBufferType_BGR16:
      colour.Set(static_cast<uint16_t>(straight(sample(image, 2))), static_cast<uint16_t>(straight(sample(image, 1))),
                 static_cast<uint16_t>(straight(sample(image, 0))), static_cast<uint16_t>(a));
      break;
    default: break;
  }
  if (blended_alpha_) blended_alpha_->UnlockBuffer();
  blended_image_->UnlockBuffer();
  return S_OK;
}

HRESULT CTIEDocument::Blended_CalcHistogram(SHistogramData& data, int) {
  const KbaBenchmarkScope timing(L"CTIEDocument::Blended_CalcHistogram");
  std::lock_guard guard(lock_);
  if (updates_ != 0) return E_PENDING;
  if (!_IsSelectionAligned() || !blended_image_) return E_UNEXPECTED;
  data = SHistogramData{};
  CTIEAlpha* mask = ActiveSelection();
  const int mask_dx = selection_origin_.x / kTIETileSide, mask_dy = selection_origin_.y / kTIETileSide;
  for (int ty = 0; ty < blended_image_->GetTileCountY(); ++ty) {
    for (int tx = 0; tx < blended_image_->GetTileCountX(); ++tx) {
      STIETileBuffer image, alpha, selection;
      if (FAILED(blended_image_->LockTileBuffer(tx, ty, image, TIEAccess_Read))) continue;
      // A plane that is uniformly 0 skips the tile; a uniformly full one counts as absent.
      bool skip = false;
      const auto plane = [&](ITIETiled* object, int x, int y, STIETileBuffer& tile) -> const void* {
        if (!object || skip) return nullptr;
        int index = -1;
        if (object->GetTileStorageIndex(x, y, &index) && (index == TIEStorage_Zero || index == TIEStorage_Full)) {
          skip = index == TIEStorage_Zero;
          return nullptr;
        }
        if (FAILED(object->LockTileBuffer(x, y, tile, TIEAccess_Read))) {
          skip = true;
          return nullptr;
        }
        return tile.pData;
      };
      const void* alpha_pixels = plane(blended_alpha_, tx, ty, alpha);
      const void* mask_pixels = plane(mask, tx - mask_dx, ty - mask_dy, selection);
      if (!skip) {
        BufferOp_CountHistogramData(image.pData, image.nStride, alpha_pixels, alpha.nStride, mask_pixels,
                                    selection.nStride, image.nWidth, image.nHeight, blended_image_->GetBufferType(),
                                    data, 1);
      }
      if (mask_pixels) mask->ReleaseTileBuffer(selection);
      if (alpha_pixels) blended_alpha_->ReleaseTileBuffer(alpha);
      blended_image_->ReleaseTileBuffer(image);
    }
  }
  if ((type_ & 0xFFu) == 1) data.isGray = 1;
  return S_OK;
}
