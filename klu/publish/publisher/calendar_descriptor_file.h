// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar descriptor written for template authors: the current calendar settings as a
// descriptor named "Preset" in "calendar.txt" of the user's private runtime folder, as UTF-16
// little-endian text after its byte-order mark.
#pragma once

#include <string>

struct PublishCalendarSettings;

// The file's path once written (a new file renamed over an earlier one, so a reader never
// sees half a file); empty when the descriptor or the file could not be made.
std::wstring WriteCalendarDescriptorFile(const PublishCalendarSettings& settings);
