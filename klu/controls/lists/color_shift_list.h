// SPDX-License-Identifier: GPL-3.0-or-later
// The list of the colour-shift filter's source colours: per row a swatch whose left half is
// the source colour and whose right half the shifted one, then the hue shift and the
// saturation and value changes as signed numbers, with a balloon tip over the swatch giving
// the colour's RGB and HSV values. Its header is drawn in the theme's colours and its columns
// cannot be resized by dragging.
#pragma once

#include <cstdint>

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxheader.h"
#include "platform/ui/afx/afxlist.h"
#include "platform/ui/afx/afxstr.h"

// A source colour and its shift, owned by the filter page.
struct ColorShiftEntry {
  int32_t red, green, blue;  // 0-255
  int32_t reserved[3];       // not read by the list
  float hueShift;            // degrees
  float saturationFactor;    // 1: unchanged
  float valueFactor;         // 1: unchanged
};
static_assert(sizeof(ColorShiftEntry) == 36);

// Floats 0-1, the hue in sixths of the circle (0 to 6).
void RGBToHSV(float red, float green, float blue, float* hue, float* saturation, float* value);
void HSVToRGB(float hue, float saturation, float value, float* red, float* green, float* blue);
// The swatch's two colours: the source colour and the shifted one, both worked out on the
// linear colour.
void ColorShiftSwatch(const ColorShiftEntry& entry, COLORREF* source, COLORREF* shifted);
// The three amounts as the list shows them ("%+03d").
CString ColorShiftAmountText(const ColorShiftEntry& entry, int column);
// The swatch's tip.
CString ColorShiftTipText(const ColorShiftEntry& entry);

class CColorShiftHeaderCtrl : public CHeaderCtrl {
 public:
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CColorShiftListCtrl : public CListCtrl {
 public:
  static constexpr UINT_PTR kTipTimer = 18;

  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  // The swatch's rectangle in a row.
  RECT SwatchRect(int row) const;
  // The tip's tool.
  CToolTipCtrl& Tip() { return tip; }
  CColorShiftHeaderCtrl& Header() { return header; }

  BOOL useScheme = FALSE;
  BOOL showTips = TRUE;
  BOOL forwardWheel = FALSE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend void SetupTipsAndHeader(CColorShiftListCtrl& list);
  void AttachHeader();
  void OnMouseMove(POINT point);
  void HideTip();
  BOOL EraseBackground(HDC dc);

  CToolTipCtrl tip;
  CColorShiftHeaderCtrl header;
  UINT_PTR tipTimer = 0;
  int tipTop = -1;
};

// Appends a row with the text and the entry as its data; its index.
int AddColorItem(CColorShiftListCtrl& list, const wchar_t* text, ColorShiftEntry* entry);
void SelectItem(CColorShiftListCtrl& list, int row);
// The tip and, under the own scheme, an owner-drawn header.
void SetupTipsAndHeader(CColorShiftListCtrl& list);
