// SPDX-License-Identifier: GPL-3.0-or-later
// The file helpers of voice notes: the note's name beside a photo and file streams opened
// under the file-sync sections. The JPEG name test of the notes' callers is the application
// utilities' IsJpegFileName (klu/utils/path_helpers.h), which the library links.
#pragma once

#include <memory>
#include <string>

#include "kbadlgs/voice/wave_file_text.h"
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

// A new empty file made exclusively (never one that existed) in the user's 0700 runtime
// folder, named "kim", a number and the extension; empty when none can be made.
std::wstring CreatePrivateSoundFile(const wchar_t* extension);
// The sound of a file ("rb"); null when the file cannot be opened or holds no sound.
std::unique_ptr<CWaveFileText> ReadSoundFile(const wchar_t* path);
// Writes the sound as the file, replaced whole (kp::ReplaceFileContent: an old file's
// permissions kept), so a failed write leaves the old file as it was. False when the sound
// cannot be written or the file cannot be replaced; nothing is left behind then.
bool WriteSoundFile(CWaveFileText& sound, const wchar_t* path);
