// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary layer of the graduated filter tool: one colour over the whole document,
// multiplied in, whose alpha falls from full to none across a line the user draws, with a soft
// S-shaped band, like a graduated lens filter.
#pragma once

#include <cstdint>

#include "kba/tie/fill_layers.h"
#include "kba/tie_layer_info.h"

class CTIETemporaryLayer_GradualFilter : public CTIETemporaryLayer_ImageAndAlpha {
 public:
  explicit CTIETemporaryLayer_GradualFilter(CTIEDocument* document);

  ETIETemporaryLayerType GetType() override { return TIETemporaryLayer_GradualFilter; }
  HRESULT SetOpacity(float opacity) override { return StoreOpacity(opacity); }
  HRESULT SetImageBlendMode(ETIEImageBlendMode mode) override { return StoreImageBlendMode(mode); }
  // A copy with the base's state and the record, without pixels; E_OUTOFMEMORY without memory.
  HRESULT QueryCopyForUndo(CTIETemporaryLayer** copy) override;
  // Puts a rebuilt copy of this undo copy in the slot in place of the current layer.
  HRESULT ReplaceFromUndo(CTIETemporaryLayer** slot) override;

  // Document size, multiply; inactive until the first record.
  virtual HRESULT Init();
  // Stores the record and rebuilds the colour and the mask. A line that misses the document
  // (or two equal points) leaves the layer inactive; S_OK either way.
  virtual HRESULT UpdateGradientInfo(const STIELayer_GradualFilter_GradientInfo& info);
  virtual HRESULT GetGradientInfo(STIELayer_GradualFilter_GradientInfo& info);

 private:
  // Rebuilds the mask and the colour from the record; active when both are there.
  void UpdateLayers();

  STIELayer_GradualFilter_GradientInfo info_{};
};

// The logistic fall of the band: 10000 values from 65535 down to nearly 0, half at 5000.
const uint16_t* TIEGradientProfile();
// Whether the line through the points meets the document extended by its width (not steep)
// or its height (steep) on at least two edges.
bool CheckGradientLine(POINT start, POINT end, SIZE size);
