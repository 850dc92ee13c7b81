// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/image_text_page.h"

#include <cstdint>

#include "klu/publish/publisher/frame_dialog.h"
#include "klu/publish/publisher/publish_units.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/publish/publisher/text_style_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

namespace {

// Edits the settings from which the wizard generates a photo grid with texts. The controls are
// filled from a working copy of the wizard's record; any change reads them all back into a full
// record, stores it in both places and refreshes the preview. A counter keeps the page from
// treating its own filling of the controls as input. Lengths are held in micrometres and shown in
// the unit of the page format, so the unit must be known before a length is shown or read.
constexpr UINT kPageTitleText = 31169;
constexpr UINT kPageSubtitleText = 31165;
constexpr UINT kNoticeText = 31166;
// The top bit of the page colour marks it as switched off, while the lower bits keep the colour
// for later: 0x00FFFFFF is white and on, 0x80FFFFFF the same white and off.
constexpr uint32_t kSwitchedOff = 0x80000000u;

// Where each text part keeps its controls and its settings.
struct TextPart {
  int switchId, heightId, buttonId;
  GridTextStyle ImageTextSettings::*style;
  GridFrameStyle ImageTextSettings::*frame;
  BOOL ImageTextSettings::*on;
  std::wstring ImageTextSettings::*text;
  int fields;
};
// The rows must follow the order of the Part enum, because a row's index is cast to Part and back.
// A photo's title is kept in the imgHeader members, its description in the imgFooter ones.
constexpr TextPart kParts[CPublishDTI::kPartCount] = {
    {CPublishDTI::kHeaderSwitch, CPublishDTI::kHeaderHeight, CPublishDTI::kHeaderText, &ImageTextSettings::header,
     &ImageTextSettings::headerBK, &ImageTextSettings::bHeader, &ImageTextSettings::wcsHeader,
     CPublishDTITextDlg::kPageFields},
    {CPublishDTI::kFooterSwitch, CPublishDTI::kFooterHeight, CPublishDTI::kFooterText, &ImageTextSettings::footer,
     &ImageTextSettings::footerBK, &ImageTextSettings::bFooter, &ImageTextSettings::wcsFooter,
     CPublishDTITextDlg::kPageFields},
    {CPublishDTI::kTitleSwitch, CPublishDTI::kTitleHeight, CPublishDTI::kTitleText, &ImageTextSettings::imgHeader,
     &ImageTextSettings::imgHeaderBK, &ImageTextSettings::bImgHeader, &ImageTextSettings::wcsImgHeader,
     CPublishDTITextDlg::kImageFields},
    {CPublishDTI::kDescriptionSwitch, CPublishDTI::kDescriptionHeight, CPublishDTI::kDescriptionText,
     &ImageTextSettings::imgFooter, &ImageTextSettings::imgFooterBK, &ImageTextSettings::bImgFooter,
     &ImageTextSettings::wcsImgFooter, CPublishDTITextDlg::kImageFields},
};

}  // namespace

CPublishDTI::CPublishDTI() : CPublishPage(kTemplate) { SetHeaderTextIds(kPageTitleText, kPageSubtitleText); }

BOOL CPublishDTI::Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

BOOL CPublishDTI::OnInitDialog() {
  CPublishPage::OnInitDialog();
  preview_.Create(this, m_resizeStack, kPreviewPlaceholder, kNotice, LoadText(kNoticeText).c_str());
  if (pageColour_.SubclassDlgItem(kPageColour, this)) pageColour_.ModifyStyle(0, BS_OWNERDRAW);
  // The working copy comes before the fields, which take their step and format from its unit.
  working_ = m_pWizard->m_imageText;
  CreateFields();
  ShowUnit();
  ShowValues();
  ShowPreviewOrNotice();
  return TRUE;
}

void CPublishDTI::CreateFields() {
  // Both counts start at 1, so the grid always has at least one cell, and their format shows no
  // decimals.
  columns_.CreateFromPlaceholderInt(kColumns, this, 1, 99, 1, L"%.0f", 0, FALSE);
  rows_.CreateFromPlaceholderInt(kRows, this, 1, 99, 1, L"%.0f", 0, FALSE);
  const PublishUnit unit = PublishUnitOf(working_.pageFormat.units);
  horizontalGap_.CreateFromPlaceholder(kHorizontalGap, this, 0, 999.99f, unit.step, unit.format.c_str(), 0, FALSE);
  verticalGap_.CreateFromPlaceholder(kVerticalGap, this, 0, 999.99f, unit.step, unit.format.c_str(), 0, FALSE);
  for (int part = 0; part < kPartCount; ++part) {
    // The limits are plain numbers in the shown unit, so the greatest length depends on which unit
    // is chosen.
    heights_[part].CreateFromPlaceholder(kParts[part].heightId, this, 0, 999.99f, unit.step, unit.format.c_str(), 0,
                                         FALSE);
  }
}

void CPublishDTI::ShowUnit() {
  const PublishUnit unit = PublishUnitOf(working_.pageFormat.units);
  // Columns and rows are left out, being counts without a unit.
  for (CExtSpinEdit* field : {&horizontalGap_, &verticalGap_, &heights_[0], &heights_[1], &heights_[2], &heights_[3]}) {
    field->SetStepAndFormat(unit.step, unit.format.c_str());
  }
}

void CPublishDTI::ShowValues() {
  // Setting a value can raise EN_CHANGE, which would lead to OnChange while half the controls
  // still show old values. Being a counter, this also holds if such calls are nested.
  ++updating_;
  const PublishUnit unit = PublishUnitOf(working_.pageFormat.units);
  columns_.SetValue(static_cast<float>(working_.columns));
  rows_.SetValue(static_cast<float>(working_.rows));
  horizontalGap_.SetValue(FromMicrometres(working_.spaceDX, unit));
  verticalGap_.SetValue(FromMicrometres(working_.spaceDY, unit));
  for (int part = 0; part < kPartCount; ++part) {
    heights_[part].SetValue(FromMicrometres((working_.*kParts[part].style).frameHeight, unit));
    ::CheckDlgButton(m_hWnd, kParts[part].switchId, working_.*kParts[part].on ? BST_CHECKED : BST_UNCHECKED);
  }
  ::CheckDlgButton(m_hWnd, kPhotoFrameSwitch, working_.bImageBK ? BST_CHECKED : BST_UNCHECKED);
  const bool pageColourOn = (static_cast<uint32_t>(working_.clrPageBk) & kSwitchedOff) == 0;
  ::CheckDlgButton(m_hWnd, kPageColourSwitch, pageColourOn ? BST_CHECKED : BST_UNCHECKED);
  // The flag bit is taken off, so the button shows the kept colour even while the switch is off.
  pageColour_.SetColor(static_cast<COLORREF>(static_cast<uint32_t>(working_.clrPageBk) & ~kSwitchedOff));
  // Comes after the check marks are set, because it reads the switches and not the settings.
  Enable();
  --updating_;
}

void CPublishDTI::Enable() {
  for (int part = 0; part < kPartCount; ++part) {
    const BOOL on = Checked(kParts[part].switchId);
    heights_[part].Enable(on);
    ::EnableWindow(::GetDlgItem(m_hWnd, kParts[part].buttonId), on);
  }
  ::EnableWindow(::GetDlgItem(m_hWnd, kPhotoFrameButton), Checked(kPhotoFrameSwitch));
  ::EnableWindow(pageColour_.m_hWnd, Checked(kPageColourSwitch));
}

// Replaces the working copy with the wizard's record, then sets the unit before the values so that
// the numbers appear in the right format.
void CPublishDTI::UpdateFromSettings() {
  if (!m_hWnd || !m_pWizard) return;
  working_ = m_pWizard->m_imageText;
  ShowUnit();
  ShowValues();
}

// The whole record from the controls and the working copy; the wizard stores it and builds
// the layout again.
void CPublishDTI::OnChange() {
  if (updating_ || !m_pWizard) return;
  const PublishUnit unit = PublishUnitOf(m_pWizard->m_imageText.pageFormat.units);
  // Starting from the working copy carries over what has no control here, such as fonts, texts and
  // frames from the dialogs.
  ImageTextSettings s = working_;
  // The unit belongs to the wizard's record, so it is taken from there for the conversion and for
  // the new record alike.
  s.pageFormat.units = m_pWizard->m_imageText.pageFormat.units;
  s.columns = static_cast<int>(columns_.GetValue());
  s.rows = static_cast<int>(rows_.GetValue());
  s.spaceDX = ToMicrometres(horizontalGap_.GetValue(), unit);
  s.spaceDY = ToMicrometres(verticalGap_.GetValue(), unit);
  for (int part = 0; part < kPartCount; ++part) {
    (s.*kParts[part].style).frameHeight = ToMicrometres(heights_[part].GetValue(), unit);
    s.*kParts[part].on = Checked(kParts[part].switchId);
  }
  s.bImageBK = Checked(kPhotoFrameSwitch);
  // The colour is stored even when switched off, so that switching it on again brings it back.
  const uint32_t colour = static_cast<uint32_t>(pageColour_.GetColor()) & ~kSwitchedOff;
  s.clrPageBk = static_cast<int>(colour | (Checked(kPageColourSwitch) ? 0 : kSwitchedOff));
  // The working copy is brought level with the stored record, and the next change starts from it.
  working_ = s;
  m_pWizard->SetTextLayoutSettings(s);
  RefreshPreview();
}

void CPublishDTI::OpenTextDialog(Part part) {
  const TextPart& p = kParts[part];
  const ImageTextSettings& current = m_pWizard->m_imageText;
  // The dialog starts from the wizard's stored record; only OK moves its results into the working
  // copy, so Cancel changes nothing there.
  CPublishDTITextDlg dialog(this, current.*p.style, current.*p.frame, current.*p.text, current.pageFormat.units,
                            p.fields, m_pWizard->GetFirstImagePath());
  if (dialog.DoModal() != IDOK) return;
  working_.*p.style = dialog.GetStyle();
  working_.*p.frame = dialog.GetFrameStyle();
  working_.*p.text = dialog.GetText();
  // OnChange takes the band's height from the field on this page, so that field and not the
  // dialog's style decides frameHeight.
  OnChange();
}

void CPublishDTI::OpenFrameDialog() {
  // The dialog gets a pointer into the working copy, so after OK there is nothing to copy back;
  // OnChange passes the frame on to the wizard.
  CPublishDTIBKDlg dialog(this, &working_.imageBK, working_.pageFormat.units);
  if (dialog.DoModal() == IDOK) OnChange();
}

BOOL CPublishDTI::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == BN_CLICKED) {
    for (int part = 0; part < kPartCount; ++part) {
      if (id == kParts[part].buttonId) OpenTextDialog(static_cast<Part>(part));
    }
    if (id == kPhotoFrameButton) OpenFrameDialog();
    const bool isSwitch = id == kHeaderSwitch || id == kFooterSwitch || id == kTitleSwitch ||
                          id == kDescriptionSwitch || id == kPhotoFrameSwitch || id == kPageColourSwitch;
    // Controls are enabled or disabled at once, before the slower rebuild of the layout.
    if (isSwitch) Enable();
    if (isSwitch || id == kPageColour) OnChange();
  }
  if (code == EN_CHANGE) {
    const bool isField = id == kColumns || id == kRows || id == kHorizontalGap || id == kVerticalGap ||
                         id == kHeaderHeight || id == kFooterHeight || id == kTitleHeight || id == kDescriptionHeight;
    if (isField) OnChange();
  }
  // The base class gets every command, including those handled above.
  return CPublishPage::OnCommand(wParam, lParam);
}

void CPublishDTI::ShowPreviewOrNotice() {
  preview_.ShowValid(m_pWizard->m_bTextLayoutValid);
  // The wizard's buttons serve all its pages, so Next is touched only while this page is the
  // active one.
  if (m_pWizard->GetActivePage() == this) m_pWizard->EnableNextForTextLayout();
}

void CPublishDTI::RefreshPreview() {
  if (!m_hWnd || !m_pWizard) return;
  // The template document is fetched anew each time, since a change of settings can replace it.
  preview_.Show(m_pWizard->GetDocument().GetTemplateDocument());
  ShowPreviewOrNotice();
}

// Back from the placement pages, the layout is built anew over the output document.
BOOL CPublishDTI::OnSetActive() {
  if (!CPublishPage::OnSetActive()) return FALSE;
  m_pWizard->SetWizardButtonsEx(PSWIZB_BACK | PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT);
  m_pWizard->ShowPresetBar(TRUE);
  // The rebuild must come before the refresh, or the preview would show the earlier template.
  if (m_pWizard->GetDocument().GetOutputDocument()) m_pWizard->RebuildImageText();
  RefreshPreview();
  return TRUE;
}

LRESULT CPublishDTI::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_DESTROY reaches the dialog before its child windows are destroyed, so the preview is
  // released while its control still exists.
  if (message == WM_DESTROY) preview_.Release();
  return CPublishPage::WindowProc(message, wParam, lParam);
}
