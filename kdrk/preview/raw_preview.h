// SPDX-License-Identifier: GPL-3.0-or-later
// The preview area of the converter's main window: a container whose client area the image
// view covers. It keeps the view sized, passes its notifications (view settled, picked pixel)
// on to the main window, runs the preview's commands (the clipping display, crop mode, quarter
// turns, zoom), and is the main window's only way to feed and ask the view.
#pragma once

#include "kdrk/preview/image_preview.h"

namespace kdrk {

class CRawPreview : public CWnd {
 public:
  CRawPreview() = default;
  CRawPreview(const CRawPreview&) = delete;
  CRawPreview& operator=(const CRawPreview&) = delete;

  // The container over `rect` of `parent` (its control id `id`), with the view over its whole
  // client area; `rect` receives the client rectangle. FALSE when no window could be made.
  BOOL Create(CWnd* parent, RECT& rect, UINT id);
  void SetImage(HIMAGE image, BOOL repaint) { preview_.SetImage(image, repaint); }
  void SetZoom(float zoom, const POINT* anchor) { preview_.SetZoom(zoom, anchor); }
  void ZoomToFit() { preview_.SetZoom(0, nullptr); }
  float GetEffectiveZoom() { return preview_.GetEffectiveZoom(); }
  void GetVisibleSourceRect(RECT* rect, int* source_width, int* source_height) {
    preview_.GetVisibleSourceRect(rect, source_width, source_height);
  }
  HIMAGE GetShownImage() const { return preview_.GetShownImage(); }
  // The view follows a change of the angle, the crop or every setting.
  void OnParamChanged(UINT id) { preview_.OnParamChanged(id); }
  void ReloadCrop() { preview_.ReloadCrop(); }
  void SetAspectRatio(int long_side, int short_side, BOOL apply) { preview_.SetAspectRatio(long_side, short_side, apply); }
  void GetAspectRatio(int* long_side, int* short_side) const { preview_.GetAspectRatio(long_side, short_side); }
  void SetAspectCombo(CWnd* combo) { preview_.SetAspectCombo(combo); }
  void SyncAspectCombo() { preview_.SyncAspectCombo(); }
  // The guides over the crop (0 none, 1 golden ratio, 2 thirds, 3 quarters); with `repaint`
  // drawn at once over the kept picture.
  void SetGuideMode(int mode, BOOL repaint);
  int GetGuideMode() const { return preview_.crop_state.guide_mode; }
  HIMAGE GetSourceImage() const { return preview_.GetSourceImage(); }
  // The pie's position held to its range; the pie's corner is repainted. Answers the old one.
  int SetProgressPos(int position);
  int GetProgressPos() const { return preview_.progress_pos; }
  void GetProgressRange(int* low, int* high) const;
  void SetProgressRange(int low, int high);
  // The view is drawn again from the image, not from its cache.
  void RefreshPreview();
  // The preview commands the container runs itself, under the wait cursor; any other id does
  // nothing.
  void ExecuteCommand(UINT id);
  // The clipping display on or off; answers the new state.
  BOOL ToggleBlowouts();
  BOOL ShowsBlowouts() const { return show_blowouts_; }
  // Crop mode on or off; answers the new state.
  BOOL ToggleCropMode();
  BOOL IsCropMode() const { return crop_mode_; }
  // The develop settings the view reads and its commands write (not owned; may be null).
  void SetParamLib(CParamLib* params);
  // A quarter turn left or right added to the photo's transform, with notification, and the
  // crop turned with it.
  void RotateLeft();
  void RotateRight();
  CImagePreview& Preview() { return preview_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Draws the view again at once from the image.
  void Refresh();

  CImagePreview preview_;
  BOOL creating_ = TRUE;
  BOOL show_blowouts_ = FALSE;
  BOOL crop_mode_ = FALSE;
  CParamLib* params_ = nullptr;
};

}  // namespace kdrk
