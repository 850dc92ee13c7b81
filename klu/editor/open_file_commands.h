// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands that both editors run on the one file they show: copy it or move it into a
// folder chosen in the copy-or-move dialog, rename it through the rename dialog over its
// browser item, delete it to the trash or for good. Each runs through the browser's file
// operations, so the browser's folders and the file journal learn of it as of any other.
#pragma once

#include <functional>
#include <string>

#include "platform/win/types.h"

class CWnd;
struct IKdaItem;
struct tagKdaContext;

// Stands in for the rename dialog: given the file's item, the new full path; false to cancel.
using RenameAnswer = std::function<bool(IKdaItem*, std::wstring&)>;

// The folder chosen for the file in the copy or move dialog, with a trailing separator,
// created when missing and checked to take files (the user told over owner when not); empty
// when the file is gone, the dialog was cancelled or the folder is not ready.
std::wstring ChooseCopyMoveTarget(CWnd* owner, bool copy, const std::wstring& path);
// A copy of the file into the folder, in the background; FALSE when it did not start.
BOOL CopyOpenFile(HWND owner, const std::wstring& path, const std::wstring& folder);
// The file moved into the folder, finished on return; FALSE when it was not moved.
BOOL MoveOpenFile(HWND owner, const std::wstring& path, const std::wstring& folder);
// The file deleted to the trash, or for good; the delete dialog confirms it over owner.
BOOL DeleteOpenFile(HWND owner, const std::wstring& path, bool forGood);
// The file renamed to the name given in the rename dialog over its item of the media context
// (or by answer, when set): the new full path once renamed on disk; empty when cancelled,
// unchanged, too long or not renamed.
std::wstring RenameOpenFile(CWnd* owner, tagKdaContext* context, const std::wstring& path, const RenameAnswer& answer);
