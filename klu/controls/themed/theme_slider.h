// SPDX-License-Identifier: GPL-3.0-or-later
// A horizontal slider with floating-point values whose track can show one or two colour
// gradients, optionally with a spin at its right edge showing and editing the same value.
// Changes are reported at once or, for drags and the wheel, after a delay.
#pragma once

#include "klu/controls/themed/theme_spin.h"
#include "platform/ui/afx/afxwnd.h"

// Sent to the owner when a delayed change report has just been scheduled.
constexpr UINT WM_KLU_CHANGESCHEDULED = 0x80A6;
// Asks a value control to send a pending delayed change report at once.
constexpr UINT WM_KLU_DISPATCHCHANGES = 0x8083;

struct ThemeSliderStop {
  int percent;  // of the track's width, 0-100
  COLORREF colour;
};

class CThemeSlider : public CWnd {
 public:
  // Creation flags: a spin at the right edge, 33 or 45 dialog units wide (else 39).
  static constexpr UINT kWithSpin = 0x1;
  static constexpr UINT kNarrowSpin = 0x10;
  static constexpr UINT kWideSpin = 0x40;
  static constexpr int kMaxStops = 16;

  CThemeSlider();
  ~CThemeSlider() override;

  BOOL Create(CWnd* parent, const RECT* rect, UINT id, float minimum, float maximum, float step, const CString& format,
              UINT flags);
  void SetRange(float low, float high) {
    minimum = low;
    maximum = high;
  }
  void SetStep(float by) { step = by; }
  float GetMaximum() const { return maximum; }
  float GetValue() const { return value; }
  void SetFocusWindow(CWnd* window) { focusWindow = window ? window->GetSafeHwnd() : nullptr; }
  // Ignored while dragging; otherwise rounded to the step, clamped, shown and (when notifying)
  // reported after the delay.
  void SetValue(float value, BOOL notify);
  HWND GetSpinWindow() const { return spin && spin->m_hWnd ? spin->m_hWnd : nullptr; }
  HWND GetEditWindow() const { return spin ? spin->GetEditWindow() : nullptr; }
  CThemeSpin* GetSpin() const { return spin; }
  RECT ThumbRect() const;
  RECT BarRect() const;
  RECT TrackRect() const { return track; }

  ThemeSliderStop upperStops[kMaxStops]{};
  ThemeSliderStop lowerStops[kMaxStops]{};
  int stopCount = 0;
  int twoTracks = 0;
  int useScheme = 0;
  UINT delay = 300;
  // 1: drag and wheel changes are reported after the delay.
  int delayed = 1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC target);
  void PaintGradients(HDC dc, const RECT& bar);
  void Repaint();
  float Snapped(float wanted) const;
  void ApplyValue(float value, bool notify, bool delayedReport);
  void ValueFromPointer(int x, bool delayedReport);
  void NotifyChange(bool delayedReport);
  void SendChange();
  void LayOut();
  void MouseDown(POINT point);

  HWND focusWindow = nullptr;
  int hover = 0;
  int dragging = 0;
  int tracking = 0;
  RECT track{};
  RECT spinRect{};
  int spinWidth = 0;
  CThemeSpin* spin = nullptr;
  float value = 0, minimum = 0, maximum = 100.0f, step = 1.0f;
  UINT_PTR delayTimer = 0;
  POINT lastPoint{-999, -999};
  int gap = 3;
  int barHeight = 4;
};
