// SPDX-License-Identifier: GPL-3.0-or-later
// A thin horizontal track with up to three triangular thumbs under it: black point, middle
// (gamma) and white point, as the levels page sets them. The outer thumbs keep their order
// with a minimum gap; the middle thumb's place maps to a gamma value by a fixed angular law.
// The values are mirrored into linked edits, and the parent hears of changes as EN_CHANGE of
// the slider's id, held back while the mouse moves until it rests for 300 ms.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CExtSliderSpin;

class CMultiSlider : public CWnd {
 public:
  CMultiSlider() = default;

  void SetRange(int minimum, int maximum) {
    rangeMin = minimum;
    rangeMax = maximum;
  }
  void SetMode(int thumbCount, BOOL baseline) {
    nThumbs = thumbCount;
    bBaseline = baseline;
  }
  int SetMinGap(int gap);
  void SetBuddies(CExtSliderSpin* blackEdit, CExtSliderSpin* gammaEdit, CWnd* whiteWnd);
  void SetValues(int black, double gamma, int white);
  void GetValues(int* black, float* gamma, int* white) const;
  BOOL SetThumbs(int black, double gamma, int white, BOOL setBlack, BOOL setGamma, BOOL setWhite, BOOL keepOrder);
  BOOL IsDragging() const { return blackGrabbed || gammaGrabbed || whiteGrabbed; }
  void PreSubclassWindow() override;

  // The client pixel of a value (without the 7-pixel margin) and the middle thumb's value.
  int ValueToPixel(double value) const;
  double GammaPosition(double gammaValue, double blackValue, double whiteValue) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  double Scale() const;
  double GammaFromPosition(double v) const;
  void Apply(double b, double g, double w, BOOL setBlack, BOOL setGamma, BOOL setWhite, BOOL updateBuddies,
             BOOL keepOrder);
  void HitTest(int x);
  void ResolveOverlap(int x);
  void Notify();
  void OnMouseMove(int x);
  void OnButtonUp();
  void OnDoubleClick(int x);
  void Paint(HDC dc);
  void DrawThumbs(HDC dc, HPEN pen, int dx, int dy);

  int rangeMin = 0, rangeMax = 0;
  int minGap = 0;
  BOOL blackGrabbed = FALSE, gammaGrabbed = FALSE, whiteGrabbed = FALSE;
  CExtSliderSpin* blackBuddy = nullptr;
  CExtSliderSpin* gammaBuddy = nullptr;
  CWnd* whiteBuddy = nullptr;
  double black = 0, gamma = 0, white = 0;
  double pending[3]{};
  double announced[3]{};
  UINT_PTR restTimer = 0;
  int nThumbs = 3;
  BOOL bBaseline = TRUE;
};
