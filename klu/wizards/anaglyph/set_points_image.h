// SPDX-License-Identifier: GPL-3.0-or-later
// One photo of a pair whose matching details the user marks: a scrollable, zoomable view with a
// coloured square marker on each point. A click on a free spot adds a point, a click on a
// marker selects it and a drag moves it. The owner hears synchronously of every press on a
// marker, every added point and every scroll, so that it can keep a second view in step.
// Points are pixels of the preview picture, top-down.
#pragma once

#include "kba/kim.h"
#include "klu/wizards/anaglyph/zoom_scroll_view.h"

// Notifications to the owner: a marker was pressed (index, 0); a click added a point (x, y in
// preview pixels); the view scrolled vertically or horizontally (position, the view).
constexpr UINT kSetPointsSelected = WM_USER + 3;
constexpr UINT kSetPointsAdded = WM_USER + 4;
constexpr UINT kSetPointsScrolledY = WM_USER + 5;
constexpr UINT kSetPointsScrolledX = WM_USER + 6;

constexpr int kSetPointsCapacity = 100;
// The points that clicks may create unless the host raises the limit.
constexpr int kSetPointsDefaultLimit = 12;
// The message shown for a click beyond the limit.
constexpr UINT kSetPointsLimitText = 30953;
// The cursor where a click adds a point.
constexpr UINT kSetPointsAddCursor = 21634;

class CSetPointsImage : public CZoomScrollView {
 public:
  CSetPointsImage();
  ~CSetPointsImage() override;

  BOOL Create(CWnd* ownerWindow, HWND placeholder);
  // Borrows both pictures; the preview gives the size. Hosts fit the view afterwards.
  void SetImages(HIMAGE previewImage, HIMAGE workImage);
  void SetPoints(const float (*list)[2], int count);
  int GetPoints(float (*list)[2]) const;
  // Appends a point (the caller keeps the count below the capacity) and repaints its marker.
  BOOL AddPoint(float x, float y);
  // Draws the old selected marker unselected and the new one selected, straight on the window.
  void SelectPoint(int index);
  // The first point whose marker, with one pixel to spare, holds the client position; -1.
  int HitTest(POINT position) const;
  void DeleteSelected();
  void ClearPoints();
  void DrawMarker(HDC dc, int index, int x, int y, BOOL isSelected);
  void FitToWindow() override;

  // The point's position in the client area, and a client position in preview pixels.
  POINT PointOnWindow(int index) const;
  POINT PictureFromWindow(POINT position) const;
  // Half the side of a marker's inner square at the zoom.
  int MarkerHalf() const;

  HIMAGE preview = 0, work = 0;
  int imageWidth = 0, imageHeight = 0;
  int pointCount = 0;
  float points[kSetPointsCapacity][2] = {};
  int selected = -1;
  int dragIndex = -1;
  int dragOffsetX = 0, dragOffsetY = 0;
  int maxPoints = kSetPointsDefaultLimit;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int ContentWidth() const override { return imageWidth; }
  int ContentHeight() const override { return imageHeight; }
  void OnScrollBarsSet() override;
  void OnScrolled(int bar, int position) override;

 private:
  // Whether a point may be added at the picture position: its marker inside with 2 to spare.
  bool CanAddAt(POINT picture) const;
  void InvalidateMarker(int index);
  // Draws what the update area holds: the picture, then every marker.
  void Paint(HDC dc);
  // Answers whether the press was handled without the default handling.
  bool OnButtonDown(POINT position);
  void OnMouseMove(POINT position);
  void OnButtonUp();
  bool OnSetCursor();
};
