// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's image-with-text page: the grid of photos (columns, rows, gaps), the
// page header and footer and each photo's title and description switched on or off with the
// heights of their bands, their text and frame dialogs, the photos' frame and the page colour.
// Every change goes to the wizard as a whole settings record; a preview shows the generated
// layout, or a notice while it does not fit.
#pragma once

#include <array>

#include "klu/controls/color_buttons.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/publish/publisher/layout_preview.h"
#include "klu/publish/publisher/publish_page.h"
#include "klu/publish/publisher/publisher_settings.h"

class CPublishDTI : public CPublishPage {
 public:
  static constexpr UINT kTemplate = 3269;
  enum : int {
    kColumns = 21913,
    kHorizontalGap = 21914,
    kVerticalGap = 21915,
    kFooterSwitch = 21916,
    kFooterHeight = 21917,
    kFooterText = 21918,
    kHeaderSwitch = 21919,
    kHeaderHeight = 21920,
    kHeaderText = 21921,
    kPhotoFrameButton = 21922,
    kPhotoFrameSwitch = 21923,
    kDescriptionSwitch = 21924,
    kDescriptionHeight = 21925,
    kDescriptionText = 21926,
    kTitleSwitch = 21927,
    kTitleHeight = 21928,
    kTitleText = 21929,
    kNotice = 21930,
    kPageColourSwitch = 21931,
    kPageColour = 21932,
    kPreviewPlaceholder = 21933,
    kRows = 21934,
  };
  // The four text parts, in the order of their controls' table.
  enum Part { kHeaderPart, kFooterPart, kTitlePart, kDescriptionPart, kPartCount };

  CPublishDTI();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void RefreshPreview() override;
  void UpdateFromSettings() override;

  CExtSpinEdit& ColumnsField() { return columns_; }
  CExtSpinEdit& RowsField() { return rows_; }
  CButtonColor& PageColourButton() { return pageColour_; }
  CKluPreviewCtrl& Preview() { return preview_.Control(); }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateFields();
  void ShowUnit();
  void ShowValues();
  void Enable();
  void OnChange();
  void OpenTextDialog(Part part);
  void OpenFrameDialog();
  void ShowPreviewOrNotice();
  BOOL Checked(int id) const;

  // The staging copy of the wizard's settings that the dialogs edit.
  ImageTextSettings working_;
  CExtSpinEdit columns_, rows_, horizontalGap_, verticalGap_;
  std::array<CExtSpinEdit, kPartCount> heights_;
  CButtonColor pageColour_;
  CPublishLayoutPreview preview_;
  int updating_ = 0;
};
