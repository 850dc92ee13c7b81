// SPDX-License-Identifier: GPL-3.0-or-later
// What both multipage TIFF dialogs do alike: the question before a file is replaced, the wait
// cursor over a write, and the messages that name files not read or not written.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

class CSpinEdit;
class CWnd;

inline constexpr UINT kOverwriteQuestionText = 31373;  // %s: the file
inline constexpr UINT kFileNotWrittenText = 30506;     // %1: the file
inline constexpr UINT kFileNotReadText = 30505;        // %s: the file
// The progress windows' lines: "%s" takes the counter.
inline constexpr UINT kReadingProgressText = 30745, kWritingProgressText = 30747;

// IDOK when no file has the path; else the answer (IDYES, IDNO or IDCANCEL) to the question,
// shown over the application's main window, or over `owner` without one.
int AskOverwrite(HWND owner, const std::wstring& path);

// Says that the file could not be written.
void ReportNotWritten(HWND owner, const std::wstring& path);
// Says that the files could not be read, one a line; nothing without files.
void ReportNotRead(HWND owner, const std::vector<std::wstring>& files);

// An integer setting of the key as stored, not clamped.
int LoadSettingInt(const wchar_t* key, const wchar_t* name, int def);

// The dialog's edit control of the id made a spin edit with the range, step 1 and the format.
void SetupSpinEdit(CSpinEdit& spin, CWnd* dialog, int id, float minimum, float maximum, const wchar_t* format);
// The spin edit's value rounded to an integer.
int SpinInteger(CSpinEdit& spin);

// The wait cursor while the scope lasts.
class WaitCursorScope {
 public:
  WaitCursorScope();
  ~WaitCursorScope();
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;

 private:
  HCURSOR previous_;
};
