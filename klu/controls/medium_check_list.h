// SPDX-License-Identifier: GPL-3.0-or-later
// A check list of the offline archive's media, as the archive dialogs show it: one entry per
// medium in the archive's display order (text: its name, item data: its id), all checked.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/archive.h"
#include "klu/controls/ext_check_list_box.h"

void FillMediumCheckList(CExtCheckListBox& list, IKdaArchive* archive);
// The ids of the checked entries in list order.
std::vector<int32_t> CheckedMediumIds(CExtCheckListBox& list);
void CheckEveryEntry(CExtCheckListBox& list, int check);
