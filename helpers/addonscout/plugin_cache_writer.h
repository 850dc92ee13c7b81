// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in scan: the filters of every plug-in file in the plug-in folders, found through the
// filter tree (which reads each file's resources and runs nothing), written to the settings under
// "PlugIns\FileCache" for the main application, which reads them once "ScanState" is 999.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScannedFilter {
  std::string category;
  std::string name;
};

struct ScannedPlugInFile {
  std::string path;
  uint64_t size = 0;
  uint64_t fileTime = 0;    // the last change as a file time: 100 ns units since 1601, UTC
  bool loadable = false;    // a native module, which this system can load to run its filters
  std::vector<ScannedFilter> filters;  // in the order the file declares them
};

// The folders of the option "8bfPluginPathList" under "Preferences\General"; empty when unset.
std::vector<std::string> PlugInFolders();

// The plug-in files with at least one filter in the folders and their subfolders, ordered by the
// first of their categories and then by path so that files of one category follow each other.
std::vector<ScannedPlugInFile> ScanPlugInFiles(const std::vector<std::string>& folders);

// Replaces "PlugIns\FileCache" with the files, numbered from 1 in list order.
void WritePlugInCache(const std::vector<ScannedPlugInFile>& files);

// The whole scan: while it runs the start time under "PlugIns" is rewritten every half second,
// so that the main application knows it is alive; at its end "ScanState" is 999.
void RunPlugInScan();
