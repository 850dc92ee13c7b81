// SPDX-License-Identifier: GPL-3.0-or-later
// The tone-curve editor: four curves (master, red, green, blue), one shown at a time over the
// histogram of the image being adjusted. The user adds points by clicking the curve, drags
// and nudges them, deletes them with the right button or Delete; the control turns the curves
// into lookup tables, applies them to a small working copy of the image and shows the
// histogram after the change beside the one before. An owner-drawn button on the page's
// template; it tells the page of selections and cursor positions by posted messages and of
// changes by EN_CHANGE, held back while a drag goes on until the mouse rests.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "klu/controls/curves_tables.h"
#include "platform/ui/afx/afxctl.h"

// Posted to the notify window: wParam 1 a point was selected, 0 the selection was cleared.
constexpr UINT WM_CURVES_SELECTION = WM_USER + 33;
// Posted: wParam input level, lParam output level (curve units); (-1, -1) when the mouse left.
constexpr UINT WM_CURVES_POSITION = WM_USER + 34;
// Sent: nonzero when the parent counts the result histogram itself from its filtered preview.
constexpr UINT WM_CURVES_QUERY = WM_USER + 35;

class CCurvesEditorCtrl : public CButton {
 public:
  CCurvesEditorCtrl();
  ~CCurvesEditorCtrl() override;

  void PreSubclassWindow() override;
  BOOL PreTranslateMessage(MSG* message) override;
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

  void SetNotifyWindow(CWnd* wnd) { notifyWindow = wnd ? wnd->m_hWnd : nullptr; }
  void SetImage(HIMAGE image, HIMAGE mask);
  void SetResultImage(HIMAGE image, HIMAGE mask);
  void UpdateResultHistogram();
  void SetClipPercentages(double shadows, double highlights) {
    shadowClip = shadows;
    highlightClip = highlights;
  }
  void SetChannel(int channel);
  int GetChannel() const { return nChannel; }
  void SetLinear(int linear);
  void SetShowColorHistograms(BOOL show);
  BOOL IsChannelModified(int channel) const;
  BOOL HasSelectedPoint() const { return selectedPoint != -1; }
  int GetSelectedPoint() const { return selectedPoint; }
  BOOL IsResultValid() const { return resultValid; }
  void ResetCurves();
  void Reset();
  BOOL ResetChannel(int channel);
  void AutoLevels();
  void AutoLevelsPerChannel();
  void ClearSelection();
  void ClearHotPoint();
  BOOL SetSelectedPointValue(POINT* value, BOOL notify);
  void PickColor(COLORREF color, POINT* result);
  void Redraw();
  CCurvePoints& Curve(int channel);
  // The graph rectangle in client pixels and the mapping between curve and client.
  RECT GetGraphRect() const { return graphRect; }
  POINT CurveToScreen(POINT curve) const;
  POINT ScreenToCurve(POINT screen) const;
  const double* Table(int index) const { return histogram[index]; }

  CCurvePoints masterCurve, redCurve, greenCurve, blueCurve;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void MapCurveToScreen();
  bool CommitScreenPoints();
  void CommitWithAnnouncement();
  void AskParentOrUpdate(bool invalidateOnly);
  void NotifyChange();
  void PostSelection(int selected);
  void PostPosition(POINT curve);
  void RestartRestTimer();
  int HitPoint(POINT p) const;
  bool HitCurve(POINT p, int* segment) const;
  BOOL MovePoint(int index, POINT pixel, BOOL notify);
  bool DeletePoint(int index);
  void NudgePoint(int dx, int dy);
  void OnMouseMove(POINT p);
  void OnLeftDown(POINT p);
  void OnLeftUp();
  void OnRightDown(POINT p);
  bool OnKeyDown(UINT key);
  void OnMouseLeave();
  void ApplyAutoLevels(const int black[3], const int white[3]);
  void Paint(HDC dc, const RECT& client);
  void DrawHistograms(HDC dc);
  void DrawCurve(HDC dc);
  void Invalidate();

  UINT_PTR restTimer = 0;
  BOOL leaveTracking = FALSE;
  double shadowClip = 0, highlightClip = 0;
  HIMAGE reducedMask = 0;
  HCURSOR addCursor = nullptr, moveCursor = nullptr, arrowCursor = nullptr, currentCursor = nullptr;
  CCurvePoints screenPoints;
  HWND notifyWindow = nullptr;
  int draggedPoint = -1;
  int selectedPoint = -1;
  RECT clientRect{};
  RECT graphRect{};
  int nChannel = 0;
  BOOL changed = FALSE;
  BOOL showColorHistograms = TRUE;
  // Source luminance, red, green, blue; then the result's.
  double histogram[8][256]{};
  BOOL resultValid = FALSE;
  HIMAGE workingCopy = 0;
  int sourcePixels = 0;
  int resultPixels = 0;
  int linear = 0;
  POINT hotPoint{-666, -666};
  POINT lastMouse{-1, -1};
};
