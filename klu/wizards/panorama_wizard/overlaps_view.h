// SPDX-License-Identifier: GPL-3.0-or-later
// The overlaps page's picture: the stitched panorama with the overlap of every neighbouring
// pair outlined in red and a dotted blue horizon line with a handle at each end. Dragging an
// end tilts the horizon, dragging the line moves it up or down; each change stitches again
// from the stored matches with the new height and roll of the middle photo.
#pragma once

#include "klu/wizards/panorama_wizard/stitch_view.h"

// Cursors of the language module: over the right end, over an overlap.
constexpr UINT kHorizonEndCursor = 22083;
constexpr UINT kCorrectPairCursor = 20488;

class COverlaps : public CPanorama {
 public:
  COverlaps();
  ~COverlaps() override;

  // The horizon from the project's middle-photo height and roll.
  void LoadHorizon();
  void ShowOverlaps(int show, BOOL redraw);

  // Client coordinates of the line's ends and the overlap of images i - 1 and i (0 when i has
  // no such overlap).
  void GetHorizonEnds(POINT* left, POINT* right) const;
  BOOL GetOverlapRect(int i, RECT* view) const;
  // -1 when the point is near neither end, else 0 (left) or 1 (right).
  int HitEnd(POINT point) const;
  BOOL HitLine(POINT point) const;
  // The first pair i >= 1 whose overlap holds the point, ends included; 0 for none.
  int HitOverlap(POINT point) const;

  double horizonOffset = 0;
  double horizonAngle = 0;
  int draggedEnd = -1;
  int draggingLine = 0;
  int showOverlaps = 1;
  int panning = 0;
  POINT panPoint{};
  HCURSOR sizingCursor = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Stores the horizon in the project and stitches again from the stored matches.
  void Apply();

 private:
  int StitchedCount() const;
  int ZoomedHalfWidth() const;
  // The client height of the line's middle.
  int HorizonCentreY() const;
  void DrawOverlaps(HDC dc) const;
  void DrawHorizon(HDC dc) const;
  // The line and handles drawn again in NOT-XOR mode, which takes them off the screen.
  void XorHorizon();
  void InvalidateHorizon();
  void SetAngleFrom(POINT point);
  void SetOffsetFrom(POINT point);
  // Images i - 1 and i corrected by hand; a confirmed correction is written back and applied.
  void CorrectPair(int i);
  bool OnSetCursor();
  bool OnButtonDown(POINT point);
  void OnMove(POINT point);
  void OnButtonUp();
};
