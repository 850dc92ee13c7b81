// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/user_stubs.h"
#include "platform/win/errors.h"

namespace {

TEST(UserStubs, FindWindowFindsNoWindow) {
  // A stale error is planted so that the reset to ERROR_SUCCESS can be seen.
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(FindWindowW(L"KelvoMain", nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(FindWindowA(nullptr, "Kelvo"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

TEST(UserStubs, MessageBoxWritesOneLineToStderr) {
  // A null caption becomes "Error" and a null text prints as empty; line breaks inside the text
  // stay as they are.
  struct Case {
    const wchar_t* text;
    const wchar_t* caption;
    const char* line;
  } const cases[] = {
      {L"Disk full", L"Export", "Export: Disk full\n"},
      {L"Cannot load module", nullptr, "Error: Cannot load module\n"},
      {L"First line\r\nSecond\n\nThird", L"Notice", "Notice: First line\r\nSecond\n\nThird\n"},
      {L"Gr\u00fc\u00dfe \u65e5\u672c", L"\u00c9", "\u00c9: Gr\u00fc\u00dfe \u65e5\u672c\n"},
      {nullptr, L"Empty", "Empty: \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, c.text, c.caption, MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
  }
  testing::internal::CaptureStderr();
  // The literal is split because "e" is a hex digit and would otherwise extend the \x9f escape.
  EXPECT_EQ(MessageBoxA(nullptr, "Stra\xc3\x9f" "e\nfehlt", nullptr, MB_ICONHAND), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Stra\xc3\x9f" "e\nfehlt\n");
}

TEST(UserStubs, MessageBoxAnswersAsDeclined) {
  // Cancel wins where offered, then No or Abort; default-button flags do not alter the answer.
  struct Case {
    UINT type;
    int answer;
  } const cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON1, IDCANCEL},
      {MB_YESNOCANCEL, IDCANCEL},
      {MB_RETRYCANCEL, IDCANCEL},
      {MB_CANCELTRYCONTINUE | MB_ICONWARNING, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDNO},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Continue?", "Question", c.type), c.answer);
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace
