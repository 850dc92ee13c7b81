// SPDX-License-Identifier: GPL-3.0-or-later
// The numbered texts of the burner's log lines.
#pragma once

enum BurnTextId {
  kTextNameChanged = 31774,     // kind, old name, new name
  kTextOperationFailed = 31793,
};

// The text of the number; empty for a number without one.
const char* BurnText(int id);
