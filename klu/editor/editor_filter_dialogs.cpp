// SPDX-License-Identifier: GPL-3.0-or-later
// The editor view's filter commands: the modal filter dialog, the stored presets and the quick
// actions through the small filter dialog, and the result applied as one undo step.
#include "klu/editor/editor_filter_dialogs.h"

#include <algorithm>
#include <iterator>

#include "kba/registry.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/small_filter_dialog.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/presets/preset_list.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/user.h"

namespace {

using V = CKluEditorView;

// Both the modal path and the preset path show this text when MakeFilterInput fails, and then
// return before any dialog is built.
constexpr UINT kInputFailed = 30443;
constexpr UINT kLastUsedName = 31107;
// The same set of kinds that the live dialog uses for a result of another size. The modal path
// does not compare the result's size with the document's, so its edit covers the selection as
// well.
constexpr int kFilterEditKinds = 15;
constexpr int kLayerOpacityControl = 10220, kLayerBlendModeControl = 10210;
constexpr const wchar_t* kFilterDialogKey = L"Dialogs\\Filter2";

// The editor's filter commands; each opens the page its row of the filter registry names.
constexpr UINT kFilterCommands[] = {
    10388, 10468, 10401, 10418, 10471, 10421, 10422, 10397, 10381, 10435, 10399, 10368, 10379, 10380, 10442,
    10444, 10402, 10398, 10395, 10374, 10406, 10375, 10408, 10470, 10410, 10389, 10370, 10417, 10469, 10392,
    10396, 10446, 10377, 10403, 10443, 10382, 10411, 10404, 10376, 10385, 10400, 10405, 10407, 10445,
};

// The first row spans ids 3224 to 3323, the last used settings and 99 stored presets;
// OnFilterPresetCommand tells them apart by id.
constexpr SEditorCommand kFilterRows[] = {
    {kFilterLastUsedCommand, kLastFilterPresetCommand, &V::OnFilterPresetCommand, &V::UpdateFilterCommand, 0},
    {IDM_GLOBAL_NEGATIVE, IDM_GLOBAL_NEGATIVE, &V::OnFilterPresetCommand, &V::UpdateFilterCommand, 0},
    {IDM_GLOBAL_QUICKFIX, IDM_GLOBAL_QUICKFIX, &V::OnFilterPresetCommand, &V::UpdateFilterCommand, 0},
};
// All the filter commands share one row.
constexpr SEditorCommand kFilterRow{0, 0, &V::OnFilterCommand, &V::UpdateFilterCommand, 0};

}  // namespace

// An id must pass two tests: it stands in kFilterCommands, and a row of the filter registry names
// it. Page 0 is a valid answer (the chain page), so callers test for >= 0 and not for non-zero.
int FilterPageOfCommand(UINT id) {
  if (id == IDM_GLOBAL_MULTIFILTER) return 0;
  if (std::find(std::begin(kFilterCommands), std::end(kFilterCommands), id) == std::end(kFilterCommands)) return -1;
  for (int row = 0; row < kFilterRegistryRows; ++row) {
    const sFilterRegistryEntry* entry = GetFilterRegistryEntry(row);
    if (entry != nullptr && entry->commandId == id) return static_cast<int>(entry->pageId);
  }
  return -1;
}

// Answers for plain commands (code 0) and for update requests; other notification codes get null.
// The shared kFilterRow has 0 for both first and last, so its range says nothing about the id it
// was found for.
const SEditorCommand* FindFilterCommand(UINT id, int code) {
  if (code != 0 && code != CN_UPDATE_COMMAND_UI) return nullptr;
  if (FilterPageOfCommand(id) >= 0) return &kFilterRow;
  for (const SEditorCommand& row : kFilterRows) {
    if (id >= row.first && id <= row.last) return &row;
  }
  return nullptr;
}

// ---- The view's side ----

void CKluEditorView::OnFilterCommand(UINT id) {
  const int page = FilterPageOfCommand(id);
  if (page >= 0) RunFilter(page);
}

// Looks at the lasting states only. Passing ones, such as a held mouse button, leave the item
// enabled, and IsFilterBusy stops the command when it runs.
void CKluEditorView::UpdateFilterCommand(CCmdUI* ui) { ui->Enable(document_->IsOpen() && !IsFilterDialogOpen()); }

// True while a drag, a mouse capture or a temporary pan is under way, with no tool or document, or
// with a live dialog open. RunFilter and RunFilterPreset then drop the request; nothing is queued
// for later.
bool CKluEditorView::IsFilterBusy() const {
  return tool_ == nullptr || ::GetCapture() == m_hWnd || leftDown_ || rightDown_ || middleDown_ || temporaryPan_ != 0 ||
         captureHold_ > 0 || !document_->IsOpen() || IsFilterDialogOpen();
}

void CKluEditorView::RunFilter(int pageId) {
  if (IsFilterBusy()) return;
  if (modalFilterDialogs_) {
    RunFilterModal(pageId);
  } else {
    RunFilterModeless(pageId);
  }
}

// Success with an empty mask means that the tool does not use the selection or that nothing is
// selected. With maskRequired, a selection whose mask can't be copied fails the call; without it,
// as for presets, the filter goes on with no mask.
HRESULT CKluEditorView::MakeFilterInput(KimImageRef& image, KimImageRef& mask, bool maskRequired) {
  HIMAGE page = 0;
  HRESULT status = document_->CopyOutBackground(&page);
  // The page shares the document's picture, which later edits write into: the dialog gets its
  // own copy.
  const KimImageRef shared(page);
  image.Reset(shared ? KIMCreateImageFrom(shared.Get(), 0) : 0);
  // The first failure is kept: E_OUTOFMEMORY stands only for a copy that came out empty after the
  // document had reported success.
  if (SUCCEEDED(status) && !image) status = E_OUTOFMEMORY;
  if (SUCCEEDED(status)) status = document_->CopyExtendedDataTo(image.Get());
  if (FAILED(status)) return status;
  if (tool_ == nullptr || !tool_->UsesSelection() || !HasSelection()) return S_OK;
  HIMAGE selection = 0;
  const HRESULT masked = document_->CopyOutSelectionMask(&selection);
  mask.Reset(SUCCEEDED(masked) ? selection : 0);
  // A call that succeeds but gives no mask has no error code of its own, so it becomes E_FAIL.
  if (maskRequired && (FAILED(masked) || !mask)) return FAILED(masked) ? masked : E_FAIL;
  return S_OK;
}

// UpdateFilterPreview reads the same two fields for its layer, so after this reset a live result
// starts at 100 / 100.0f = 1.0 opacity with blend mode 0.
void CKluEditorView::ResetLayerOptions() {
  if (optionBar_ == nullptr) return;
  OptionEcho echo(*this);
  optionBar_->SetValue(kLayerOpacityControl, 100, CKluEditorReBar::kLayerBar);
  optionBar_->SetValue(kLayerBlendModeControl, 0, CKluEditorReBar::kLayerBar);
}

// Borrows the result; the caller's reference still owns it. An empty result or a closed document
// changes nothing. Each step runs only if the one before succeeded, and the title goes to
// CommitEdit with the finished step.
void CKluEditorView::ApplyFilterResult(HIMAGE result, const wchar_t* title) {
  if (!result || !document_->IsOpen()) return;
  document_->BeginUpdate();
  ResetLayerOptions();
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (SUCCEEDED(document_->BeginEdit(&edit, kFilterEditKinds))) {
    HRESULT status = document_->ApplyImage(edit, result, false);
    if (SUCCEEDED(status)) status = document_->CopyExtendedDataFrom(edit, result);
    if (SUCCEEDED(status)) status = document_->CommitEdit(&edit, title);
    // CommitEdit takes the address of the pointer and can clear it, so only an edit that is still
    // there is aborted.
    if (FAILED(status) && edit != nullptr) document_->AbortEdit(&edit);
  }
  document_->EndUpdate();
}

void CKluEditorView::RunFilterModal(int pageId) {
  // Declared before the dialog and so destroyed after it: the handles given to AddImages stay
  // valid for the dialog's whole life.
  KimImageRef image, mask;
  if (FAILED(MakeFilterInput(image, mask, true))) {
    ShowMessage(kInputFailed);
    return;
  }
  WaitCursor wait;
  CFilterDialog2 dialog(this, pageId, nullptr, -1, FALSE, filterRestart_ ? TRUE : FALSE);
  // The restart flag counts for one dialog only. Left set, it would mark the next ordinary opening
  // as a restart too.
  filterRestart_ = false;
  const HIMAGE images[] = {image.Get()}, masks[] = {mask.Get()};
  const wchar_t* names[] = {filePath_.c_str()};
  dialog.AddImages(images, masks, names, 1, 0, CFilterDialog2::kKeepGreyOr16Bit);
  const INT_PTR answer = dialog.DoModal();
  if (answer == CFilterDialog2::kSwitchResult) {
    // The other form is requested by a posted message and not by a direct call, so this function
    // returns and its dialog is destroyed before RunFilter opens the live one.
    modalFilterDialogs_ = false;
    filterRestart_ = true;
    ::PostMessageW(m_hWnd, WM_KLU_RUNFILTER, static_cast<WPARAM>(pageId), 0);
    return;
  }
  if (answer != IDOK) return;
  KimImageRef result(dialog.GetCurrentResult());
  ApplyFilterResult(result.Get(), dialog.GetTitle().GetString());
}

void CKluEditorView::OnFilterPresetCommand(UINT id) {
  if (id == IDM_GLOBAL_NEGATIVE) {
    RunFilterPreset(L"#@Negative", L"");
  } else if (id == IDM_GLOBAL_QUICKFIX) {
    RunFilterPreset(L"#@QuickFix", L"");
  } else if (id == kFilterLastUsedCommand) {
    RunFilterPreset(L"LastUsed", LoadText(kLastUsedName).c_str());
  } else if (id >= kFirstFilterPresetCommand && id <= kLastFilterPresetCommand) {
    // The preset's index is its distance from the first preset id: 3225 gives 0 and 3300 gives 75.
    const std::wstring entry = PresetEntryKey(kFilterDialogKey, static_cast<int>(id - kFirstFilterPresetCommand));
    const std::wstring key = LoadRegString(entry.c_str(), L"keyName", L"");
    const std::wstring name = LoadRegString(entry.c_str(), L"name", L"");
    RunFilterPreset(key.c_str(), name.c_str());
  }
}

// Runs the small dialog first. Its answer is either a finished result or a wish to go on in the
// full dialog, which then gets the same image and mask.
void CKluEditorView::RunFilterPreset(const wchar_t* key, const wchar_t* name) {
  if (IsFilterBusy()) return;
  KimImageRef image, mask;
  if (FAILED(MakeFilterInput(image, mask, false))) {
    ShowMessage(kInputFailed);
    return;
  }
  WaitCursor wait;
  const HIMAGE images[] = {image.Get()}, masks[] = {mask.Get()};
  const wchar_t* names[] = {filePath_.c_str()};
  CSmallFilterDialog2 small(this, key, name, TRUE);
  small.AddImages(images, masks, names, 1);
  if (small.DoModal() != IDOK) return;
  if (!small.SwitchToFull()) {
    // The reference gets an image made from the dialog's result. With no result it stays 0, and
    // ApplyFilterResult returns at once.
    KimImageRef result(small.GetResultImage() ? KIMCreateImageFrom(small.GetResultImage(), 1) : 0);
    ApplyFilterResult(result.Get(), small.GetTitle().c_str());
    return;
  }
  // Opens on the chain page and is modal whatever modalFilterDialogs_ says, because the result is
  // read right after DoModal.
  CFilterDialog2 full(this, 0);
  full.AddImages(images, masks, names, 1, 0, CFilterDialog2::kKeepGreyOr16Bit);
  if (full.DoModal() != IDOK) return;
  KimImageRef result(full.GetCurrentResult());
  ApplyFilterResult(result.Get(), full.GetTitle().GetString());
}
