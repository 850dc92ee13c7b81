// SPDX-License-Identifier: GPL-3.0-or-later
// Files on the clipboard (a CF_HDROP block: a 20-byte header and wide file names, each ended
// by a zero, the list by a second zero) and whether the clipboard holds an image. A list of
// texts in that form, a multi-string, is also how the files deleted at exit compare with it.
#pragma once

#include "platform/win/types.h"

// Empties the clipboard and puts the files of the multi-string there; TRUE when every step
// succeeded.
BOOL PutFilesOnClipboard(const wchar_t* files);
// A new[] copy of the clipboard's file list (the caller deletes it with delete[]), or null when
// the clipboard holds none in the form this program writes (wide names, list offset 20). The
// list is copied while the clipboard is open and never read past the block: a list whose
// terminators do not lie inside the block gives none.
wchar_t* GetClipboardFileList();
// TRUE when a text of the first multi-string equals (case-sensitive) a text of the second.
BOOL MultiStringContains(const wchar_t* list, const wchar_t* other);
// With `size`: TRUE when the clipboard's image (CF_DIB, else CF_BITMAP) is at least one pixel
// wide and high, with its size. Without: whether an image is there at all.
BOOL GetClipboardImageSize(SIZE* size);
