// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/assign/assign_datetime_page.h"

#include <cstdio>

#include "kba/kim_info.h"
#include "platform/ui/button.h"
#include "platform/ui/datetime_picker.h"
#include "platform/ui/month_calendar.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"
#include "platform/win/format.h"

namespace {

// The time shift is a time of day on this reference day, less the day's start.
constexpr SYSTEMTIME kReferenceDay = {1999, 7, 3, 28, 0, 0, 0, 0};
// The source date when the first photo gives none. The third number is the weekday: this day was a
// Monday.
constexpr SYSTEMTIME kFirstSource = {2001, 1, 1, 1, 0, 0, 0, 0};

int64_t Ticks(const FILETIME& time) {
  // A FILETIME counts units of 100 nanoseconds in two 32-bit halves. As one signed number they can
  // be subtracted and moved backwards. The high half is widened before the shift, which a 32-bit
  // value could not take.
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

FILETIME FromTicks(int64_t ticks) {
  const auto bits = static_cast<uint64_t>(ticks);
  return FILETIME{static_cast<DWORD>(bits), static_cast<DWORD>(bits >> 32)};
}

bool ToTicks(const SYSTEMTIME& time, int64_t& ticks) {
  FILETIME file{};
  // The conversion refuses days that do not exist, such as 30 February; ticks is then left
  // untouched. The weekday field is ignored, so WithDate need not update it.
  if (!SystemTimeToFileTime(&time, &file)) return false;
  ticks = Ticks(file);
  return true;
}

SYSTEMTIME Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // The texts and the reading of the pickers go no finer than whole seconds.
  now.wMilliseconds = 0;
  return now;
}

SYSTEMTIME WithDate(SYSTEMTIME time, int year, int month, int day) {
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  return time;
}

SYSTEMTIME WithTime(SYSTEMTIME date, int hour, int minute, int second) {
  date.wHour = static_cast<WORD>(hour);
  date.wMinute = static_cast<WORD>(minute);
  date.wSecond = static_cast<WORD>(second);
  date.wMilliseconds = 0;
  return date;
}

bool ValidDate(int year, int month, int day) { return year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= 31; }
bool ValidTime(int hour, int minute, int second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

// A stored date ("%d:%d:%d"), read into the date part of `into`; false leaves it as it was.
bool ReadDate(const std::wstring& text, SYSTEMTIME& into) {
  int year = 0, month = 0, day = 0;
  if (std::swscanf(text.c_str(), L"%d:%d:%d", &year, &month, &day) != 3 || !ValidDate(year, month, day)) return false;
  into = WithTime(WithDate(into, year, month, day), 0, 0, 0);
  return true;
}

bool ReadDateTime(const std::wstring& text, SYSTEMTIME& into) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // All six numbers are needed: "2024:05:01" alone yields three and is refused, so the caller's
  // default stands.
  if (std::swscanf(text.c_str(), L"%d:%d:%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6 ||
      !ValidDate(year, month, day) || !ValidTime(hour, minute, second)) {
    return false;
  }
  into = WithTime(WithDate(into, year, month, day), hour, minute, second);
  return true;
}

bool ReadTimeOfDay(const std::wstring& text, SYSTEMTIME& into) {
  int hour = 0, minute = 0, second = 0;
  if (std::swscanf(text.c_str(), L"%d:%d:%d", &hour, &minute, &second) != 3 || !ValidTime(hour, minute, second)) {
    return false;
  }
  // Replaces the whole structure, so the date is the reference day whatever `into` held before.
  into = WithTime(kReferenceDay, hour, minute, second);
  return true;
}

std::wstring DateText(const SYSTEMTIME& t) { return kp::FormatW(L"%04d:%02d:%02d", t.wYear, t.wMonth, t.wDay); }

std::wstring DateTimeText(const SYSTEMTIME& date, const SYSTEMTIME& time) {
  return kp::FormatW(L"%04d:%02d:%02d %02d:%02d:%02d", date.wYear, date.wMonth, date.wDay, time.wHour, time.wMinute,
                     time.wSecond);
}

}  // namespace

bool CAssignTextPPDateTime::Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

void CAssignTextPPDateTime::LoadSettings(const std::wstring& key, int reset) {
  // The order matters: plain defaults come first, then the first photo's date as the source, then
  // the stored settings over both unless this is a reset, and last the pickers, which show the
  // result.
  m_bSetFixed = m_bShiftTime = m_bShiftDate = m_bShiftBack = 0;
  m_nTimeShift = m_nDateShift = 0;
  m_strFixed.clear();
  m_nChecked = 1;
  m_source = kFirstSource;
  m_target = m_fixed = Now();
  m_shiftTime = kReferenceDay;
  // The first photo's date taken is the source date.
  if (const kp::ComPtr<IKdaItem> first = GetFirstItem()) {
    InfoItemDetails taken{};
    taken.id = kTakenItem;
    taken.type = kInfoTypeFileTime;
    FILETIME local{};
    SYSTEMTIME date{};
    if (first->GetDetailValue(nullptr, &taken) == S_OK && FileTimeToLocalFileTime(&taken.value.time, &local) &&
        FileTimeToSystemTime(&local, &date)) {
      // A year before 1900 is replaced by Thursday, 1 January 1970; the same lower limit holds for
      // stored dates.
      m_source = date.wYear >= 1900 ? date : SYSTEMTIME{1970, 1, 4, 1, 0, 0, 0, 0};
    }
  }
  if (!reset) LoadStored(key);
  ShowPickers();
}

void CAssignTextPPDateTime::LoadStored(const std::wstring& key) {
  LoadPageInt(key, L"ShiftBack", m_bShiftBack);
  int timeShift = static_cast<int>(m_nTimeShift);
  LoadPageInt(key, L"TimeShift", timeShift);
  m_nTimeShift = timeShift;
  LoadPageInt(key, L"BDateOriginal", m_bSetFixed);
  LoadPageInt(key, L"BTimeShift", m_bShiftTime);
  LoadPageInt(key, L"BDateShift", m_bShiftDate);
  LoadPageInt(key, L"DTEnabled", m_nChecked);
  // The date shift is not stored as a number; ReadControls works it out again from the two
  // calendars.
  m_nDateShift = 0;
  std::wstring text;
  // A stored value out of range keeps the default.
  LoadPageText(key, L"SrcDate", text);
  ReadDate(text, m_source);
  // Emptied before each further load, so that a setting which supplies nothing cannot be read as
  // the one before it.
  text.clear();
  LoadPageText(key, L"DstDate", text);
  ReadDate(text, m_target);
  text.clear();
  LoadPageText(key, L"ShiftTime", text);
  ReadTimeOfDay(text, m_shiftTime);
  text.clear();
  LoadPageText(key, L"OriginalTime", text);
  ReadDateTime(text, m_fixed);
}

void CAssignTextPPDateTime::ShowPickers() {
  // Settings may be loaded before the page has a window; the members then wait until OnInitDialog
  // calls this again.
  if (m_hWnd == nullptr) return;
  const auto set = [this](int id, UINT message, WPARAM flag, const SYSTEMTIME& time) {
    ::SendDlgItemMessageW(m_hWnd, id, message, flag, reinterpret_cast<LPARAM>(&time));
  };
  set(kTimeShiftId, DTM_SETSYSTEMTIME, GDT_VALID, m_shiftTime);
  set(kFixedTimeId, DTM_SETSYSTEMTIME, GDT_VALID, m_fixed);
  set(kFixedDateId, MCM_SETCURSEL, 0, m_fixed);
  set(kSourceDateId, MCM_SETCURSEL, 0, m_source);
  set(kTargetDateId, MCM_SETCURSEL, 0, m_target);
}

void CAssignTextPPDateTime::SaveSettings(const std::wstring& key) {
  SavePageInt(key, L"ShiftBack", m_bShiftBack);
  SavePageInt(key, L"TimeShift", static_cast<int>(static_cast<uint32_t>(m_nTimeShift)));
  SavePageInt(key, L"DTEnabled", m_nChecked);
  SavePageInt(key, L"BDateOriginal", m_bSetFixed);
  SavePageInt(key, L"BTimeShift", m_bShiftTime);
  SavePageInt(key, L"BDateShift", m_bShiftDate);
  // The dates and times are read from the pickers, so without a window only the numbers and flags
  // above are stored.
  if (m_hWnd == nullptr) return;
  SYSTEMTIME fixedDate{}, fixedTime{}, source{}, target{}, shift{};
  ::SendDlgItemMessageW(m_hWnd, kFixedDateId, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&fixedDate));
  ::SendDlgItemMessageW(m_hWnd, kFixedTimeId, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&fixedTime));
  ::SendDlgItemMessageW(m_hWnd, kSourceDateId, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&source));
  ::SendDlgItemMessageW(m_hWnd, kTargetDateId, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&target));
  ::SendDlgItemMessageW(m_hWnd, kTimeShiftId, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shift));
  SavePageText(key, L"OriginalTime", DateTimeText(fixedDate, fixedTime));
  SavePageText(key, L"SrcDate", DateText(source));
  SavePageText(key, L"DstDate", DateText(target));
  SavePageText(key, L"ShiftTime", kp::FormatW(L"%02d:%02d:%02d", shift.wHour, shift.wMinute, shift.wSecond));
}

int64_t CAssignTextPPDateTime::DateShift() const {
  if (m_hWnd == nullptr) return 0;
  SYSTEMTIME source{}, target{};
  ::SendDlgItemMessageW(m_hWnd, kSourceDateId, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&source));
  ::SendDlgItemMessageW(m_hWnd, kTargetDateId, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&target));
  int64_t from = 0, to = 0;
  // The time of day is dropped on both sides, so the result is a whole number of days: from 1 May
  // to 3 May it is 1,728,000,000,000 ticks. A target before the source gives a negative shift, and
  // a failed conversion gives none.
  if (!ToTicks(WithTime(source, 0, 0, 0), from) || !ToTicks(WithTime(target, 0, 0, 0), to)) return 0;
  return to - from;
}

int CAssignTextPPDateTime::DayCount() const {
  // The label counts 0 days while the box is off, even when the two calendars differ.
  if (m_hWnd == nullptr || !Checked(kShiftDateId)) return 0;
  // A source of 10 May and a target of 7 May give -3.
  return static_cast<int>(DateShift() / kDay);
}

void CAssignTextPPDateTime::ShowDayCount() {
  if (m_hWnd == nullptr) return;
  ::SetDlgItemTextW(m_hWnd, kDayCountId, kp::FormatW(m_strDayCountTemplate.c_str(), DayCount()).c_str());
}

int CAssignTextPPDateTime::ReadControls(int* flags) {
  if (flags != nullptr) *flags = 0;
  // Without a window the members keep what LoadSettings gave them, and the call still succeeds.
  if (m_hWnd == nullptr) return 1;
  m_bSetFixed = Checked(kSetFixedId);
  m_bShiftTime = Checked(kShiftTimeId);
  m_bShiftDate = Checked(kShiftDateId);
  SYSTEMTIME date{}, time{}, shift{};
  ::SendDlgItemMessageW(m_hWnd, kFixedDateId, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&date));
  ::SendDlgItemMessageW(m_hWnd, kFixedTimeId, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
  m_strFixed = DateTimeText(date, time);
  m_fixed = WithTime(date, time.wHour, time.wMinute, time.wSecond);
  int64_t fixed = 0;
  // This is the value ApplyToItem writes, so the controls must be read before a fixed date is
  // applied. If the conversion fails, the earlier value stays.
  if (ToTicks(m_fixed, fixed)) m_ftFixed = FromTicks(fixed);
  m_bShiftBack = Checked(kShiftBackId);
  ::SendDlgItemMessageW(m_hWnd, kTimeShiftId, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shift));
  int64_t day = 0, withTime = 0;
  // The reference day cancels out and leaves the time of day in ticks: 01:30:00 is 5,400 seconds,
  // or 54,000,000,000 ticks. The shift is kept positive here; ApplyToItem gives it its sign from
  // m_bShiftBack.
  m_nTimeShift = ToTicks(kReferenceDay, day) && ToTicks(WithTime(kReferenceDay, shift.wHour, shift.wMinute, shift.wSecond), withTime)
                     ? withTime - day
                     : 0;
  // Taken whether or not its box is checked; ApplyToItem looks at m_bShiftDate before using it.
  m_nDateShift = DateShift();
  return 1;
}

void CAssignTextPPDateTime::EnableFixed() {
  // Asks the box itself and not m_bSetFixed, because a click changes the box at once while the
  // member waits for ReadControls. The two methods below do the same.
  const bool on = Checked(kSetFixedId) && Enabled() && !IsKeywordsOnly();
  EnableControl(kFixedTimeId, on);
  EnableControl(kFixedDateId, on);
}

void CAssignTextPPDateTime::EnableTimeShift() {
  const bool on = Checked(kShiftTimeId) && Enabled();
  EnableControl(kTimeShiftId, on);
  EnableControl(kShiftBackId, on);
}

void CAssignTextPPDateTime::EnableDateShift() {
  const bool on = Checked(kShiftDateId) && Enabled();
  EnableControl(kSourceDateId, on);
  EnableControl(kTargetDateId, on);
  // Switching the box moves the count between 0 and the calendars' difference, so the label is
  // written anew.
  ShowDayCount();
}

void CAssignTextPPDateTime::UpdateControls() {
  const bool keywordsOnly = IsKeywordsOnly() != 0;
  // Done before the window test, so that no date is set or shifted in this mode even if the page
  // was never opened.
  if (keywordsOnly) m_bSetFixed = m_bShiftTime = m_bShiftDate = 0;
  if (m_hWnd == nullptr) return;
  const bool boxes = Enabled() && !keywordsOnly;
  for (int id : {kSetFixedId, kShiftTimeId, kShiftDateId, kShiftBackId}) EnableControl(id, boxes);
  ::CheckDlgButton(m_hWnd, kSetFixedId, m_bSetFixed ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kShiftTimeId, m_bShiftTime ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kShiftDateId, m_bShiftDate ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kShiftBackId, m_bShiftBack ? BST_CHECKED : BST_UNCHECKED);
  // These three read the boxes' state from the window, so they must follow the CheckDlgButton
  // calls. EnableTimeShift also narrows the shift-back box, which the loop above enabled along
  // with the others.
  EnableTimeShift();
  EnableDateShift();
  EnableFixed();
}

int CAssignTextPPDateTime::ApplyToItem(IKdaItem* item) {
  if (!Enabled()) return 1;
  for (const uint32_t id : {kTakenItem, kDigitizedItem}) {
    // The fixed date is written first and the shift loop reads the values afterwards, so with both
    // options on the shift is added to the fixed date.
    if (!m_bSetFixed) break;
    InfoItemDetails fixed{};
    fixed.id = id;
    fixed.type = kInfoTypeFileTime;
    fixed.size = sizeof(FILETIME);
    fixed.value.time = m_ftFixed;
    // A failure stops at once; if the second date fails, the first one has already been written.
    if (item->SetDetailValue(nullptr, &fixed) != S_OK) return 0;
  }
  if (!m_bShiftTime && !m_bShiftDate) return 1;
  // Shifting back turns round only the time, as the date shift carries its own sign. One hour back
  // with two days forward is -36,000,000,000 + 1,728,000,000,000 = 1,692,000,000,000 ticks.
  const int64_t delta = (m_bShiftTime ? (m_bShiftBack ? -m_nTimeShift : m_nTimeShift) : 0) + (m_bShiftDate ? m_nDateShift : 0);
  for (const uint32_t id : {kTakenItem, kDigitizedItem}) {
    InfoItemDetails value{};
    value.id = id;
    value.type = kInfoTypeFileTime;
    // A photo without the date keeps it missing.
    if (item->GetDetailValue(nullptr, &value) != S_OK || value.type != kInfoTypeFileTime) continue;
    value.value.time = FromTicks(Ticks(value.value.time) + delta);
    value.size = sizeof(FILETIME);
    if (item->SetDetailValue(nullptr, &value) != S_OK) return 0;
  }
  return 1;
}

BOOL CAssignTextPPDateTime::OnInitDialog() {
  CAssignTextPP::OnInitDialog();
  ::SendDlgItemMessageW(m_hWnd, kTimeShiftId, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(L"HH:mm:ss"));
  wchar_t text[128] = {};
  ::GetDlgItemTextW(m_hWnd, kDayCountId, text, 128);
  // The label's own text is the format for the day count. It must be kept before UpdateControls
  // runs, since ShowDayCount then overwrites the label with the finished text.
  m_strDayCountTemplate = text;
  ShowPickers();
  UpdateControls();
  return TRUE;
}

BOOL CAssignTextPPDateTime::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kSetFixedId: EnableFixed(); return TRUE;
      case kShiftTimeId: EnableTimeShift(); return TRUE;
      case kShiftDateId: EnableDateShift(); return TRUE;
      // The shift-back box enables nothing else, so its click goes to the base class and its state
      // is picked up by ReadControls.
      default: break;
    }
  }
  return CAssignTextPP::OnCommand(wParam, lParam);
}

BOOL CAssignTextPPDateTime::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Only these two calendars feed the day count; a new day in the fixed-date calendar goes on to
  // the base class.
  if (header->code == MCN_SELCHANGE && (header->idFrom == kSourceDateId || header->idFrom == kTargetDateId)) {
    ShowDayCount();
    *pResult = 0;
    return TRUE;
  }
  return CAssignTextPP::OnNotify(wParam, lParam, pResult);
}
