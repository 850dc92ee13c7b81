// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/customize/command_snapshot.h"

#include "klu/dialogs/command_table/command_table.h"

namespace {

// Asks the size with an empty buffer, then fills one of that size.
std::vector<BYTE> Serialized(int (*serialize)(BYTE*, int)) {
  std::vector<BYTE> value(static_cast<size_t>(serialize(nullptr, 0)));
  if (!value.empty()) value.resize(static_cast<size_t>(serialize(value.data(), static_cast<int>(value.size()))));
  return value;
}

}  // namespace

std::vector<BYTE> CustomHotkeysValue() { return Serialized(&CCommandTable::SerializeCustomHotkeys); }

std::vector<BYTE> HiddenCommandsValue() { return Serialized(&CCommandTable::SerializeHiddenCommands); }
