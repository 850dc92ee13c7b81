// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/search/search_exif_page.h"


#include "kba/registry.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

// Carries the search conditions between the registry, the controls and the filter. OnInitDialog
// fills the controls from the registry, and Read copies the texts, the comparison and the rating
// back into members, which AsksSomething tests and OnOK hands to the filter. The label checks stay
// in the label control itself, where LabelMask and OnOK fetch them directly. Read therefore has to
// run before AsksSomething or Store, or they work with old values.
constexpr wchar_t kPageValue[] = L"PageExif";
constexpr wchar_t kComparisonValue[] = L"ImageRatingMode";
constexpr wchar_t kRatingValue[] = L"ImageRating";
constexpr wchar_t kLabelsValue[] = L"Labels";

// Label k's check is kept in bit 9 - k of the stored mask.
int LabelMask(const CExtColorLabelCtrl& labels) {
  // With ten squares the first label takes the top bit: labels 0 and 2 checked give 512 + 128 =
  // 640. CheckLabels has to mirror this shift, or remembered checks come back on other squares.
  int mask = 0;
  for (int k = 0; k < CExtColorLabelCtrl::kSquares; ++k) {
    if (labels.checked[k]) mask |= 1 << (CExtColorLabelCtrl::kSquares - 1 - k);
  }
  return mask;
}

// The inverse of LabelMask. It sets or clears each square, so a mask of 0 leaves no label checked.
void CheckLabels(CExtColorLabelCtrl& labels, int mask) {
  for (int k = 0; k < CExtColorLabelCtrl::kSquares; ++k) {
    labels.checked[k] = (mask >> (CExtColorLabelCtrl::kSquares - 1 - k)) & 1;
  }
}

CString ComboText(CHistoryComboBox& combo) {
  CString text;
  combo.GetWindowText(text);
  return text;
}

}  // namespace

CSearchExifPage::CSearchExifPage() : CCheckPropertyPage(kTemplate) {}

BOOL CSearchExifPage::OnInitDialog() {
  CCheckPropertyPage::OnInitDialog();
  const wchar_t* key = m_strRegistryKey.c_str();
  // The upper bound 3 matches the last of the four comparison entries, so the value can serve as
  // the combo's selection index further down.
  m_nComparison = KbaLoadRegIntW(key, kComparisonValue, 0, 0, 3, 0);
  m_nRating = KbaLoadRegIntW(key, kRatingValue, 0, 0, CExtRatingCtrl::kCells - 1, 0);
  m_ctrlRating.CreateFromPlaceholder(this, kRatingId, m_nRating, TRUE, FALSE);
  m_ctrlLabels.multipleChoice = 1;
  m_ctrlLabels.CreateFromPlaceholder(this, kLabelsId, L"", TRUE);
  m_ctrlDivider.SubclassDlgItem(kDividerId, this);
  CheckLabels(m_ctrlLabels, KbaLoadRegIntW(key, kLabelsValue, 0, 0, 0x3ff, 0));
  m_cmbTitle.SubclassDlgItem(kTitleId, this);
  m_cmbTitle.LoadHistory(L"SearchExifTitle");
  m_cmbAuthor.SubclassDlgItem(kAuthorId, this);
  m_cmbAuthor.LoadHistory(L"SearchExifAuthor");
  m_cmbDescription.SubclassDlgItem(kDescriptionId, this);
  m_cmbDescription.LoadHistory(L"SearchExifDesc");
  const HWND comparison = ::GetDlgItem(m_hWnd, kComparisonId);
  for (const UINT text : kComparisonTexts) {
    ::SendMessageW(comparison, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text).c_str()));
  }
  ::SendMessageW(comparison, CB_SETCURSEL, m_nComparison, 0);
  // Comes last because it runs Enable, which reads the comparison combo's selection and needs the
  // rating control's window.
  SetChecked(KbaLoadRegBOOLW(key, kPageValue, FALSE, 0), 1);
  return TRUE;
}

// The page can be checked or unchecked before its window exists; then only the base state changes,
// and OnInitDialog enables the controls later.
void CSearchExifPage::SetChecked(int state, int updateTab) {
  CCheckPropertyPage::SetChecked(state, updateTab);
  if (m_hWnd != nullptr) Enable();
}

void CSearchExifPage::Enable() {
  for (const int id : {kTitleId, kAuthorId, kDescriptionId, kClearId, kComparisonId, kLabelsId}) {
    ::EnableWindow(::GetDlgItem(m_hWnd, id), m_nChecked);
  }
  // Without a selection the combo answers -1, which fails the range test just as entry 0 does, so
  // the stars stay disabled.
  const int comparison = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kComparisonId, CB_GETCURSEL, 0, 0));
  ::EnableWindow(m_ctrlRating.m_hWnd, m_nChecked && comparison >= 1 && comparison <= 3);
}

void CSearchExifPage::Read() {
  m_strTitle = ComboText(m_cmbTitle);
  m_strAuthor = ComboText(m_cmbAuthor);
  m_strDescription = ComboText(m_cmbDescription);
  const auto comparison = ::SendDlgItemMessageW(m_hWnd, kComparisonId, CB_GETCURSEL, 0, 0);
  // No selection (-1) counts as entry 0, any rating.
  m_nComparison = comparison < 0 ? 0 : static_cast<int>(comparison);
  m_nRating = m_ctrlRating.GetRating();
}

// Saves the values of an unchecked page too, so they are there when it is switched on again. The
// comparison and rating come from the members, the texts and labels straight from the controls.
void CSearchExifPage::Store() {
  const wchar_t* key = m_strRegistryKey.c_str();
  KbaSaveRegBOOLW(key, kPageValue, m_nChecked, 0);
  KbaSaveRegIntW(key, kComparisonValue, m_nComparison, 0);
  KbaSaveRegIntW(key, kRatingValue, m_nRating, 0);
  KbaSaveRegIntW(key, kLabelsValue, LabelMask(m_ctrlLabels), 0);
  for (auto* combo : {&m_cmbTitle, &m_cmbAuthor, &m_cmbDescription}) {
    const CString text = ComboText(*combo);
    // Empty texts stay out of the history.
    if (!text.IsEmpty()) combo->AddToHistory(text.GetString(), FALSE);
    combo->SaveHistory();
  }
}

bool CSearchExifPage::AsksSomething() const {
  // At least or at most no stars restricts nothing; exactly none keeps the unrated photos.
  const int mode = RatingMode(m_nComparison);
  // Three stars with "at least" (mode 2) restrict, zero stars do not; "exactly" (mode 4) restricts
  // even with zero stars.
  const bool rating = mode == 4 || (mode != 1 && m_nRating > 0);
  return rating || LabelMask(m_ctrlLabels) != 0 || !m_strTitle.IsEmpty() || !m_strAuthor.IsEmpty() ||
         !m_strDescription.IsEmpty();
}

BOOL CSearchExifPage::OnApply() {
  Read();
  // An unchecked page passes even when empty, since it asks for no condition.
  if (m_nChecked && !AsksSomething()) return Refuse(kNothingAskedText, kTitleId);
  return CCheckPropertyPage::OnApply();
}

void CSearchExifPage::OnOK() {
  Read();
  // Stands before the filter test, so the values are remembered even when no filter was set.
  Store();
  if (m_pFilter == nullptr) return;
  if (!m_nChecked) {
    m_pFilter->SetName(nullptr);
    m_pFilter->SetAuthor(nullptr);
    m_pFilter->SetDescription(nullptr);
    // Mode 1 is what RatingMode gives for any rating, so this lifts the rating condition.
    m_pFilter->SetRating(1, 0);
    m_pFilter->SetColorLabels(nullptr, 0);
    return;
  }
  m_pFilter->SetName(m_strTitle.GetString());
  m_pFilter->SetAuthor(m_strAuthor.GetString());
  m_pFilter->SetDescription(m_strDescription.GetString());
  m_pFilter->SetRating(RatingMode(m_nComparison), m_nRating);
  const wchar_t* names[CExtColorLabelCtrl::kSquares] = {};
  const int count = m_ctrlLabels.GetCheckedLabels(names, CExtColorLabelCtrl::kSquares);
  m_pFilter->SetColorLabels(count > 0 ? names : nullptr, count);
}

// Without a window only the comparison and the check are reset, as the labels are held by their
// control.
void CSearchExifPage::Reset() {
  m_nComparison = 0;
  if (m_hWnd != nullptr) {
    ::SendDlgItemMessageW(m_hWnd, kComparisonId, CB_SETCURSEL, 0, 0);
    m_ctrlLabels.ClearChecked();
  }
  // Follows the combo's reset so that Enable already sees entry 0.
  SetChecked(0, 1);
}

BOOL CSearchExifPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id == kClearId && HIWORD(wParam) == BN_CLICKED) {
    for (auto* combo : {&m_cmbTitle, &m_cmbAuthor, &m_cmbDescription}) {
      // Selecting -1 also empties a combo box's edit field and drops the list selection. The
      // rating and the labels are not touched by this button.
      combo->SetCurSel(-1);
      combo->SetWindowText(L"");
    }
  } else if (id == kComparisonId && HIWORD(wParam) == CBN_SELCHANGE) {
    // Windows sends this notification only for the user's choice, not for CB_SETCURSEL;
    // OnInitDialog and Reset therefore reach Enable through SetChecked.
    Read();
    Enable();
  }
  return CCheckPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CSearchExifPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_EXT_COLORLABEL) {
    // Refreshes the texts, comparison and rating; the label checks need no copy.
    Read();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
  }
  return CCheckPropertyPage::WindowProc(message, wParam, lParam);
}
