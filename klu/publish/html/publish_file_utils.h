// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers of the HTML publisher: folder trees made, deleted and copied, whole files read
// and written, numbers and colours read from texts.
#pragma once

#include <string>

#include "platform/win/types.h"

// Creates the folder with every missing level above it; FALSE only when something other than
// a folder is in the way afterwards.
BOOL CreateFolderTree(const std::wstring& path);
// Deletes everything in the folder, then the folder, never following a link (a link is
// removed, not what it points at). Refuses empty, relative and root paths. Failures are
// ignored: what cannot be removed stays.
void DeleteFolderTree(const std::wstring& path);
// Copies every file and folder of the source into the target, creating folders, overwriting
// files and keeping files only the target has. Links in the source are skipped.
void CopyFolderTree(const std::wstring& source, const std::wstring& target);

// Creates or truncates the file and writes the bytes; TRUE on success.
BOOL WriteTextFile(const std::wstring& path, const std::string& text);
// The whole file in blocks of 1,024 bytes, each kept up to its first zero byte; FALSE (and the
// text untouched) when the file cannot be opened.
BOOL ReadTextFile(const std::wstring& path, std::string& text);
std::string ReadTextFile(const std::wstring& path);
// The same block reading over an open descriptor, which stays open.
std::string LoadFileBytes(int fd);

// The bytes decoded from the code page up to the first zero character; empty when they cannot
// be decoded.
std::wstring DecodeText(const std::string& bytes, UINT codePage);
// The text up to its first zero character encoded in the code page; empty on failure.
std::string EncodeText(const std::wstring& text, UINT codePage);

// "#RRGGBB" as a colour with red in the low byte, "0x.." as hexadecimal, anything else as
// decimal; 0 for an empty text.
int ParseColorOrNumber(const std::wstring& text);
// The text read as a decimal number with a point; 0 when it is none.
double ParseDouble(const std::wstring& text);
// The settings' forms of the two readers above.
int ParseIntValue(const std::wstring& text);
double ParseRealValue(const std::wstring& text);
