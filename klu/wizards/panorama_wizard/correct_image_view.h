// SPDX-License-Identifier: GPL-3.0-or-later
// One photo of the manual point correction: a zoomable, scrollable picture of the photo with up
// to 12 matched points drawn as coloured square markers. A click beside the markers adds a
// point, a marker can be dragged, and the dialog hears of every selection, addition, drop and
// vertical scroll. Point coordinates are pixels of the photo's preview copy.
#pragma once

#include "kba/kim.h"
#include "platform/ui/afx/afxwnd.h"

// Notifications to the dialog: select (index), added (x, y), dropped (index, view), vertical
// scroll (position, view).
constexpr UINT kCorrectSelectPoint = WM_USER + 1;
constexpr UINT kCorrectPointAdded = WM_USER + 2;
constexpr UINT kCorrectPointDragged = WM_USER + 3;
constexpr UINT kCorrectScrolledY = WM_USER + 4;

constexpr int kCorrectMaxPoints = 12;
// The message shown when a 13th point is clicked.
constexpr UINT kCorrectTooManyPointsText = 30953;
// The cursor over the part of the photo where a point can be added.
constexpr UINT kCorrectAddCursor = 21634;

// The inner and outer colour of point i's marker.
COLORREF CorrectMarkerInner(int i);
COLORREF CorrectMarkerOuter(int i);

class CCorrectImage : public CWnd {
 public:
  CCorrectImage() = default;
  ~CCorrectImage() override;

  // The photo's preview and working copies (borrowed), the preview's size and the points.
  void SetImage(HIMAGE preview, HIMAGE work, int previewWidth, int previewHeight, const float (*from)[2], int count);
  // A visible child with a client edge over the placeholder; view is 0 for the first photo.
  BOOL Create(CWnd* dialog, HWND placeholder, int view);

  int OriginX() const;
  int OriginY() const;
  // Half the marker's side on the screen.
  int MarkerHalf() const;
  // The point whose marker (widened by one pixel) holds the client position; -1 for none.
  int HitPoint(POINT client) const;
  // Whether a point may be added at the photo position: half a marker plus 2 pixels inside.
  bool CanAddAt(float x, float y) const;
  // Appends a point and repaints its marker; false (nothing changed) when 12 are held.
  bool AppendPoint(float x, float y);
  void RemovePoint(int index);
  void RemoveAllPoints();
  void Select(int index);

  void ZoomIn();
  void ZoomOut();
  void ZoomTo(float value);
  void ZoomToFit();
  void UpdateScrollBars();
  void ScrollTo(int x, int y);
  // The largest scroll position of each axis.
  int MaxScrollX() const;
  int MaxScrollY() const;

  CWnd* parent = nullptr;
  HIMAGE previewImage = 0, workImage = 0;
  int width = 0, height = 0;
  float zoom = 1.0f;
  int clientWidth = 0, clientHeight = 0;
  int viewWidth = 0, viewHeight = 0;
  int margin = 8;
  int scrollX = 0, scrollY = 0;
  int pointCount = 0;
  float points[kCorrectMaxPoints][2] = {};
  int selected = -1;
  int dragged = -1;
  int dragOffset[2] = {};
  int fitMode = 1;
  int viewIndex = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  RECT MarkerRect(int i) const;
  void InvalidateMarker(int i);
  void Paint(HDC dc, const RECT& update);
  void OnButtonDown(POINT client);
  void OnMove(POINT client);
  void OnButtonUp();
  void OnScroll(int bar, int code);
  void OnSize();
  bool OnSetCursor();
  // Moves one axis to the position held to its range, shifting the contents for a short move.
  void ScrollAxis(int bar, int position);
};
