// SPDX-License-Identifier: GPL-3.0-or-later
// The filter plug-in scan: a separate program searches the plug-in folders and leaves what it
// finds in the settings under "PlugIns", where the editor reads it (plugin_cache.h).
#pragma once

// The state of the last scan that was started.
enum PlugInScanState : int {
  kPlugInScanRunning = 0,    // "ScanState" is not 999 and the start time is at most 3 s old
  kPlugInScanFinished = 1,   // "ScanState" is 999
  kPlugInScanAbandoned = 2,  // the start time is older than 3 s without "ScanState" 999
};

// With plug-in folders configured (a list of paths, each ended by a zero, the list by a second
// one; null or empty: none), records the scan's start time as the two halves of a file time and
// ScanState 0 under "PlugIns", then starts the scanner program "Addonscout" from the program's
// folder, and remembers that a scan was started. A scanner that cannot be started leaves only
// those values. Without folders the plug-in list is emptied and nothing is started.
void StartPlugInScan(const wchar_t* pluginFolders);

// The state of the scan as the settings tell it now.
PlugInScanState GetPlugInScanState();

// Nothing (0) when no scan was started since the last wait. Otherwise waits, with the wait cursor,
// until the scan finished or was abandoned: 1 after loading the plug-in list from the cache when
// it finished; 0 when it was abandoned, leaving the list as it was.
int WaitForPlugInScan();
