// SPDX-License-Identifier: GPL-3.0-or-later
// The colour stops of a gradient map and their editor. CExtFillStyle holds the stops, sorted
// by position from 0 to 100; CMultiColor shows the ramp with a marker above it for every inner
// stop and lets the user select, drag, add, recolour and remove inner stops, working with
// the page's position field, colour button, and remove and reset buttons. The two end stops
// are set by the page and never selected, moved or removed here.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "platform/ui/afx/afxctl.h"

class CButtonColor;
class CExtSpinEdit;

// A colour stop, also the stored form of the gradient map's "GradientMapColorPos" (8 bytes a
// stop: the colour, then the position).
struct GradientColorPos {
  COLORREF color;
  uint32_t pos;
};
static_assert(sizeof(GradientColorPos) == 8);

class CExtFillStyle {
 public:
  CExtFillStyle() = default;
  virtual ~CExtFillStyle();
  CExtFillStyle(const CExtFillStyle&) = delete;
  CExtFillStyle& operator=(const CExtFillStyle&) = delete;

  // With unique nothing happens when a stop at pos exists; otherwise the stop goes before the
  // first whose position is at least pos.
  void AddStop(COLORREF color, unsigned pos, BOOL unique);
  // The index must be below the count.
  void RemoveStop(unsigned index);
  // The first stop of the closest distance to pos; 0 without stops.
  unsigned FindNearestStop(int pos) const;
  const GradientColorPos* GetStops() const { return stops; }
  GradientColorPos* GetStops() { return stops; }
  unsigned GetStopCount() const { return stopCount; }
  void ClearStops();
  // Takes an array made with new[].
  void SetStops(GradientColorPos* array, unsigned count);

 private:
  // Members of the other kinds of fill, carried as they are.
  int kind = 1;
  int shape[3] = {50, 50, 50};
  HIMAGE image = 0;
  int reserved = 0;
  int extent[2] = {50000, 50000};
  COLORREF background = 0xFFFFFF;
  unsigned stopCount = 0;
  GradientColorPos* stops = nullptr;
  int flags = 0;
};

class CMultiColor : public CButton {
 public:
  void Attach(CExtFillStyle* style, CExtSpinEdit* posEdit, CWnd* w1, CButtonColor* colorButton, CWnd* w2,
              CWnd* removeButton, CWnd* w3, int value);
  void SetStops(GradientColorPos* array, unsigned count);
  void SetStartColor(COLORREF color);
  void SetEndColor(COLORREF color);
  void SetSelectedColor(COLORREF color);
  void MoveSelectedStop(int pos);
  void AddStopInLargestGap();
  void RemoveSelectedStop();
  void ResetStops();
  void UpdateControls();
  // The position of the selected stop, -1 without a selection.
  int GetSelectedPos() const;
  int PosOfX(int x) const;
  int XOfPos(int pos) const;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The stop index nearest to the position, after snapping it onto a stop; the colour too.
  unsigned Snap(int* pos) const;
  // The first or last inner stop in place of an end.
  unsigned Inner(unsigned index) const;
  void Select(unsigned index);
  unsigned SelectedIndex() const;
  void EnableControls(BOOL enable);
  void Notify();
  void PutPosition(int pos);
  void Redraw();
  void OnButtonDown(POINT p);
  void OnMouseMove(POINT p);
  void OnButtonUp(POINT p);
  void OnDoubleClick(POINT p);
  void Paint(HDC dc, const RECT& item);
  void DrawMarker(HDC dc, int x, BOOL selected);

  CExtFillStyle* fillStyle = nullptr;
  CExtSpinEdit* positionEdit = nullptr;
  CWnd* window1 = nullptr;
  CButtonColor* colorButton = nullptr;
  CWnd* window2 = nullptr;
  CWnd* removeButton = nullptr;
  CWnd* window3 = nullptr;
  int rampLeft = 0, rampRight = 0, rampTop = 0, rampBottom = 0;
  int selectedX = 0;
  BOOL pressed = FALSE, dragging = FALSE, guard = FALSE;
  int attachValue = 0;
  COLORREF dragColor = 0;
  POINT lastDrag{0, 0}, pressPoint{0, 0};
};
