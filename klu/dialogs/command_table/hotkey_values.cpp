// SPDX-License-Identifier: GPL-3.0-or-later
// The two stored values of the command table: the hot keys that differ from the defaults
// ("HkCf") and the commands hidden from menus ("MvCf"), both as 32-bit little-endian numbers
// naming commands by their stable numbers.
#include <cstring>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/command_numbers.h"
#include "klu/dialogs/command_table/command_catalogue.h"
#include "klu/dialogs/command_table/command_table_state.h"
#include "klu/utils/byte_order.h"

namespace {

constexpr uint32_t kHotkeysMagic = 0x66436B48;  // "HkCf"
constexpr uint32_t kHiddenMagic = 0x6643764D;   // "MvCf"
constexpr wchar_t kConfigKey[] = L"CommandConfig";
constexpr wchar_t kHotkeysValue[] = L"CfgCustomHotkeys";
constexpr wchar_t kHiddenValue[] = L"CfgHiddenMenuCommands";

// Takes 12 bytes in the value, written field by field. Commands are named by topic and not by
// identifier, and the key is narrowed to 32 bits.
struct StoredHotkey {
  uint32_t topic;
  uint32_t key;
  uint32_t flags;
};

void PutWord(std::vector<BYTE>& out, uint32_t value) {
  // Writes the lowest byte first, whatever the machine's byte order: 0x66436B48 becomes 48 6B 43
  // 66.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<BYTE>(value >> shift));
}

uint32_t TopicOfRecord(int record) {
  return record < 0 ? 0 : static_cast<uint32_t>(command_table::Records()[static_cast<size_t>(record)].topic);
}

// Builds the value as the magic, the number of added hot keys and their entries, then the number
// of removed defaults and their entries. An unchanged list gives 12 bytes: the magic and two zero
// counts.
std::vector<BYTE> HotkeysValue() {
  const auto defaults = DefaultHotkeys();
  std::vector<bool> present(defaults.size(), false);
  std::vector<StoredHotkey> added;
  for (const HotkeyEntry& entry : command_table::Hotkeys()) {
    bool found = false;
    for (size_t index = 0; index < defaults.size() && !found; ++index) {
      const DefaultHotkey& hotkey = defaults[index];
      // The whole flags are compared here, kHotkeyFixed included. An entry that differs from its
      // default in that bit alone is stored as one added and one removed hot key.
      if (hotkey.command == entry.command && hotkey.key == entry.key && hotkey.flags == entry.flags) {
        present[index] = found = true;
      }
    }
    if (!found) added.push_back({TopicOfRecord(entry.record), static_cast<uint32_t>(entry.key), entry.flags});
  }
  std::vector<BYTE> value;
  PutWord(value, kHotkeysMagic);
  PutWord(value, static_cast<uint32_t>(added.size()));
  for (const StoredHotkey& hotkey : added) {
    PutWord(value, hotkey.topic);
    PutWord(value, hotkey.key);
    PutWord(value, hotkey.flags);
  }
  // Collected apart from the value because their count has to be written before them.
  std::vector<BYTE> removed;
  uint32_t removed_count = 0;
  for (size_t index = 0; index < defaults.size(); ++index) {
    if (present[index]) continue;
    ++removed_count;
    PutWord(removed, TopicOfRecord(command_table::RecordIndex(defaults[index].command)));
    PutWord(removed, static_cast<uint32_t>(defaults[index].key));
    PutWord(removed, defaults[index].flags);
  }
  PutWord(value, removed_count);
  value.insert(value.end(), removed.begin(), removed.end());
  return value;
}

std::vector<BYTE> HiddenValue() {
  std::vector<BYTE> topics;
  uint32_t count = 0;
  for (const CommandRecord& record : command_table::Records()) {
    // A command without a topic cannot be named in the value, so its hidden state is not stored.
    if ((record.flags & kCommandVisible) || record.topic == 0) continue;
    ++count;
    PutWord(topics, static_cast<uint32_t>(record.topic));
  }
  std::vector<BYTE> value;
  PutWord(value, kHiddenMagic);
  PutWord(value, count);
  // The size is 8 bytes plus 4 for each hidden command, so three of them take 20.
  value.insert(value.end(), topics.begin(), topics.end());
  return value;
}

// Copies a value into the caller's buffer: its size, or 0 (nothing written) when the buffer
// is too small; a null buffer asks for the size.
int CopyValue(const std::vector<BYTE>& value, BYTE* buffer, int size) {
  const int needed = static_cast<int>(value.size());
  if (!buffer) return needed;
  if (size < needed) return 0;
  // Clears the whole buffer, so bytes behind the value are zero when the buffer is larger than
  // needed.
  std::memset(buffer, 0, static_cast<size_t>(size));
  std::memcpy(buffer, value.data(), value.size());
  return needed;
}

// Reads the stored hot keys of one section: `count` entries from `offset` on. A count that
// the value's length cannot hold refuses the value.
bool ReadHotkeys(const BYTE* value, size_t size, size_t offset, std::vector<StoredHotkey>& out) {
  // Makes sure that the count itself can be read, and keeps the subtraction below from wrapping
  // round.
  if (offset + 4 > size) return false;
  const uint64_t count = LoadLE32(value + offset);
  // Divides the remaining length instead of multiplying the count, which cannot overflow. With 24
  // bytes and offset 4, 16 bytes follow the count, enough for one entry, so a count of 2 is
  // refused.
  if (count > (size - offset - 4) / 12) return false;
  for (uint64_t index = 0; index < count; ++index) {
    const size_t at = offset + 4 + static_cast<size_t>(index) * 12;
    out.push_back({LoadLE32(value + at), LoadLE32(value + at + 4), LoadLE32(value + at + 8)});
  }
  return true;
}

bool Save(LPCWSTR key, LPCWSTR name, bool machine, int (*serialize)(BYTE*, int)) {
  // The first call asks for the size and the second fills the buffer. Both build the value anew,
  // so the table must not change between them.
  const int size = serialize(nullptr, 0);
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  if (serialize(bytes.data(), size) != size) return false;
  return KbaSaveRegBYTEArrayW(key, name, bytes.data(), static_cast<DWORD>(size), machine ? 1 : 0) != 0;
}

// Reads a stored value longer than `minimum` bytes and applies it.
bool Load(LPCWSTR key, LPCWSTR name, bool machine, DWORD minimum, bool (*apply)(const BYTE*, int)) {
  DWORD size = 0;
  // Asks for the size first. A missing or too short value ends here, before `apply` runs, and
  // leaves the table as it was.
  if (!KbaLoadRegBYTEArrayW(key, name, nullptr, &size, machine ? 1 : 0) || size <= minimum) return false;
  std::vector<BYTE> bytes(size);
  if (!KbaLoadRegBYTEArrayW(key, name, bytes.data(), &size, machine ? 1 : 0)) return false;
  return apply(bytes.data(), static_cast<int>(size));
}

}  // namespace

int CCommandTable::SerializeCustomHotkeys(BYTE* buffer, int size) { return CopyValue(HotkeysValue(), buffer, size); }

int CCommandTable::SerializeHiddenCommands(BYTE* buffer, int size) { return CopyValue(HiddenValue(), buffer, size); }

bool CCommandTable::ApplyCustomHotkeys(const BYTE* value, int size) {
  // The value holds differences, so it has to be applied to the plain defaults. A value refused
  // below leaves those defaults active.
  if (!ResetHotkeys()) return false;
  if (!value || size < 8 || LoadLE32(value) != kHotkeysMagic) return false;
  std::vector<StoredHotkey> added, removed;
  const size_t length = static_cast<size_t>(size);
  if (!ReadHotkeys(value, length, 4, added)) return false;
  // The second section starts after the magic, the first count and the added entries: with one
  // added hot key its count is at offset 20. Both sections are read before the list changes, so a
  // malformed one leaves no partial result.
  if (!ReadHotkeys(value, length, 8 + 12 * added.size(), removed)) return false;
  // Removals come first because AddHotkey refuses a combination in use. If the user moved a
  // default's keys to another command, the default must be gone before the new entry can be added.
  for (const StoredHotkey& hotkey : removed) {
    const int id = CommandFromHelpTopic(static_cast<int>(hotkey.topic));
    if (id != 0) RemoveHotkey(id, hotkey.key, hotkey.flags);
  }
  for (const StoredHotkey& hotkey : added) {
    const int id = CommandFromHelpTopic(static_cast<int>(hotkey.topic));
    // An entry with an unknown command, or one that AddHotkey refuses, is skipped without failing
    // the whole value.
    if (id != 0) AddHotkey(id, hotkey.key, hotkey.flags, false);
  }
  return true;
}

// Replaces the hidden set instead of adding to it: everything is made visible first, so commands
// that the value does not name are shown.
bool CCommandTable::ApplyHiddenCommands(const BYTE* value, int size) {
  ShowAllCommands();
  if (!value || size < 4 || LoadLE32(value) != kHiddenMagic) return false;
  // The magic alone, without a complete count, is accepted and hides nothing.
  if (size < 8) return true;
  const int32_t count = static_cast<int32_t>(LoadLE32(value + 4));
  if (count <= 0) return true;
  // A count that the value's length cannot hold refuses the value: everything stays visible.
  if (static_cast<size_t>(count) > (static_cast<size_t>(size) - 8) / 4) return false;
  for (size_t index = 0; index < static_cast<size_t>(count); ++index) {
    const uint32_t topic = LoadLE32(value + 8 + 4 * index);
    if (topic == 0) continue;
    const int id = CommandFromHelpTopic(static_cast<int>(topic));
    if (id != 0) SetVisible(id, false);
  }
  return true;
}

bool CCommandTable::LoadCustomHotkeys() { return LoadHotkeysFrom(kConfigKey, kHotkeysValue, false); }

bool CCommandTable::SaveCustomHotkeys() { return SaveHotkeysTo(kConfigKey, kHotkeysValue, false); }

bool CCommandTable::LoadHiddenCommands() { return LoadHiddenCommandsFrom(kConfigKey, kHiddenValue, false); }

bool CCommandTable::SaveHiddenCommands() { return SaveHiddenCommandsTo(kConfigKey, kHiddenValue, false); }

bool CCommandTable::LoadHotkeysFrom(LPCWSTR key, LPCWSTR name, bool machine) {
  // More than 7 bytes means at least the magic and the first count, the same lower limit that
  // ApplyCustomHotkeys checks.
  return Load(key, name, machine, 7, ApplyCustomHotkeys);
}

bool CCommandTable::SaveHotkeysTo(LPCWSTR key, LPCWSTR name, bool machine) {
  return Save(key, name, machine, SerializeCustomHotkeys);
}

bool CCommandTable::LoadHiddenCommandsFrom(LPCWSTR key, LPCWSTR name, bool machine) {
  // The limit of 3 lets a value of just the magic through, which ApplyHiddenCommands accepts.
  return Load(key, name, machine, 3, ApplyHiddenCommands);
}

bool CCommandTable::SaveHiddenCommandsTo(LPCWSTR key, LPCWSTR name, bool machine) {
  return Save(key, name, machine, SerializeHiddenCommands);
}
