// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer page: the viewer's background colour, looping, zooming by the mouse, the right
// button stepping back and sound playback, and the slide show's captions of the viewer.
#pragma once

#include "klu/controls/color_buttons.h"
#include "klu/dialogs/preferences/setup_page.h"

struct ViewerValues {
  COLORREF background = 0;
  bool loop = true, zoomByMouse = false, rightMousePrev = false, playAudio = true;
  bool operator==(const ViewerValues&) const = default;
};

class CSetupViewerPage : public CSetupValuesPage<ViewerValues> {
 public:
  static constexpr UINT kTemplate = 3340;
  static constexpr int kBackgroundId = 22500, kCaptionsId = 22501, kLoopId = 22502, kPlayAudioId = 22503;
  static constexpr int kRightMousePrevId = 22504, kZoomByMouseId = 22505;

  CSetupViewerPage() : CSetupValuesPage(kTemplate) {}

 protected:
  void PrepareControls() override;
  ViewerValues FromRecord() override;
  ViewerValues FromControls() override;
  void Show(const ViewerValues& values) override;
  ViewerValues Defaults() override { return {}; }
  void ShowDefaults() override;
  void Store(const ViewerValues& now, const ViewerValues& start) override;
  void OnControl(UINT id, UINT code) override;

 private:
  CButtonColor m_background;
};
