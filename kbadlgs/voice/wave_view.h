// SPDX-License-Identifier: GPL-3.0-or-later
// The voice-note panel's waveform: an owner-drawn button showing a picture of the sound kept
// in a memory bitmap of its client size, with the play marker as an inverted column.
#pragma once

#include "platform/ui/afx/afxctl.h"

// Posted to the view's parent when the view first draws: the picture is to be made.
constexpr UINT WM_WAVEVIEW_REDRAW = WM_USER + 40;

class CWaveView : public CButton {
 public:
  CWaveView() = default;
  ~CWaveView() override;
  CWaveView(const CWaveView&) = delete;
  CWaveView& operator=(const CWaveView&) = delete;

  void DrawItem(LPDRAWITEMSTRUCT item) override;

  // A new picture: the memory context with the bitmap black inside a sunken edge, for the
  // caller to draw into at ClientSize(); null when no bitmap can be made. EndPicture shows it.
  HDC BeginPicture();
  void EndPicture();
  // Writes a line of text into the picture at a point, and shows it.
  void Annotate(const wchar_t* text, int x, int y);
  // The marker in percent: strictly between 0 and 100 it only moves forward and repaints the
  // strip it crosses; at 0 or less, or 100 or more, it is set and the whole view repainted.
  void SetMarker(double percent);
  double Marker() const { return marker_; }
  SIZE ClientSize() const { return {width_, height_}; }

 private:
  // Makes the memory context and bitmap for the client size (black) once; false when it fails.
  bool EnsurePicture(HDC reference);
  void TakeClientSize();
  int MarkerColumn(double percent) const { return static_cast<int>(width_ * percent / 100); }

  int width_ = 0;
  int height_ = 0;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  bool first_draw_ = true;
  double marker_ = 0;
};
