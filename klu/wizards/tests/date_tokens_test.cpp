// SPDX-License-Identifier: GPL-3.0-or-later
// Date tokens of folder templates expanded for one date.
#include "klu/wizards/date_tokens.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// All fields but the year have one digit, so a lost leading zero would show: month 3 must give 03.
SYSTEMTIME Date() {
  SYSTEMTIME date{};
  date.wYear = 2026;
  date.wMonth = 3;
  date.wDay = 7;
  date.wHour = 9;
  date.wMinute = 5;
  date.wSecond = 4;
  return date;
}

TEST(DateTokens, TokensBecomeTheDateAndTheFolderEndsInASeparator) {
  struct Case {
    const wchar_t* path;
    const wchar_t* expanded;
  };
  const Case cases[] = {
      {L"/photos/{Y}-{M}-{D}", L"/photos/2026-03-07/"},
      {L"/photos/{Y}/{M}{D}/", L"/photos/2026/0307/"},
      {L"{h}.{m}.{s}", L"09.05.04/"},
      // Tokens are case-sensitive, unknown ones and the counter stay.
      {L"/p/{y}{X}{C}-{D}", L"/p/{y}{X}{C}-07/"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    // Expansion works in place, so each literal is first copied into a writable buffer.
    wchar_t path[MAX_PATH];
    wcscpy(path, c.path);
    EXPECT_TRUE(ExpandDateTokens(path, Date())) << c.path;
    EXPECT_STREQ(path, c.expanded) << c.path;
  }
}

TEST(DateTokens, AFolderTooLongForAPathIsRefusedNotCut) {
  // These 256 characters fit a MAX_PATH of 260. Each {Y} grows from three characters to four,
  // giving 259; the added separator makes 260 and leaves no room for the terminator.
  std::wstring long_path = L"/" + std::wstring(245, L'a') + L"/{Y}{Y}{Y}";
  wchar_t path[MAX_PATH];
  wcscpy(path, long_path.c_str());
  EXPECT_FALSE(ExpandDateTokens(path, Date()));
  EXPECT_EQ(std::wstring(path), long_path);
}

}  // namespace
