// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/search/search_date_page.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <iterator>
#include <string>

#include "kba/registry.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datetime_picker.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

// Limits a search by date and by file size. Load and Store move the members from and to the
// registry, Show and Read from and to the controls, and WriteDate and WriteSize turn them into
// filter settings. Enable works from the controls and not from the members, so they must show the
// right state before it runs. On apply the range is checked first; OnOK then reads, stores and
// writes the filter in that order. The positions in this array are the values of m_nDateRadio: 0
// days, 1 months, 2 range.
constexpr int kDateChoiceIds[] = {CSearchDatePage::kDaysChoiceId, CSearchDatePage::kMonthsChoiceId,
                                  CSearchDatePage::kRangeChoiceId};

// Joins the two halves into one count of 100-nanosecond steps, so times can be compared and
// subtracted; FromTicks splits it again.
int64_t Ticks(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

FILETIME FromTicks(int64_t ticks) {
  const auto value = static_cast<uint64_t>(ticks);
  return FILETIME{static_cast<DWORD>(value & 0xffffffffU), static_cast<DWORD>(value >> 32)};
}

// A time of zero stands for none given.
bool IsSet(const FILETIME& time) { return (time.dwLowDateTime | time.dwHighDateTime) != 0; }

// The index of the checked button of a group, or -1.
int CheckedOf(HWND page, const int* ids, int count) {
  for (int i = 0; i < count; ++i) {
    if (::IsDlgButtonChecked(page, ids[i]) == BST_CHECKED) return i;
  }
  // Callers have to cope with -1: WriteSize sends it to its default case, and Enable matches it
  // with no choice.
  return -1;
}

// Clears every other button of the group; an index outside the group, such as -1, clears them all.
void CheckOne(HWND page, const int* ids, int count, int chosen) {
  for (int i = 0; i < count; ++i) ::CheckDlgButton(page, ids[i], i == chosen ? BST_CHECKED : BST_UNCHECKED);
}

bool IsChoice(int id) {
  return std::find(std::begin(kDateChoiceIds), std::end(kDateChoiceIds), id) != std::end(kDateChoiceIds) ||
         std::find(std::begin(CSearchDatePage::kSizeChoiceIds), std::end(CSearchDatePage::kSizeChoiceIds), id) !=
             std::end(CSearchDatePage::kSizeChoiceIds);
}

void EnableItem(HWND page, int id, bool on) { ::EnableWindow(::GetDlgItem(page, id), on ? TRUE : FALSE); }

// The date of a picker at the given time of day, as a file time (no zone conversion).
FILETIME PickedDay(HWND picker, WORD hour, WORD minute, WORD second, WORD ms) {
  SYSTEMTIME day{};
  ::SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&day));
  // The picker also fills in a time of day, so all four parts are overwritten to make the result
  // depend on the date alone.
  day.wHour = hour;
  day.wMinute = minute;
  day.wSecond = second;
  day.wMilliseconds = ms;
  FILETIME time{};
  SystemTimeToFileTime(&day, &time);
  return time;
}

void SetPicked(HWND picker, const FILETIME& time) {
  SYSTEMTIME day{};
  // A time that is unset or cannot be converted leaves the picker's date as it is.
  if (IsSet(time) && FileTimeToSystemTime(&time, &day)) {
    ::SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
  }
}

}  // namespace

CSearchDatePage::CSearchDatePage() : CCheckPropertyPage(kTemplate) {}

// The spin controls are created first, as Show sets their values and Enable switches them.
BOOL CSearchDatePage::OnInitDialog() {
  CCheckPropertyPage::OnInitDialog();
  m_spinDays.CreateFromPlaceholderInt(kDaysId, this, 1, 999, 1, L"%3.0f", 0, FALSE);
  m_spinMonths.CreateFromPlaceholderInt(kMonthsId, this, 1, 999, 1, L"%3.0f", 0, FALSE);
  m_spinSize.CreateFromPlaceholderInt(kSizeKbId, this, 1, 999999, 1, L"%6.0f kB", 0, FALSE);
  // The order fixes the meaning of m_nDateType: 0 for the first text, 1 for the second, as
  // WriteDate reads it. The size comparison below works the same way for m_nSizeType.
  for (const UINT text : {kModifiedText, kTakenText}) {
    ::SendDlgItemMessageW(m_hWnd, kDateKindId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text).c_str()));
  }
  for (const UINT text : {kAtLeastText, kAtMostText}) {
    ::SendDlgItemMessageW(m_hWnd, kSizeComparisonId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text).c_str()));
  }
  Load();
  Show();
  // Runs after Show, because it ends in Enable, which looks at the check boxes and choices Show
  // has set.
  SetChecked(KbaLoadRegBOOLW(m_strRegistryKey.c_str(), L"PageDate", FALSE, 0), 1);
  return TRUE;
}

void CSearchDatePage::Load() {
  const wchar_t* key = m_strRegistryKey.c_str();
  m_bDate = KbaLoadRegBOOLW(key, L"Date", FALSE, 0);
  m_nDateType = KbaLoadRegIntW(key, L"DateType", 0, 0, 1, 0);
  m_nDateRadio = KbaLoadRegIntW(key, L"DateRadio", 0, 0, 2, 0);
  m_nDays = KbaLoadRegIntW(key, L"Days", 1, 1, 999, 0);
  m_nMonths = KbaLoadRegIntW(key, L"Months", 1, 1, 999, 0);
  // The file time functions take narrow strings, so the key is converted for them.
  const std::string narrowKey = kp::WideToUtf8(m_strRegistryKey);
  const FILETIME from = KbaLoadRegFILETIME(narrowKey.c_str(), "TimeFrom", 0);
  const FILETIME to = KbaLoadRegFILETIME(narrowKey.c_str(), "TimeTo", 0);
  // A zero time does not replace the date the member already holds.
  if (IsSet(from)) m_timeFrom = from;
  if (IsSet(to)) m_timeTo = to;
  m_bSize = KbaLoadRegBOOLW(key, L"Size", FALSE, 0);
  m_nSizeRadio = KbaLoadRegIntW(key, L"SizeRadio", 0, 0, 3, 0);
  m_nSizeType = KbaLoadRegIntW(key, L"SizeType", 0, 0, 1, 0);
  m_nSize = KbaLoadRegIntW(key, L"SpecifySize", 500, 1, 999999, 0);
}

void CSearchDatePage::Store() {
  const wchar_t* key = m_strRegistryKey.c_str();
  KbaSaveRegBOOLW(key, L"PageDate", m_nChecked, 0);
  KbaSaveRegBOOLW(key, L"Date", m_bDate, 0);
  KbaSaveRegIntW(key, L"DateType", m_nDateType, 0);
  KbaSaveRegIntW(key, L"DateRadio", m_nDateRadio, 0);
  KbaSaveRegIntW(key, L"Days", m_nDays, 0);
  KbaSaveRegIntW(key, L"Months", m_nMonths, 0);
  KbaSaveRegBOOLW(key, L"Size", m_bSize, 0);
  KbaSaveRegIntW(key, L"SizeRadio", m_nSizeRadio, 0);
  KbaSaveRegIntW(key, L"SizeType", m_nSizeType, 0);
  KbaSaveRegIntW(key, L"SpecifySize", m_nSize, 0);
  // The dates are saved only while the range is in force; otherwise those saved earlier remain.
  // They come straight from the pickers, at midnight, so the window must still exist.
  if (m_nChecked && m_bDate && m_nDateRadio == 2) {
    const std::string narrowKey = kp::WideToUtf8(m_strRegistryKey);
    KbaSaveRegFILETIME(narrowKey.c_str(), "TimeFrom", PickedDay(::GetDlgItem(m_hWnd, kFromId), 0, 0, 0, 0), 0);
    KbaSaveRegFILETIME(narrowKey.c_str(), "TimeTo", PickedDay(::GetDlgItem(m_hWnd, kToId), 0, 0, 0, 0), 0);
  }
}

void CSearchDatePage::Show() {
  CheckDlgButton(kDateId, m_bDate ? BST_CHECKED : BST_UNCHECKED);
  ::SendDlgItemMessageW(m_hWnd, kDateKindId, CB_SETCURSEL, m_nDateType, 0);
  CheckOne(m_hWnd, kDateChoiceIds, static_cast<int>(std::size(kDateChoiceIds)), m_nDateRadio);
  // The spin controls work with floats, which hold whole numbers up to 999999 exactly, so nothing
  // is lost on the way there and back.
  m_spinDays.SetValue(static_cast<float>(m_nDays));
  m_spinMonths.SetValue(static_cast<float>(m_nMonths));
  CheckDlgButton(kFromOnId, m_bFromOn ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kToOnId, m_bToOn ? BST_CHECKED : BST_UNCHECKED);
  SetPicked(::GetDlgItem(m_hWnd, kFromId), m_timeFrom);
  SetPicked(::GetDlgItem(m_hWnd, kToId), m_timeTo);
  CheckDlgButton(kSizeId, m_bSize ? BST_CHECKED : BST_UNCHECKED);
  CheckOne(m_hWnd, kSizeChoiceIds, static_cast<int>(std::size(kSizeChoiceIds)), m_nSizeRadio);
  ::SendDlgItemMessageW(m_hWnd, kSizeComparisonId, CB_SETCURSEL, m_nSizeType, 0);
  m_spinSize.SetValue(static_cast<float>(m_nSize));
}

// Does not read the two range dates; Store and RangeEnds take those from the pickers themselves.
void CSearchDatePage::Read() {
  m_bDate = IsDlgButtonChecked(kDateId) == BST_CHECKED;
  m_nDateType = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kDateKindId, CB_GETCURSEL, 0, 0));
  m_nDateRadio = CheckedOf(m_hWnd, kDateChoiceIds, static_cast<int>(std::size(kDateChoiceIds)));
  m_nDays = static_cast<int>(m_spinDays.GetValue());
  m_nMonths = static_cast<int>(m_spinMonths.GetValue());
  m_bFromOn = IsDlgButtonChecked(kFromOnId) == BST_CHECKED;
  m_bToOn = IsDlgButtonChecked(kToOnId) == BST_CHECKED;
  m_bSize = IsDlgButtonChecked(kSizeId) == BST_CHECKED;
  m_nSizeRadio = CheckedOf(m_hWnd, kSizeChoiceIds, static_cast<int>(std::size(kSizeChoiceIds)));
  m_nSizeType = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kSizeComparisonId, CB_GETCURSEL, 0, 0));
  m_nSize = static_cast<int>(m_spinSize.GetValue());
}

void CSearchDatePage::SetChecked(int state, int updateTab) {
  CCheckPropertyPage::SetChecked(state, updateTab);
  if (m_hWnd != nullptr) Enable();
}

// The switches nest: page, then the date or size box, then the choice in its group, then the
// switch of a range end. A control is enabled only if each level above it is on, so the from date
// needs all four.
void CSearchDatePage::Enable() {
  const HWND page = m_hWnd;
  EnableItem(page, kDateId, m_nChecked);
  EnableItem(page, kSizeId, m_nChecked);
  const bool date = m_nChecked && IsDlgButtonChecked(kDateId) == BST_CHECKED;
  const int choice = CheckedOf(page, kDateChoiceIds, static_cast<int>(std::size(kDateChoiceIds)));
  EnableItem(page, kDateKindId, date);
  for (const int id : kDateChoiceIds) EnableItem(page, id, date);
  m_spinDays.Enable(date && choice == 0);
  m_spinMonths.Enable(date && choice == 1);
  const bool range = date && choice == 2;
  EnableItem(page, kFromOnId, range);
  EnableItem(page, kToOnId, range);
  EnableItem(page, kFromId, range && IsDlgButtonChecked(kFromOnId) == BST_CHECKED);
  EnableItem(page, kToId, range && IsDlgButtonChecked(kToOnId) == BST_CHECKED);
  const bool size = m_nChecked && IsDlgButtonChecked(kSizeId) == BST_CHECKED;
  for (const int id : kSizeChoiceIds) EnableItem(page, id, size);
  // Choice 3 is the one with a size of the user's own; the other three have fixed limits in
  // WriteSize.
  const bool given = size && CheckedOf(page, kSizeChoiceIds, static_cast<int>(std::size(kSizeChoiceIds))) == 3;
  EnableItem(page, kSizeComparisonId, given);
  m_spinSize.Enable(given);
}

BOOL CSearchDatePage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    // A choice clicked leaves only itself chosen in its group.
    for (const auto& [ids, count] : {std::pair{kDateChoiceIds, std::size(kDateChoiceIds)},
                                     std::pair{kSizeChoiceIds, std::size(kSizeChoiceIds)}}) {
      for (size_t i = 0; i < count; ++i) {
        // The buttons are set before Enable runs below, since it asks which one is checked.
        if (ids[i] == id) CheckOne(m_hWnd, ids, static_cast<int>(count), static_cast<int>(i));
      }
    }
    if (id == kDateId || id == kSizeId || id == kFromOnId || id == kToOnId || IsChoice(id)) Enable();
  }
  return CCheckPropertyPage::OnCommand(wParam, lParam);
}

// Fills both ends whether they are switched on or not; fromSet and toSet tell which count. Answers
// false only if both count and the first lies after the second.
bool CSearchDatePage::RangeEnds(FILETIME& from, FILETIME& to, bool& fromSet, bool& toSet) {
  fromSet = IsDlgButtonChecked(kFromOnId) == BST_CHECKED;
  toSet = IsDlgButtonChecked(kToOnId) == BST_CHECKED;
  from = PickedDay(::GetDlgItem(m_hWnd, kFromId), 0, 0, 0, 0);
  // The end reaches to the last millisecond of its day, so the same date at both ends is a valid
  // range of one day.
  to = PickedDay(::GetDlgItem(m_hWnd, kToId), 23, 59, 59, 999);
  return !(fromSet && toSet) || Ticks(from) <= Ticks(to);
}

BOOL CSearchDatePage::OnApply() {
  Read();
  FILETIME from{}, to{};
  bool fromSet = false, toSet = false;
  // A range that is not in force is not checked, so a wrong order in disabled pickers cannot block
  // OK.
  if (m_nChecked && m_bDate && m_nDateRadio == 2 && !RangeEnds(from, to, fromSet, toSet)) {
    return Refuse(kRangeOrderText, kFromId);
  }
  return CCheckPropertyPage::OnApply();
}

void CSearchDatePage::OnOK() {
  Read();
  Store();
  if (m_pFilter == nullptr) return;
  WriteDate();
  WriteSize();
}

void CSearchDatePage::WriteDate() {
  const int kind = m_nDateType == 1 ? 2 : 1;
  if (!m_nChecked || !m_bDate) {
    m_pFilter->SetDateRange(kind, nullptr, nullptr);
    return;
  }
  if (m_nDateRadio == 2) {
    FILETIME from{}, to{};
    bool fromSet = false, toSet = false;
    RangeEnds(from, to, fromSet, toSet);
    // A null end leaves that side open, so a range may have just a beginning or just an end.
    m_pFilter->SetDateRange(kind, fromSet ? &from : nullptr, toSet ? &to : nullptr);
    return;
  }
  SYSTEMTIME local{};
  // Local time is used as it stands, like the picked dates, which are not converted between zones
  // either.
  GetLocalTime(&local);
  FILETIME now{};
  SystemTimeToFileTime(&local, &now);
  // Counts back from the present moment, not from midnight: 3 days are 72 times kHour. The month
  // product is rounded to whole ticks.
  const int64_t back = m_nDateRadio == 1 ? static_cast<int64_t>(std::llround(m_nMonths * kMonthHours * kHour))
                                         : m_nDays * 24 * kHour;
  const FILETIME from = FromTicks(Ticks(now) - back);
  m_pFilter->SetDateRange(kind, &from, &now);
}

void CSearchDatePage::WriteSize() {
  if (!m_nChecked || !m_bSize) {
    m_pFilter->SetFileSize(1, 0, 0);
    return;
  }
  // Code 2 sets a lower limit, 3 an upper one and 1 none, as the first call shows. The fixed
  // limits are in bytes: 102400 is 100 kB and 1048576 is 1024 kB.
  switch (m_nSizeRadio) {
    case 0: m_pFilter->SetFileSize(3, 102400, 0); break;
    case 1: m_pFilter->SetFileSize(3, 1048576, 0); break;
    case 2: m_pFilter->SetFileSize(2, 1048576, 0); break;
    // Converts kB to bytes: 500 becomes 512000. The largest entry, 999999, gives 1023998976 and
    // still fits in 32 bits.
    case 3: m_pFilter->SetFileSize(m_nSizeType == 1 ? 3 : 2, static_cast<uint32_t>(m_nSize) * 1024U, 0); break;
    default: m_pFilter->SetFileSize(1, 0, 0); break;
  }
}

void CSearchDatePage::Reset() {
  m_bDate = 0;
  m_bSize = 0;
  m_nDateType = 0;
  m_nDays = 1;
  m_nMonths = 1;
  m_nSize = 500;
  // The controls are updated before SetChecked, whose Enable reads them. Without a window just the
  // members and the state change.
  if (m_hWnd != nullptr) Show();
  SetChecked(0, 1);
}
