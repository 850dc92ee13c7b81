// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's calendar layout page: the kind of month and week-day label, the
// weekdays and public free days marked as special, name days and holidays, the day frame and
// week lines with their colours and widths, the direction of the weeks and the five text styles,
// beside a preview of the calendar. The page works on a copy of the wizard's calendar settings
// and hands every change to the wizard, which regenerates the calendar.
#pragma once

#include <cstdint>

#include "klu/controls/color_buttons.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/publish/publisher/calendar_previews.h"
#include "klu/publish/publisher/publish_page.h"
#include "klu/publish/publisher/publisher_settings.h"

class CPublishCalendar2 : public CPublishPage {
 public:
  static constexpr UINT kTemplate = 3285;
  // "Written to %s": where the calendar descriptor for template authors went.
  static constexpr UINT kDescriptorWrittenText = 60603;
  enum : int {
    kPreview = 24790,
    kMonthLabel = 24791,
    kWeekDayLabel = 24792,
    kNeighbourMonths = 24793,
    kSpecialMonday = 24794,  // to Sunday, 24800
    kFreeDays = 24801,
    kExtraHeading = 24802,
    kNameDays = 24803,
    kHolidays = 24804,
    kDayFrame = 24805,
    kDayFrameColour = 24806,
    kDayFrameWidth = 24807,
    kWeekLines = 24808,
    kWeekLineColour = 24809,
    kWeekLineWidth = 24810,
    kWeekAxis = 24811,
    kMonthStyle = 24812,  // the five styles in the order of the text kinds
    kExtraStyle = 24816,
  };

  CPublishCalendar2();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void RefreshPreview() override;
  void UpdateFromSettings() override;

  CCalendarLayoutPreview& Preview() { return preview_; }
  CExtSpinEdit& DayFrameWidthField() { return dayFrameWidth_; }
  CExtSpinEdit& WeekLineWidthField() { return weekLineWidth_; }
  CButtonColor& DayFrameColourButton() { return dayFrameColour_; }
  CButtonColor& WeekLineColourButton() { return weekLineColour_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ProbeCalendarData();
  void ShowSettings();
  void EnableControls();
  void OnChange();
  PublishCalendarSettings ReadSettings();
  void OnStyle(int kind);
  void WriteDescriptor();
  BOOL Checked(int id) const;
  void Check(int id, BOOL on);
  int Selected(int id) const;

  CalendarSettings working_;
  CCalendarLayoutPreview preview_;
  CButtonColor dayFrameColour_, weekLineColour_;
  CExtSpinEdit dayFrameWidth_, weekLineWidth_;
  int updating_ = 0;
};
