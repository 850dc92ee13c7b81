// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/page_format_page.h"

#include <utility>

#include "klu/controls/theme/theme_manager.h"
#include "klu/publish/publisher/publish_units.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/gdi/dc.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/print_dialog.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"

// Lets the user set paper size, borders, orientation and unit for one of three publication types,
// and hands each accepted change to the wizard. Input passes from the spin fields into the display
// values, is converted to micrometres in OnChange and goes to the wizard's setter for the type;
// UpdateFromSettings runs the other way. A counter mutes change messages while the page fills its
// own fields. The type must be set before the dialog is initialised, since it decides which
// preview is created. The paper rows are also the combo box rows, in the same order.
const std::array<PublishPaperSize, 9> kPublishPaperSizes{{
    {L"A3", 297, 420},
    {L"A4", 210, 297},
    {L"Letter", 215.9f, 279.4f},
    {L"Legal", 215.9f, 355.6f},
    {L"A5", 148, 210},
    {L"A6", 105, 148},
    {L"9 x 13 cm", 90, 130},
    {L"4 x 6 in (10 x 15 cm)", 101.6f, 152.4f},
    {L"5 x 7 in (13 x 18 cm)", 127, 177.8f},
}};

namespace {

constexpr UINT kTitleText = 31174;
constexpr UINT kSubtitleText = 31173;
constexpr UINT kTextLayoutNotice = 31166;
constexpr UINT kPaperSaverNotice = 31182;
// The row after the listed sizes, here 9, stands for a custom size.
constexpr int kCustomEntry = static_cast<int>(kPublishPaperSizes.size());
// Same order as the Field enum, because one index serves the control ids, the spin fields and the
// display values.
constexpr int kFieldIds[CPublishFormat::kFieldCount] = {CPublishFormat::kBorderLeft,  CPublishFormat::kBorderTop,
                                                        CPublishFormat::kBorderRight, CPublishFormat::kBorderBottom,
                                                        CPublishFormat::kWidth,       CPublishFormat::kHeight};

// A paper size in the display unit.
float PaperLength(float millimetres, int units) { return units == 1 ? millimetres / 25.4f : millimetres; }

}  // namespace

CPublishFormat::CPublishFormat() : CPublishPage(kTemplate) { SetHeaderTextIds(kTitleText, kSubtitleText); }

void CPublishFormat::SetPublicationType(int type) {
  type_ = type;
  calendarMode_ = type == kCalendarPublication;
}

// Returns a reference into the wizard's settings, so it needs a wizard and reflects later changes
// to them. A type without a case reads the image-with-text format.
const PageFormat& CPublishFormat::Format() const {
  switch (type_) {
    case kCalendarPublication: return m_pWizard->m_calendar.pageFormat;
    case kPaperSaver: return m_pWizard->m_paperSaver.sheetFormat;
    default: return m_pWizard->m_imageText.pageFormat;
  }
}

BOOL CPublishFormat::OnInitDialog() {
  CPublishPage::OnInitDialog();
  // Calendars show their template; the other types show the generated layout, and their notices
  // say what does not fit.
  if (!calendarMode_) {
    const std::wstring notice = LoadText(type_ == kImageWithText ? kTextLayoutNotice : kPaperSaverNotice);
    preview_.Create(this, m_resizeStack, kPreviewPlaceholder, kNotice, notice.c_str());
  } else {
    calendarPreview_.SetWizard(m_pWizard);
    CreateCalendarPreview(calendarPreview_, this, m_resizeStack, kPreviewPlaceholder);
    ::ShowWindow(::GetDlgItem(m_hWnd, kNotice), SW_HIDE);
  }
  const HWND paper = ::GetDlgItem(m_hWnd, kPaper);
  for (const PublishPaperSize& size : kPublishPaperSizes) {
    ::SendMessageW(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size.name));
  }
  ::SendMessageW(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(kCustomPaperText).c_str()));
  // The range and number format given here are provisional; UpdateFromSettings replaces them with
  // those of the chosen unit.
  for (int field = 0; field < kFieldCount; ++field) {
    fields_[field].CreateFromPlaceholder(kFieldIds[field], this, 0, 2500, 1, L"%3.3f", 0, FALSE);
  }
  // A calendar's page takes its orientation from the chosen template, so the user can't turn it
  // here.
  if (calendarMode_) {
    ::EnableWindow(::GetDlgItem(m_hWnd, kPortrait), FALSE);
    ::EnableWindow(::GetDlgItem(m_hWnd, kLandscape), FALSE);
  }
  // Needs the combo rows and spin fields created above.
  UpdateFromSettings();
  ShowPreviewOrNotice();
  return TRUE;
}

void CPublishFormat::UpdateFromSettings() {
  if (!m_hWnd || !m_pWizard) return;
  const PageFormat& format = Format();
  ::SendDlgItemMessageW(m_hWnd, kUnits, CB_SETCURSEL, static_cast<WPARAM>(format.units), 0);
  const PublishUnit unit = PublishUnitOf(format.units);
  // Setting ranges and values can raise change messages, which would send half-filled fields to
  // the wizard. It is a counter rather than a flag because ShowValues raises it again inside this
  // block.
  ++updating_;
  for (CExtSpinEdit& field : fields_) {
    field.SetStepAndFormat(unit.step, unit.format.c_str());
    field.SetRange(0, format.units == 1 ? 100.0f : 2500.0f);
  }
  // Listed in Field order: the four borders, then width and height.
  values_ = {FromMicrometres(format.borderLeft, unit),  FromMicrometres(format.borderTop, unit),
             FromMicrometres(format.borderRight, unit), FromMicrometres(format.borderBottom, unit),
             FromMicrometres(format.formatWidth, unit), FromMicrometres(format.formatHeight, unit)};
  ShowValues();
  SelectPaper();
  ShowOrientation();
  --updating_;
}

void CPublishFormat::ShowValues() {
  ++updating_;
  for (int field = 0; field < kFieldCount; ++field) fields_[field].SetValue(values_[field]);
  --updating_;
}

// Fetches what the user typed, so handlers call it before they alter or store single values.
// Skipping it would let ShowValues overwrite fresh input with older numbers.
void CPublishFormat::ReadFields() {
  for (int field = 0; field < kFieldCount; ++field) values_[field] = fields_[field].GetValue();
}

// A row matches the page in either orientation; the lengths compare as the micrometres they
// store, so that a size converted to inches still finds its row.
void CPublishFormat::SelectPaper() {
  const int units = Format().units;
  const PublishUnit unit = PublishUnitOf(units);
  const int width = ToMicrometres(values_[kWidthField], unit);
  const int height = ToMicrometres(values_[kHeightField], unit);
  int chosen = kCustomEntry;
  // Ends at the first match; if there is none, the custom row stays chosen.
  for (int row = 0; row < kCustomEntry && chosen == kCustomEntry; ++row) {
    const int w = ToMicrometres(PaperLength(kPublishPaperSizes[row].width, units), unit);
    const int h = ToMicrometres(PaperLength(kPublishPaperSizes[row].height, units), unit);
    if ((width == w && height == h) || (width == h && height == w)) chosen = row;
  }
  ::SendDlgItemMessageW(m_hWnd, kPaper, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

// A square page counts as landscape.
void CPublishFormat::ShowOrientation() {
  const bool portrait = values_[kHeightField] > values_[kWidthField];
  ::CheckDlgButton(m_hWnd, kPortrait, portrait ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kLandscape, portrait ? BST_UNCHECKED : BST_CHECKED);
}

void CPublishFormat::ShowPreviewOrNotice() {
  // Calendars never create this preview, and their notice is hidden at the start.
  if (calendarMode_) return;
  preview_.ShowValid(type_ == kImageWithText ? m_pWizard->m_bTextLayoutValid : m_pWizard->m_bPaperSaverValid);
}

// The chosen calendar template, to whose orientation the calendar's page turns; nothing before
// a template is chosen.
void CPublishFormat::ShowCalendarTemplate() {
  if (!calendarMode_ || !m_hWnd || !m_pWizard || m_pWizard->templateName.empty()) return;
  CPublishTemplate* chosen = NamedCalendarTemplate(*m_pWizard);
  const std::wstring document = chosen != nullptr ? CalendarTemplateDocument(*chosen) : std::wstring();
  // Without a document for the chosen name the preview keeps what it shows.
  if (document.empty()) return;
  const WaitCursor wait;
  // The page is turned before the template is drawn, and a negative result ends the update. The
  // call after it is qualified with :: because the member of the same name would hide the free
  // function.
  if (TurnToCalendarTemplate(*m_pWizard, document) < 0) return;
  ::ShowCalendarTemplate(calendarPreview_, *m_pWizard, document);
}

// The generated layout, zoomed to fit; calendars show their template instead.
void CPublishFormat::RefreshPreview() {
  if (calendarMode_ || !m_hWnd || !m_pWizard) return;
  // Safe to call with no template document yet, as Show takes null for an empty preview.
  preview_.Show(m_pWizard->GetDocument().GetTemplateDocument());
  ShowPreviewOrNotice();
}

void CPublishFormat::OnPaperChanged() {
  const int row = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kPaper, CB_GETCURSEL, 0, 0));
  // Choosing the custom row changes nothing by itself; the user edits the width and height
  // instead.
  if (row < 0 || row >= kCustomEntry) return;
  // Keeps the borders as typed, since ShowValues below rewrites all six fields.
  ReadFields();
  const int units = Format().units;
  float width = PaperLength(kPublishPaperSizes[row].width, units);
  float height = PaperLength(kPublishPaperSizes[row].height, units);
  // The table holds upright sizes, so with landscape checked A4 becomes 297 x 210.
  if (::IsDlgButtonChecked(m_hWnd, kLandscape) == BST_CHECKED) std::swap(width, height);
  values_[kWidthField] = width;
  values_[kHeightField] = height;
  ShowValues();
  ShowOrientation();
  // Called directly because ShowValues mutes the messages that would otherwise lead here.
  OnChange();
}

// Portrait turns a landscape page so that the old right border becomes the top; landscape
// turns a portrait page so that the old left border becomes the top.
void CPublishFormat::OnOrientation(bool portrait) {
  ReadFields();
  const bool isPortrait = values_[kHeightField] > values_[kWidthField];
  // The page turns when its sides disagree with the button; a square page turns for neither.
  const bool turns = portrait ? values_[kWidthField] > values_[kHeightField] : isPortrait;
  if (!turns) return;
  std::swap(values_[kWidthField], values_[kHeightField]);
  // All four are copied first, because the assignments below overwrite them in a ring.
  const float left = values_[kLeftField], top = values_[kTopField];
  const float right = values_[kRightField], bottom = values_[kBottomField];
  // A landscape page with left 1, top 2, right 3, bottom 4 becomes a portrait one with left 2, top
  // 3, right 4, bottom 1. The landscape branch undoes exactly that, so turning there and back
  // restores the borders.
  if (portrait) {
    values_[kTopField] = right, values_[kRightField] = bottom, values_[kBottomField] = left, values_[kLeftField] = top;
  } else {
    values_[kTopField] = left, values_[kLeftField] = bottom, values_[kBottomField] = right, values_[kRightField] = top;
  }
  ShowValues();
  OnChange();
}

// The printer's paper with its unprintable margins as the borders.
void CPublishFormat::OnPrinterSetup() {
  PRINTDLGW setup{};
  setup.lStructSize = sizeof setup;
  setup.hwndOwner = m_hWnd;
  // PD_RETURNDC asks for a device context of the chosen printer, which this method must delete,
  // just as it frees the two memory handles.
  setup.Flags = PD_PRINTSETUP | PD_RETURNDC;
  if (!::PrintDlgW(&setup) || !setup.hDC) return;
  const HDC dc = setup.hDC;
  const float dpiX = static_cast<float>(::GetDeviceCaps(dc, LOGPIXELSX));
  const float dpiY = static_cast<float>(::GetDeviceCaps(dc, LOGPIXELSY));
  const float physicalWidth = static_cast<float>(::GetDeviceCaps(dc, PHYSICALWIDTH));
  const float physicalHeight = static_cast<float>(::GetDeviceCaps(dc, PHYSICALHEIGHT));
  const float offsetX = static_cast<float>(::GetDeviceCaps(dc, PHYSICALOFFSETX));
  const float offsetY = static_cast<float>(::GetDeviceCaps(dc, PHYSICALOFFSETY));
  const float printableWidth = static_cast<float>(::GetDeviceCaps(dc, HORZRES));
  const float printableHeight = static_cast<float>(::GetDeviceCaps(dc, VERTRES));
  ::DeleteDC(dc);
  if (setup.hDevMode) ::GlobalFree(setup.hDevMode);
  if (setup.hDevNames) ::GlobalFree(setup.hDevNames);
  // Checked after the clean-up, so nothing leaks on this way out, and before the resolutions are
  // used as divisors.
  if (dpiX <= 0 || dpiY <= 0) return;
  // Pixels divided by the resolution give inches: 4960 pixels at 600 dpi are 8.27 in, or about 210
  // mm after scaling.
  const float scale = Format().units == 1 ? 1.0f : 25.4f;
  values_[kWidthField] = physicalWidth / dpiX * scale;
  values_[kHeightField] = physicalHeight / dpiY * scale;
  values_[kLeftField] = offsetX / dpiX * scale;
  values_[kTopField] = offsetY / dpiY * scale;
  // What remains beyond the printable area and the left offset: 4960 - 4760 - 100 leaves 100
  // pixels, about 4.2 mm at 600 dpi.
  values_[kRightField] = (physicalWidth - printableWidth - offsetX) / dpiX * scale;
  values_[kBottomField] = (physicalHeight - printableHeight - offsetY) / dpiY * scale;
  ShowValues();
  SelectPaper();
  ShowOrientation();
  OnChange();
}

void CPublishFormat::OnChange() {
  // Stops the page's own writes to the fields from coming back as user changes.
  if (updating_ || !m_pWizard) return;
  ReadFields();
  PageFormat format;
  // The unit is carried over from the stored settings; it changes through SetUnits, not here.
  format.units = Format().units;
  const PublishUnit unit = PublishUnitOf(format.units);
  format.borderLeft = ToMicrometres(values_[kLeftField], unit);
  format.borderTop = ToMicrometres(values_[kTopField], unit);
  format.borderRight = ToMicrometres(values_[kRightField], unit);
  format.borderBottom = ToMicrometres(values_[kBottomField], unit);
  format.formatWidth = ToMicrometres(values_[kWidthField], unit);
  format.formatHeight = ToMicrometres(values_[kHeightField], unit);
  // The setter runs before the preview is refreshed, because the preview reads its document and
  // validity from the wizard.
  switch (type_) {
    case kImageWithText:
      m_pWizard->SetTextLayoutFormat(format.formatWidth, format.formatHeight, format.borderLeft, format.borderTop,
                                     format.borderRight, format.borderBottom);
      RefreshPreview();
      break;
    case kCalendarPublication:
      m_pWizard->SetCalendarFormat(format);
      ShowCalendarTemplate();
      break;
    case kPaperSaver:
      m_pWizard->SetPaperSaverFormat(format);
      RefreshPreview();
      break;
    default: break;
  }
}

BOOL CPublishFormat::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kUnits && code == CBN_SELCHANGE && m_pWizard) {
    m_pWizard->SetUnits(static_cast<int>(::SendDlgItemMessageW(m_hWnd, kUnits, CB_GETCURSEL, 0, 0)));
  }
  if (id == kPaper && code == CBN_SELCHANGE) OnPaperChanged();
  if (id == kPortrait && code == BN_CLICKED) OnOrientation(true);
  if (id == kLandscape && code == BN_CLICKED) OnOrientation(false);
  if (id == kPrinter && code == BN_CLICKED) OnPrinterSetup();
  if (code == EN_CHANGE && !updating_) {
    // A new width or height can match another paper row or orientation, so both are worked out
    // before the change is stored. Borders affect neither.
    if (id == kWidth || id == kHeight) {
      ReadFields();
      SelectPaper();
      ShowOrientation();
      OnChange();
    }
    if (id == kBorderLeft || id == kBorderTop || id == kBorderRight || id == kBorderBottom) OnChange();
  }
  return CPublishPage::OnCommand(wParam, lParam);
}

BOOL CPublishFormat::OnSetActive() {
  if (!CPublishPage::OnSetActive()) return FALSE;
  m_pWizard->SetWizardButtonsEx(PSWIZB_BACK | PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT);
  m_pWizard->ShowPresetBar(calendarMode_ ? FALSE : TRUE);
  if (calendarMode_) {
    ShowCalendarTemplate();
  } else {
    RefreshPreview();
  }
  return TRUE;
}

// Calendars keep their page format apart from the presets; the other types save their group.
BOOL CPublishFormat::OnKillActive() {
  ReadFields();
  if (calendarMode_) {
    SaveCalendarPageFormat(Format());
    calendarPreview_.ShowDocument(nullptr);  // the publication lets the template go
    // Calls past CPublishPage on purpose of keeping the calendar out of the handling the other
    // types go through there.
    return CExtPropertyPage::OnKillActive();
  }
  return CPublishPage::OnKillActive();
}

LRESULT CPublishFormat::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Done before the base class handles the message, while the control's window still exists and
  // can be cleared.
  if (message == WM_DESTROY) preview_.Release();
  return CPublishPage::WindowProc(message, wParam, lParam);
}
