// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a settings file: a registry-editor file, in the Unicode form ("Windows Registry
// Editor Version 5.00" after a byte-order mark) or the older 8-bit form ("REGEDIT4"), whose keys
// lie in the application's settings tree of the current user.
#pragma once

// Reads the whole file first and writes its keys and values below the settings root only when
// every line could be read and every key lies in the settings tree; otherwise the settings stay
// as they were. Keys and values written as "[-key]" and "name"=- are deleted. True on success.
// Nothing is written into the list of files deleted at exit ("OnExit\Delete"), nor deleted from it.
bool ImportSettingsFile(const wchar_t* path);
