// SPDX-License-Identifier: GPL-3.0-or-later
// The system information report that travels with a support mail: a text of sections for
// people to read, describing the program, the operating system and the hardware, and the
// frame's operation that mails it to the support address.
#pragma once

#include <string>

#include "platform/win/types.h"

// What the report takes from the running application rather than from the system.
struct SystemReportSources {
  std::wstring programCaption;  // the main frame's window text; no line when empty
  std::wstring programPath;     // the program whose folder is listed; empty: this process's
  BOOL openGlEnabled = FALSE;
  BOOL openGl10BitEnabled = FALSE;
};

// The report as text: sections "[Name]" (an empty line before every one but the first), entry
// lines starting with a tab, lines ending in "\n". What cannot be queried is left out.
std::wstring BuildSystemReport(const SystemReportSources& sources);
// Writes the text as UTF-16LE with a byte-order mark and "\r\n" line ends; FALSE when the file
// cannot be written.
BOOL WriteReportFile(const wchar_t* path, const std::wstring& text);

// Sends the mail through the mail program, with the report attached under the display name
// when asked: the report is written to a "KLU" temporary file, mailed and deleted. No mail and
// no message when the temporary file cannot be made; message 31384 when the mail cannot be
// sent. Narrow texts are UTF-8. A wait cursor shows meanwhile.
void SendSupportMail(HWND parent, const char* recipient, const char* subject, BOOL withSystemInfo,
                     const char* displayName, const SystemReportSources& sources);
