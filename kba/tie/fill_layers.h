// SPDX-License-Identifier: GPL-3.0-or-later
// The two temporary layers that cover the whole document and are limited only by the
// selection: a fill of one colour with an optional constant alpha, and a filter result whose
// image and alpha the editor supplies from its own buffers.
#pragma once

#include <cstdint>

#include "kba/tie/temporary_layer.h"

// How the editor asks for a fill layer.
struct STIEFillConfig {
  float fOpacity;
  int32_t nCompositionMode;  // TIEComposition_Over or TIEComposition_Replace
  ETIEImageBlendMode eBlendMode;
  int32_t bNoContent;  // the layer takes the three values above, creates no image and stays inactive
  COLORREF crColor;    // 0 leaves the image black without filling a tile
  int32_t nAlpha;      // -1: no alpha; 0: an empty alpha; else the low byte's grey level
};
static_assert(sizeof(STIEFillConfig) == 24);

// What both kinds share: a document-size image and alpha handed to the blender when active.
class CTIETemporaryLayer_ImageAndAlpha : public CTIETemporaryLayer {
 public:
  ~CTIETemporaryLayer_ImageAndAlpha() override;
  HRESULT GetBlendSource(STIETemporaryBlendSource& source) override;

 protected:
  using CTIETemporaryLayer::CTIETemporaryLayer;
  void ReleasePixels();

  ITIETiled* image_ = nullptr;
  ITIEAlpha* alpha_ = nullptr;
};

class CTIETemporaryLayer_Fill : public CTIETemporaryLayer_ImageAndAlpha {
 public:
  explicit CTIETemporaryLayer_Fill(CTIEDocument* document);
  ETIETemporaryLayerType GetType() override { return TIETemporaryLayer_FillAndStroke; }
  // Makes the layer from the configuration at the document's size; E_OUTOFMEMORY when an
  // object cannot be made (the layer stays inactive).
  virtual HRESULT Init(const STIEFillConfig& config);
};

class CTIETemporaryLayer_FilterResult : public CTIETemporaryLayer_ImageAndAlpha {
 public:
  explicit CTIETemporaryLayer_FilterResult(CTIEDocument* document);
  ETIETemporaryLayerType GetType() override { return TIETemporaryLayer_FilterResult; }
  HRESULT SetOpacity(float opacity) override { return StoreOpacity(opacity); }
  HRESULT SetImageBlendMode(ETIEImageBlendMode mode) override { return StoreImageBlendMode(mode); }
  // Replaces the image and/or the alpha from the caller's buffers (either may be null, not
  // both). E_INVALIDARG for a buffer without pixels or with a region outside it (that buffer
  // and the ones after it are left alone), E_UNEXPECTED before the layer has a size.
  HRESULT UpdateImageAndAlpha(STIEImageDataBufferEx* image, STIEImageDataBufferEx* alpha) override;
  int64_t GetMemorySize() override;
  // Takes the document's size and replace compositing; inactive until given an image.
  virtual HRESULT Init();
};
