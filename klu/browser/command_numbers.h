// SPDX-License-Identifier: GPL-3.0-or-later
// Stable command numbers: the position of a command in one fixed table of command
// identifiers. Settings that name a command (custom hot keys, hidden menu commands, tool-bar
// buttons, the last added batch filter, the active file panel) and the help's context
// numbers use these numbers, because resource identifiers may change between builds. Also
// the few browser commands that "menu://" links name.
#pragma once

// Number of stable command numbers (0 to kStableCommandCount - 1).
constexpr int kStableCommandCount = 550;

// The first stable number whose command is `command`; 0 when it has none (and for 0).
int HelpTopicFromCommand(int command);
// The command of a stable number; 0 for a number not in use or outside the table (the
// number is taken as unsigned, so negative numbers give 0 as well).
int CommandFromHelpTopic(int number);
// The command of a link name, compared exactly (letter case counts, the whole text); 0 for a
// null or empty name and for names not in the table.
int CommandFromName(const wchar_t* name);
// The link name at a position of the table, in search order; null past its end.
const wchar_t* CommandLinkNameAt(int position);
