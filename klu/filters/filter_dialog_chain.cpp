// SPDX-License-Identifier: GPL-3.0-or-later
// The filter dialog's chain editing: the chain list beside the pages, adding (through the
// add-filter dialog), removing, moving and switching elements on and off, with the output
// elements kept at the end of the chain (Format or FormatWeb, then Path).
#include "kba/registry.h"
#include "klu/filters/filter_add_dialog.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_dialog_state.h"
#include "klu/filters/filter_helpers.h"
#include "klu/filters/filter_registry.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/user.h"

namespace {

constexpr int kChainList = 21120, kAddId = 20855, kRemoveId = 21147, kUpId = 21175, kDownId = 20969;
constexpr int kPath = CFilterListCtrl::kPathCommand;

bool IsFormat(int command) {
  return command == static_cast<int>(CFilterListCtrl::kFormatCommand) ||
         command == static_cast<int>(CFilterListCtrl::kFormatWebCommand);
}

}  // namespace

// `block` is the index of the first output element at the end, or n when there is none. In the
// chain filter, filter, Format, Path it is 2: with row 0 selected a new filter goes to 1, with row
// 1 or either output row selected it goes to 2. In the chain filter, Path a new Format goes to 1,
// in front of Path.
int CFilterDialog2::InsertPosition(const std::vector<int>& commands, int current, int chosen) {
  const int n = static_cast<int>(commands.size());
  if (chosen == kPath) return -1;
  if (IsFormat(chosen)) return n > 0 && commands[n - 1] == kPath ? n - 1 : -1;
  // Without a selected row a filter goes to the front. This test comes before the one for an empty
  // chain, so an empty chain without a selection gives 0, not -1.
  if (current == -1) return 0;
  if (n == 0) return -1;
  int block = n;
  if (commands[n - 1] == kPath) {
    block = n >= 2 && IsFormat(commands[n - 2]) ? n - 2 : n - 1;
  } else if (IsFormat(commands[n - 1])) {
    block = n - 1;
  }
  return current < block ? current + 1 : block;
}

// A snapshot in queue order, so that an index is a list row and a queue position alike. It has to
// be taken again after the queue changes.
std::vector<int> CFilterDialog2::ChainCommands() {
  std::vector<int> commands;
  for (int i = 0; i < queue_.GetCount(); ++i) commands.push_back(queue_.GetCommandId(i));
  return commands;
}

void CFilterDialog2::CreateChainList() {
  impl_->chainList.markOutputs = inMemory_;
  impl_->chainList.EnableDrag(TRUE);
  impl_->chainList.EnableChecks(TRUE);
  impl_->chainList.CreateFromPlaceholder(this, kChainList, TRUE);
}

// The list's rows from the chain: each element's icon, caption and whether it runs.
void CFilterDialog2::FillChainList(int current) {
  CFilterListCtrl& list = impl_->chainList;
  if (list.m_hWnd == nullptr) return;
  list.DeleteAllItems();
  const std::vector<int> commands = ChainCommands();
  for (size_t i = 0; i < commands.size(); ++i) {
    std::wstring text;
    if (commands[i] == kPath) {
      text = LoadText(CFilterAddDialog::kPathText);
    } else if (i < impl_->pages.size()) {
      wchar_t* caption = GetDialogCaption(static_cast<unsigned>(impl_->pages[i]->GetPageId()));
      if (caption != nullptr) text = caption;
      // The caption is an array handed to the caller, so it is freed here once the text has its
      // copy.
      delete[] caption;
    }
    ExtListItem* item = NewExtListItem(text.c_str());
    item->icon = commands[i];
    item->check = queue_.IsElementEnabled(static_cast<int>(i)) ? 1 : 0;
    // The row only borrows the page, which impl_->pages owns. Whoever makes the pages anew must
    // fill the list again, as RebuildChain does.
    item->data = i < impl_->pages.size() ? impl_->pages[i].get() : nullptr;
    list.AddItem(item, FALSE, FALSE);
  }
  list.RecalcLayout();
  // -2 becomes the last row here. In an empty list that gives -1, which, like any other index out
  // of range, selects nothing.
  if (current == -2) current = list.GetItemCount() - 1;
  if (current >= 0 && current < list.GetItemCount()) list.SetCurrent(current, TRUE, TRUE, TRUE);
  UpdateChainButtons();
}

// In the chain filter, filter, Format, Path row 0 can only go down and row 1 only up, because the
// row after it is an output. Rows 2 and 3 can only be removed: Up is barred by `output`, Down by
// the output that follows or by the end of the chain. Without a selection all three buttons are
// off.
void CFilterDialog2::UpdateChainButtons() {
  const int c = impl_->chainList.m_hWnd != nullptr ? impl_->chainList.GetCurSel() : -1;
  const std::vector<int> commands = ChainCommands();
  const int n = static_cast<int>(commands.size());
  const bool some = c >= 0 && c < n;
  const bool output = some && (commands[c] == kPath || IsFormat(commands[c]));
  const bool nextOutput = some && c + 1 < n && (commands[c + 1] == kPath || IsFormat(commands[c + 1]));
  ::EnableWindow(::GetDlgItem(m_hWnd, kRemoveId), some);
  ::EnableWindow(::GetDlgItem(m_hWnd, kUpId), some && c != 0 && !output);
  ::EnableWindow(::GetDlgItem(m_hWnd, kDownId), some && c != n - 1 && !nextOutput);
}

// The chain changed its shape: pages and rows are made anew, `current` selected (-2 the last).
void CFilterDialog2::RebuildChain(int current) {
  WaitCursor wait;
  // The order matters: the pages are built from the changed queue, and FillChainList comes after
  // them because it reads the page ids for the captions and stores the page pointers in the rows.
  RemovePages();
  BuildPages();
  CreateSheet();
  LoadPages();
  FillChainList(current);
  // The edited chain no longer matches a chosen preset, so the combo box shows none, and the
  // delete button is brought in line with that.
  impl_->chainCombo.SetCurSel(-1);
  impl_->chainPresets.EnableDeleteButton();
  ::EnableWindow(::GetDlgItem(m_hWnd, 21065), queue_.GetCount() > 0);
  UpdatePreviewButton();
  if (impl_->ownPreview) impl_->preview.SetTarget(0, 0, FALSE, TRUE);
  RefreshPreview();
}

void CFilterDialog2::AddChainElement() {
  CFilterAddDialog add(this, &queue_);
  if (add.DoModal() != IDOK || add.GetChosenCommand() == 0) return;
  // The dialog answers with a command id, but the queue wants a registry row. A command that is
  // not in the registry leaves -1, and the chain stays as it was.
  int row = -1;
  for (int i = 0; i < kFilterRegistryRows; ++i) {
    if (static_cast<int>(GetFilterRegistryEntry(i)->commandId) == add.GetChosenCommand()) row = i;
  }
  if (row < 0) return;
  const int current = impl_->chainList.m_hWnd != nullptr ? impl_->chainList.GetCurSel() : -1;
  const int position = InsertPosition(ChainCommands(), current, add.GetChosenCommand());
  queue_.AddElement(row, position);
  // An appended element has no known index, and -1 would mean no selection to FillChainList, so -2
  // asks for the last row.
  RebuildChain(position == -1 ? -2 : position);
}

void CFilterDialog2::RemoveChainElement() {
  const int c = impl_->chainList.GetCurSel();
  if (c < 0 || c >= queue_.GetCount()) return;
  queue_.RemoveElement(c);
  // The element that moved up into the gap is selected, or the new last one: removing row 2 of
  // three selects row 1. Removing the only element gives -1, no selection.
  RebuildChain(std::min(c, queue_.GetCount() - 1));
}

// Moves by one step only, and checks the range but not the kind of element; the order of the
// outputs rests on the Up and Down buttons being disabled by UpdateChainButtons.
void CFilterDialog2::MoveChainElement(int from, int to) {
  if (from < 0 || from >= queue_.GetCount() || to < 0 || to >= queue_.GetCount()) return;
  if (to == from - 1) queue_.MoveElementUp(from);
  if (to == from + 1) queue_.MoveElementDown(from);
  RebuildChain(to);
}

void CFilterDialog2::ShowChainPage(int index) {
  if (impl_->sheet->m_hWnd == nullptr || index < 0 || index >= GetPageCount()) return;
  // The page has to be switched first, since the presets and the pick state below are taken from
  // the active page.
  impl_->sheet->SetActivePage(index);
  FillPagePresets(TRUE);
  UpdateChainButtons();
  CFilterPage2* page = GetActivePage();
  if (page != nullptr && page->IsPickActive()) {
    BeginPreviewPick();
  } else {
    EndPreviewPick();
  }
}

LRESULT CFilterDialog2::OnChainListNotify(int code, LPARAM lParam) {
  const std::vector<int> commands = ChainCommands();
  const int n = static_cast<int>(commands.size());
  const auto isOutput = [&](int i) { return i >= 0 && i < n && (commands[i] == kPath || IsFormat(commands[i])); };
  switch (code) {
    case kExtListCurrentChanged:
      ShowChainPage(impl_->chainList.GetCurSel());
      return 0;
    case kExtListCheckToggled: {
      const int i = static_cast<int>(lParam);
      const BOOL on = impl_->chainList.GetItemCheck(i) == 1;
      queue_.SetElementEnabled(i, on);
      // The queue and the page must agree: the controls of an element that is switched off are
      // disabled with it.
      if (i < GetPageCount()) impl_->pages[i]->EnableAllControls(on);
      impl_->chainCombo.SetCurSel(-1);
      RefreshPreview();
      return 0;
    }
    case kExtListInsertKey:
      AddChainElement();
      return 0;
    case kExtListDeleteKey:
      RemoveChainElement();
      return 0;
    case kExtListCanStartDrag:
      return isOutput(impl_->chainList.GetCurSel()) ? 1 : 0;
    // lParam is the row the drop would go before, -1 the end of the list. What counts is the row
    // above that place: if it is an output, the answer is 1. A drop before row 0 has no row above
    // and gives 0.
    case kExtListCanDropBefore: {
      const int before = lParam == -1 ? n - 1 : static_cast<int>(lParam) - 1;
      return isOutput(before) ? 1 : 0;
    }
    case kExtListQueryMoveItem: {
      // `to` is a row to insert before, counted while the element is still in its old place, with
      // 0xFFFF for the end. Taking the element out shifts the rows after it, hence the correction
      // for the selection: of four rows, moving 0 before 3 selects 2, moving 3 before 1 selects 1,
      // and moving 0 to the end selects 3.
      const int from = LOWORD(lParam), to = HIWORD(lParam) == 0xFFFF ? n : HIWORD(lParam);
      const int current = to >= n ? n - 1 : (to > from ? to - 1 : to);
      queue_.MoveElement(from, to);
      RebuildChain(current);
      return 1;
    }
    default:
      return 0;
  }
}

BOOL CFilterDialog2::OnChainCommand(int id) {
  switch (id) {
    case kAddId:
      AddChainElement();
      return TRUE;
    case kRemoveId:
      RemoveChainElement();
      return TRUE;
    case kUpId:
      // Without a selection `from` is -1, which MoveChainElement rejects, as it does a step beyond
      // either end.
      MoveChainElement(impl_->chainList.GetCurSel(), impl_->chainList.GetCurSel() - 1);
      return TRUE;
    case kDownId:
      MoveChainElement(impl_->chainList.GetCurSel(), impl_->chainList.GetCurSel() + 1);
      return TRUE;
    default:
      return FALSE;
  }
}
