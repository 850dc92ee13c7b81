// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's page format page: the paper of the image-with-text layout, the
// calendar or the paper saver, as a size from a short list or a custom width and height, portrait
// or landscape, four borders and the display unit. Each change goes to the wizard in
// micrometres; outside calendars a preview shows the generated layout, or a notice while it does
// not fit.
#pragma once

#include <array>

#include "klu/controls/values/spin_edit.h"
#include "klu/publish/publisher/calendar_previews.h"
#include "klu/publish/publisher/layout_preview.h"
#include "klu/publish/publisher/publish_page.h"
#include "klu/publish/publisher/publisher_settings.h"

// A paper size of the list, in millimetres.
struct PublishPaperSize {
  const wchar_t* name;
  float width;
  float height;
};
extern const std::array<PublishPaperSize, 9> kPublishPaperSizes;

class CPublishFormat : public CPublishPage {
 public:
  static constexpr UINT kTemplate = 3270;
  static constexpr UINT kCustomPaperText = 30597;
  enum : int {
    kBorderBottom = 21948,
    kBorderLeft = 21949,
    kBorderRight = 21950,
    kBorderTop = 21951,
    kPaper = 21952,
    kHeight = 21953,
    kLandscape = 21954,
    kNotice = 21955,
    kPortrait = 21956,
    kPreviewPlaceholder = 21957,
    kPrinter = 21958,
    kUnits = 21959,
    kWidth = 21960,
  };
  // The six length fields, in the order of the page's display values.
  enum Field { kLeftField, kTopField, kRightField, kBottomField, kWidthField, kHeightField, kFieldCount };

  CPublishFormat();

  void SetPublicationType(int type) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void RefreshPreview() override;
  void UpdateFromSettings() override;

  CExtSpinEdit& LengthField(Field field) { return fields_[field]; }
  CKluPreviewCtrl& Preview() { return preview_.Control(); }
  CKdaIndependentPreview_CTS& CalendarPreview() { return calendarPreview_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  const PageFormat& Format() const;
  void ReadFields();
  void ShowValues();
  void SelectPaper();
  void ShowOrientation();
  void ShowPreviewOrNotice();
  void ShowCalendarTemplate();
  void OnPaperChanged();
  void OnOrientation(bool portrait);
  void OnPrinterSetup();
  void OnChange();

  int type_ = 0;
  bool calendarMode_ = false;
  // The display values in the current unit: borders left, top, right, bottom, width, height.
  std::array<float, kFieldCount> values_{};
  int updating_ = 0;
  std::array<CExtSpinEdit, kFieldCount> fields_;
  CPublishLayoutPreview preview_;
  // Calendars show the chosen template document itself.
  CKdaIndependentPreview_CTS calendarPreview_;
};
