// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/paper_saver_page.h"

#include <algorithm>

#include "klu/controls/theme/theme_manager.h"
#include "klu/publish/publisher/paper_saver_sizes.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_view.h"
#include "platform/ui/property_sheet.h"
#include "platform/win/format.h"

namespace {

constexpr int kColumnWidth = 120;
constexpr UINT kOwnSizeText = 60572, kNoticeText = 60573, kWidthText = 60574, kHeightText = 60575,
               kCountText = 60576, kDoesNotFitText = 60577, kClearQuestion = 60578, kTooFewQuestion = 60579;

// A length of the size list in the unit, with the unit's name.
std::wstring LengthText(int micrometres, const PublishUnit& unit) {
  // The unit's format string must take one floating-point value.
  return kp::FormatW(unit.format.c_str(), FromMicrometres(micrometres, unit));
}

}  // namespace

CPublishPaperSaver::CPublishPaperSaver() : CPublishPage(kTemplate) {
  SetHeaderTextIds(kTitleText, kSubtitleText);
}

CPublishPaperSaver::~CPublishPaperSaver() = default;

// Before a wizard is attached, units value 0 stands in, so the page can still format lengths.
PublishUnit CPublishPaperSaver::Unit() const {
  return PublishUnitOf(m_pWizard != nullptr ? m_pWizard->m_paperSaver.sheetFormat.units : 0);
}

// Ties four members to their spin fields. UpdateData(TRUE) reads all four and UpdateData(FALSE)
// writes all four, so a handler that changes one of them reads first.
void CPublishPaperSaver::DoDataExchange(CDataExchange* pDX) {
  CPublishPage::DoDataExchange(pDX);
  DDX_ExtSpinEditFloat(pDX, m_width, width);
  DDX_ExtSpinEditFloat(pDX, m_height, height);
  DDX_ExtSpinEditInt(pDX, m_count, count);
  DDX_ExtSpinEditFloat(pDX, m_spacing, spacing);
}

BOOL CPublishPaperSaver::OnInitDialog() {
  CPublishPage::OnInitDialog();
  m_preview.Create(this, m_resizeStack, kPreviewId, kNoticeId, LoadText(kNoticeText).c_str());
  // The list and combo objects must be attached to their controls before columns and rows can be
  // added.
  m_list.SubclassDlgItem(kListId, this);
  m_readyMade.SubclassDlgItem(kReadyMadeId, this);
  if (CWnd* notice = GetDlgItem(kNoticeId)) {
    notice->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetBoldDialogFont()), TRUE);
  }
  int column = 0;
  for (UINT title : {kWidthText, kHeightText, kCountText}) {
    m_list.InsertColumn(column++, LoadText(title).c_str(), LVCFMT_LEFT, kColumnWidth);
  }
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_width.CreateFromPlaceholder(kWidthId, this, 0, 999.99f, 1, L"%3.3f", 0, TRUE);
  m_height.CreateFromPlaceholder(kHeightId, this, 0, 999.99f, 1, L"%3.3f", 0, TRUE);
  m_count.CreateFromPlaceholder(kCountId, this, 1, 999.99f, 1, L"%3.f", 0, TRUE);
  m_spacing.CreateFromPlaceholder(kSpacingId, this, 0, 99.99f, 1, L"%3.3f", 0, TRUE);
  // Ready-made sizes come first and the own-size entry last, so that a combo index is also an
  // index into ReadyMadeSizes.
  for (const ReadyMadeSize& size : ReadyMadeSizes()) m_readyMade.AddString(size.name);
  m_readyMade.AddString(LoadText(kOwnSizeText).c_str());
  // Fills rows and fields, and needs every control above to exist.
  UpdateFromSettings();
  RefreshPreview();
  return TRUE;
}

// ---- Rows ----

void CPublishPaperSaver::InsertRow(const PaperSaverPlaceholder& entry) {
  // The list row keeps a bare pointer to the record, while m_records owns it. Each record is
  // allocated separately, so the pointer stays valid when the vector grows.
  m_records.push_back(std::make_unique<PaperSaverPlaceholder>(entry));
  // New rows go in at the top of the list.
  const int row = m_list.InsertItem(0, L"");
  m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(m_records.back().get()));
  ShowRow(row);
}

// Reads the record through the row's item data, so it can be called again after the record
// changes.
void CPublishPaperSaver::ShowRow(int row) {
  const auto* entry = reinterpret_cast<const PaperSaverPlaceholder*>(m_list.GetItemData(row));
  m_list.SetItemText(row, 0, LengthText(entry->dx, Unit()).c_str());
  m_list.SetItemText(row, 1, LengthText(entry->dy, Unit()).c_str());
  m_list.SetItemText(row, 2, kp::FormatW(L"%i", entry->count).c_str());
}

void CPublishPaperSaver::DeleteRow(int row) {
  // Fetched before the row goes, since the item data is lost with it.
  const auto* entry = reinterpret_cast<const PaperSaverPlaceholder*>(m_list.GetItemData(row));
  // The row is removed before its record, so no row points to freed memory; DeleteAllRows keeps
  // the same order.
  m_list.DeleteItem(row);
  std::erase_if(m_records, [entry](const auto& record) { return record.get() == entry; });
}

void CPublishPaperSaver::DeleteAllRows() {
  m_list.DeleteAllItems();
  m_records.clear();
}

// Returns copies in the order shown, independent of the records' lifetime.
std::vector<PaperSaverPlaceholder> CPublishPaperSaver::Rows() const {
  std::vector<PaperSaverPlaceholder> rows;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    rows.push_back(*reinterpret_cast<const PaperSaverPlaceholder*>(m_list.GetItemData(row)));
  }
  return rows;
}

// ---- Settings and preview ----

void CPublishPaperSaver::SetUnitFormats() {
  const PublishUnit unit = Unit();
  // A factor of 25400 micrometres per unit means inches, which get a limit of 100; otherwise it is
  // 2500.
  const float largest = unit.factor == 25400 ? 100.0f : 2500.0f;
  for (CExtSpinEdit* field : {&m_width, &m_height, &m_spacing}) field->SetStepAndFormat(unit.step, unit.format.c_str());
  m_width.SetRange(0, largest);
  m_height.SetRange(0, largest);
}

void CPublishPaperSaver::UpdateFromSettings() {
  if (!m_hWnd || m_pWizard == nullptr) return;
  const PaperSaverSettings& s = m_pWizard->m_paperSaver;
  // Old rows are dropped first, so calling this repeatedly doesn't pile up duplicates.
  DeleteAllRows();
  for (const PaperSaverPlaceholder& entry : s.placeholders) InsertRow(entry);
  // Keeps the writes below from being taken for user input, which would start a new layout from
  // half-loaded fields.
  ++m_updating;
  SetUnitFormats();
  const PublishUnit unit = Unit();
  width = FromMicrometres(s.PHWidth, unit);
  height = FromMicrometres(s.PHHeight, unit);
  spacing = FromMicrometres(s.nPHBorder, unit);
  count = s.nPHCount;
  UpdateData(FALSE);
  --m_updating;
  EnableButtons();
  // Comes after the fields are loaded, because it compares the width and height members.
  MatchReadyMade();
}

void CPublishPaperSaver::RefreshPreview() {
  if (!m_hWnd || m_pWizard == nullptr) return;
  const BOOL valid = m_pWizard->m_bPaperSaverValid;
  m_preview.ShowValid(valid);
  // A layout that doesn't fit passes null, so the preview gives up its previous document.
  m_preview.Show(valid ? m_pWizard->GetDocument().GetTemplateDocument() : nullptr);
  // The Next button belongs to the whole wizard, so it is left alone while another page is active.
  if (m_pWizard->GetActivePage() == this) m_pWizard->EnableNextForPaperSaver();
}

BOOL CPublishPaperSaver::OnSetActive() {
  if (m_pWizard == nullptr) return CPublishPage::OnSetActive();
  m_pWizard->SetWizardButtonsEx(PSWIZB_BACK | PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT);
  m_pWizard->ShowPresetBar(TRUE);
  // Once an output document exists, the layout is built again before this page shows it.
  if (m_pWizard->GetDocument().GetOutputDocument() != nullptr) m_pWizard->RebuildPaperSaver();
  const BOOL active = CPublishPage::OnSetActive();
  RefreshPreview();
  // Repeated here because RefreshPreview skips it when the wizard doesn't yet report this page as
  // active.
  m_pWizard->EnableNextForPaperSaver();
  return active;
}

BOOL CPublishPaperSaver::OnKillActive() {
  // If the base class refuses to leave, the preview keeps its document.
  if (!CPublishPage::OnKillActive()) return FALSE;
  m_preview.Release();
  return TRUE;
}

LRESULT CPublishPaperSaver::OnWizardNext() {
  int prints = 0;
  // Adds up copies, not rows: rows of 2 and 3 make 5 prints, so 6 pictures bring up the question.
  for (const PaperSaverPlaceholder& row : Rows()) prints += row.count;
  if (m_pWizard != nullptr && prints < static_cast<int>(m_pWizard->GetImagePaths().size()) &&
      AppMessageBoxId(m_hWnd, kTooFewQuestion, MB_YESNO | MB_ICONQUESTION, -1) != IDYES) {
    // A result of -1 keeps the wizard on this page.
    return -1;
  }
  return CPublishPage::OnWizardNext();
}

// ---- Controls ----

void CPublishPaperSaver::EnableButtons() {
  const int rows = m_list.GetItemCount();
  const UINT selected = m_list.GetSelectedCount();
  // Modify works on a single record, while Remove takes any number of selected rows.
  GetDlgItem(kModifyId)->EnableWindow(rows > 0 && selected == 1);
  GetDlgItem(kRemoveId)->EnableWindow(rows > 0 && selected >= 1);
  GetDlgItem(kClearId)->EnableWindow(rows > 0);
}

void CPublishPaperSaver::MatchReadyMade() { m_readyMade.SetCurSel(MatchReadyMadeSize(width, height, Unit().factor)); }

void CPublishPaperSaver::ChooseReadyMade() {
  const int chosen = m_readyMade.GetCurSel();
  // The own-size entry lies past the ready-made ones and leaves the fields as they are.
  if (chosen < 0 || chosen >= kReadyMadeSizeCount) return;
  // Picks up count and spacing as typed, because UpdateData(FALSE) below writes them back along
  // with the new size.
  UpdateData(TRUE);
  const ReadyMadeSize& size = ReadyMadeSizes()[static_cast<size_t>(chosen)];
  width = ReadyMadeWidth(size, Unit().factor);
  height = ReadyMadeHeight(size, Unit().factor);
  UpdateData(FALSE);
  ApplyLayout();
}

void CPublishPaperSaver::Add() {
  UpdateData(TRUE);
  const PublishUnit unit = Unit();
  // The check takes display lengths with the unit's factor, while the sheet format is in
  // micrometres.
  if (!PrintFitsSheet(width, height, spacing, unit.factor, m_pWizard->m_paperSaver.sheetFormat)) {
    AppMessageBoxId(m_hWnd, kDoesNotFitText, MB_OK | MB_ICONERROR, -1);
    return;
  }
  InsertRow({ToMicrometres(width, unit), ToMicrometres(height, unit), count});
  ApplyLayout();
}

void CPublishPaperSaver::Modify() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  // Nothing is selected, so there is no record to change.
  if (row < 0) return;
  UpdateData(TRUE);
  auto* entry = reinterpret_cast<PaperSaverPlaceholder*>(m_list.GetItemData(row));
  const PublishUnit unit = Unit();
  *entry = {ToMicrometres(width, unit), ToMicrometres(height, unit), count};
  ShowRow(row);
  ApplyLayout();
}

void CPublishPaperSaver::Remove() {
  // Drawing is paused so that removing many rows doesn't repaint the list each time.
  m_list.SendMessage(WM_SETREDRAW, FALSE);
  // The search starts from the top each time, because a deletion shifts the indexes of the rows
  // below it.
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(-1, LVNI_SELECTED)) {
    DeleteRow(row);
  }
  m_list.SendMessage(WM_SETREDRAW, TRUE);
  m_list.Invalidate();
  ApplyLayout();
}

void CPublishPaperSaver::Clear() {
  if (AppMessageBoxId(m_hWnd, kClearQuestion, MB_YESNO | MB_ICONQUESTION, -1) != IDYES) return;
  DeleteAllRows();
  ApplyLayout();
}

void CPublishPaperSaver::OnRowChanged(const NMLISTVIEW& change) {
  // The row that gains the focus fills the fields, ready for Modify; other state changes just
  // update the buttons.
  if ((change.uNewState & LVIS_FOCUSED) != 0 && change.iItem >= 0) {
    const auto* entry = reinterpret_cast<const PaperSaverPlaceholder*>(m_list.GetItemData(change.iItem));
    width = FromMicrometres(entry->dx, Unit());
    height = FromMicrometres(entry->dy, Unit());
    count = entry->count;
    // Muted because showing a row isn't an edit and must not start a new layout.
    ++m_updating;
    UpdateData(FALSE);
    --m_updating;
    MatchReadyMade();
  }
  EnableButtons();
}

// The rows and fields go to the wizard, which packs the prints onto sheets anew.
void CPublishPaperSaver::ApplyLayout() {
  if (m_updating || m_pWizard == nullptr) return;
  // Reads the fields last moment, so the lengths sent to the wizard are those on screen.
  UpdateData(TRUE);
  const PublishUnit unit = Unit();
  m_pWizard->SetPaperSaverPlaceholders(Rows(), ToMicrometres(width, unit), ToMicrometres(height, unit), count,
                                       ToMicrometres(spacing, unit));
  EnableButtons();
  RefreshPreview();
}

BOOL CPublishPaperSaver::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == BN_CLICKED) {
    switch (id) {
      case kAddId: Add(); return TRUE;
      case kModifyId: Modify(); return TRUE;
      case kRemoveId: Remove(); return TRUE;
      case kClearId: Clear(); return TRUE;
      default: break;
    }
  }
  if (id == kReadyMadeId && code == CBN_SELCHANGE) {
    ChooseReadyMade();
    return TRUE;
  }
  if (code == EN_CHANGE && !m_updating) {
    // A typed size just looks for its ready-made entry; the rows change when Add or Modify is
    // pressed. Spacing applies to the whole layout and takes effect at once.
    if (id == kWidthId || id == kHeightId) {
      UpdateData(TRUE);
      MatchReadyMade();
      return TRUE;
    }
    if (id == kSpacingId) {
      ApplyLayout();
      return TRUE;
    }
  }
  return CPublishPage::OnCommand(wParam, lParam);
}

BOOL CPublishPaperSaver::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // The wider structure may be read only after the id and code confirm that the list sent this
  // notification.
  if (header != nullptr && header->idFrom == static_cast<UINT_PTR>(kListId) && header->code == LVN_ITEMCHANGED) {
    OnRowChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
    return TRUE;
  }
  return CPublishPage::OnNotify(wParam, lParam, pResult);
}
