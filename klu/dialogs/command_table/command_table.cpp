// SPDX-License-Identifier: GPL-3.0-or-later
// The records, their state and the active hot-key list with the key-down translation.
#include "klu/dialogs/command_table/command_table.h"

#include <vector>

#include "klu/browser/command_numbers.h"
#include "klu/dialogs/command_table/command_catalogue.h"
#include "klu/dialogs/command_table/command_table_state.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace command_table {

// Built from the catalogue on the first call. The table's operations change records but do not
// add, remove or reorder them, so the indices kept in HotkeyEntry and the pointers from FindRecord
// stay valid. Topics and texts are empty until Initialize fills them.
std::vector<CommandRecord>& Records() {
  static std::vector<CommandRecord> records = [] {
    std::vector<CommandRecord> built;
    for (const CommandDefinition& command : CommandCatalogue()) {
      built.push_back({0, nullptr, command.id, command.name, command.image, command.flags});
    }
    return built;
  }();
  return records;
}

// Position is priority: lookups take the first entry that fits. Adding, removing or resetting hot
// keys can invalidate pointers from HotkeyAt.
std::vector<HotkeyEntry>& Hotkeys() {
  static std::vector<HotkeyEntry> hotkeys;
  return hotkeys;
}

int RecordIndex(int id) {
  const std::vector<CommandRecord>& records = Records();
  for (size_t index = 0; index < records.size(); ++index) {
    if (records[index].id == id) return static_cast<int>(index);
  }
  return -1;
}

}  // namespace command_table

using command_table::Hotkeys;
using command_table::RecordIndex;
using command_table::Records;

// The defaults are set before the registry is read, because a load that finds no value returns
// without touching the table. Topics are filled first, since the stored values name commands by
// them.
void CCommandTable::Initialize() {
  for (CommandRecord& record : Records()) record.topic = HelpTopicFromCommand(record.id);
  command_table::LoadCommandTexts();
  ShowAllCommands();
  Hotkeys().clear();
  ResetHotkeys();
  LoadHiddenCommands();
  LoadCustomHotkeys();
}

// Saving must come before clearing: the stored hot keys are the difference from the defaults, so
// an emptied list would be saved as the removal of every default.
void CCommandTable::Shutdown(bool save) {
  if (save) {
    SaveHiddenCommands();
    SaveCustomHotkeys();
  }
  for (CommandRecord& record : Records()) {
    delete[] record.text;
    // A null text lets a second Shutdown, or LoadCommandTexts after it, delete the text again
    // without freeing it twice.
    record.text = nullptr;
  }
  Hotkeys().clear();
  Hotkeys().shrink_to_fit();
}

CommandRecord* CCommandTable::FindRecord(int id) {
  const int index = RecordIndex(id);
  return index < 0 ? nullptr : &Records()[static_cast<size_t>(index)];
}

bool CCommandTable::GetCommandState(int id, CommandState* state) {
  *state = {1, 1, 0, 0, nullptr};
  const CommandRecord* record = FindRecord(id);
  if (!record) return false;
  // Every command is available on this system; the one command that older systems lacked
  // (the extra large icons) is offered too.
  state->flags = record->flags;
  // Still owned by the record; it is valid until the texts are loaded again or freed by Shutdown.
  state->text = record->text;
  state->visible = (record->flags & kCommandVisible) ? 1 : 0;
  state->available = 1;
  state->unavailable = 0;
  return true;
}

const wchar_t* CCommandTable::GetName(int id) {
  const CommandRecord* record = FindRecord(id);
  return record ? record->text : nullptr;
}

int CCommandTable::GetImageIndex(int id) {
  const CommandRecord* record = FindRecord(id);
  return record ? record->image : -1;
}

// Changes just the visible bit. The context bits stay, so a hidden command still runs from its hot
// keys.
bool CCommandTable::SetVisible(int id, bool visible) {
  CommandRecord* record = FindRecord(id);
  if (!record) return false;
  record->flags = visible ? (record->flags | kCommandVisible) : (record->flags & ~kCommandVisible);
  return true;
}

void CCommandTable::ShowAllCommands() {
  for (CommandRecord& record : Records()) record.flags |= kCommandVisible;
}

// Drops the user's changes and restores catalogue order. A default whose command has no record
// gets index -1, which TranslateHotkey skips.
bool CCommandTable::ResetHotkeys() {
  std::vector<HotkeyEntry> defaults;
  for (const DefaultHotkey& hotkey : DefaultHotkeys()) {
    defaults.push_back({RecordIndex(hotkey.command), hotkey.command, hotkey.key, hotkey.flags});
  }
  Hotkeys() = std::move(defaults);
  return true;
}

int CCommandTable::HotkeyCount() { return static_cast<int>(Hotkeys().size()); }

const HotkeyEntry* CCommandTable::HotkeyAt(int position) {
  if (position < 0 || position >= HotkeyCount()) return nullptr;
  return &Hotkeys()[static_cast<size_t>(position)];
}

int CCommandTable::FindHotkey(int start, int id, uint64_t* key, uint32_t* flags, uint32_t contexts) {
  const std::vector<HotkeyEntry>& hotkeys = Hotkeys();
  // Returns before `key` and `flags` are written, so callers set them beforehand.
  if (start < 0 || start >= static_cast<int>(hotkeys.size())) return 0;
  *key = 0;
  *flags = 0;
  for (size_t position = static_cast<size_t>(start); position < hotkeys.size(); ++position) {
    const HotkeyEntry& entry = hotkeys[position];
    // The kContextAll mask keeps modifier bits in `contexts` from counting as a match. An entry
    // without context bits is never found.
    if ((id == 0 || entry.command == id) && (entry.flags & contexts & kContextAll) != 0) {
      *key = entry.key;
      *flags = entry.flags;
      // One past the match, so a hit at position 0 differs from "none" and the result serves as
      // the next `start`: a match at 0 answers 1, and searching from 1 continues behind it.
      return static_cast<int>(position) + 1;
    }
  }
  return 0;
}

// With `test_only` it makes the same checks but adds nothing. On failure, a `conflict` of 0 means
// that the arguments were refused, not that the key is taken.
bool CCommandTable::AddHotkey(int id, uint64_t key, uint32_t flags, bool test_only, int* conflict) {
  if (conflict) *conflict = 0;
  if (id == 0 || key == 0 || !GetKeyName(key, AfxGetResourceHandle())) return false;
  const int record = RecordIndex(id);
  if (record < 0) return false;
  for (const HotkeyEntry& entry : Hotkeys()) {
    // Compares contexts and modifiers but not kHotkeyFixed: 0x20001 and 0x80020001 clash. The same
    // key with other context bits, such as 0x20002, is accepted even if they overlap.
    if (entry.key == key && (entry.flags & 0xFFFFFF) == (flags & 0xFFFFFF)) {
      if (conflict) *conflict = entry.command;
      return false;
    }
  }
  if (test_only) return true;
  // Goes to the end, so entries already in the list keep priority over it.
  Hotkeys().push_back({record, id, key, flags});
  return true;
}

bool CCommandTable::RemoveHotkey(int id, uint64_t key, uint32_t flags) {
  if (id == 0 || key == 0) return false;
  std::vector<HotkeyEntry>& hotkeys = Hotkeys();
  for (auto entry = hotkeys.begin(); entry != hotkeys.end(); ++entry) {
    if (entry->command == id && entry->key == key && (entry->flags & 0xFFFFFF) == (flags & 0xFFFFFF)) {
      hotkeys.erase(entry);
      return true;
    }
  }
  return false;
}

uint32_t GetModifierState() {
  uint32_t state = 0;
  // A negative result has the high bit set, which means that the key is down.
  if (GetKeyState(VK_SHIFT) < 0) state |= kHotkeyShift;
  if (GetKeyState(VK_CONTROL) < 0) state |= kHotkeyCtrl;
  if (GetKeyState(VK_MENU) < 0) state |= kHotkeyAlt;
  return state;
}

bool CCommandTable::TranslateHotkey(HWND window, const MSG* message, uint32_t context) {
  // Key presses with Alt held arrive as WM_SYSKEYDOWN, so both messages are needed.
  if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) return false;
  if (!window || Hotkeys().empty()) return false;
  const uint32_t modifiers = GetModifierState();
  // The list is read again after each refusal: the window may have changed it.
  for (size_t position = 0; position < Hotkeys().size(); ++position) {
    // A copy, because the window may change the list while it handles the query, which would leave
    // a reference dangling.
    const HotkeyEntry entry = Hotkeys()[position];
    // The modifiers must match exactly: with Ctrl and Shift held, a hot key for Ctrl alone does
    // not run.
    if (entry.key != message->wParam || (entry.flags & kHotkeyModifiers) != modifiers) continue;
    if (!(entry.flags & context) || entry.record < 0) continue;
    // The command itself must apply in the context too, not just its hot key.
    if (!(Records()[static_cast<size_t>(entry.record)].flags & context)) continue;
    HotkeyQuery query{entry.command, entry.key, entry.flags, 1};
    SendMessageW(window, WM_KLU_HOTKEYQUERY, 0, reinterpret_cast<LPARAM>(&query));
    // `allow` starts at 1, so a window that ignores the query accepts the key. After a refusal the
    // search goes on with later entries.
    if (query.allow == 1) {
      SendMessageW(window, WM_COMMAND, static_cast<WPARAM>(entry.command), 0);
      return true;
    }
  }
  return false;
}
