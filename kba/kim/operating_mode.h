// SPDX-License-Identifier: GPL-3.0-or-later
// The lists of format-table rows offered for opening and for saving, set up with the
// operating mode (KimSetOperatingMode in kba/kim_settings.h).
#pragma once

#include <span>

// Row numbers of the format table, in the order they are offered; empty before the first
// start.
std::span<const int> KimGetImportFormatRows();
std::span<const int> KimGetExportFormatRows();
