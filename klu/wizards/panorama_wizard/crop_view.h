// SPDX-License-Identifier: GPL-3.0-or-later
// The crop page's picture: the stitched preview with a crop rectangle the user draws, moves
// and sizes by its edges and corners, the parts outside it shaded, and a proposed rectangle
// that leaves out the uncovered corners of the panorama. After every mouse release the parent
// gets WM_CROP_CHANGED.
#pragma once

#include "klu/wizards/panorama_wizard/panorama_view.h"

constexpr UINT WM_CROP_CHANGED = 0x80A7;

// Hit-test results and drag modes.
constexpr int kCropNone = 0;
constexpr int kCropMove = 1;
constexpr int kCropNew = 2;
constexpr int kCropLeft = 3;
constexpr int kCropTop = 4;
constexpr int kCropRight = 5;
constexpr int kCropBottom = 6;
constexpr int kCropTopLeft = 7;
constexpr int kCropTopRight = 8;
constexpr int kCropBottomLeft = 9;
constexpr int kCropBottomRight = 10;

// The largest rectangle of covered pixels (not all three bytes 254) of a 24-bit panorama laid
// out as a row (layout 1) or a column (2); empty when there is none.
RECT FindCoveredRect(HIMAGE panorama, int layout);

class CCrop : public CPanoramaDlgObject {
 public:
  CCrop();
  ~CCrop() override;

  // 1 with the rectangle (result pixels) when there is one, else 0.
  int GetCropRect(RECT* rect) const;
  // Off empties the rectangle, on puts the proposed one back; repaints.
  void SetCropOff(BOOL off);
  // Proposes the rectangle of covered pixels of the stitched preview and takes it.
  void AutoCrop();
  int HitTest(POINT client) const;
  POINT ImageToClient(int x, int y) const;
  POINT ClientToImage(POINT client) const;

  RECT cropRect{};
  RECT dragStartRect{};
  int dragMode = kCropNone;
  POINT lastPoint{};
  int cropOff = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  RECT ClientRectOf(const RECT& image) const;
  bool OnSetCursor();
  void OnButtonDown(POINT point);
  void OnMouseMove(POINT point);
  void OnButtonUp();
  void MoveRect(POINT point);
  void MoveEdges(POINT image);
  void DrawFocus() const;
  void PaintCrop(HDC dc);
  void Shade(HDC dc, const RECT& area) const;

  HCURSOR cursors[5] = {};
  HDC shadingDc = nullptr;
  HBITMAP shadingBitmap = nullptr;
  HGDIOBJ shadingOld = nullptr;
  int opacity = 0;
  int shadingSize = 100;
  RECT autoRect{};
};
