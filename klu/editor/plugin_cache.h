// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's list of filter plug-ins, read from the cache the plug-in scanner leaves under
// "PlugIns\FileCache", and the plug-in menu built from it: one submenu per category, with the
// command ids from kFirstPlugInCommand to kLastPlugInCommand. The list lives for the process and
// is used from the user-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

constexpr UINT kFirstPlugInCommand = 2925;
constexpr UINT kLastPlugInCommand = 3223;

struct PlugInFilterEntry {
  std::string category;
  std::string name;
  UINT commandId = 0;  // given by the last menu built; 0 for none
};

struct PlugInFileEntry {
  std::wstring path;
  uint32_t size = 0;
  uint32_t fileTimeHigh = 0;
  uint32_t fileTimeLow = 0;
  bool loadResult = false;  // whether the scanner could load the file; its items carry data 1 when not
  std::vector<PlugInFilterEntry> filters;
};

// The filter of a command id: its file, its position among the file's filters and its name.
struct PlugInFilterPlace {
  std::wstring path;
  int index = 0;
  std::string name;
};

const std::vector<PlugInFileEntry>& PlugInFiles();
void ClearPlugInFiles();

// Replaces the list with the cache: "FilterFileCount" files, each from "FilterPath<i>" with its
// "FilterCount" filters. Missing numbers read as 0, missing texts as empty.
void LoadPlugInCache();

// Whether the menu must be built again: at start and after MarkPlugInMenuOutOfDate, until
// BuildPlugInMenu.
bool IsPlugInMenuOutOfDate();
void MarkPlugInMenuOutOfDate();

// Inserts the plug-in submenus at the top of the menu, in list order, a new one whenever the
// category differs from the last submenu's, every 27th starting a new column, followed by a
// separator when any filter was added. Ids are given from kFirstPlugInCommand on; filters past
// kLastPlugInCommand are left out. Building stops when a submenu cannot be made.
void BuildPlugInMenu(HMENU menu);

// The command that opens the plug-in settings; a popup menu whose last item it is is the
// plug-in filter menu.
constexpr UINT kPlugInSettingsCommand = 10423;
// The preferences page of the filter plug-in folders, which that command opens.
constexpr UINT kPlugInFoldersPage = 3334;
// Prepares a popup menu about to open: the plug-in filter menu holding that command alone is
// filled from the list (the list waited for and read again when it changed); holding more
// while the list changed, it keeps only the command, to be filled at its next opening. FALSE
// for any other menu, which is left alone.
bool PreparePlugInMenu(HMENU menu);

// The filter the last menu gave that id; false when none.
bool FindPlugInFilter(UINT commandId, PlugInFilterPlace* place);

// Whether the filter accepts 48-bit RGB images, as its plug-in file declares it: the file is read,
// never loaded. False when the filter or its file cannot be found or read.
bool PlugInSupportsRGB48(UINT commandId);
