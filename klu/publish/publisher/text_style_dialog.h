// SPDX-License-Identifier: GPL-3.0-or-later
// The text style dialog of the image-with-text layout: the font, character set, size, bold and
// italic, colour, alignments and line spacing of one text part (the page header or footer, a
// photo's title or description), the frame drawn around its band, and its text template with a
// button that inserts the fields of pages or of photos. It edits copies; after OK the caller
// takes the style, the frame style and the text.
#pragma once

#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/fonts/font_combo.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "platform/ui/afx/afxdlg.h"

class CPublishDTITextDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3273;
  static constexpr UINT kPageFieldMenu = 2019;
  static constexpr UINT kFieldBitmap = 4045;
  enum : int {
    kFrameSwitch = 21935,
    kBold = 21936,
    kFrameButton = 21937,
    kCharSet = 21938,
    kColour = 21939,
    kText = 21940,
    kFont = 21941,
    kFieldButton = 21942,
    kHorizontal = 21943,
    kItalic = 21944,
    kLineSpacing = 21945,
    kSize = 21946,
    kVertical = 21947,
  };
  // What the field button offers.
  enum FieldKind : int { kImageFields = 0, kPageFields = 1 };

  // `units`: 0 millimetres, 1 inches, for the frame dialog. `samplePath` is the photo whose
  // information the image fields show (the wizard's first chosen photo).
  CPublishDTITextDlg(CWnd* parent, const GridTextStyle& style, const GridFrameStyle& frame, std::wstring text,
                     int units, int fieldKind, std::wstring samplePath);

  BOOL OnInitDialog() override;
  void OnOK() override;

  // The results after OK: the style refers to the frame style when the frame switch is on.
  const GridTextStyle& GetStyle() const { return result_; }
  const GridFrameStyle& GetFrameStyle() const { return frame_; }
  const std::wstring& GetText() const { return text_; }

  CButtonColor& ColourButton() { return colour_; }
  CExtSpinEdit& LineSpacingField() { return lineSpacing_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void SelectFace();
  void ShowSize();
  void OpenFrameDialog();
  void InsertField();
  BOOL Checked(int id) const;

  const GridTextStyle style_;
  GridFrameStyle frame_;
  std::wstring text_;
  const int units_;
  const int fieldKind_;
  const std::wstring samplePath_;
  GridTextStyle result_;
  CFontCombo fonts_;
  CButtonColor colour_;
  CExtSpinEdit lineSpacing_;
  CKBitmapButton fieldButton_;
};
