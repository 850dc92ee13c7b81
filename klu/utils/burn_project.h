// SPDX-License-Identifier: GPL-3.0-or-later
// The burn project: a small UTF-16 XML file that describes a data disc (a list of files) or a
// video disc (a prepared folder), handed to the disc burning program on its command line.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

class CProcess;

struct BurnFileEntry {
  wchar_t szSourcePath[MAX_PATH];
  wchar_t szName[MAX_PATH];
};

struct BurnDataJob {
  std::vector<BurnFileEntry> entries;
  std::wstring strVolumeLabel;
  BOOL bSaveImage = FALSE;  // write a disc image file instead of a disc
};

struct BurnVideoJob {
  BOOL bSaveImage = FALSE;
  std::wstring strVolumeLabel;
  std::wstring strSourcePath;  // the folder with the prepared disc content
};

// The text with &, both quotes, <, >, carriage return and line feed as entities (the
// ampersand first, so entities are not escaped twice). Characters that XML cannot hold (other
// control characters, unpaired surrogates, U+FFFE and U+FFFF) become U+FFFD.
std::wstring XmlEscape(std::wstring_view text);
// ` name="value"`.
std::wstring FormatXmlIntAttribute(const wchar_t* name, int value);
std::wstring FormatXmlTextAttribute(const wchar_t* name, std::wstring_view text);

// The whole project text: data mode when a data job is given, else video mode.
std::wstring BuildBurnProjectXml(const BurnDataJob* data, const BurnVideoJob& video);
// Writes the text as UTF-16 little endian without a byte-order mark, in one write. FALSE with
// the last error when the file cannot be opened or written whole.
BOOL WriteBurnProjectFile(const std::wstring& path, const std::wstring& text);
// The burning program from the program's own folder with "filelist:" and the quoted file.
void SetUpBurnProcess(CProcess& process, const std::wstring& projectFile);
// Writes the project into a new temporary file and starts the burning program with it, not
// waiting for it. FALSE with the last error when the file cannot be made or written, or the
// program cannot be started; no project file is left behind then.
BOOL WriteBurnProjectXml(HWND owner, const BurnDataJob* data, const BurnVideoJob& video);
// The same, the started program left in the process object for a caller that waits for it.
BOOL StartBurnProject(const BurnDataJob* data, const BurnVideoJob& video, CProcess& process);
