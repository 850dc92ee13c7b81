// SPDX-License-Identifier: GPL-3.0-or-later
// The start of the filter plug-in scan: a separate program searches the plug-in folders and
// leaves what it finds in the settings under "PlugIns", where the editor reads it.
#pragma once

// With plug-in folders configured (a list of paths, each ended by a zero, the list by a second
// one; null or empty: none), records the scan's start time as the two halves of a file time and
// ScanState 0 under "PlugIns", then starts the scanner program "Addonscout" from the program's
// folder or, when it is not there, from "Program32" beside that folder. A scanner that cannot
// be started leaves only those values. Without folders nothing happens.
void StartPluginScanner(const wchar_t* pluginFolders);
