// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's calendar template and date page: the calendar templates as thumbnails,
// the year and the first month (month calendars) or first week (week calendars) the calendar
// starts at, a button to the calendar names dialog, one that resets the date to today, and a
// summary of the calendar language. Every change goes to the wizard's calendar settings.
#pragma once

#include <string>

#include "klu/controls/lists/image_list_ctrl.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/publish/publisher/calendar_previews.h"
#include "klu/publish/publisher/publish_page.h"

class CPublishTemplate;

class CPublishCalendar1 : public CPublishPage {
 public:
  static constexpr UINT kTemplate = 3268;
  static constexpr UINT kCalendarLabelText = 60519;
  static constexpr UINT kFirstDayLabelText = 60520;
  enum : int {
    kTemplates = 24780,
    kMonthLabel = 24781,
    kMonth = 24782,
    kWeekLabel = 24783,
    kWeek = 24784,
    kYear = 24785,
    kNames = 24786,
    kToday = 24787,
    kSummary = 24788,
    kPreview = 24789,
    kYearLabel = 24790,
  };

  CPublishCalendar1();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  void UpdateFromSettings() override;

  CExtSpinEdit& YearField() { return year_; }
  CImageListCtrl& TemplateList() { return templates_; }
  bool IsWeekCalendar() const { return weekCalendar_; }
  CPublishTemplate* GetSelectedTemplate() const { return selected_; }
  CKdaIndependentPreview_CTS& Preview() { return preview_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void FillTemplates();
  void OnTemplateChanged(int item);
  void LoadTemplateDocument(const std::wstring& path);
  void FillWeeks();
  void OnDateChanged();
  void OnToday();
  void OnNames();
  void ShowSummary();
  void ShowDate();

  CPublishTemplate* selected_ = nullptr;
  int listFilled_ = 0;
  bool weekCalendar_ = false;
  int yearValue_ = 0;
  int month_ = 0;  // 0-11
  int week_ = 0;   // 0-based
  int updating_ = 0;
  CImageListCtrl templates_;
  CExtSpinEdit year_;
  CKdaIndependentPreview_CTS preview_;
};
