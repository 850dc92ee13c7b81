// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/calendar_names_dialog.h"

#include <algorithm>

#include "kba/calendar.h"
#include "kba/code_pages.h"
#include "klu/publish/publisher/charset_list.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/text_helpers.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

// Edits a calendar's language and names on copies and writes them to the caller's CalendarSettings
// only in OnOK, so leaving the dialog otherwise changes nothing there. The language list offers
// the data files found in the program folder and, last, the user's own names. A choice runs
// through OnLanguageChanged, which sets ownNames_, takes the names from settings_ or a data file
// and shows them. Name and FieldId map one field number to an array element and a control, and
// must keep the same limits.
constexpr int kNameFields = 26;  // twelve months, seven day names, seven abbreviations
constexpr wchar_t kDataFileName[] = L"calendar.dat";
constexpr wchar_t kFallbackFace[] = L"Arial";

// Fields 0 to 11 are months, 12 to 18 day names and 19 to 25 abbreviations: field 20 is
// kFirstDayAbbreviation + 1 and, in Name, abbreviations_[1].
int FieldId(int field) {
  if (field < 12) return CPublishCalendarNames::kFirstMonth + field;
  if (field < 19) return CPublishCalendarNames::kFirstDayName + field - 12;
  return CPublishCalendarNames::kFirstDayAbbreviation + field - 19;
}

// The display name of the data file of the suffix; empty when it cannot be loaded.
std::wstring DisplayName(const std::wstring& suffix) {
  KvdCalendarData data = nullptr;
  std::wstring name;
  if (FAILED(KvdImpCalendarLoadData(suffix.c_str(), &data))) return name;
  KvdImpCalendarQuery_DisplayName(data, name);
  KvdImpCalendarFreeData(data);
  return name;
}

LRESULT Selected(HWND combo) { return ::SendMessageW(combo, CB_GETCURSEL, 0, 0); }

void Select(HWND combo, LRESULT item) { ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0); }

}  // namespace

// The settings must outlive the dialog, since only the pointer is kept; an empty suffix in them
// stands for the user's own names.
CPublishCalendarNames::CPublishCalendarNames(CWnd* parent, CalendarSettings* settings)
    : CExtDialog(kTemplate, parent), settings_(settings), ownNames_(settings->dataSuffix.empty()) {
  bResizable = FALSE;
}

std::wstring& CPublishCalendarNames::Name(int field) {
  if (field < 12) return months_[static_cast<size_t>(field)];
  if (field < 19) return days_[static_cast<size_t>(field - 12)];
  return abbreviations_[static_cast<size_t>(field - 19)];
}

int CPublishCalendarNames::SelectedLanguage() const {
  return static_cast<int>(Selected(::GetDlgItem(m_hWnd, kLanguage)));
}

BOOL CPublishCalendarNames::OnInitDialog() {
  CExtDialog::OnInitDialog();
  const HWND firstDay = ::GetDlgItem(m_hWnd, kFirstDay);
  for (int day = 0; day < 7; ++day) {
    const std::wstring name = LoadText(kFirstWeekdayText + static_cast<UINT>(day));
    ::SendMessageW(firstDay, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  FillLanguages();
  if (fonts_.SubclassDlgItem(kFont, this)) fonts_.Init();
  // The font comes first because the character sets listed are those of the selected font.
  SelectFont(settings_->defaultFont);
  ShowCharSets(static_cast<BYTE>(settings_->defaultCharset));
  // The language's names and first day, keeping the font and set just chosen.
  initialising_ = TRUE;
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the first load has to be called by hand.
  OnLanguageChanged();
  initialising_ = FALSE;
  return TRUE;
}

void CPublishCalendarNames::FillLanguages() {
  const HWND list = ::GetDlgItem(m_hWnd, kLanguage);
  LRESULT matching = -1;
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = ProgramFolderPath() + L"/" + kDataFileName + L".*";
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = ::FindNextFileW(search, &found)) {
    const std::wstring file = found.cFileName;
    const size_t dot = file.find_last_of(L'.');
    // The suffix keeps its dot: calendar.dat.xy gives ".xy", the form in which dataSuffix is
    // compared and stored.
    const std::wstring suffix = dot == std::wstring::npos ? std::wstring() : file.substr(dot);
    std::wstring text = DisplayName(suffix);
    if (text.empty()) text = file;
    const LRESULT item = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // A failed item is skipped before the push, so an item's data stays the index of its own
    // suffix.
    if (item < 0) continue;
    ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(suffixes_.size()));
    suffixes_.push_back(suffix);
    if (matching < 0 && kp::CompareNoCase(suffix, settings_->dataSuffix) == 0) matching = item;
  }
  if (search != INVALID_HANDLE_VALUE) ::FindClose(search);
  const std::wstring own = LoadText(kOwnNamesText);
  const LRESULT ownItem = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(own.c_str()));
  // Without a matching file the first item is taken; if no data file was listed, that is the
  // own-names item.
  Select(list, ownNames_ ? ownItem : (matching >= 0 ? matching : 0));
}

void CPublishCalendarNames::OnLanguageChanged() {
  const HWND list = ::GetDlgItem(m_hWnd, kLanguage);
  const LRESULT item = Selected(list);
  if (item < 0) return;
  // The own-names item is known by its place at the end: with three data files the count is 4 and
  // item 3 is the user's own. Nothing may be added after it.
  ownNames_ = item == ::SendMessageW(list, CB_GETCOUNT, 0, 0) - 1;
  std::wstring font;
  int firstDay = -1;
  if (ownNames_) {
    std::copy(settings_->monthNames.begin(), settings_->monthNames.end(), months_.begin());
    std::copy(settings_->dayNames.begin(), settings_->dayNames.end(), days_.begin());
    std::copy(settings_->dayShortNames.begin(), settings_->dayShortNames.end(), abbreviations_.begin());
    firstDay = settings_->record.firstDayOfWeek;
    font = settings_->defaultFont;
  } else {
    const auto index = static_cast<size_t>(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
    if (index < suffixes_.size()) firstDay = TakeData(suffixes_[index], font);
  }
  // A -1 from a failed load, or a day outside 0 to 6, keeps the first day as it was.
  if (firstDay >= 0 && firstDay <= 6) firstDay_ = firstDay;
  if (!initialising_) {
    SelectFont(font);
    PreferUserCharSet();
  }
  EnableOwnNames(ownNames_);
  ShowNames();
}

// Returns the first day the data names, or -1 when the data cannot be loaded or the query leaves
// the value unset. After a failed load the arrays still hold the previous names.
int CPublishCalendarNames::TakeData(const std::wstring& suffix, std::wstring& font) {
  KvdCalendarData data = nullptr;
  if (FAILED(KvdImpCalendarLoadData(suffix.c_str(), &data))) return -1;
  for (int day = 0; day < 7; ++day) {
    // Emptied first, so a query that fails without writing does not leave the previous language's
    // name; the queries count days and months from 1.
    days_[static_cast<size_t>(day)].clear();
    abbreviations_[static_cast<size_t>(day)].clear();
    KvdImpCalendarQuery_DayName(data, day + 1, days_[static_cast<size_t>(day)], abbreviations_[static_cast<size_t>(day)]);
  }
  for (int month = 0; month < 12; ++month) {
    months_[static_cast<size_t>(month)].clear();
    KvdImpCalendarQuery_MonthName(data, month + 1, months_[static_cast<size_t>(month)]);
  }
  int firstDay = -1;
  KvdImpCalendarQuery_FirstDayOfWeek(data, &firstDay);
  KvdImpCalendarQuery_DefaultFont(data, font);
  KvdImpCalendarFreeData(data);
  return firstDay;
}

// The entry of the face, letter case aside; none when the face is not listed.
void CPublishCalendarNames::SelectFont(const std::wstring& face) {
  fonts_.SetCurSel(-1);
  for (int item = 0; item < fonts_.GetCount(); ++item) {
    CString text;
    fonts_.GetLBText(item, text);
    if (kp::CompareNoCase(face, text.GetString()) != 0) continue;
    fonts_.SetCurSel(item);
    return;
  }
}

void CPublishCalendarNames::ShowCharSets(BYTE charset) {
  ShowCharSetsOfSelectedFont(fonts_, ::GetDlgItem(m_hWnd, kCharSet), charset);
}

// Shows the sets of the newly selected font with the user's default set preferred; if that selects
// nothing, the first listed set is taken.
void CPublishCalendarNames::PreferUserCharSet() {
  const HWND list = ::GetDlgItem(m_hWnd, kCharSet);
  ShowCharSets(KvdGetUserDefaultCharSet());
  if (Selected(list) < 0 && ::SendMessageW(list, CB_GETCOUNT, 0, 0) > 0) Select(list, 0);
}

// A data file brings its own names, first day and font, so these fields and the character set are
// open only for the user's own names.
void CPublishCalendarNames::EnableOwnNames(BOOL own) {
  for (int field = 0; field < kNameFields; ++field) ::EnableWindow(::GetDlgItem(m_hWnd, FieldId(field)), own);
  for (int id : {kFirstDay, kFont, kCharSet}) ::EnableWindow(::GetDlgItem(m_hWnd, id), own);
}

void CPublishCalendarNames::ShowNames() {
  for (int field = 0; field < kNameFields; ++field) ::SetDlgItemTextW(m_hWnd, FieldId(field), Name(field).c_str());
  Select(::GetDlgItem(m_hWnd, kFirstDay), firstDay_);
}

void CPublishCalendarNames::ReadNames() {
  for (int field = 0; field < kNameFields; ++field) Name(field) = WindowTextOf(::GetDlgItem(m_hWnd, FieldId(field)));
  firstDay_ = static_cast<int>(Selected(::GetDlgItem(m_hWnd, kFirstDay)));
}

BOOL CPublishCalendarNames::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == CBN_SELCHANGE && id == kLanguage) OnLanguageChanged();
  if (HIWORD(wParam) == CBN_SELCHANGE && id == kFont) PreferUserCharSet();
  return CExtDialog::OnCommand(wParam, lParam);
}

void CPublishCalendarNames::OnOK() {
  ReadNames();
  const int item = SelectedLanguage();
  const HWND list = ::GetDlgItem(m_hWnd, kLanguage);
  // Own names are marked by clearing the suffix. For a data file the names are not stored, only
  // the suffix, so own names saved earlier stay in settings_ and come back when that item is
  // chosen again.
  if (ownNames_) {
    settings_->dataSuffix.clear();
    settings_->monthNames = months_;
    settings_->dayNames = days_;
    settings_->dayShortNames = abbreviations_;
  } else if (item >= 0) {
    const auto index = static_cast<size_t>(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
    if (index < suffixes_.size()) settings_->dataSuffix = suffixes_[index];
  }
  // No selection reads as -1 and is stored as 0.
  settings_->record.firstDayOfWeek = firstDay_ >= 0 && firstDay_ <= 6 ? firstDay_ : 0;
  // The fallback face is stored when no listed font is selected, as after SelectFont finds no
  // match.
  CString face = kFallbackFace;
  if (fonts_.GetCurSel() >= 0) fonts_.GetLBText(fonts_.GetCurSel(), face);
  settings_->defaultFont = face.GetString();
  const HWND charsets = ::GetDlgItem(m_hWnd, kCharSet);
  const LRESULT charset = Selected(charsets);
  settings_->defaultCharset = charset >= 0
                                  ? static_cast<int>(::SendMessageW(charsets, CB_GETITEMDATA, charset, 0) & 0xFF)
                                  : KvdGetUserDefaultCharSet();
  CExtDialog::OnOK();
}
