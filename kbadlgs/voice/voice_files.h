// SPDX-License-Identifier: GPL-3.0-or-later
// The file helpers of voice notes: the note's name beside a photo and file streams opened
// under the file-sync sections. The JPEG name test of the notes' callers is the application
// utilities' IsJpegFileName (klu/utils/path_helpers.h), which the library links.
#pragma once

#include "platform/win/types.h"

struct tagSTREAMCB;

// The path with its extension replaced by ".wav" (appended to a path without one), as a new
// string freed with delete[]; null for a null or empty path.
wchar_t* GetVoiceNoteFileName(const wchar_t* path);
// A non-empty path naming an existing file that is not a folder.
BOOL FileExistsNonEmptyPath(const wchar_t* path);

// Open a file as a stream: a mode without 'r' or with '+' writes, in the file-sync write
// section (unless `no_lock`) and denying all other access; any other mode reads, in the
// read section, denying writers. 1, or 0 (the section left again) when the file cannot be
// opened.
BOOL OpenFileStreamA(const char* name, const char* mode, tagSTREAMCB* stream, BOOL no_lock);
BOOL OpenFileStreamW(const wchar_t* name, const wchar_t* mode, tagSTREAMCB* stream, BOOL no_lock);
// Closes the file, leaves the file-sync section unless `no_lock`, and clears the record.
void CloseFileStream(tagSTREAMCB* stream, BOOL no_lock);
