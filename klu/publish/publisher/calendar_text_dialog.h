// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar's text style dialog: the font, character set, bold and italic, text colour,
// background, relative size and, for the kinds that have them, the alignment of one of the
// calendar's five text kinds. It edits the caller's style and alignment flag words on OK only.
#pragma once

#include <cstdint>

#include "klu/controls/color_buttons.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/fonts/font_combo.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/publish/publisher/calendar_records.h"

class CPublishCalendarTextDlg : public CExtDialog {
 public:
  static constexpr UINT kTemplate = 3470;
  enum : int {
    kFont = 24700,
    kCharSet = 24701,
    kBold = 24702,
    kItalic = 24703,
    kColour = 24704,
    kHasBackground = 24705,
    kBackgroundColour = 24706,
    kBackgroundLabel = 24707,
    kSize = 24708,
    kLeft = 24709,
    kCentre = 24710,
    kRight = 24711,
    kTop = 24712,
    kMiddle = 24713,
    kBottom = 24714,
  };

  // `flags` and `flagsEx` are the settings' CalendarFlags and CalendarFlagsEx words.
  CPublishCalendarTextDlg(CWnd* parent, CalendarTextStyle* style, int kind, uint32_t* flags, uint32_t* flagsEx);

  BOOL OnInitDialog() override;
  void OnOK() override;

  CButtonColor& TextColourButton() { return colour_; }
  CButtonColor& BackgroundColourButton() { return background_; }
  CExtSpinEdit& SizeField() { return size_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void SelectFace();
  // Fills the character sets of the selected font and selects the entry of the set, or none.
  void ShowCharSets(BYTE charset);
  void ShowAlignment();
  void StoreAlignment();
  void EnableBackground();
  BOOL Checked(int id) const;

  CalendarTextStyle* style_;
  const int kind_;
  uint32_t* flags_;
  uint32_t* flagsEx_;
  CFontCombo fonts_;
  CButtonColor colour_, background_;
  CExtSpinEdit size_;
};
