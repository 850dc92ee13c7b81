// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/bars/filter_bar_text.h"

#include <string>

#include "kba/catalog.h"
#include "kba/media_context.h"
#include "klu/browser/bars/filter_bar.h"
#include "klu/utils/app_media_context.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// The fields of the combo entries after the first (all fields), in entry order. The catalogue
// keeps its own table of these names inside its library; the panel needs only their order.
constexpr const wchar_t* kFieldNames[] = {L"name", L"author", L"description", L"keywords", L"path"};
// Follows the table, so a new name becomes a valid entry at once; the combo's list must hold it at
// the same position.
constexpr int kFieldCount = sizeof(kFieldNames) / sizeof(kFieldNames[0]);

// Under each count of matches, the delay; more matches than the last wait kLongestDelay.
constexpr struct {
  // The bound itself is excluded: 499 matches wait 300 ms, 500 already wait 500 ms. The steps must
  // stay in ascending order, because DelayForMatches takes the first that fits.
  int32_t below;
  UINT delay;
} kDelays[] = {{500, 300}, {1500, 500}, {3000, 750}};
constexpr UINT kLongestDelay = 1000;

// An empty field name stands for all fields and is passed on as null.
const wchar_t* OrNull(const CString& text) { return text.IsEmpty() ? nullptr : text.GetString(); }

}  // namespace

BOOL CKluBrowserFilterBar_Text::CreatePanel(CWnd* parent) { return Create(kTemplate, parent); }

const wchar_t* CKluBrowserFilterBar_Text::FieldName(int index) {
  // Entry 1 gives "name" and entry 5 "path"; 0, 6 and the -1 of a combo without a selection give
  // the empty name.
  return index >= 1 && index <= kFieldCount ? kFieldNames[index - 1] : L"";
}

int CKluBrowserFilterBar_Text::FieldIndex(const wchar_t* name) {
  // A null name skips the loop and falls through to entry 0.
  for (int i = 0; name != nullptr && i < kFieldCount; ++i) {
    if (::lstrcmpiW(name, kFieldNames[i]) == 0) return i + 1;
  }
  return 0;
}

UINT CKluBrowserFilterBar_Text::DelayForMatches(int32_t matches) {
  if (matches < 0) return kLongestDelay;
  // 2000 matches pass over the first two steps and stop at the third, 750 ms.
  for (const auto& step : kDelays) {
    if (matches < step.below) return step.delay;
  }
  return kLongestDelay;
}

BOOL CKluBrowserFilterBar_Text::OnInitDialog() {
  CKluBrowserFilterBar_PanelBase::OnInitDialog();
  edit_.useScheme = colourScheme;
  edit_.SubclassDlgItem(kEditId, this);
  combo_.useScheme = colourScheme;
  combo_.SubclassDlgItem(kFieldComboId, this);
  clear_.useScheme = colourScheme;
  clear_.SubclassDlgItem(kClearId, this);
  clear_.SetIcon(kClearIcon, TRUE);
  for (const int id : {kClearId, kCaptionId, kEditId, kFieldComboId}) {
    resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  }
  AddTextToolTip(kClearId);
  // Values set before the window existed stayed in the members, since ShowValues returns without a
  // window; they reach the controls here.
  ShowValues();
  return TRUE;
}

// Setting the field sends its change notification; the guard keeps the handler from reading
// the controls back while the combo still shows the old entry.
void CKluBrowserFilterBar_Text::ShowValues() {
  if (GetSafeHwnd() == nullptr) return;
  showing_ = true;
  UpdateData(FALSE);
  showing_ = false;
}

void CKluBrowserFilterBar_Text::DoDataExchange(CDataExchange* pDX) {
  CKluBrowserFilterBar_PanelBase::DoDataExchange(pDX);
  // UpdateData(TRUE) runs these lines from controls to members, UpdateData(FALSE) the other way.
  // The field's name is not exchanged, so it has to be derived from the index afterwards.
  DDX_Text(pDX, kEditId, searchText_);
  DDX_CBIndex(pDX, kFieldComboId, fieldIndex_);
}

BOOL CKluBrowserFilterBar_Text::LoadFromQuery(IKluIndexQuery* query, BOOL reset) {
  std::wstring text, field;
  // Success codes other than S_OK also count as no condition.
  if (query == nullptr || query->GetFullText(&text, &field) != S_OK) {
    if (reset) Reset();
    return FALSE;
  }
  searchText_ = text.c_str();
  fieldName_ = field.c_str();
  // A field name not in the table shows as all fields, while fieldName_ keeps it and ApplyToQuery
  // writes it back until the user edits the panel.
  fieldIndex_ = FieldIndex(field.c_str());
  ShowValues();
  return TRUE;
}

void CKluBrowserFilterBar_Text::Reset() {
  searchText_.Empty();
  fieldName_.Empty();
  fieldIndex_ = 0;
  ShowValues();
}

void CKluBrowserFilterBar_Text::ApplyToQuery(IKluIndexQuery* query) {
  // Without a search text the field alone is no condition, so both are removed. The query must not
  // be null here, unlike in LoadFromQuery.
  if (searchText_.IsEmpty()) {
    RemoveFromQuery(query);
    return;
  }
  query->SetFullText(searchText_.GetString(), OrNull(fieldName_));
}

void CKluBrowserFilterBar_Text::RemoveFromQuery(IKluIndexQuery* query) { query->SetFullText(nullptr, nullptr); }

int32_t CKluBrowserFilterBar_Text::CountMatches() const {
  kp::ComPtr<IKluIndex> index;
  tagKdaContext* context = GetAppMediaContext();
  if (context == nullptr || KdaContextGetIndex(context, index.Put()) != S_OK || !index) return -1;
  int32_t count = -1;
  if (FAILED(index->CountFullTextMatches(searchText_.GetString(), OrNull(fieldName_), &count))) return -1;
  return count;
}

void CKluBrowserFilterBar_Text::ScheduleDelayedRefilter() {
  // The order matters: the index must be read before the name is derived from it, and CountMatches
  // uses both the new text and the new name.
  UpdateData(TRUE);
  fieldName_ = FieldName(fieldIndex_);
  CKluBrowserFilterBar::ScheduleRefilter(this, DelayForMatches(CountMatches()));
}

void CKluBrowserFilterBar_Text::RefilterNow() {
  if (CKluBrowserFilterBar* bar = CKluBrowserFilterBar::FromPanel(this)) bar->RefilterNow();
}

BOOL CKluBrowserFilterBar_Text::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (showing_) return CKluBrowserFilterBar_PanelBase::OnCommand(wParam, lParam);
  if ((id == kEditId && code == EN_CHANGE) || (id == kFieldComboId && code == CBN_SELENDOK)) {
    ScheduleDelayedRefilter();
    return TRUE;
  }
  if (id == kEditId && code == EN_KILLFOCUS) {
    // The text is read again first, so that the immediate refilter works with what the edit holds
    // now.
    UpdateData(TRUE);
    RefilterNow();
    return TRUE;
  }
  if (id == kClearId && code == BN_CLICKED) {
    // Reset writes the controls under the showing_ guard, so clearing them does not also schedule
    // a delayed refilter.
    Reset();
    RefilterNow();
    return TRUE;
  }
  return CKluBrowserFilterBar_PanelBase::OnCommand(wParam, lParam);
}
