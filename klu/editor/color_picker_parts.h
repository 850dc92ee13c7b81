// SPDX-License-Identifier: GPL-3.0-or-later
// The windows of the colour picker dialog. CPicker holds the hue/lightness/saturation picker: a
// colour field (saturation across, lightness up), a lightness, a hue and a saturation bar,
// each with a triangular slider; the sliders' positions are the picker's state. The preview
// shows the starting and the current colour side by side; the two grids offer the default
// colours and the user's own colours, which the registry keeps.
#pragma once

#include <array>
#include <vector>

#include "klu/editor/color_hls.h"
#include "platform/ui/afx/afxwnd.h"

// Sent by a child to its parent, wParam the sender: a bar's or the field's value, the picker's
// S | L << 8 | H << 16, or a grid's row << 16 | column.
constexpr UINT WM_PICKCOLOR_VALUE = 0x8099;

// A window painted by `Paint` that follows the left button while it is held: the press and
// every move under the capture hand their client point to `Track`.
class CPointerTrackingWnd : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void Paint(HDC dc) = 0;
  virtual void Track(int x, int y) = 0;

 private:
  bool captured_ = false;
};

class CSimpleSlider : public CPointerTrackingWnd {
 public:
  static constexpr int kThickness = 6;
  enum class Points { kRight, kLeft, kUp };

  // Beside its bar over the strip (in the owner's client coordinates), lengthened by the
  // thickness at both ends; its span is the strip's length minus 1.
  BOOL Create(CWnd* owner, UINT id, const RECT& strip, Points points, int minimum, int maximum);
  int Position() const { return position_; }
  int Span() const { return span_; }
  // Clamps to 0..span; true when the position changed. Repaints, and notifies when asked.
  bool SetPosition(int position, bool notify);

 protected:
  void Paint(HDC dc) override;
  void Track(int x, int y) override;

 private:
  bool Vertical() const { return points_ != Points::kUp; }

  Points points_ = Points::kRight;
  int span_ = 0;
  int position_ = 0;
  int minimum_ = 0, maximum_ = 255;
};

// The base of the colour field and the bars: an image built from the picker's H, L and S,
// painted unscaled, and the value under a pressed mouse sent to the picker.
class CPickColorRect : public CPointerTrackingWnd {
 public:
  BOOL Create(CWnd* picker, UINT id, const RECT& rect, int minimum, int maximum);
  // Takes the values and rebuilds the image.
  void SetHls(const HlsColour& hls);
  virtual void RebuildImage() = 0;
  // The value a press at the client point sends, by the window's shape.
  LPARAM ValueAt(int x, int y) const;
  COLORREF PixelAt(int x, int y) const;

 protected:
  void Paint(HDC dc) override;
  void Track(int x, int y) override;
  // A width by height image, black, bottom-up, 24 bits.
  void StartImage(int width, int height);
  void SetPixel(int x, int rowFromBottom, COLORREF colour);

  HlsColour hls_;
  int width_ = 0, height_ = 0;
  int minimum_ = 0, maximum_ = 255;

 private:
  std::vector<BYTE> image_;
  int imageWidth_ = 0, imageHeight_ = 0;
};

class CBrightnessBar : public CPickColorRect {
 public:
  void RebuildImage() override;
};

class CHueBar : public CPickColorRect {
 public:
  void RebuildImage() override;
};

class CSaturationBar : public CPickColorRect {
 public:
  void RebuildImage() override;
};

class CSVColorFrame : public CPickColorRect {
 public:
  void RebuildImage() override;
  // Erases the cross at its old place, moves it to the values and draws it again.
  void MoveMarker(const HlsColour& hls);
  POINT Marker() const { return marker_; }

 protected:
  void Paint(HDC dc) override;

 private:
  POINT MarkerFor(const HlsColour& hls) const;
  void DrawMarker(HDC dc) const;

  POINT marker_{0, 0};
  bool markerDrawn_ = false;
};

class CPicker : public CWnd {
 public:
  // Over the rectangle, in the dialog's client coordinates.
  BOOL Create(CWnd* dialog, UINT id, const RECT& rect);
  // The values, the sliders placed for them and every image rebuilt, without notifying.
  void SetHls(const HlsColour& hls);
  const HlsColour& Hls() const { return hls_; }
  CSimpleSlider& LightnessSlider() { return lightnessSlider_; }
  CSimpleSlider& SaturationSlider() { return saturationSlider_; }
  CSimpleSlider& HueSlider() { return hueSlider_; }
  CSVColorFrame& Field() { return field_; }
  CBrightnessBar& LightnessBar() { return lightnessBar_; }
  CSaturationBar& SaturationBar() { return saturationBar_; }
  CHueBar& HueBar() { return hueBar_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FromSliders();
  void PlaceSliders();
  void OnSliderChange(HWND slider);
  void OnValue(HWND sender, LPARAM value);

  HlsColour hls_;
  CSVColorFrame field_;
  CBrightnessBar lightnessBar_;
  CSaturationBar saturationBar_;
  CHueBar hueBar_;
  CSimpleSlider lightnessSlider_, saturationSlider_, hueSlider_;
};

class CPickColorPreview : public CWnd {
 public:
  BOOL Create(CWnd* dialog, UINT id, const RECT& rect, COLORREF start);
  void SetCurrent(COLORREF colour);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  COLORREF start_ = 0, current_ = 0;
};

class CDefaultColorBar : public CWnd {
 public:
  static constexpr int kStride = 14;
  static const std::array<COLORREF, 42> kDefaultColours;

  CDefaultColorBar();
  BOOL Create(CWnd* dialog, UINT id, const RECT& rect);
  COLORREF ColourAt(int row, int column) const { return table_[static_cast<size_t>(row * kStride + column)]; }
  // The cell's rectangle in a client area of that size.
  RECT CellRect(int row, int column) const;
  // The cell a click at the client point hits; false in the gaps and outside.
  bool HitCell(POINT point, int* row, int* column) const;
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void OnCellClicked(int row, int column);

  int rows_, columns_;
  std::vector<COLORREF> table_;
  int selectedRow_ = -1, selectedColumn_ = -1;

 private:
  void Paint(HDC dc);
};

class CUserColorBar : public CDefaultColorBar {
 public:
  static constexpr int kCells = 28;
  static constexpr COLORREF kFree = 0xFFFFFF;

  CUserColorBar();
  void Load();
  void Save() const;
  // Stores the colour in the selected cell (the first free one, else the last, when none is
  // selected), then selects the next free cell after it, writes all cells and repaints.
  void Add(COLORREF colour);
  // The selected cell in reading order, -1 for none.
  int Selected() const { return selectedRow_ < 0 ? -1 : selectedRow_ * kStride + selectedColumn_; }
  void Select(int cell);
  COLORREF Cell(int cell) const { return table_[static_cast<size_t>(cell)]; }
  void SetCell(int cell, COLORREF colour) { table_[static_cast<size_t>(cell)] = colour; }

 protected:
  void OnCellClicked(int row, int column) override;

 private:
  int FreeCellFrom(int cell) const;
};
