// SPDX-License-Identifier: GPL-3.0-or-later
// The date and size page of the search sheet: a date condition (the last days, the last months,
// or a range whose ends can each be left open) on the modified or the taken time, and a file
// size condition. Its values are remembered under the sheet's key; on OK a checked page writes
// its conditions into the filter's date and size groups, an unchecked one clears them. A range
// whose start lies after its end is refused with a message and the sheet stays open.
#pragma once

#include "kba/folder_filter.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/dialogs/search/check_property_page.h"
#include "platform/win/types.h"

class CSearchDatePage : public CCheckPropertyPage {
 public:
  static constexpr UINT kTemplate = 3295;
  static constexpr int kDateId = 22187;
  static constexpr int kDaysChoiceId = 22188;
  static constexpr int kDaysId = 22189;
  static constexpr int kFromId = 22190;
  static constexpr int kMonthsId = 22191;
  static constexpr int kMonthsChoiceId = 22192;
  static constexpr int kRangeChoiceId = 22193;
  static constexpr int kFromOnId = 22194;
  static constexpr int kToOnId = 22195;
  static constexpr int kToId = 22196;
  static constexpr int kDateKindId = 22197;
  static constexpr int kSizeId = 22230;
  // The size choices in their order: up to 100 kB, up to 1 MB, from 1 MB, the given size.
  static constexpr int kSizeChoiceIds[] = {22233, 22231, 22232, 22234};
  static constexpr int kSizeKbId = 22235;
  static constexpr int kSizeComparisonId = 22236;
  // "The start of the date range lies after its end."
  static constexpr UINT kRangeOrderText = 47200;
  // The entries of the date kind and the size comparison combos, in their order.
  static constexpr UINT kModifiedText = 47204;
  static constexpr UINT kTakenText = 47205;
  static constexpr UINT kAtLeastText = 47206;
  static constexpr UINT kAtMostText = 47207;
  // 100 ns units in an hour, and the hours of an average month.
  static constexpr int64_t kHour = 36'000'000'000LL;
  static constexpr double kMonthHours = 730.5;

  CSearchDatePage();

  // The filter that OK writes into (held by the sheet).
  void SetFilter(IKdaFilter* filter) { m_pFilter = filter; }
  void SetChecked(int state, int updateTab) override;
  BOOL OnInitDialog() override;
  BOOL OnApply() override;
  void OnOK() override;
  // Back to no date and no size condition, unchecked.
  void Reset();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void Load();
  void Store();
  void Show();
  void Read();
  void Enable();
  // The range's ends as the filter takes them; an open end is null.
  bool RangeEnds(FILETIME& from, FILETIME& to, bool& fromSet, bool& toSet);
  void WriteDate();
  void WriteSize();

  IKdaFilter* m_pFilter = nullptr;
  CExtSpinEdit m_spinDays, m_spinMonths, m_spinSize;
  int m_bDate = 0, m_nDateType = -1, m_nDateRadio = -1, m_nDays = 1, m_nMonths = 1;
  int m_bFromOn = 1, m_bToOn = 1;
  FILETIME m_timeFrom{}, m_timeTo{};
  int m_bSize = 0, m_nSizeRadio = -1, m_nSizeType = -1, m_nSize = 500;
};
