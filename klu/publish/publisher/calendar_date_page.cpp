// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/calendar_date_page.h"

#include <algorithm>
#include <vector>

#include "kba/calendar.h"
#include "klu/publish/publisher/calendar_names_dialog.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/combobox.h"
#include "platform/ui/list_view.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

// Lets the user pick a calendar template and its start date, with a live preview. Month and week
// are kept here as zero-based list positions, while the wizard's settings count from 1. A date
// change runs through OnDateChanged, which reads the controls, stores the date in the wizard,
// shows it again and redraws the preview. A template change runs through OnTemplateChanged to
// LoadTemplateDocument, which also decides whether the month or the week choice is visible. The
// flags updating_ and listFilled_ keep the page's own changes to its controls from being taken for
// the user's.
constexpr UINT kTitleText = 60521;
constexpr UINT kSubtitleText = 60522;
constexpr int kWeekCalendarKind = 3;

LRESULT Selected(HWND page, int id) { return ::SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0); }

}  // namespace

CPublishCalendar1::CPublishCalendar1() : CPublishPage(kTemplate) { SetHeaderTextIds(kTitleText, kSubtitleText); }

BOOL CPublishCalendar1::OnInitDialog() {
  CPublishPage::OnInitDialog();
  // The week choice and its label lie over the month's; one pair shows at a time.
  for (auto [month, week] : {std::pair{kMonth, kWeek}, std::pair{kMonthLabel, kWeekLabel}}) {
    RECT place{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, month), &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    ::MoveWindow(::GetDlgItem(m_hWnd, week), place.left, place.top, place.right - place.left, place.bottom - place.top,
                 FALSE);
  }
  for (int id : {kTemplates, kMonthLabel, kMonth, kWeekLabel, kWeek, kYearLabel, kYear, kNames, kToday, kSummary}) {
    m_resizeStack.AddWindow(::GetDlgItem(m_hWnd, id), 1, 3, 1, 3);
  }
  preview_.SetWizard(m_pWizard);
  CreateCalendarPreview(preview_, this, m_resizeStack, kPreview);
  if (templates_.SubclassDlgItem(kTemplates, this)) templates_.SetThumbnailSize(70, 70, 10, 1, FALSE, m_pWizard->m_pContext);
  year_.CreateFromPlaceholderInt(kYear, this, 0, 9999, 1, L"%.0f", 0, FALSE);
  const HWND months = ::GetDlgItem(m_hWnd, kMonth);
  for (int month = 0; month < 12; ++month) {
    const std::wstring& name = m_pWizard->m_calendar.monthNames[static_cast<size_t>(month)];
    // A month without a name is shown by its number, so an empty third entry reads "3" and the
    // list still has twelve lines.
    const std::wstring text = name.empty() ? kp::FormatW(L"%i", month + 1) : name;
    ::SendMessageW(months, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  FillTemplates();
  // Set after the list is filled, so that selecting the initial template does not run
  // OnTemplateChanged. Its document is loaded by OnSetActive.
  listFilled_ = 1;
  UpdateFromSettings();
  return TRUE;
}

// The templates by name; the wizard's chosen one (its first template when none is chosen)
// selected when listed.
void CPublishCalendar1::FillTemplates() {
  const auto& all = m_pWizard->GetCalendarTemplates().GetTemplates();
  // Sorts plain pointers; the templates themselves stay owned by the wizard's collection and must
  // outlive this list.
  std::vector<CPublishTemplate*> sorted;
  for (const auto& entry : all) sorted.push_back(entry.get());
  std::sort(sorted.begin(), sorted.end(), [](CPublishTemplate* a, CPublishTemplate* b) {
    return kp::CompareNoCase(a->GetName(), b->GetName()) < 0;
  });
  // Despite its name, templateName is compared with paths. The fallback is the first template of
  // the collection, which need not be the first in the sorted list.
  const std::wstring wanted =
      m_pWizard->templateName.empty() && !all.empty() ? all.front()->GetPath() : m_pWizard->templateName;
  for (CPublishTemplate* entry : sorted) {
    const int item = templates_.AddImage(entry->GetName().c_str(), entry->GetIcon(), entry->GetPath().c_str(), TRUE,
                                         FALSE, entry, FALSE);
    if (item < 0 || entry->GetPath() != wanted) continue;
    templates_.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    selected_ = entry;
  }
}

void CPublishCalendar1::UpdateFromSettings() {
  if (!m_hWnd || !m_pWizard) return;
  const PublishCalendarSettings& r = m_pWizard->m_calendar.record;
  yearValue_ = r.year;
  // Month 12 becomes position 11, and a stored 0 becomes 0 instead of -1. The week has no upper
  // limit here because FillWeeks sets it from the year, which must therefore be assigned first.
  month_ = std::clamp(r.month - 1, 0, 11);
  week_ = std::max(r.week - 1, 0);
  FillWeeks();
  ShowSummary();
  ShowDate();
}

// "1" up to the weeks the year touches with weeks starting on the settings' first day; a week
// past the last becomes the last.
void CPublishCalendar1::FillWeeks() {
  const int weeks = KvdImpCalendarGetWeeksPerYear(yearValue_, m_pWizard->m_calendar.record.firstDayOfWeek);
  const HWND list = ::GetDlgItem(m_hWnd, kWeek);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (int week = 1; week <= weeks; ++week) {
    ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kp::FormatW(L"%i", week).c_str()));
  }
  // With 52 weeks, position 52 becomes 51. The inner max keeps the upper bound from falling below
  // the lower one if no weeks are reported. Refilling also loses the list's selection, which
  // ShowDate sets again.
  week_ = std::clamp(week_, 0, std::max(weeks - 1, 0));
}

void CPublishCalendar1::ShowDate() {
  // Setting the year field can send EN_CHANGE, which would lead back into OnDateChanged while the
  // lists still show the old month and week. The counter makes that call return at once.
  ++updating_;
  year_.SetValue(static_cast<float>(yearValue_));
  ::SendDlgItemMessageW(m_hWnd, kMonth, CB_SETCURSEL, static_cast<WPARAM>(month_), 0);
  ::SendDlgItemMessageW(m_hWnd, kWeek, CB_SETCURSEL, static_cast<WPARAM>(week_), 0);
  for (int id : {kMonth, kMonthLabel}) ::ShowWindow(::GetDlgItem(m_hWnd, id), weekCalendar_ ? SW_HIDE : SW_SHOW);
  for (int id : {kWeek, kWeekLabel}) ::ShowWindow(::GetDlgItem(m_hWnd, id), weekCalendar_ ? SW_SHOW : SW_HIDE);
  --updating_;
}

void CPublishCalendar1::OnDateChanged() {
  if (updating_) return;
  yearValue_ = static_cast<int>(year_.GetValue());
  // CB_GETCURSEL gives -1 without a selection, which becomes the first entry.
  month_ = std::max(static_cast<int>(Selected(m_hWnd, kMonth)), 0);
  // The week must be read before FillWeeks empties the list.
  week_ = std::max(static_cast<int>(Selected(m_hWnd, kWeek)), 0);
  FillWeeks();
  const int firstDay = m_pWizard->m_calendar.record.firstDayOfWeek;
  m_pWizard->calendarYear = yearValue_;
  m_pWizard->calendarMonth = month_ + 1;
  m_pWizard->calendarWeek = week_ + 1;
  m_pWizard->SetCalendarDate(yearValue_, month_ + 1, week_ + 1, firstDay, 0);
  // FillWeeks may have moved the week and has cleared its selection, so the controls are set once
  // more.
  ShowDate();
  RedrawCalendarPreview(preview_, *m_pWizard);
}

void CPublishCalendar1::OnToday() {
  const CalendarDate today = CPublishWizard::GetTodayCalendarDate(m_pWizard->m_calendar.record.firstDayOfWeek);
  // OnDateChanged takes the date from the controls, so today's date has to be shown before that
  // call. FillWeeks comes earlier still, because the week's entry must exist before it can be
  // selected.
  yearValue_ = today.year;
  month_ = today.month - 1;
  week_ = today.week - 1;
  FillWeeks();
  ShowDate();
  OnDateChanged();
}

void CPublishCalendar1::OnNames() {
  CPublishCalendarNames dialog(this, &m_pWizard->m_calendar);
  // Anything but OK skips both the saving and the redrawing.
  if (dialog.DoModal() != IDOK) return;
  SaveCalendarLanguage(m_pWizard->m_calendar);
  ShowSummary();
  ShowDate();
  m_pWizard->UpdateCalendarPreview();
  RedrawCalendarPreview(preview_, *m_pWizard);
}

// "Calendar: name" and "First day: day" on two lines; the name of a data file that cannot be
// loaded is empty.
void CPublishCalendar1::ShowSummary() {
  const CalendarSettings& s = m_pWizard->m_calendar;
  std::wstring name;
  // An empty suffix stands for the user's own names, which have no data file to load.
  if (s.dataSuffix.empty()) {
    name = LoadText(CPublishCalendarNames::kOwnNamesText);
  } else {
    KvdCalendarData data = nullptr;
    // The data is freed only where loading succeeded.
    if (SUCCEEDED(KvdImpCalendarLoadData(s.dataSuffix.c_str(), &data))) {
      KvdImpCalendarQuery_DisplayName(data, name);
      KvdImpCalendarFreeData(data);
    }
  }
  // Keeps the text id within the seven consecutive weekday texts; day 3 loads the fourth of them.
  const int firstDay = std::clamp(s.record.firstDayOfWeek, 0, 6);
  const std::wstring day = LoadText(CPublishCalendarNames::kFirstWeekdayText + static_cast<UINT>(firstDay));
  const std::wstring summary = kp::FormatW(L"%s %s\n%s %s", LoadText(kCalendarLabelText).c_str(), name.c_str(),
                                           LoadText(kFirstDayLabelText).c_str(), day.c_str());
  ::SetDlgItemTextW(m_hWnd, kSummary, summary.c_str());
}

// A week calendar offers its first week, a month calendar its first month; the calendar's page
// turns to the template's orientation; the preview shows the document, which the publication
// takes as its template.
void CPublishCalendar1::LoadTemplateDocument(const std::wstring& path) {
  const int kind = TurnToCalendarTemplate(*m_pWizard, path);
  // A negative kind leaves the preview and the visible date choice as they were.
  if (kind < 0) return;
  // Must be set before ShowDate, which shows the month or the week pair by it.
  weekCalendar_ = kind == kWeekCalendarKind;
  ShowDate();
  ShowCalendarTemplate(preview_, *m_pWizard, path);
}

void CPublishCalendar1::OnTemplateChanged(int item) {
  CPublishTemplate* chosen = item < 0 ? nullptr : static_cast<CPublishTemplate*>(templates_.GetItemObject(item));
  // Notifications can repeat for the same template; this avoids loading its document again.
  if (chosen == selected_) return;
  selected_ = chosen;
  if (!chosen) return;
  const std::wstring document = CalendarTemplateDocument(*chosen);
  if (document.empty()) {
    // Forgetting the template lets a later click on it try again, and OnWizardNext does not pass
    // on a template without a document.
    selected_ = nullptr;
    return;
  }
  m_pWizard->SelectCalendarTemplate(chosen->GetPath());
  const WaitCursor wait;
  LoadTemplateDocument(document);
}

BOOL CPublishCalendar1::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (listFilled_ && header && header->idFrom == static_cast<UINT_PTR>(kTemplates) && header->code == LVN_ITEMCHANGED) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // Moving the selection from one item to another reports both. The item that loses it has no
    // LVIS_SELECTED in its new state and is skipped. A negative index concerns all items and leads
    // to no chosen template.
    if (change->iItem < 0 || (change->uNewState & LVIS_SELECTED)) OnTemplateChanged(change->iItem);
  }
  return CPublishPage::OnNotify(wParam, lParam, result);
}

BOOL CPublishCalendar1::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if ((id == kMonth || id == kWeek) && code == CBN_SELCHANGE) OnDateChanged();
  if (id == kYear && code == EN_CHANGE) OnDateChanged();
  if (id == kToday && code == BN_CLICKED) OnToday();
  if (id == kNames && code == BN_CLICKED) OnNames();
  return CPublishPage::OnCommand(wParam, lParam);
}

BOOL CPublishCalendar1::OnSetActive() {
  if (!CPublishPage::OnSetActive()) return FALSE;
  const auto& all = m_pWizard->GetCalendarTemplates().GetTemplates();
  // Without templates the Next bit is left out of the state but stays in the mask, so the button
  // is switched off rather than left unchanged.
  m_pWizard->SetWizardButtonsEx(PSWIZB_BACK | (all.empty() ? 0 : PSWIZB_NEXT), PSWIZB_BACK | PSWIZB_NEXT);
  m_pWizard->ShowPresetBar(FALSE);
  // Must come before the lookup below, whose result is dereferenced.
  if (all.empty()) return TRUE;
  const std::wstring document = CalendarTemplateDocument(*NamedCalendarTemplate(*m_pWizard));
  if (!document.empty()) {
    const WaitCursor wait;
    // Called directly and not through OnTemplateChanged, which would return early for the template
    // already selected; the preview is thus set up on every entry.
    LoadTemplateDocument(document);
  }
  return TRUE;
}

BOOL CPublishCalendar1::OnKillActive() {
  templates_.StopLoading();
  return CPublishPage::OnKillActive();
}

LRESULT CPublishCalendar1::OnWizardNext() {
  // May be null when nothing usable is selected; the placement page checks for that before it asks
  // the template for a fitting.
  m_pWizard->SetAutoPlaceTemplate(selected_);
  return CPublishPage::OnWizardNext();
}
