// SPDX-License-Identifier: GPL-3.0-or-later
// The small modal dialog that sets the look of one text of the slideshow: face, size, bold,
// italic, underline, place in the picture, text colour, outline colour and outline width. Every
// change goes into the text's settings at once, and a quarter of a second after the last one
// the caller's window receives the caller's message, so that its preview follows. A second
// text's settings share the outline colour. Cancel puts both back as they were.
#pragma once

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/corner_control.h"
#include "klu/controls/float_spin.h"
#include "kmo/app/change_notify.h"
#include "kmo/app/font_combo.h"
#include "kmo/engine/text_params.h"
#include "platform/ui/afx/afxdlg.h"

class CKmoFontSelectDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3376;
  enum : UINT {
    kFace = 20298,
    kSize = 20738,
    kBold = 20239,
    kItalic = 20241,
    kUnderline = 20242,
    kPosition = 20218,
    kTextColour = 20240,
    kOutlineColour = 20233,
    kOutlineWidth = 20733,
  };
  CKmoFontSelectDlg(CWnd* parent, SKmoTextParams* edited, SKmoTextParams* partner);

  void SetNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  BOOL OnInitDialog() override;
  void OnCancel() override;

  // The corner control's position of an alignment and back; 0 for any other value.
  static int PositionOfAlign(int align);
  static int AlignOfPosition(int position);

  CButtonColor& TextColourButton() { return textColour; }
  CButtonColor& OutlineColourButton() { return outlineColour; }
  CCornerControl& PositionControl() { return position; }
  kmo::CFontCombo& FaceCombo() { return face; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Handles a control's change; FALSE for commands of other controls.
  bool OnControlChange(UINT id);
  void SetupStyleButton(CKBitmapButton& button, UINT id, UINT bitmap, bool on);

  int initialising = 0;
  SKmoTextParams* edited;
  SKmoTextParams* partner;
  SKmoTextParams editedSnapshot;
  SKmoTextParams partnerSnapshot;
  CKmoChangeNotify notify;
  kmo::CFontCombo face;
  CSpinEdit size;
  CKBitmapButton bold, italic, underline;
  CCornerControl position;
  CButtonColor textColour, outlineColour;
  CSpinEdit outlineWidth;
};
