// SPDX-License-Identifier: GPL-3.0-or-later
// The image-pair wizard's preview on its alignment page: the first photo and the second one,
// turned and scaled by the pair's alignment, laid over each other at the chosen opacity,
// optionally toned sepia and cut to the area both cover; and, when the page is left forward,
// the full-size pair read again from the files: the second photo turned, brought to the first
// one's scale, sharpened and cut to the common area, the first cut to a rectangle of the same
// size.
#pragma once

#include "klu/wizards/anaglyph/composite_preview.h"
#include "klu/wizards/image_pair/pair_data.h"

class CCreatePair : public CCompositePreview {
 public:
  CCreatePair();
  ~CCreatePair() override;

  // A visible child with a client edge over the placeholder's rectangle; FALSE when it cannot
  // be made.
  BOOL Create(CWnd* ownerWindow, HWND placeholder);
  // The pair's turn and offset, the offset in the working copies' pixels when both slots have
  // them (the sources then being those copies, else the previews); with rebuild the second
  // source turned and scaled again.
  void LoadAlignment(bool rebuild);
  void UpdateTransformedImage();
  void ComposePreview();
  // The composite cut to the area both photos cover, that area kept in first-preview pixels;
  // 0 (the caller keeps its composite) when the area is empty or the cut fails.
  HIMAGE CropToCommonArea(HIMAGE image, int firstWidth, int firstHeight, int secondWidth, int secondHeight, int x,
                          int y, float turn);
  // Alignment, composite, then the fitted zoom or the scroll bars.
  void Refresh(bool rebuild);
  void SwapAndRealign();
  // The full-size pair into the record's results; false at the first step that fails.
  bool ComputeFinalPair();
  void FitToWindow() override { FitWithin(0, 0); }

  PairData* data = nullptr;
  HIMAGE firstSource = 0, secondSource = 0;  // borrowed from the record
  HIMAGE secondTransformed = 0;
  int offsetX = 0, offsetY = 0;
  float angle = 0;
  RECT commonArea{};

 protected:
  // A middle click goes on to the owner as it came.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
