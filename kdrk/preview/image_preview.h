// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's large image view: the developed picture of the open photo fitted into the
// window or at a zoom factor with scrolling, drawn from a cache of the scaled piece on screen
// through OpenGL (when the main application's preferences ask for it and a context can be made)
// or through GDI, with the develop's progress as a pie in the top-right corner, and on request
// its clipped pixels in signal colours instead of the picture. It tells its parent
// 250 ms after the last zoom or size change that the view settled (so that the main window can
// develop the part on screen at a better scale).
#pragma once

#include "kba/kim.h"
#include "kba/kim_image_ref.h"
#include "kdrk/preview/pixel_color.h"
#include "kdrk/preview/preview_geometry.h"
#include "kdrk/settings/param_lib.h"
#include "platform/ui/opengl.h"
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
  // The colour of a source pixel (row 0 at the top); 0 outside it or without a source.
  COLORREF GetPixelColor(int x, int y) const { return PixelColor(source_, x, y); }
  // The shown image: the source until the crop and rotation results are made.
  HIMAGE GetShownImage() const { return source_; }
  void SetZoom(float zoom, const POINT* anchor);
  // One zoom step in or out about the anchor (client point) or the window's centre.
  void ZoomIn(const POINT* anchor);
  void ZoomOut(const POINT* anchor);
  float GetZoom() const { return view_.zoom; }
  RECT GetImageRect();
  BOOL GetFitScale(float* scale);
  float GetEffectiveZoom();
  BOOL CanPan();
  // The seen part of the source in source pixels (inclusive) and the source size; the
  // rectangle is empty when nearly all of the image is seen.
  void GetVisibleSourceRect(RECT* rect, int* source_width, int* source_height);
  // The view draws through OpenGL: chosen once, when its window is made.
  bool DrawsWithOpenGl() const { return gl_context_ != nullptr; }

  int progress_min = 0, progress_max = 100, progress_pos = 0;
  BOOL cache_stale = FALSE;
  // The clipped pixels are shown in signal colours instead of the picture.
  BOOL show_blowouts = FALSE;
  // The open photo's develop settings (not owned; may be null).
  CParamLib* params = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  PreviewView& View();
  // OpenGL when "OpenGlSupport" is on and it is usable, on the window's own device context.
  void SelectOpenGl();
  void Paint();
  // The picture and the pie on a GDI device context.
  void DrawFrame(HDC dc, const RECT& client);
  // The picture and the pie composed in a memory bitmap, then shown; false when no bitmap can be made.
  bool PaintOffScreen(HDC dc, const RECT& client);
  bool PaintWithOpenGl(const RECT& client);
  // The display cache holds the visible piece of the image scaled to its place on screen; it is
  // rebuilt when stale or when that piece changed.
  void UpdateCache(const RECT& image, const RECT& client);
  void ShowBlowouts(KimImageRef& picture);
  void DrawProgressPie(HDC dc, const RECT& client) const;
  void RestartViewTimer();

  HIMAGE source_ = 0;
  HIMAGE cache_ = 0;
  RECT cache_rect_{};
  PreviewView view_;
  CRawPreview* owner_ = nullptr;
  UINT_PTR view_timer_ = 0;
  HDC gl_dc_ = nullptr;
  HGLRC gl_context_ = nullptr;
};

}  // namespace kdrk
