// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/filter_add_dialog.h"

#include "kba/registry.h"
#include "klu/browser/command_numbers.h"
#include "klu/filters/filter_helpers.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"

namespace {

// Lists the registry's filters that may be chosen here, lets the user pick one and keeps its
// command for the caller. Each list item carries its command in the icon field, with 0 for a
// separator, and Fill, OnOK and the notification handler all depend on that. The choice is saved
// when the dialog is accepted and selected again the next time the list is filled.
constexpr const wchar_t* kKey = L"Dialogs\\Filter2";
constexpr const wchar_t* kLastAdded = L"lastAddedFilterUID";

// The command the dialog chose last time, 0 for none.
int LastCommand() {
  // What is stored is a help topic number, not a command, so it is converted here and back in
  // OnOK. -1 stands for nothing stored.
  const int last = KbaLoadRegIntW(kKey, kLastAdded, -1, -1, 0x7FFFFFFF, 0);
  return last == -1 ? 0 : CommandFromHelpTopic(last);
}

std::wstring ItemText(const sFilterRegistryEntry& entry) {
  if (entry.commandId == CFilterListCtrl::kPathCommand) return LoadText(CFilterAddDialog::kPathText);
  wchar_t* caption = GetDialogCaption(entry.pageId);
  std::wstring text = caption != nullptr ? caption : L"";
  // The caption is an array this function has to free; a null caption gives an empty text.
  delete[] caption;
  return text;
}

}  // namespace

CFilterAddDialog::CFilterAddDialog(CWnd* parent, CFilterQueue* queue) : CDialog(kTemplate, parent), queue_(queue) {}

BOOL CFilterAddDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  list_.CreateFromPlaceholder(this, kListId, TRUE);
  Fill();
  ::SetFocus(list_.m_hWnd);
  // FALSE tells Windows that the focus was set here, so it does not move it to the first control.
  return FALSE;
}

void CFilterAddDialog::Fill() {
  BOOL hasPath = FALSE, hasFormat = FALSE;
  if (queue_ != nullptr) {
    for (int i = 0; i < queue_->GetCount(); ++i) {
      const int command = queue_->GetCommandId(i);
      hasPath |= command == static_cast<int>(CFilterListCtrl::kPathCommand);
      // Either format command in the chain hides both format entries.
      hasFormat |= command == static_cast<int>(CFilterListCtrl::kFormatCommand) ||
                   command == static_cast<int>(CFilterListCtrl::kFormatWebCommand);
    }
  }
  const int last = LastCommand();
  int initial = -1;
  unsigned group = 0;
  bool first = true;
  for (const sFilterRegistryEntry* entry = GetFilterRegistry(); entry->commandId != 0; ++entry) {
    const int command = static_cast<int>(entry->commandId);
    const bool format = entry->commandId == CFilterListCtrl::kFormatCommand ||
                        entry->commandId == CFilterListCtrl::kFormatWebCommand;
    if ((format && hasFormat) || (entry->commandId == CFilterListCtrl::kPathCommand && hasPath) ||
        (queue_ == nullptr && entry->offeredWithoutQueue == 0)) {
      continue;
    }
    // Groups are compared between entries actually shown, so a group left out entirely adds no
    // separator, and none comes first.
    if (!first && entry->group != group) {
      ExtListItem* separator = NewExtListItem(L"");
      separator->icon = 0;
      list_.AddItem(separator, FALSE, FALSE);
    }
    first = false;
    group = entry->group;
    ExtListItem* item = NewExtListItem(ItemText(*entry).c_str());
    item->icon = command;
    list_.AddItem(item, FALSE, FALSE);
    // The index counts separators too, as it is a position in the list.
    if (initial < 0 && command == last) initial = list_.GetItemCount() - 1;
  }
  list_.RecalcLayout();
  if (list_.GetItemCount() > 0) list_.SetCurrent(initial >= 0 ? initial : 0, TRUE, TRUE, TRUE);
}

void CFilterAddDialog::OnOK() {
  const ExtListItem* item = list_.GetItem(list_.GetCurSel());
  chosen_ = item != nullptr ? item->icon : 0;
  // A separator or an empty selection leaves the dialog open.
  if (chosen_ == 0) return;
  KbaSaveRegIntW(kKey, kLastAdded, HelpTopicFromCommand(chosen_), 0);
  EndDialog(IDOK);
}

LRESULT CFilterAddDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_EXTLIST_NOTIFY) {
    const int code = HIWORD(wParam);
    // A double click is taken as OK unless it reports -1 as its item.
    if (code == kExtListDoubleClick && lParam != -1) OnOK();
    if (code == kExtListCurrentChanged) {
      const ExtListItem* item = list_.GetItem(list_.GetCurSel());
      ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), item != nullptr && item->icon != 0);
    }
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
