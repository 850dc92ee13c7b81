// SPDX-License-Identifier: GPL-3.0-or-later
// The two temporary layers that cover the whole document and are limited only by the
// selection: a fill of one colour with an optional constant alpha, and a filter result whose
// image and alpha the editor supplies from its own buffers.
#pragma once

#include <cstdint>

#include "kba/tie/temporary_layer.h"
#include "kba/tie_fill_config.h"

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
