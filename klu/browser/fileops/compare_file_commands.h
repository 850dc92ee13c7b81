// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's file commands as the compare preview uses them.
#pragma once

#include <string>

#include "klu/controls/compare_preview.h"

class CBrowserCompareFileCommands : public CompareFileCommands {
 public:
  // The folder picker, titled for a copy or a move, starting at the photo's folder.
  BOOL ChooseTargetFolder(HWND owner, BOOL copy, const wchar_t* startFolder, std::wstring* folder) override;
  // Runs the operation through the browser's file operations; a delete with the preview as
  // owner is confirmed in the delete dialog, which also asks before a permanent delete of a
  // file whose volume has no trash.
  BOOL RunFileOperation(HWND owner, const wchar_t* folder, const wchar_t* source, int operation) override;
};

// Text ids of the file operations.
constexpr UINT kCopyToFolderTitle = 44501;
constexpr UINT kMoveToFolderTitle = 44502;
