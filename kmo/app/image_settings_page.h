// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the images page's selected pictures, all at once: length, the transition into
// them and its duration, fit mode, title and subtitle (each with a button that inserts
// information fields of the picture), and for the current slideshow the look of its titles and
// subtitles, the colour around its pictures and its menu picture. The sub-page holds only
// controls; the images page writes every change into the project.
#pragma once

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/dialogs/sizeable_property_page.h"
#include "klu/controls/float_spin.h"
#include "klu/controls/themed/ext_combo_box.h"
#include "kmo/app/transitions_combo.h"

class CKmoPImages;

class CKmoPImages_Image : public CSizeablePropertyPage {
 public:
  static constexpr UINT kTemplate = 3381;
  enum : UINT {
    kBackgroundColour = 20219,
    kSubtitleFont = 20238,
    kTitleFont = 20243,
    kFitMode = 20299,
    kSubtitleInsert = 20224,
    kTitleInsert = 20225,
    kLength = 20728,
    kTitle = 20730,
    kSubtitle = 20729,
    kTransitionDuration = 20739,
    kTransition = 20304,
    kMenuPicture = 20246,
  };

  CKmoPImages_Image();

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CKmoPImages* imagesPage = nullptr;
  CButtonColor backgroundColour;
  CExtComboBox fitMode;
  CKBitmapButton subtitleInsert, titleInsert;
  CSpinEdit length, transitionDuration;
  CTransitionsComboBox transition;

 private:
  // Passes a control's change to the images page; FALSE for other commands.
  bool OnControlChange(UINT id, UINT code);
};
