// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's histogram: a small bordered child window centred on the bottom edge of its
// frame, with the histogram picture of the developed preview (or of a region of it) and a
// black-to-white ramp under it. Its context menu chooses the curves shown, a dark or a light
// background and the exposure warning; the owner reads the three public options when it stores
// them. It keeps no settings of its own and cannot be moved by the user. This is the
// converter's class; the main application's histogram window is another class.
#pragma once

#include "kba/kim.h"
#include "kdrk/settings/param_lib.h"
#include "klu/utils/histogram.h"
#include "platform/ui/afx/afxwnd.h"

namespace kdrk {

// Sent to the parent after every command chosen from the context menu (wParam and lParam 0).
constexpr UINT WM_KDRK_HISTOGRAM_CHANGED = 0x8081;

class CExtHistogramWnd : public CWnd {
 public:
  CExtHistogramWnd();
  CExtHistogramWnd(const CExtHistogramWnd&) = delete;
  CExtHistogramWnd& operator=(const CExtHistogramWnd&) = delete;
  ~CExtHistogramWnd() override;

  // The hidden window inside `parent`, sized for the current size; FALSE when its class could
  // not be registered.
  BOOL Create(CWnd* parent);
  void SetOptions(int displayType, int size, BOOL dark, BOOL exposureWarning);
  // Counts `image` within `region` (inclusive pixel coordinates; null or invalid: the whole
  // image) and within `mask` when given, then rebuilds the picture; image 0 empties the window.
  void SetImage(HIMAGE image, HIMAGE mask, const RECT* region);
  // Rebuilds the picture from the counts held, redraws and places the window.
  void UpdatePicture();
  void MoveToRelativePosition(float horizontal, float vertical);

  const SHistogramData& GetHistogram() const { return histogram_; }
  BOOL HasData() const { return has_data_; }
  HIMAGE GetPicture() const { return picture_; }
  SIZE GetWindowSize() const { return SIZE{window_width_, window_height_}; }

  int display_type = 0;
  BOOL dark_background = FALSE;
  BOOL exposure_warning = TRUE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateSizes();
  COLORREF Background() const { return dark_background ? light_or_dark_[1] : light_or_dark_[0]; }
  void Paint(HDC dc);
  void OnContextMenu(POINT screen);
  void ApplyCommand(UINT command);

  int size_ = 0;
  SHistogramData histogram_{};
  BOOL has_data_ = FALSE;
  COLORREF light_or_dark_[2] = {RGB(0xF0, 0xF0, 0xF0), RGB(0x28, 0x28, 0x28)};
  float horizontal_ = 0.5f, vertical_ = 1.0f;
  int window_width_ = 134, window_height_ = 62;
  int picture_width_ = 128, picture_height_ = 50;
  int margin_ = 2, ramp_height_ = 5;
  HIMAGE picture_ = 0;
  CWnd* parent_ = nullptr;
};

// Shows the histogram of the part of `image` the settings crop to (the whole image without
// settings, without a crop or for a crop of the whole image; empty for image 0). The image is
// first turned by the settings' rotation unless it is shown as is (already turned and cropped in
// the preview's crop mode).
void ShowCroppedHistogram(CExtHistogramWnd& window, HIMAGE image, CParamLib* settings, BOOL shown_as_is);

}  // namespace kdrk
