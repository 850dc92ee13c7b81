// SPDX-License-Identifier: GPL-3.0-or-later
// The menu of the undo and redo buttons' drop-downs: the steps' names, newest first, each
// numbered by how many steps choosing it undoes (or redoes), in columns of 27.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

// The most steps a drop-down lists in full; beyond them it lists one fewer and a greyed "...".
constexpr size_t kStepMenuLimit = 54;
constexpr int kStepMenuColumn = 27;

// A popup menu of the names: item k (from 1) is command k, "k. name"; an empty name gives no
// item but keeps its number. The caller destroys the menu.
HMENU BuildStepMenu(const std::vector<std::wstring>& names);
