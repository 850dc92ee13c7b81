// SPDX-License-Identifier: GPL-3.0-or-later
// The date page of the batch assignment dialog: sets the date taken and the date digitized of
// every photo to one fixed value, shifts them by a time of day forwards or backwards, or by
// the number of days between two dates picked on calendars. The file's own dates and the
// modification date in its metadata are left alone.
#pragma once

#include <cstdint>
#include <string>

#include "klu/dialogs/assign/assign_page.h"

class CAssignTextPPDateTime : public CAssignTextPP {
 public:
  static constexpr UINT kTemplate = 3028;
  static constexpr int kSetFixedId = 20598, kFixedDateId = 20625, kFixedTimeId = 20608;
  static constexpr int kShiftTimeId = 20599, kTimeShiftId = 20609, kShiftBackId = 20601;
  static constexpr int kShiftDateId = 20600, kSourceDateId = 20624, kTargetDateId = 20623, kDayCountId = 20168;
  static constexpr uint32_t kTakenItem = 12, kDigitizedItem = 13;
  // One day in 100 ns.
  static constexpr int64_t kDay = 864000000000LL;

  CAssignTextPPDateTime() : CAssignTextPP(kTemplate) {}

  void LoadSettings(const std::wstring& key, int reset) override;
  void SaveSettings(const std::wstring& key) override;
  int ReadControls(int* flags) override;
  void UpdateControls() override;
  int ApplyToItem(IKdaItem* item) override;
  BOOL OnInitDialog() override;

  // Target date minus source date on the calendars, in 100 ns; 0 when a date cannot be read.
  int64_t DateShift() const;
  // The days the date shift covers (truncated), 0 while the date box is clear.
  int DayCount() const;

  int m_bSetFixed = 0;
  int m_bShiftTime = 0;
  int m_bShiftDate = 0;
  std::wstring m_strFixed;
  int64_t m_nTimeShift = 0;
  int64_t m_nDateShift = 0;
  int m_bShiftBack = 0;
  FILETIME m_ftFixed{};

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void LoadStored(const std::wstring& key);
  void EnableFixed();
  void EnableTimeShift();
  void EnableDateShift();
  void ShowDayCount();
  void ShowPickers();
  bool Enabled() const { return m_nChecked != 0; }
  bool Checked(int id) const;

  std::wstring m_strDayCountTemplate;
  // The pickers' values, shown after a load.
  SYSTEMTIME m_source{}, m_target{}, m_fixed{}, m_shiftTime{};
};
