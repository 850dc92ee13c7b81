// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary layer of the painting brushes: a document-size layer image that shows what the
// brush would put down (a colour, the background displaced for clone and healing, nothing for
// the eraser) and a stroke mask, drawn dab by dab, that says where and how strongly.
#pragma once

#include <cstdint>

#include "kba/tie/brush_drawer.h"
#include "kba/tie/fill_layers.h"

class CTIETemporaryLayer_BrushTool : public CTIETemporaryLayer_ImageAndAlpha {
 public:
  explicit CTIETemporaryLayer_BrushTool(CTIEDocument* document);
  ~CTIETemporaryLayer_BrushTool() override;

  ETIETemporaryLayerType GetType() override { return TIETemporaryLayer_BrushTool; }
  // Stamps a batch of dabs (document coordinates) into a copy of the stroke mask, which the
  // mask then takes over. The first circle decides the drawer's mode for the batch: capped
  // when the flag is set, else uncapped for a cap of exactly 1.0. Refused dabs are skipped.
  HRESULT DrawCirclesIntoAlpha(ETIEBrushShape shape, const STIEBrushDrawer_DrawCircles_Circle* circles, int count,
                               int capped) override;
  // The healing kind fits the cloned pixels under the stroke to their surroundings.
  HRESULT PrepareCommit() override;
  // The image and alpha with the stroke mask.
  HRESULT GetBlendSource(STIETemporaryBlendSource& source) override;

  // Smoothing, tone and red-eye kinds show a filter over a copy of the background: without
  // one, E_OUTOFMEMORY (E_INVALIDARG for red-eye).
  virtual HRESULT Init(const STIEBrushToolConfig& config);

 private:
  void ReleaseAll();
  HRESULT Heal();

  STIEBrushToolConfig config_{};
  CTIEBrushDrawer* drawer_ = nullptr;
  ITIEAlpha* stroke_ = nullptr;
};
