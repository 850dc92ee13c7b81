// SPDX-License-Identifier: GPL-3.0-or-later
// What the window layer does around web pages without an engine: the JSON texts that carry
// outside text into scripts and answers back, which addresses count as the suite's own, and
// the bounded wait inside the message loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/host_null.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/ui/web_page.h"
#include "platform/win/clock.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace {

using kp::ui::IsOwnContent;
using kp::ui::JsonMemberText;
using kp::ui::JsonString;
using kp::ui::ParseJsonString;

TEST(WebPageJson, TextsSurviveTheTripThroughAScript) {
  for (const std::wstring text : {std::wstring(L""), std::wstring(L"plain"), std::wstring(L"quote \" and \\ slash"),
                                  std::wstring(L"lines\r\n\tand \u2028 separators"), std::wstring(L"</script><b>"),
                                  std::wstring(L"\u00e9\u4e2d \U0001F600")}) {
    const std::wstring json = JsonString(text);
    EXPECT_EQ(json.find_first_of(L"<>\n\r\u2028"), std::wstring::npos) << json;
    EXPECT_EQ(ParseJsonString(json), text);
  }
  EXPECT_EQ(ParseJsonString(L"\"\\ud83d\\ude00\""), std::wstring(L"\U0001F600"));
  EXPECT_FALSE(ParseJsonString(L"null"));
  EXPECT_FALSE(ParseJsonString(L"\"a\"b\""));
  EXPECT_FALSE(ParseJsonString(L"\"\\u12\""));
}

TEST(WebPageJson, MembersAreReadAtTheObjectsTopLevel) {
  const std::wstring object = L"{\"inner\":{\"latNum\":1.5},\"latNum\":49.5, \"lonNum\" : 17,\"name\":\"a,b}\"}";
  EXPECT_EQ(JsonMemberText(object, L"latNum"), std::wstring(L"49.5"));
  EXPECT_EQ(JsonMemberText(object, L"lonNum"), std::wstring(L"17"));
  EXPECT_EQ(JsonMemberText(object, L"name"), std::wstring(L"\"a,b}\""));
  EXPECT_FALSE(JsonMemberText(object, L"missing"));
  EXPECT_FALSE(JsonMemberText(L"[1,2]", L"latNum"));
}

TEST(WebPageTrust, OnlyTheSuitesOwnAddressesAreTrusted) {
  const std::string data = std::getenv("XDG_DATA_HOME");
  const std::wstring own = L"file://" + std::wstring(data.begin(), data.end()) + L"/kelvo/pages/a.html";
  const std::wstring outside = L"file://" + std::wstring(data.begin(), data.end()) + L"/kelvo/../other/a.html";
  const struct {
    std::wstring url;
    bool own;
  } cases[] = {
      {L"about:blank", true},          {L"res://klures.res/empty.htm", true}, {L"RES://x/1", true},
      {L"memimg://PreviewImage", true}, {L"action://SavePDS/x", true},        {L"menu://3", true},
      {own, true},                      {outside, false},                     {L"file:///etc/passwd", false},
      {L"http://127.0.0.1/", false},    {L"https://example.org/", false},     {L"javascript:alert(1)", false},
      {L"about:blank#x", false},        {L"data:text/html,x", false},
  };
  for (const auto& one : cases) EXPECT_EQ(IsOwnContent(one.url), one.own) << kp::WideToUtf8(one.url);
  kp::ui::TrustContentFolder(L"/srv/pages");
  EXPECT_TRUE(IsOwnContent(L"file:///srv/pages/a%20b.html"));
  EXPECT_FALSE(IsOwnContent(L"file:///srv/pagesX/a.html"));
}

bool g_fired = false;

void Fired(HWND, UINT, UINT_PTR, DWORD) { g_fired = true; }

TEST(WebPageWait, DispatchesMessagesUntilDoneAndGivesUpAtTheDeadline) {
  kp::ui::null_host::Scope host;
  // A timer's message is dispatched inside the wait, and the wait sees what it did.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, Fired);
  ASSERT_NE(timer, 0u);
  EXPECT_TRUE(kp::ui::WaitWithMessages([] { return g_fired; }, 1000));
  KillTimer(nullptr, timer);
  // An answer that never comes ends the wait at its deadline.
  const ULONGLONG before = GetTickCount64();
  EXPECT_FALSE(kp::ui::WaitWithMessages([] { return false; }, 200));
  EXPECT_GE(GetTickCount64() - before, 200u);
}

}  // namespace
