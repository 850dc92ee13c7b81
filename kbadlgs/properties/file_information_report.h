// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog's information report: every piece of the current photo's
// information as plain text lines, for the copy command to put on the clipboard.
#pragma once

#include <string>

#include "kba/folder_items.h"
#include "platform/win/types.h"

// The longest report in characters; a longer one is cut.
inline constexpr size_t kInformationReportLength = 65535;

// The report in three parts, each opened by a heading line: the file-information block (each
// line labelled with the text of the dialog's label control), the photo's description items,
// then every other item the photo has, except those that describe the file or the description
// again, or are internal. A value the photo lacks has no line.
std::wstring BuildInformationReport(HWND dialog, IKdaItem* item);

// The copy command: the report replaces what the clipboard holds. False when the clipboard
// cannot be opened (nothing changes) or the report cannot be made.
bool CopyInformationReport(HWND dialog, IKdaItem* item);
