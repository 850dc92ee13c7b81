// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/calendar_layout_page.h"

#include "kba/calendar.h"
#include "klu/controls/dialogs/resize_stack.h"
#include "klu/publish/publisher/calendar_descriptor_file.h"
#include "klu/publish/publisher/calendar_text_dialog.h"
#include "klu/publish/publisher/publish_units.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/combobox.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"

namespace {

// Moves calendar settings between the controls, the page's working_ and the wizard's m_calendar.
// UpdateFromSettings copies the wizard's settings into working_ and shows them; a change in a
// control goes through OnCommand to OnChange, where ReadSettings lays the controls' state over
// working_ and the wizard receives the result. The style buttons edit working_ through a dialog
// and then take the same way. The updating_ counter keeps showing the settings from counting as a
// change. The preview borrows the publication's template document and gives it up when the page is
// left or destroyed.
constexpr UINT kTitleText = 60590;
constexpr UINT kSubtitleText = 60591;
constexpr UINT kFirstMonthLabelText = 60592;    // six items, none to name with year
constexpr UINT kFirstWeekDayLabelText = 60598;  // three items, none to full names
constexpr UINT kFirstWeekAxisText = 60601;      // two items, the second turned
constexpr int kMonthLabelTypes = 6;
constexpr int kWeekDayLabelTypes = 3;
constexpr int kWeekDays = 7;
// A label's item number times its unit gives the bits in the flags, and dividing the masked bits
// by the unit gives the item back: month item 2 is 0x20000, week-day item 2 is 0x2000.
constexpr uint32_t kMonthLabelUnit = 0x10000;
constexpr uint32_t kWeekDayLabelUnit = 0x1000;
// The layout bits the page leaves as the settings hold them: the calendar's kind, the
// descriptor marks and the alignments the text style dialog sets.
constexpr uint32_t kKeptFlags = 0x3FC0000F;
constexpr float kLargestWidth = 999.9f;

void Fill(HWND page, int id, UINT firstText, int items) {
  const HWND list = ::GetDlgItem(page, id);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (int item = 0; item < items; ++item) {
    const std::wstring text = LoadText(firstText + static_cast<UINT>(item));
    ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void Show(HWND page, int id, bool shown) { ::ShowWindow(::GetDlgItem(page, id), shown ? SW_SHOW : SW_HIDE); }

// Returns a reference into s, so that OnStyle can hand the dialog a pointer into working_ itself;
// a kind without a case gets the extra text style.
CalendarTextStyle& StyleOfKind(PublishCalendarSettings& s, int kind) {
  switch (kind) {
    case kCalendarMonthText: return s.monthStyle;
    case kCalendarWeekDayText: return s.weekDayStyle;
    case kCalendarDayText: return s.dayStyle;
    case kCalendarSpecialText: return s.specialDayStyle;
    default: return s.extraTextStyle;
  }
}

bool ShiftAndControlDown() { return ::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_CONTROL) < 0; }

}  // namespace

CPublishCalendar2::CPublishCalendar2() : CPublishPage(kTemplate) { SetHeaderTextIds(kTitleText, kSubtitleText); }

BOOL CPublishCalendar2::OnInitDialog() {
  CPublishPage::OnInitDialog();
  Fill(m_hWnd, kMonthLabel, kFirstMonthLabelText, kMonthLabelTypes);
  Fill(m_hWnd, kWeekDayLabel, kFirstWeekDayLabelText, kWeekDayLabelTypes);
  Fill(m_hWnd, kWeekAxis, kFirstWeekAxisText, 2);
  Check(kFreeDays, FALSE);
  Check(kHolidays, FALSE);
  dayFrameColour_.SubclassDlgItem(kDayFrameColour, this);
  weekLineColour_.SubclassDlgItem(kWeekLineColour, this);
  for (auto [field, id] : {std::pair{&dayFrameWidth_, kDayFrameWidth}, std::pair{&weekLineWidth_, kWeekLineWidth}}) {
    field->CreateFromPlaceholder(static_cast<UINT>(id), this, 0, kLargestWidth, 1, L"%3.2f mm", 0, FALSE);
  }
  // The controls keep to the right edge; the preview beside them grows with the page.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(child) != kPreview) m_resizeStack.AddWindow(child, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  }
  CreateCalendarPreview(preview_, this, m_resizeStack, kPreview);
  UpdateFromSettings();
  return TRUE;
}

// The free-day, holiday and name-day controls show only when the calendar language has them;
// the user's own names have none.
void CPublishCalendar2::ProbeCalendarData() {
  // Both stay false for an empty suffix or data that fails to load, which hides all five controls
  // below.
  bool freeDays = false, extraTexts = false;
  KvdCalendarData data = nullptr;
  if (!working_.dataSuffix.empty() && SUCCEEDED(KvdImpCalendarLoadData(working_.dataSuffix.c_str(), &data))) {
    freeDays = KvdImpCalendarQuery_FreedaysAvailable(data) == S_OK;
    extraTexts = KvdImpCalendarQuery_NamedaysAvailable(data) == S_OK || KvdImpCalendarQuery_HolidaysAvailable(data) == S_OK;
    KvdImpCalendarFreeData(data);
  }
  Show(m_hWnd, kFreeDays, freeDays);
  Show(m_hWnd, kHolidays, freeDays);
  Show(m_hWnd, kNameDays, extraTexts);
  Show(m_hWnd, kExtraStyle, extraTexts);
  Show(m_hWnd, kExtraHeading, freeDays || extraTexts);
}

void CPublishCalendar2::UpdateFromSettings() {
  if (!m_hWnd || !m_pWizard) return;
  working_ = m_pWizard->m_calendar;
  // Setting values can make the controls send change notifications; while the counter is above
  // zero OnChange ignores them, so half-shown settings are not read back and sent to the wizard.
  // EnableControls follows ShowSettings because it looks at the boxes and lists just set.
  ++updating_;
  ProbeCalendarData();
  ShowSettings();
  EnableControls();
  --updating_;
}

void CPublishCalendar2::ShowSettings() {
  const PublishCalendarSettings& r = working_.record;
  const uint32_t weekDayLabel = (r.flags & kCalendarWeekDayLabelMask) / kWeekDayLabelUnit;
  if (weekDayLabel < kWeekDayLabelTypes) ::SendDlgItemMessageW(m_hWnd, kWeekDayLabel, CB_SETCURSEL, weekDayLabel, 0);
  // The week number labels that templates may carry have no item: none is selected, and the
  // label stays as the template has it until another is chosen.
  const uint32_t monthLabel = (r.flags & kCalendarMonthLabelMask) / kMonthLabelUnit;
  ::SendDlgItemMessageW(m_hWnd, kMonthLabel, CB_SETCURSEL, monthLabel < kMonthLabelTypes ? monthLabel : -1, 0);
  // The widths are stored in micrometres. Step, format and the conversions further down must use
  // the same unit, or a field would show a number that does not fit its format.
  const PublishUnit unit = PublishUnitOf(working_.pageFormat.units);
  for (CExtSpinEdit* field : {&dayFrameWidth_, &weekLineWidth_}) {
    field->SetStepAndFormat(unit.step, unit.format.c_str());
  }
  // Control ids and flag bits both run from Monday: day 2, Wednesday, is control 24796 and the bit
  // kCalendarMonday << 2.
  for (int day = 0; day < kWeekDays; ++day) Check(kSpecialMonday + day, (r.flags & (kCalendarMonday << day)) != 0);
  ::SendDlgItemMessageW(m_hWnd, kWeekAxis, CB_SETCURSEL, (r.flags & kCalendarAxisRotated) ? 1 : 0, 0);
  Check(kDayFrame, (r.flags & kCalendarDayFrameVisible) != 0);
  Check(kWeekLines, (r.flags & kCalendarWeekLineVisible) != 0);
  Check(kFreeDays, (r.flags & kCalendarFreeDaysSpecial) != 0);
  Check(kNeighbourMonths, (r.flags & kCalendarNeighbourMonths) != 0);
  Check(kNameDays, (r.flagsEx & kCalendarNameDays) != 0);
  Check(kHolidays, (r.flagsEx & kCalendarHolidays) != 0);
  dayFrameColour_.SetColor(static_cast<COLORREF>(r.clrDayFrameColor));
  weekLineColour_.SetColor(static_cast<COLORREF>(r.clrWeekLineColor));
  dayFrameWidth_.SetValue(FromMicrometres(r.nDayFrameWidth, unit));
  weekLineWidth_.SetValue(FromMicrometres(r.nWeekLineWidth, unit));
}

// Item 0 of the month labels is none, which closes the box for neighbouring months; a label that
// has no item reads as -1 and leaves the box open.
void CPublishCalendar2::EnableControls() {
  ::EnableWindow(::GetDlgItem(m_hWnd, kNeighbourMonths), Selected(kMonthLabel) != 0);
  for (int id : {kDayFrameColour, kDayFrameWidth}) ::EnableWindow(::GetDlgItem(m_hWnd, id), Checked(kDayFrame));
  for (int id : {kWeekLineColour, kWeekLineWidth}) ::EnableWindow(::GetDlgItem(m_hWnd, id), Checked(kWeekLines));
}

// The working copy with the controls' bits, colours and widths.
PublishCalendarSettings CPublishCalendar2::ReadSettings() {
  PublishCalendarSettings s = working_.record;
  // Starts from the kept bits alone, so that a cleared box or another list item really removes the
  // old value instead of adding to it.
  uint32_t flags = s.flags & kKeptFlags;
  const int weekDayLabel = Selected(kWeekDayLabel);
  if (weekDayLabel > 0) flags |= static_cast<uint32_t>(weekDayLabel) * kWeekDayLabelUnit;
  const int monthLabel = Selected(kMonthLabel);
  // With no item selected the old label is carried over from s.flags: a label number 7, 0x70000,
  // has no bit in kKeptFlags and would otherwise be lost.
  flags |= monthLabel >= 0 ? static_cast<uint32_t>(monthLabel) * kMonthLabelUnit : s.flags & kCalendarMonthLabelMask;
  for (int day = 0; day < kWeekDays; ++day) {
    if (Checked(kSpecialMonday + day)) flags |= kCalendarMonday << day;
  }
  if (Selected(kWeekAxis) == 1) flags |= kCalendarAxisRotated;
  if (Checked(kDayFrame)) flags |= kCalendarDayFrameVisible;
  if (Checked(kWeekLines)) flags |= kCalendarWeekLineVisible;
  if (Checked(kFreeDays)) flags |= kCalendarFreeDaysSpecial;
  if (Checked(kNeighbourMonths)) flags |= kCalendarNeighbourMonths;
  s.flags = flags;
  s.flagsEx = (s.flagsEx & ~(kCalendarNameDays | kCalendarHolidays)) | (Checked(kNameDays) ? kCalendarNameDays : 0) |
              (Checked(kHolidays) ? kCalendarHolidays : 0);
  const PublishUnit unit = PublishUnitOf(working_.pageFormat.units);
  s.clrDayFrameColor = static_cast<int32_t>(dayFrameColour_.GetColor());
  s.clrWeekLineColor = static_cast<int32_t>(weekLineColour_.GetColor());
  s.nDayFrameWidth = ToMicrometres(dayFrameWidth_.GetValue(), unit);
  s.nWeekLineWidth = ToMicrometres(weekLineWidth_.GetValue(), unit);
  return s;
}

// Hands over a fresh set built by ReadSettings, with the names as working_ holds them. The preview
// is redrawn after the wizard has taken the settings.
void CPublishCalendar2::OnChange() {
  if (updating_ || !m_pWizard) return;
  m_pWizard->SetCalendarAppearance(ReadSettings(), working_.dayNames, working_.dayShortNames, working_.monthNames);
  RedrawCalendarPreview(preview_, *m_pWizard);
}

// The dialog gets pointers into working_.record for the style and both flag words. After OK,
// OnChange picks up the style from there, and the alignment bits through kKeptFlags. Shift and
// Ctrl held on the month button write the descriptor instead.
void CPublishCalendar2::OnStyle(int kind) {
  if (kind == kCalendarMonthText && ShiftAndControlDown()) {
    WriteDescriptor();
    return;
  }
  PublishCalendarSettings& r = working_.record;
  CPublishCalendarTextDlg dialog(this, &StyleOfKind(r, kind), kind, &r.flags, &r.flagsEx);
  if (dialog.DoModal() == IDOK) OnChange();
}

// The current settings as a descriptor for template authors; the user is told where it went.
void CPublishCalendar2::WriteDescriptor() {
  // Reads the wizard's record and not working_.record, as changes made in the controls reach the
  // wizard through OnChange but are not written back to working_ by ReadSettings.
  const std::wstring path = WriteCalendarDescriptorFile(m_pWizard->m_calendar.record);
  if (path.empty()) return;
  const std::wstring text = kp::FormatW(LoadText(kDescriptorWrittenText).c_str(), path.c_str());
  AppMessageBox(m_hWnd, text.c_str(), MB_OK | MB_ICONINFORMATION, nullptr);
}

BOOL CPublishCalendar2::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  const bool choice = (id == kMonthLabel || id == kWeekDayLabel || id == kWeekAxis) && code == CBN_SELCHANGE;
  // The ids 24793 to 24809 cover the boxes and colour buttons; the heading and the day frame's
  // width field lie inside that range and are taken out.
  const bool box = code == BN_CLICKED && id >= kNeighbourMonths && id <= kWeekLineColour && id != kExtraHeading &&
                   id != kDayFrameWidth;
  const bool width = (id == kDayFrameWidth || id == kWeekLineWidth) && code == EN_CHANGE;
  if (choice || box || width) {
    EnableControls();
    OnChange();
  }
  // The style ids run in the order of the text kinds, so the distance from kMonthStyle is the
  // kind: 24816 - 24812 = 4 for the extra texts.
  if (code == BN_CLICKED && id >= kMonthStyle && id <= kExtraStyle) OnStyle(id - kMonthStyle);
  return CPublishPage::OnCommand(wParam, lParam);
}

BOOL CPublishCalendar2::OnSetActive() {
  if (!CPublishPage::OnSetActive()) return FALSE;
  m_pWizard->SetWizardButtonsEx(PSWIZB_BACK | PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT);
  m_pWizard->ShowPresetBar(TRUE);
  CPublishDocument& model = m_pWizard->GetDocument();
  if (model.GetOutputDocument() != nullptr) model.ClearPages();
  RefreshPreview();
  return TRUE;
}

// The preview shows the publication's template with the calendar the settings make.
void CPublishCalendar2::RefreshPreview() {
  if (!m_pWizard || !preview_.m_hWnd) return;
  m_pWizard->GetDocument().RefreshCalendarPreview();
  preview_.ShowDocument(m_pWizard->GetDocument().GetTemplateDocument());
}

BOOL CPublishCalendar2::OnKillActive() {
  preview_.ShowDocument(nullptr);
  return CPublishPage::OnKillActive();
}

LRESULT CPublishCalendar2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A parent gets WM_DESTROY before its children are destroyed, so the preview can still be
  // detached from the document and destroyed here, ahead of the base class's handling.
  if (message == WM_DESTROY && preview_.m_hWnd) {
    preview_.ShowDocument(nullptr);
    preview_.DestroyWindow();
  }
  return CPublishPage::WindowProc(message, wParam, lParam);
}

BOOL CPublishCalendar2::Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

void CPublishCalendar2::Check(int id, BOOL on) { ::CheckDlgButton(m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }

// CB_GETCURSEL gives -1 when nothing is selected; ReadSettings relies on this to tell no choice
// from item 0.
int CPublishCalendar2::Selected(int id) const {
  return static_cast<int>(::SendDlgItemMessageW(m_hWnd, id, CB_GETCURSEL, 0, 0));
}
