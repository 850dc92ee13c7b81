// SPDX-License-Identifier: GPL-3.0-or-later
// The local time of a file's last change as the copy questions write it.
#pragma once

#include <ctime>
#include <string>

// The local time formatted by the C library's format ("%X" the time, "%x" the date); empty
// when it cannot be written.
std::wstring LocalTimeText(const wchar_t* format, time_t when);
