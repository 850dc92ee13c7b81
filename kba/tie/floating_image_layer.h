// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary layer of pasted or moved pixels that the user places, scales, turns and
// distorts before committing them. It keeps the caller's pixels once at their own size and
// renders, when the floating layer asks, an image (premultiplied) and an alpha over its
// bounding box: resampled for an axis-aligned placement, warped for any other.
#pragma once

#include <cstdint>

#include "kba/tie/geometry.h"
#include "kba/tie/temporary_layer.h"
#include "kba/tie_layer_info.h"

class CTIEWarper;
class CTIEZoomer;

// Packed pixels in a block of the document's memory manager.
struct STIEPixelBlock {
  uint32_t hBlock = 0;  // 0: none
  int32_t nWidth = 0;
  int32_t nHeight = 0;
  TIEImageBufferType eType = TIEImageBufferType_None;
  int32_t nStride = 0;
};

class CTIETemporaryLayer_FloatingImage : public CTIETemporaryLayer {
 public:
  explicit CTIETemporaryLayer_FloatingImage(CTIEDocument* document);
  ~CTIETemporaryLayer_FloatingImage() override;

  ETIETemporaryLayerType GetType() override { return TIETemporaryLayer_FloatingImage; }
  HRESULT SetOpacity(float opacity) override { return StoreOpacity(opacity); }
  HRESULT SetImageBlendMode(ETIEImageBlendMode mode) override { return StoreImageBlendMode(mode); }
  // Copies the caller's image (8- or 16-bit grey or colour) and/or alpha (one channel of the
  // image's depth, the image's size); E_INVALIDARG leaves the layer as it was, E_OUTOFMEMORY
  // leaves it without pixels.
  HRESULT UpdateImageAndAlpha(STIEImageDataBufferEx* image, STIEImageDataBufferEx* alpha) override;
  // A copy sharing the source pixels, with the placement and the blur; the rest is rebuilt.
  HRESULT QueryCopyForUndo(CTIETemporaryLayer** copy) override;
  HRESULT ReplaceFromUndo(CTIETemporaryLayer** slot) override;
  // Renders what is missing first; a layer that cannot render shows nothing. Always S_OK.
  HRESULT GetBlendSource(STIETemporaryBlendSource& source) override;
  int64_t GetMemorySize() override;

  virtual HRESULT Init();
  // Places the layer over the corners' bounding box. A pure move keeps the rendered pixels.
  virtual HRESULT UpdateWarpInfo(const STIELayer_FloatingImage_WarpInfo& info);
  virtual HRESULT GetWarpInfo(STIELayer_FloatingImage_WarpInfo& info);
  // The source unscaled and upright around the current centre; E_INVALIDARG without pixels.
  virtual HRESULT ResetWarpInfo();
  // Feathers the pasted shape's edge inward over `radius` pixels; below 1 none.
  virtual HRESULT SetAlphaBlur(int32_t radius);
  virtual HRESULT GetAlphaBlur(int32_t& radius);
  // Builds whatever of feathered alpha, premultiplied source, rendered image and alpha is
  // missing: E_OUTOFMEMORY or E_FAIL, keeping what was built.
  virtual HRESULT Render();
  virtual HRESULT DropRendered();

 protected:
  // Releases the rendered objects and every block; the layer shows nothing.
  void DropSource();
  void MarkDocument();
  // The size of the source pixels; 0 by 0 without any.
  SIZE SourceSize() const { return SIZE{source_image_.nWidth, source_image_.nHeight}; }
  // Gives an undo copy the base state, the source pixels (shared), the blur and the placement.
  void CopyFloatingStateTo(CTIETemporaryLayer_FloatingImage* copy);

 private:
  HRESULT Feather();
  HRESULT RenderImage();
  HRESULT RenderAlpha();
  // Resamples or warps the locked buffer into the whole target.
  HRESULT Place(const STIEImageDataBufferEx& source, ITIETiled* target);
  void UpdateActive();

  CTIEZoomer* zoomer_ = nullptr;
  CTIEWarper* warper_ = nullptr;
  STIELayer_FloatingImage_WarpInfo warp_{};  // points relative to the layer's position
  STIEPixelBlock source_image_;
  STIEPixelBlock source_alpha_;
  int32_t alpha_blur_ = 0;
  STIEPixelBlock blurred_alpha_;
  STIEPixelBlock premultiplied_;
  ITIETiled* rendered_image_ = nullptr;
  ITIEAlpha* rendered_alpha_ = nullptr;
};
