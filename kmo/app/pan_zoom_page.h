// SPDX-License-Identifier: GPL-3.0-or-later
// The pan-and-zoom settings of the images page's selected pictures: a chooser of the ready-made
// motions and the custom one, the pan-and-zoom editor showing the single selected picture with
// its begin and end rectangles, and a size spin for each rectangle. The sub-page holds only
// controls; the images page writes every change into the selected pictures.
#pragma once

#include "klu/controls/dialogs/sizeable_property_page.h"
#include "klu/controls/float_spin.h"
#include "klu/controls/themed/ext_combo_box.h"
#include "kmo/app/pan_zoom_editor.h"

class CKmoPImages;

class CKmoPImages_PanZoom : public CSizeablePropertyPage {
 public:
  static constexpr UINT kTemplate = 3382;
  static constexpr UINT kEditor = 22028, kMotionChooser = 20302, kBeginSize = 22611, kEndSize = 22612;

  CKmoPImages_PanZoom();

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The spins show the editor's sizes in percent, or nothing for a size of 0.
  void UpdateZoomSpins();

  CKmoPImages* imagesPage = nullptr;
  CKmoCustomPanAndZoomEditor editor;
  CExtComboBox motionChooser;
  CSpinEdit beginSize;
  CSpinEdit endSize;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnEditorChanged();
  void OnSizeChanged(CSpinEdit& spin, bool begin);

  BOOL m_bUpdating = FALSE;
};
