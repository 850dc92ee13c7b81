// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's large image view: the developed picture of the open photo fitted into the
// window or at a zoom factor with scrolling, drawn through GDI from a cache of the scaled piece
// on screen, with the develop's progress as a pie in the top-right corner. It tells its parent
// 250 ms after the last zoom or size change that the view settled (so that the main window can
// develop the part on screen at a better scale).
#pragma once

#include "kba/kim.h"
#include "kdrk/preview/preview_geometry.h"
#include "platform/ui/afx/afxwnd.h"

namespace kdrk {

// Posted to the parent 250 ms after the view last changed.
constexpr UINT WM_KDRK_VIEW_SETTLED = 0x81F7;
// Sent to the parent with the picked source pixel (x, y).
constexpr UINT WM_KDRK_PICK = 0x807A;

class CRawPreview;

class CImagePreview : public CWnd {
 public:
  static constexpr UINT_PTR kViewTimer = 27;
  static constexpr UINT kViewTimerMs = 250;

  CImagePreview() = default;
  ~CImagePreview() override;
  CImagePreview(const CImagePreview&) = delete;
  CImagePreview& operator=(const CImagePreview&) = delete;

  // The child window over `rect` of `parent`; FALSE when its class cannot be registered.
  BOOL Create(CWnd* parent, const RECT& rect, CRawPreview* owner, UINT id);
  // Takes the image (may be null) as the new source; a replacement of another size at a zoom
  // keeps its size and place on screen.
  void SetImage(HIMAGE image, BOOL repaint);
  HIMAGE GetSourceImage() const { return source_; }
  // The shown image: the source until the crop and rotation results are made.
  HIMAGE GetShownImage() const { return source_; }
  void SetZoom(float zoom, const POINT* anchor);
  float GetZoom() const { return view_.zoom; }
  RECT GetImageRect();
  BOOL GetFitScale(float* scale);
  float GetEffectiveZoom();
  BOOL CanPan();
  // The seen part of the source in source pixels (inclusive) and the source size; the
  // rectangle is empty when nearly all of the image is seen.
  void GetVisibleSourceRect(RECT* rect, int* source_width, int* source_height);

  int progress_min = 0, progress_max = 100, progress_pos = 0;
  BOOL cache_stale = FALSE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  PreviewView& View();
  void Paint();
  // The display cache holds the visible piece of the image scaled to its place on screen.
  void DrawImage(HDC dc, const RECT& image, const RECT& client);
  void DrawProgressPie(HDC dc, const RECT& client) const;
  void RestartViewTimer();

  HIMAGE source_ = 0;
  HIMAGE cache_ = 0;
  RECT cache_rect_{};
  PreviewView view_;
  CRawPreview* owner_ = nullptr;
  UINT_PTR view_timer_ = 0;
};

}  // namespace kdrk
