// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's large image view: the developed picture of the open photo, turned by its
// angle and cut to its crop (in crop mode turned only, the crop shown over it), fitted into the
// window or at a zoom factor with scrolling, drawn from a cache of the scaled piece on screen
// through OpenGL (when the main application's preferences ask for it and a context can be made)
// or through GDI, with the develop's progress as a pie in the top-right corner, and on request
// its clipped pixels in signal colours instead of the picture. It tells its parent
// 250 ms after the last zoom or size change that the view settled (so that the main window can
// develop the part on screen at a better scale).
#pragma once

#include "kba/kim.h"
#include "kba/kim_image_ref.h"
#include "kdrk/preview/crop_render.h"
#include "kdrk/preview/crop_state.h"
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
// Sent by a middle click to the main dialog that holds the preview's container: it hides both
// side panes when either shows, else brings back those it hid; it answers nonzero.
constexpr UINT WM_KDRK_TOGGLE_PANES = 0x81FC;

class CRawPreview;

class CImagePreview : public CWnd {
 public:
  static constexpr UINT_PTR kViewTimer = 27;
  static constexpr UINT kViewTimerMs = 250;
  // The shown result is made again when it expires: 10 ms after a change of the angle or the
  // crop, 100 ms while the photo is turned by dragging.
  static constexpr UINT_PTR kResultTimer = 28;

  CImagePreview() = default;
  ~CImagePreview() override;
  CImagePreview(const CImagePreview&) = delete;
  CImagePreview& operator=(const CImagePreview&) = delete;

  // The child window over `rect` of `parent`; FALSE when its class cannot be registered.
  BOOL Create(CWnd* parent, const RECT& rect, CRawPreview* owner, UINT id);
  // Takes the image (may be null) as the new source and makes the shown result of it; a
  // replacement of another size at a zoom keeps its size and place on screen.
  void SetImage(HIMAGE image, BOOL repaint);
  HIMAGE GetSourceImage() const { return source_; }
  // The colour of a source pixel (row 0 at the top); 0 outside it or without a source.
  COLORREF GetPixelColor(int x, int y) const { return PixelColor(source_, x, y); }
  // The shown image: the turned (and outside crop mode cut) result, else the source.
  HIMAGE GetShownImage() const { return result_ ? result_ : source_; }
  const CropReport& ResultReport() const { return result_report_; }
  // Crop mode shows the whole turned photo, fitted, with the crop over it.
  void SetCropMode(BOOL on);
  BOOL IsCropMode() const { return crop_mode_; }
  // Follows a change of the angle, the crop or every setting (kParamAllChanged).
  void OnParamChanged(UINT id);
  // Takes the angle and the crop from the attached settings again.
  void ReloadCrop();
  // Locks the crop to long:short (0:0 unlocks). With `apply` the crop takes the ratio at once
  // and, while locked, is stored in the settings with a change notification.
  void SetAspectRatio(int long_side, int short_side, BOOL apply);
  void GetAspectRatio(int* long_side, int* short_side) const;
  // The combo box offering the ratios (not owned; may be null): filled here with the free
  // entry and the twelve ratios.
  void SetAspectCombo(CWnd* combo);
  // Selects the combo's entry of the current lock, the free entry when none matches.
  void SyncAspectCombo();
  // Turns the crop a quarter turn with the photo (code 3 right, 5 left) and stores it without
  // a notification.
  void RotateCropQuarter(int code);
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
  // A picker of the panels is on: a click (without Ctrl) picks the source pixel under it.
  BOOL pick_mode = FALSE;
  // The open photo's develop settings (not owned; may be null).
  CParamLib* params = nullptr;
  // The angle, the crop, the ratio lock and the guides.
  CCropState crop_state;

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
  // Starts the result timer, or when `restart` sets it again while it runs.
  void StartResultTimer(UINT ms, bool restart);
  // The mouse: panning, zooming, picking and in crop mode the drags that turn the photo,
  // resize and move the crop.
  BOOL OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  bool OnLButtonDown(POINT point);
  bool OnMouseMove(POINT point);
  void OnLButtonUp(POINT point);
  bool OnLButtonDblClk(POINT point);
  void OnMouseWheel(short delta);
  void OnSetCursor();
  void OnRButtonUp(POINT point);
  // The side panes of the main dialog toggled; false when the preview is not inside one.
  bool OnMButtonUp();
  void CropMenu(HMENU menu, POINT screen);
  void ViewMenu(HMENU menu, POINT screen);
  void Pick(POINT point);
  void PanTo(POINT point);
  void RotationStep(POINT point);
  void EditStep(POINT point);
  // Where the mouse is now, in client coordinates.
  POINT CursorInClient() const;
  RECT CropInView();
  void OnResultTimer();
  void ReleaseResult();
  void ReleaseReduced();
  void BuildResult(bool crop, bool fast);
  void Repaint(BOOL stale);

  HIMAGE source_ = 0;
  HIMAGE result_ = 0;
  CropReport result_report_{};
  // The reduced copy turned while the crop is edited (0: the source serves).
  HIMAGE reduced_ = 0;
  BOOL crop_mode_ = FALSE;
  CWnd* aspect_combo_ = nullptr;
  UINT_PTR result_timer_ = 0;
  // A drag turning the photo or editing the crop is under way.
  bool rotating_ = false, editing_crop_ = false, panning_ = false;
  POINT last_mouse_{-1, -1}, drag_start_{}, pan_point_{};
  float angle_at_start_ = 0;
  CropRect crop_at_start_{0, 0, 1, 1};
  int hit_ = 0;
  HCURSOR pan_cursor_ = nullptr, rotate_cursor_ = nullptr;
  HIMAGE cache_ = 0;
  RECT cache_rect_{};
  PreviewView view_;
  CRawPreview* owner_ = nullptr;
  UINT_PTR view_timer_ = 0;
  HDC gl_dc_ = nullptr;
  HGLRC gl_context_ = nullptr;
};

}  // namespace kdrk
