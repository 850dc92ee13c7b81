// SPDX-License-Identifier: GPL-3.0-or-later
// An owner-drawn button showing one histogram of an image as one-pixel columns, counts or
// cumulative percentages, with a range of levels marked by dragging.
#pragma once

#include "kba/kim.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/win/types.h"

class CHistogramCtrl : public CButton {
 public:
  CHistogramCtrl();

  void SetImage(HIMAGE image, HIMAGE mask);
  // 0 luminance, 1 red, 2 green, 4 blue; with 0x10 their cumulative percentages.
  void SetChannel(int selector);
  int GetChannel() const { return channel; }
  double* GetChannelTable(int selector);
  BOOL HasImage() const { return image != 0; }
  BOOL IsSelecting() const { return selecting; }
  void GetStatistics(double* mean, double* stdDev, unsigned* median, unsigned* pixels, unsigned* levels);
  void GetLevelInfo(int* level, int* levelEnd, unsigned* count, double* percent);
  void UpdateScale();
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  COLORREF background;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnMouseMove(POINT p);
  void OnButtonDown(POINT p, WPARAM keys);
  void OnButtonUp();
  void NotifyParent(UINT message, WPARAM wParam, POINT p);
  int ColumnLevel(int column, int width) const;

  HIMAGE image = 0;
  HIMAGE mask = 0;
  int pixelCount = 0;
  double* current = nullptr;
  double counts[4][256]{};
  double cumulative[4][256]{};
  double maxima[4]{};
  double scale = 1.0;
  BYTE channel = 0;
  int imageWidth = 0, imageHeight = 0;
  int hovered = 0;
  BOOL selecting = FALSE;
  RECT selection{};
  int anchor = 0;
  int layout = 0x12;
};
