// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary layer of the text and symbol tools: a floating image whose source pixels are
// its text record drawn by the text rasteriser (a block of the text colour whose alpha is the
// glyph coverage, or an opaque box with the text blended in). It resizes its frame when the
// text changes and searches the font height that makes the text fill a frame.
#pragma once

#include <cstdint>
#include <string>

#include "kba/tie/floating_image_layer.h"
#include "kba/tie_layer_info.h"
#include "platform/gdi/text.h"

class CTIETemporaryLayer_FloatingText : public CTIETemporaryLayer_FloatingImage {
 public:
  CTIETemporaryLayer_FloatingText(CTIEDocument* document, int32_t symbol);

  ETIETemporaryLayerType GetType() override {
    return symbol_ ? TIETemporaryLayer_FloatingSymbol : TIETemporaryLayer_FloatingText;
  }
  // A copy with the symbol flag, the floating state and the record.
  HRESULT QueryCopyForUndo(CTIETemporaryLayer** copy) override;
  // The copy draws its text afresh before it takes the slot.
  HRESULT ReplaceFromUndo(CTIETemporaryLayer** slot) override;
  // The record's defaults (36-pixel Tahoma, orange, left, quality 2).
  HRESULT Init() override;

  // Stores and draws the record; the frame follows the new text size.
  virtual HRESULT UpdateTextInfo(const STIELayer_FloatingText_TextInfo& info);
  virtual HRESULT GetTextInfo(STIELayer_FloatingText_TextInfo& info);
  // The font height that makes the text fit the current frame (inside it in both directions
  // when the placement asks, else reaching it in one), stored and, with `draw`, drawn.
  virtual HRESULT UpdateTextInfoFromCurrentSize(int32_t draw);
  // The font height (0 when none) for which the text fills `size` in the requested directions;
  // `size` then holds the text's measured size. S_FALSE without any direction.
  virtual HRESULT CheckNewToolSize(const STIEDoubleSize& unused, STIEDoubleSize& size, int32_t& fontHeight,
                                   int32_t fitWidth, int32_t fitHeight);

 private:
  HRESULT _UpdateTextInfo(const STIELayer_FloatingText_TextInfo& info, bool keepFrame, bool draw);
  // Makes the record's source pixels.
  void RenderText();
  // The text's size at a (negative) font height.
  SIZE Measure(int32_t height) const;
  int32_t FitFontHeight(double width, double height, bool fitWidth, bool fitHeight, bool reach,
                        SIZE* measured) const;
  // Moves the right and bottom edges of the frame so that it holds a text of the new size.
  void FollowTextSize(SIZE before, SIZE after);

  const int32_t symbol_;
  int32_t text_changed_ = 0;
  STIELayer_FloatingText_TextInfo info_;
};
