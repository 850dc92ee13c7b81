// SPDX-License-Identifier: GPL-3.0-or-later
// How a drop of files chooses its effect: the keys first, then whether the files lie on the
// target's file system and whether the target is an album; and which drops of files are
// refused (a move into the folder the files are in, a folder into itself or one of its
// subfolders).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ole.h"
#include "platform/win/types.h"

// The file system (the device) the path lies on; none when it cannot be looked at.
std::optional<dev_t> DeviceOf(const std::wstring& path);

// A dragged file list with what every move of the drag asks of its files: the first file's
// file system, looked at once when the drag enters.
struct DraggedFiles {
  std::vector<std::wstring> paths;
  std::optional<dev_t> firstDevice;  // the first file's file system
  // Per path: a folder, or an entry that cannot be looked at. Only a link into an album asks
  // it, so the files are looked at the first time one does.
  mutable std::vector<bool> folderOrUnknown;
};
DraggedFiles LookAtDraggedFiles(std::vector<std::wstring> paths);

struct FileDropFacts {
  DWORD keys = 0;        // MK_CONTROL, MK_SHIFT, MK_ALT
  DWORD allowed = 0;     // what both the source and the target allow
  bool hasFileList = false;
  bool sameVolume = false;  // the first dragged file lies on the target's file system
  bool albumTarget = false;
};
// The effect (copy 1, move 2, link 4 or 0) the keys, the volumes and the target choose.
DWORD ChooseFileDropEffect(const FileDropFacts& facts);

// The folder part of a path: up to its last '/', without it.
std::wstring FolderOfPath(const std::wstring& path);
// Whether a dragged file already lies in the target folder (one trailing '/' of the target
// ignored).
bool LiesInFolder(const std::wstring& file, const std::wstring& target);
// Whether a drop of the files with the effect is allowed: with copy or move no dragged entry
// may be the target or contain it; with link alone only folders are checked, and only when
// the target lies in an album (an entry that cannot be looked at counts as a folder). An empty
// target allows everything.
bool IsDropAllowedForFiles(const DraggedFiles& files, const std::wstring& target, DWORD effect, bool targetInAlbum);

// The auto-scroll step for a cursor coordinate: -20 within 20 pixels of the low edge, +20
// within 20 pixels of the high edge (which wins), else 0.
int AutoScrollStep(int low, int high, int at);
