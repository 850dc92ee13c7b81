// SPDX-License-Identifier: GPL-3.0-or-later
// The bar under an animation, a sound or a video in a preview window: a play/pause button, a
// stop button and a position slider. The preview window tells it the play state and the
// position of its preview control; the bar hands the user's presses and slider moves to that
// control.
#pragma once

#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/viewer/preview_image_cache.h"
#include "platform/ui/afx/afxwnd.h"

class CKluPreviewRenderingBase;

class CKluMediaBar : public CWnd {
 public:
  static constexpr UINT kPlayId = 1007;
  static constexpr UINT kSliderId = 1008;
  static constexpr UINT kStopId = 1009;
  // Repaint at once.
  static constexpr UINT kRepaintMessage = 0x8073;

  // The band the owner keeps for the bar.
  static constexpr int GetHeight() { return 28; }
  // The bar has a window and the entry holds an animation, a sound or a video.
  BOOL CanShow(const CKluPreviewImageCache::Entry* entry) const;
  // The slider runs from 0 to the duration; ignored while the bar itself is seeking.
  void SetPosition(float position, float duration);
  // Playing shows the pause face on the play button, any other state the play face.
  void SetPlayState(int state);
  int GetPlayState() const { return playState; }

  void OnPlayPause();
  void OnStop();
  void OnSeek();

  CThemeButton playButton;
  CThemeButton stopButton;
  CThemeSlider slider;
  CKluPreviewRenderingBase* owner = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnCreate();
  void PlaceSlider();
  void EraseBackground(HDC dc);

  int playState = 0;
  BOOL seeking = FALSE;
};
