// SPDX-License-Identifier: GPL-3.0-or-later
// The command table's data, shared by the files that implement its operations.
#pragma once

#include <vector>

#include "klu/dialogs/command_table/command_table.h"

namespace command_table {

// The records in table order and the active hot-key list.
std::vector<CommandRecord>& Records();
std::vector<HotkeyEntry>& Hotkeys();
// The index of the command's record, -1 when unknown.
int RecordIndex(int id);
// Fills the records' texts from the menus (and strings) of the resource handle.
void LoadCommandTexts();

}  // namespace command_table
