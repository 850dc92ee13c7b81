// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/customize/customize_keyboard_page.h"

#include <string>

#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/customize/command_sets.h"
#include "klu/dialogs/customize/command_snapshot.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/user.h"

namespace {

// Lets the user pick a command, see its keys, and add or remove one. A change of command set
// refills the command list, which in turn refills the key list, and UpdateControls then derives
// the button states and the information text from the selections and the key field. Edits go
// straight to the shared CCommandTable and the key list is read back from it. OnInitDialog has to
// take the snapshot before the first edit, as OnCancel and a restoring LoadSettings write it back.
constexpr UINT kHeldByText = 30237;
constexpr UINT kHeldByIdText = 30238;
constexpr UINT kFreeText = 30239;
const wchar_t kPresetValue[] = L"Keyboard";

// A command the table doesn't know counts as unavailable here, so it gets neither a row nor keys.
bool Available(int command) {
  CommandState state{};
  return CCommandTable::GetCommandState(command, &state) && state.available;
}

// The command whose key of the same modifiers fires where `contexts` do, 0 when none does:
// two such keys would shadow one another, so a new key is refused whenever one exists.
int KeyHolder(uint64_t key, uint32_t modifiers, uint32_t contexts) {
  for (int i = 0; i < CCommandTable::HotkeyCount(); ++i) {
    const HotkeyEntry* entry = CCommandTable::HotkeyAt(i);
    // Modifiers must be equal, but contexts need only overlap: a Ctrl+K entry for the editor
    // blocks Ctrl+K for a command of both contexts, while a Ctrl+Shift+K entry does not. With
    // contexts 0 nothing matches.
    if (entry->key == key && (entry->flags & kHotkeyModifiers) == modifiers && (entry->flags & contexts & kContextAll)) {
      return entry->command;
    }
  }
  return 0;
}

uint32_t CommandContexts(int command) {
  const CommandRecord* record = CCommandTable::FindRecord(command);
  return record != nullptr ? record->flags & kContextAll : 0;
}

std::wstring HolderText(int holder) {
  CommandState state{};
  CCommandTable::GetCommandState(holder, &state);
  if (state.text != nullptr && *state.text) {
    std::wstring text = state.text;
    // Cuts the text at the first tab, so "Copy\tCtrl+C" becomes "Copy". Without a tab, find gives
    // npos and the whole text stays.
    text = text.substr(0, text.find(L'\t'));
    return LoadTextFilled(kHeldByText, {text});
  }
  CString text;
  text.Format(LoadText(kHeldByIdText).c_str(), holder);
  return text.GetString();
}

}  // namespace

CCustomizeKeyboardPg::CCustomizeKeyboardPg() : CExtPropertyPage(kTemplate) {
  m_strPresetKey = L"Dialogs\\CustomizeUI\\Keyboard";
}

BOOL CCustomizeKeyboardPg::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  m_snapshot = CustomHotkeysValue();
  // An empty vector can also mean that there were no custom keys, so a flag records that the
  // snapshot was taken.
  m_bSnapshot = true;
  m_commandSet.SubclassDlgItem(kCommandSetCombo, this);
  FillCommandSetCombo(m_commandSet);
  m_commandList.CreateFromPlaceholder(this, kCommandList, TRUE);
  m_keyList.CreateFromPlaceholder(this, kKeyList, TRUE);
  m_hotKey.SubclassDlgItem(kHotKeyField, this);
  // A key pressed alone becomes Ctrl and that key.
  m_hotKey.SetRules(HKCOMB_NONE, HOTKEYF_CONTROL);
  AnchorControls();
  FillCommandList();
  UpdateControls();
  return TRUE;
}

// The command list grows with the page; the keys, the new key and the information keep to the
// right edge, the information text also growing downwards.
void CCustomizeKeyboardPg::AnchorControls() {
  m_resizeStack.AddWindow(&m_commandList, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (const int id : {kExpandAll, kCollapseAll}) m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  m_resizeStack.AddWindow(&m_keyList, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  for (const int id : {kKeysLabel, kRemove, kNewKeyLabel, kHotKeyField, kAssign}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  }
  m_resizeStack.AddDlgItem(m_hWnd, kInformation, RS_RIGHT, RS_TOP, RS_RIGHT, RS_BOTTOM);
}

void CCustomizeKeyboardPg::FillCommandList() {
  // Set before the refill, because FillKeyList at the end of this method filters the keys by the
  // list's context.
  m_commandList.SetContext(IsEditorSet(m_commandSet) ? kContextEditor : kContextBrowser);
  m_commandList.paintSuppressed = TRUE;
  m_commandList.DeleteAllItems();
  WalkCommandSet(m_commandSet, [this](const std::wstring& text, int depth, bool group, int command) {
    if (!group && !Available(command)) return;
    m_commandList.AddItem(NewCommandRow(text.c_str(), depth, group, group ? 0 : command), FALSE, FALSE);
  });
  m_commandList.paintSuppressed = FALSE;
  m_commandList.RecalcLayout();
  RedrawWnd(&m_commandList);
  FillKeyList();
}

int CCustomizeKeyboardPg::SelectedCommand() const {
  const ExtListItem* row = m_commandList.GetItem(m_commandList.GetCurSel());
  return row != nullptr && !row->head ? RowCommand(row) : 0;
}

void CCustomizeKeyboardPg::FillKeyList() {
  // Cleared first, so that a submenu, an unavailable command or one outside the current context
  // leaves the list empty.
  m_keyList.Clear();
  const int command = SelectedCommand();
  const uint32_t context = m_commandList.GetContext();
  if (command == 0 || !Available(command) || !(CommandContexts(command) & context)) return;
  uint64_t key = 0;
  uint32_t flags = 0;
  // Each call continues from the value the previous one returned, and 0 ends the search. key and
  // flags are overwritten by the next hit, so AddKey stores its own copy.
  for (int next = CCommandTable::FindHotkey(0, command, &key, &flags, context); next != 0;
       next = CCommandTable::FindHotkey(next, command, &key, &flags, context)) {
    if (!(flags & context)) continue;
    wchar_t text[256]{};
    CCommandTable::FormatHotkey(key, flags, text, 256);
    m_keyList.AddKey(text, key, flags);
  }
  m_keyList.RecalcLayout();
  if (m_keyList.GetItemCount() > 0) m_keyList.SetCurSel(0, FALSE, TRUE);
  RedrawWnd(&m_keyList);
}

// Translates the control's HOTKEYF bits to the table's: Ctrl+Shift+K arrives as virtual key 0x4B
// with held 3 and leaves as key 0x4B with kHotkeyShift | kHotkeyCtrl. HOTKEYF_EXT is dropped.
void CCustomizeKeyboardPg::FieldKey(uint64_t* key, uint32_t* modifiers) const {
  WORD virtualKey = 0;
  WORD held = 0;
  m_hotKey.GetHotKey(virtualKey, held);
  *key = virtualKey;
  *modifiers = 0;
  if (held & HOTKEYF_SHIFT) *modifiers |= kHotkeyShift;
  if (held & HOTKEYF_CONTROL) *modifiers |= kHotkeyCtrl;
  if (held & HOTKEYF_ALT) *modifiers |= kHotkeyAlt;
}

void CCustomizeKeyboardPg::UpdateControls() {
  const int command = SelectedCommand();
  const bool active = command != 0;
  m_keyList.EnableWindow(active);
  m_hotKey.EnableWindow(active);
  const HotkeyRow* row = active ? m_keyList.KeyAt(m_keyList.GetCurSel()) : nullptr;
  GetDlgItem(kRemove)->EnableWindow(row != nullptr && !(row->flags & kHotkeyFixed));
  std::wstring information;
  bool free = false;
  if (active) {
    uint64_t key = 0;
    uint32_t modifiers = 0;
    FieldKey(&key, &modifiers);
    int holder = 0;
    // With true as fourth argument the call only tries the key, as this method runs at each change
    // of the field; Assign passes false to add it. Even an accepted key is then looked up in the
    // command's own contexts. A holder found by either step greys Assign and is named in the text;
    // a refusal without a holder leaves the text empty.
    free = CCommandTable::AddHotkey(command, key, modifiers | kContextAll, true, &holder);
    if (free) holder = KeyHolder(key, modifiers, CommandContexts(command));
    if (holder != 0) {
      free = false;
      information = HolderText(holder);
    } else if (free) {
      information = LoadText(kFreeText);
    }
  }
  SetDlgItemText(kInformation, information.c_str());
  GetDlgItem(kAssign)->EnableWindow(free);
}

void CCustomizeKeyboardPg::Assign() {
  const int command = SelectedCommand();
  uint64_t key = 0;
  uint32_t modifiers = 0;
  FieldKey(&key, &modifiers);
  // The conflict check is repeated here, since AddHotkey alone may accept a key that KeyHolder
  // finds taken.
  if (command == 0 || KeyHolder(key, modifiers, CommandContexts(command)) != 0) return;
  if (!CCommandTable::AddHotkey(command, key, modifiers | kContextAll, false)) return;
  FillKeyList();
  m_hotKey.SetHotKey(0, 0);
  UpdateControls();
  // Assign goes grey with the field emptied: the field keeps the focus for the next key.
  m_hotKey.SetFocus();
}

void CCustomizeKeyboardPg::Remove() {
  const HotkeyRow* row = m_keyList.KeyAt(m_keyList.GetCurSel());
  if (row == nullptr || (row->flags & kHotkeyFixed)) return;
  // The row's data belongs to the key list and is freed when FillKeyList clears it, so it must be
  // used before the refill.
  CCommandTable::RemoveHotkey(SelectedCommand(), row->key, row->flags);
  FillKeyList();
  UpdateControls();
}

BOOL CCustomizeKeyboardPg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kCommandSetCombo && code == CBN_SELCHANGE) {
    FillCommandList();
    UpdateControls();
  } else if (id == kHotKeyField && code == EN_CHANGE) {
    UpdateControls();
  } else if (id == kAssign && code == BN_CLICKED) {
    Assign();
  } else if (id == kRemove && code == BN_CLICKED) {
    Remove();
  } else if (!RunGroupButton(m_commandList, id, code, kExpandAll, kCollapseAll)) {
    return CExtPropertyPage::OnCommand(wParam, lParam);
  }
  return TRUE;
}

LRESULT CCustomizeKeyboardPg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_EXTLIST_NOTIFY && HIWORD(wParam) == kExtListCurrentChanged) {
    // A new command changes both the keys and the buttons, a new key row just the buttons. The
    // keys are refilled first because UpdateControls reads the key list's selection.
    if (LOWORD(wParam) == kCommandList) FillKeyList();
    if (LOWORD(wParam) == kCommandList || LOWORD(wParam) == kKeyList) UpdateControls();
    return 0;
  }
  return CExtPropertyPage::WindowProc(message, wParam, lParam);
}

// reset wins over restore. With neither flag set the preset under the key is loaded, and if that
// fails the keys are reset. Only the table changes here; OnPresetApplied brings the lists up to
// date.
void CCustomizeKeyboardPg::LoadSettings(CString key, BOOL reset, BOOL restore) {
  if (reset) {
    CCommandTable::ResetHotkeys();
  } else if (restore) {
    CCommandTable::ApplyCustomHotkeys(m_snapshot.data(), static_cast<int>(m_snapshot.size()));
  } else if (!CCommandTable::LoadHotkeysFrom(key.GetString(), kPresetValue, false)) {
    CCommandTable::ResetHotkeys();
  }
}

void CCustomizeKeyboardPg::SaveSettings(CString key, BOOL /*isLastUsed*/) {
  CCommandTable::SaveHotkeysTo(key.GetString(), kPresetValue, false);
}

void CCustomizeKeyboardPg::OnPresetApplied() {
  FillCommandList();
  UpdateControls();
}

void CCustomizeKeyboardPg::OnCancel() {
  // The flag keeps a snapshot that was never taken from being applied over the current keys.
  if (m_bSnapshot) CCommandTable::ApplyCustomHotkeys(m_snapshot.data(), static_cast<int>(m_snapshot.size()));
  CExtPropertyPage::OnCancel();
}
