// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/bars/filter_bar_attr.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <string>

#include "kba/catalog.h"
#include "klu/browser/bars/filter_bar.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"

namespace {

// The comparison buttons in the order of the comparisons, with their icons.
constexpr struct {
  int id;
  int icon;
} kComparisonButtons[CKluBrowserFilterBar_Attr::kComparisons] = {{CKluBrowserFilterBar_Attr::kNoRatingId, 234},
                                                                 {CKluBrowserFilterBar_Attr::kAtLeastId, 241},
                                                                 {CKluBrowserFilterBar_Attr::kAtMostId, 240},
                                                                 {CKluBrowserFilterBar_Attr::kEqualId, 239}};
constexpr int kClearIcon = 238;
// How the picker draws its squares.
constexpr int kPickerStyle = 2;

// Stay at the right edge, beside the rating and label groups' captions.
constexpr int kRightAnchored[] = {
    CKluBrowserFilterBar_Attr::kRatingCaptionId, CKluBrowserFilterBar_Attr::kNoRatingId,
    CKluBrowserFilterBar_Attr::kEqualId,         CKluBrowserFilterBar_Attr::kAtMostId,
    CKluBrowserFilterBar_Attr::kAtLeastId,       CKluBrowserFilterBar_Attr::kRatingId,
    CKluBrowserFilterBar_Attr::kLabelCaptionId,  CKluBrowserFilterBar_Attr::kLabelPickerId,
    CKluBrowserFilterBar_Attr::kClearId};
// The rating group without the rating control, which follows the comparison on its own.
constexpr int kRatingGroup[] = {CKluBrowserFilterBar_Attr::kRatingCaptionId, CKluBrowserFilterBar_Attr::kNoRatingId,
                                CKluBrowserFilterBar_Attr::kEqualId, CKluBrowserFilterBar_Attr::kAtMostId,
                                CKluBrowserFilterBar_Attr::kAtLeastId};
constexpr int kLabelGroup[] = {CKluBrowserFilterBar_Attr::kLabelCaptionId, CKluBrowserFilterBar_Attr::kLabelPickerId};

// An id with no control in the dialog is skipped, and a null dialog yields no items, so the groups
// can be switched before the panel's window exists, as Reset may do.
void EnableItems(HWND dialog, const int* ids, size_t count, bool enable) {
  for (size_t i = 0; i < count; ++i) {
    if (const HWND item = ::GetDlgItem(dialog, ids[i])) ::EnableWindow(item, enable ? TRUE : FALSE);
  }
}

// Names each ended by a zero, with one more zero at the end.
std::unique_ptr<wchar_t[]> DoubleZeroList(const wchar_t* const* names, int count) {
  // The count starts at 1 for the closing zero, and each name adds its length plus its own zero:
  // "Red" and "Blue" need 1 + 4 + 5 = 10 characters.
  size_t length = 1;
  for (int i = 0; i < count; ++i) length += std::wcslen(names[i]) + 1;
  std::unique_ptr<wchar_t[]> list(new (std::nothrow) wchar_t[length]());
  if (!list) return nullptr;
  wchar_t* next = list.get();
  for (int i = 0; i < count; ++i) {
    // std::copy returns the place after the last character, and the + 1 steps over the terminator.
    // Nothing has to write that zero, because the array was value-initialised to zeros; the
    // closing one is there for the same reason.
    next = std::copy(names[i], names[i] + std::wcslen(names[i]), next) + 1;
  }
  return list;
}

}  // namespace

BOOL CKluBrowserFilterBar_Attr::CreatePanel(CWnd* parent) { return Create(kTemplate, parent); }

BOOL CKluBrowserFilterBar_Attr::OnInitDialog() {
  CKluBrowserFilterBar_PanelBase::OnInitDialog();
  ratingCtrl_.CreateFromPlaceholder(this, kRatingId, rating_, TRUE, TRUE);
  picker_.multipleChoice = 1;
  picker_.useScheme = colourScheme;
  picker_.tooltipMode = kPickerStyle;
  picker_.CreateFromPlaceholder(this, kLabelPickerId, L"", TRUE);
  for (int i = 0; i < kComparisons; ++i) {
    buttons_[i].useScheme = colourScheme;
    buttons_[i].SubclassDlgItem(kComparisonButtons[i].id, this);
    buttons_[i].SetIcon(kComparisonButtons[i].icon, TRUE);
    AddTextToolTip(kComparisonButtons[i].id);
  }
  clear_.useScheme = colourScheme;
  clear_.SubclassDlgItem(kClearId, this);
  clear_.SetIcon(kClearIcon, TRUE);
  AddTextToolTip(kClearId);
  resizeStack.AddDlgItem(m_hWnd, kCaptionId, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  for (const int id : kRightAnchored) resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  UpdateButtonChecks();
  // No comparison is chosen at the start, so there is no number of stars to pick. A comparison
  // other than kNoRating enables the control.
  ratingCtrl_.EnableWindow(FALSE);
  return TRUE;
}

void CKluBrowserFilterBar_Attr::DoDataExchange(CDataExchange* pDX) {
  CKluBrowserFilterBar_PanelBase::DoDataExchange(pDX);
  // Data can be exchanged while the rating control has no window yet, since OnInitDialog calls the
  // base class before it creates the control. rating_ then keeps its value.
  if (ratingCtrl_.GetSafeHwnd() != nullptr) DDX_ExtRatingCtrl(pDX, ratingCtrl_, rating_);
}

void CKluBrowserFilterBar_Attr::UpdateButtonChecks() {
  for (int i = 0; i < kComparisons; ++i) {
    if (buttons_[i].GetSafeHwnd() != nullptr) buttons_[i].SetCheck(i == comparison_ ? TRUE : FALSE);
  }
}

// The stars are usable only when the group is enabled and a comparison is chosen. Callers
// therefore set comparison_ first: with kNoRating, enabling the group still leaves the stars
// disabled.
void CKluBrowserFilterBar_Attr::EnableRatingControls(bool enable) {
  EnableItems(m_hWnd, kRatingGroup, std::size(kRatingGroup), enable);
  if (ratingCtrl_.GetSafeHwnd() != nullptr) ratingCtrl_.EnableWindow(enable && comparison_ != kNoRating);
}

void CKluBrowserFilterBar_Attr::EnableLabelControls(bool enable) {
  EnableItems(m_hWnd, kLabelGroup, std::size(kLabelGroup), enable);
}

// Brings labels_ and noLabel_ in line with the squares. ApplyToQuery reads these two members and
// not the picker, so each change of the squares has to be followed by this call or by clearing
// both members, as Reset does.
void CKluBrowserFilterBar_Attr::CollectLabels() {
  if (GetSafeHwnd() != nullptr) UpdateData(TRUE);
  const wchar_t* checked[CExtColorLabelCtrl::kSquares] = {};
  const int found =
      picker_.GetSafeHwnd() != nullptr ? picker_.GetCheckedLabels(checked, CExtColorLabelCtrl::kSquares) : 0;
  const wchar_t* names[CExtColorLabelCtrl::kSquares] = {};
  int named = 0;
  int noLabel = 0;
  for (int i = 0; i < found; ++i) {
    // The square for photos without a label comes back as a null or empty name. It must not enter
    // the list, where an empty name would read as the closing zero, so it becomes a flag. With "",
    // "Red" and "Blue" checked, noLabel_ is 1 and the list holds Red and Blue.
    if (checked[i] == nullptr || *checked[i] == L'\0') {
      noLabel = 1;
    } else {
      names[named++] = checked[i];
    }
  }
  labels_ = named > 0 ? DoubleZeroList(names, named) : nullptr;
  noLabel_ = noLabel;
}

void CKluBrowserFilterBar_Attr::LabelsChanged() {
  CollectLabels();
  RefilterNow();
}

void CKluBrowserFilterBar_Attr::RefilterNow() {
  CKluBrowserFilterBar* bar = CKluBrowserFilterBar::FromPanel(this);
  if (bar != nullptr) bar->RefilterNow();
}

BOOL CKluBrowserFilterBar_Attr::LoadFromQuery(IKluIndexQuery* query, BOOL reset) {
  if (query == nullptr) return FALSE;
  // Both loads run before their results are combined. Joined directly with ||, a query with labels
  // would skip its rating, and the controls would keep the rating of an earlier query.
  const bool labels = LoadLabels(query, reset);
  const bool rating = LoadRating(query, reset);
  return labels || rating ? TRUE : FALSE;
}

bool CKluBrowserFilterBar_Attr::LoadLabels(IKluIndexQuery* query, BOOL reset) {
  BOOL includeNone = FALSE, excludeNone = FALSE;
  std::wstring included, excluded;
  if (query->GetLabels(&includeNone, &excludeNone, &included, &excluded) != S_OK) {
    if (reset) {
      picker_.ClearChecked();
      CollectLabels();
      EnableLabelControls(true);
    }
    return false;
  }
  // The squares of the previous query go first, so that the outcome depends on this query alone.
  picker_.ClearChecked();
  // The picker can express included labels only. A query that excludes unlabelled photos or names
  // an excluded label cannot be shown, nor can one whose names SetCheckedLabels refuses.
  const bool shown = !excludeNone && excluded[0] == L'\0' && picker_.SetCheckedLabels(included.c_str());
  if (shown) {
    // The first square stands for photos without a label. It is set directly in the array, so the
    // picker has to be told to repaint.
    picker_.checked[0] = includeNone ? 1 : 0;
    picker_.Invalidate(FALSE);
  } else {
    // The labels of an earlier query go with their squares: the next refilter writes what
    // the picker shows.
    picker_.ClearChecked();
  }
  CollectLabels();
  EnableLabelControls(shown);
  // True also when the controls ended up disabled: the query does hold a label condition, and the
  // bar shows a panel on that ground.
  return true;
}

bool CKluBrowserFilterBar_Attr::LoadRating(IKluIndexQuery* query, BOOL reset) {
  int32_t count = 0;
  if (FAILED(query->GetRatingCount(&count))) count = 0;
  int32_t mode = 1, value = 0;
  // Only a single rating with mode 2, 3 or 4 fits the buttons. ComparisonOf turns mode 3 into 2,
  // kAtMost, and any other mode into -1, which fails the test against kNoRating. The initial mode
  // 1 fails it as well.
  if (count == 1 && SUCCEEDED(query->GetRating(0, &mode, &value)) && ComparisonOf(mode) > kNoRating) {
    rating_ = value;
    comparison_ = ComparisonOf(mode);
    UpdateButtonChecks();
    UpdateData(FALSE);
    // Comes after comparison_ is set, because the state of the stars depends on it.
    EnableRatingControls(true);
    return true;
  }
  if (count > 0) {
    EnableRatingControls(false);
    return true;
  }
  if (reset) {
    rating_ = 0;
    comparison_ = kNoRating;
    UpdateButtonChecks();
    UpdateData(FALSE);
    EnableRatingControls(true);
  }
  return false;
}

// Clears the members and the controls side by side, then enables both groups, which a condition
// the panel could not show may have disabled. The stars stay disabled, as the comparison is now
// kNoRating.
void CKluBrowserFilterBar_Attr::Reset() {
  noLabel_ = 0;
  if (picker_.GetSafeHwnd() != nullptr) picker_.ClearChecked();
  labels_.reset();
  rating_ = 0;
  comparison_ = kNoRating;
  UpdateButtonChecks();
  if (GetSafeHwnd() != nullptr) UpdateData(FALSE);
  EnableLabelControls(true);
  EnableRatingControls(true);
}

void CKluBrowserFilterBar_Attr::ApplyToQuery(IKluIndexQuery* query) {
  // ModeOf shifts the comparison by one, so kAtLeast is written as mode 2 and kNoRating as mode 1.
  query->SetRating(TRUE, ModeOf(comparison_), rating_);
  // With no square checked, the list is null and the flag 0, which makes this the same call as in
  // RemoveFromQuery: an empty choice leaves no label condition behind.
  query->SetLabels(TRUE, noLabel_, FALSE, labels_.get(), nullptr);
}

// Writes the empty conditions without touching the panel's members, so a hidden panel keeps its
// own choice.
void CKluBrowserFilterBar_Attr::RemoveFromQuery(IKluIndexQuery* query) {
  query->SetRating(TRUE, ModeOf(kNoRating), 0);
  query->SetLabels(TRUE, FALSE, FALSE, nullptr, nullptr);
}

BOOL CKluBrowserFilterBar_Attr::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    if (id == kClearId) {
      Reset();
      RefilterNow();
      return TRUE;
    }
    for (int i = 0; i < kComparisons; ++i) {
      if (id != kComparisonButtons[i].id) continue;
      // The index in the button table is the comparison itself, so the table must keep the order
      // of the enum Comparison. The number of stars is left alone: going to kNoRating and back to
      // kAtLeast restores the same condition.
      comparison_ = i;
      UpdateButtonChecks();
      if (ratingCtrl_.GetSafeHwnd() != nullptr) ratingCtrl_.EnableWindow(i != kNoRating);
      RefilterNow();
      return TRUE;
    }
  }
  return CKluBrowserFilterBar_PanelBase::OnCommand(wParam, lParam);
}

LRESULT CKluBrowserFilterBar_Attr::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_EXT_RATINGPICKED:
      // Fetches the picked stars into rating_ first, because the refilter writes that member into
      // the query.
      UpdateData(TRUE);
      RefilterNow();
      return 0;
    case WM_EXT_COLORLABEL:
      LabelsChanged();
      return 0;
    case WM_KLU_OPTIONSCHANGED: {
      const CKluCoordinator* coordinator = GetCoordinator();
      // Other option changes do not concern the panel. When the labels changed, the picker reloads
      // them before they are collected again, so that the list holds current names. The message
      // then goes on to the base class.
      if (coordinator != nullptr && (coordinator->ChangeMask & OC_LABELS) != 0) {
        if (picker_.GetSafeHwnd() != nullptr) picker_.ReloadLabels();
        LabelsChanged();
      }
      break;
    }
    default:
      break;
  }
  return CKluBrowserFilterBar_PanelBase::WindowProc(message, wParam, lParam);
}
