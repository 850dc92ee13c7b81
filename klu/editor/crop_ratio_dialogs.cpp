// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the crop tool's custom presets.
#include "klu/editor/crop_ratio_dialogs.h"

#include <algorithm>
#include <cwchar>

#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/listbox.h"
#include "platform/ui/user.h"

namespace {

// Runs the dialog that lists the user's presets and the smaller one that edits a single preset.
// The list dialog loads the stored presets through a hidden combo box, then works on its own
// copies in entries_, which match the list box row for row; a change has to reach both. Add and
// Edit hand a preset to the smaller dialog, which writes it on OK. The settings stay untouched
// until OnOK of the list dialog builds a fresh list and stores it.
constexpr UINT kRatioName = 31380, kSizeName = 31381;
// A ratio shows one decimal, as in " 1.5"; a size shows none, as in " 640".
const wchar_t kRatioFormat[] = L"%4.1f";
const wchar_t kSizeFormat[] = L"%4.0f";

CString Text(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text;
}

}  // namespace

// ---- One preset ----

CDlgCropCustomAdd::CDlgCropCustomAdd(CWnd* parent, CropPreset* entry) : CDialog(kTemplate, parent), entry_(entry) {}

BOOL CDlgCropCustomAdd::OnInitDialog() {
  CDialog::OnInitDialog();
  const bool ratio = entry_->FixedRatioOrSize != 0;
  x_.CreateFromPlaceholder(this, kValueX, 1, 65535, 1, ratio ? kRatioFormat : kSizeFormat, FALSE);
  y_.CreateFromPlaceholder(this, kValueY, 1, 65535, 1, ratio ? kRatioFormat : kSizeFormat, FALSE);
  x_.SetValue(entry_->ValueX, FALSE, TRUE);
  y_.SetValue(entry_->ValueY, FALSE, TRUE);
  ::SetDlgItemTextW(m_hWnd, kName, entry_->Name);
  ::SendDlgItemMessageW(m_hWnd, kName, EM_LIMITTEXT, 255, 0);
  ::CheckRadioButton(m_hWnd, kRatio, kSize, ratio ? kRatio : kSize);
  return TRUE;
}

void CDlgCropCustomAdd::SetKind(bool ratio) {
  x_.SetFormat(ratio ? kRatioFormat : kSizeFormat);
  y_.SetFormat(ratio ? kRatioFormat : kSizeFormat);
  // Takes what the fields hold now, not entry_, so values typed before the switch are kept.
  x_.SetValue(x_.GetValueFromEdit(), FALSE, TRUE);
  y_.SetValue(y_.GetValueFromEdit(), FALSE, TRUE);
  wchar_t name[256] = {};
  ::GetDlgItemTextW(m_hWnd, kName, name, 256);
  // Swaps the name only while it is the other kind's default text. A name the user typed stays,
  // and so does the name when the kind already chosen is clicked again.
  if (Text(ratio ? kSizeName : kRatioName) == name) ::SetDlgItemTextW(m_hWnd, kName, Text(ratio ? kRatioName : kSizeName));
}

BOOL CDlgCropCustomAdd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == kRatio || LOWORD(wParam) == kSize)) {
    SetKind(LOWORD(wParam) == kRatio);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgCropCustomAdd::OnOK() {
  // The entry is written here and nowhere else in this dialog, so Cancel leaves the caller's
  // preset as it was.
  entry_->FixedRatioOrSize = ::IsDlgButtonChecked(m_hWnd, kRatio) == BST_CHECKED ? 1 : 0;
  entry_->ValueX = x_.GetValueFromEdit();
  entry_->ValueY = y_.GetValueFromEdit();
  ::GetDlgItemTextW(m_hWnd, kName, entry_->Name, 256);
  EndDialog(IDOK);
}

// ---- The list ----

CDlgCropCustom::CDlgCropCustom(CWnd* parent, int selectedPreset)
    : CDialog(kTemplate, parent), selected_(std::max(selectedPreset - CCropPresetList::kBuiltIns, 0)) {}

CDlgCropCustom::~CDlgCropCustom() = default;

BOOL CDlgCropCustom::OnInitDialog() {
  CDialog::OnInitDialog();
  // Created without WS_VISIBLE, so it does not show, and without CBS_SORT, so its items keep the
  // order of the preset list. As a child window it is destroyed with the dialog.
  combo_ = ::CreateWindowExW(0, L"COMBOBOX", nullptr, WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 10, m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHiddenCombo)), nullptr, nullptr);
  presets_.AttachCombo(combo_);
  // Until OK, selected_ is a row among the user presets. Preset 6 came in as row 2; item 2 is
  // selected in the hidden box, and FillList reads that number back as the row to select.
  presets_.FillCombo(selected_);
  FillList();
  return TRUE;
}

// LB_ERR, which is -1, when no row is selected; the callers test for it.
int CDlgCropCustom::Selection() const { return static_cast<int>(::SendMessageW(List(), LB_GETCURSEL, 0, 0)); }

// Puts the text and the entry at the same index, which keeps the rows and entries_ in step.
// LB_INSERTSTRING does not sort, unlike LB_ADDSTRING.
void CDlgCropCustom::Insert(int at, std::unique_ptr<CropPreset> entry) {
  const CString text = CCropPresetList::FormatPresetText(*entry);
  ::SendMessageW(List(), LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.GetString()));
  entries_.insert(entries_.begin() + at, std::move(entry));
}

void CDlgCropCustom::FillList() {
  ::SendMessageW(List(), LB_RESETCONTENT, 0, 0);
  entries_.clear();
  // Starts after the built-ins, so row 0 is preset 4.
  for (int i = CCropPresetList::kBuiltIns; i < presets_.Count(); ++i) {
    Insert(static_cast<int>(entries_.size()), std::make_unique<CropPreset>(presets_.At(i)));
  }
  const int chosen = static_cast<int>(::SendMessageW(combo_, CB_GETCURSEL, 0, 0));
  if (!entries_.empty() && chosen >= 0 && chosen < static_cast<int>(entries_.size())) {
    ::SendMessageW(List(), LB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  }
  UpdateButtons();
}

void CDlgCropCustom::UpdateButtons() {
  // Has to be called after each change made by code, since LB_SETCURSEL sends no LBN_SELCHANGE.
  const int at = Selection(), count = static_cast<int>(entries_.size());
  const bool chosen = count > 0 && at >= 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, kDelete), chosen);
  ::EnableWindow(::GetDlgItem(m_hWnd, kEdit), chosen);
  ::EnableWindow(::GetDlgItem(m_hWnd, kUp), chosen && at > 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, kDown), chosen && at < count - 1);
}

void CDlgCropCustom::Add() {
  const int at = Selection();
  auto entry = std::make_unique<CropPreset>();
  // A new preset starts as a copy of the selected one, or as 1:1 when no row is selected.
  if (at >= 0 && at < static_cast<int>(entries_.size())) {
    *entry = *entries_[static_cast<size_t>(at)];
  } else {
    std::wcsncpy(entry->Name, Text(kRatioName).GetString(), 255);
    entry->ValueX = entry->ValueY = 1.0f;
    entry->FixedRatioOrSize = 1;
  }
  // The dialog borrows the pointer; the entry stays owned here and is freed if the user cancels.
  CDlgCropCustomAdd edit(this, entry.get());
  if (edit.DoModal() == IDOK) {
    const int end = static_cast<int>(entries_.size());
    Insert(end, std::move(entry));
    ::SendMessageW(List(), LB_SETCURSEL, static_cast<WPARAM>(end), 0);
  }
  UpdateButtons();
}

void CDlgCropCustom::Edit() {
  const int at = Selection();
  if (at < 0 || at >= static_cast<int>(entries_.size())) return;
  // Edits a copy, so Cancel changes nothing. A list box has no message to change a row's text, so
  // on OK the row is deleted and inserted again, which also means selecting it anew.
  CropPreset copy = *entries_[static_cast<size_t>(at)];
  CDlgCropCustomAdd edit(this, &copy);
  if (edit.DoModal() != IDOK) return;
  ::SendMessageW(List(), LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  entries_.erase(entries_.begin() + at);
  Insert(at, std::make_unique<CropPreset>(copy));
  ::SendMessageW(List(), LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  UpdateButtons();
}

void CDlgCropCustom::Delete() {
  const int at = Selection();
  if (entries_.empty() || at < 0) return;
  ::SendMessageW(List(), LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  entries_.erase(entries_.begin() + at);
  // The selection passes to the entry that moved up, or to the new last one: deleting row 2 of 3
  // selects min(2, 1) = 1.
  if (!entries_.empty()) {
    ::SendMessageW(List(), LB_SETCURSEL, static_cast<WPARAM>(std::min(at, static_cast<int>(entries_.size()) - 1)), 0);
  }
  UpdateButtons();
}

void CDlgCropCustom::Move(int by) {
  // The target counts as an index after the removal: moving A of A, B, C by 1 leaves B, C, and
  // inserting at 1 gives B, A, C. Without a selection, at is -1 and the check below returns.
  const int at = Selection(), to = at + by;
  if (at < 0 || to < 0 || to >= static_cast<int>(entries_.size())) return;
  auto entry = std::move(entries_[static_cast<size_t>(at)]);
  ::SendMessageW(List(), LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  entries_.erase(entries_.begin() + at);
  Insert(to, std::move(entry));
  ::SendMessageW(List(), LB_SETCURSEL, static_cast<WPARAM>(to), 0);
  UpdateButtons();
}

BOOL CDlgCropCustom::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kList) {
    if (code == LBN_DBLCLK) Edit();
    if (code == LBN_SELCHANGE) UpdateButtons();
    return TRUE;
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kAdd: Add(); return TRUE;
    case kEdit: Edit(); return TRUE;
    case kDelete: Delete(); return TRUE;
    case kUp: Move(-1); return TRUE;
    case kDown: Move(1); return TRUE;
    // Replaces the working copies only; the stored presets change on OK. The combo box is filled
    // before the list because FillList takes its selection from there.
    case kDefaults:
      presets_.ResetToDefaultPresets();
      presets_.FillCombo(0);
      FillList();
      return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

void CDlgCropCustom::OnOK() {
  CCropPresetList stored;
  // StoreUserPresets skips the first kBuiltIns entries, so the built-ins have to go in ahead of
  // the user's.
  for (int i = 0; i < CCropPresetList::kBuiltIns; ++i) {
    const CropPreset& p = presets_.At(i);
    stored.AddPreset(p.Name, p.ValueX, p.ValueY, p.FixedRatioOrSize);
  }
  for (const auto& entry : entries_) stored.AddPreset(entry->Name, entry->ValueX, entry->ValueY, entry->FixedRatioOrSize);
  stored.StoreUserPresets();
  const int at = Selection();
  // Turns the row back into a preset index, so row 2 becomes 6.
  selected_ = at >= 0 && !entries_.empty() ? at + CCropPresetList::kBuiltIns : 0;
  EndDialog(IDOK);
}
