// SPDX-License-Identifier: GPL-3.0-or-later
// Web addresses from the properties dialog reach a recording stand-in of the desktop's opener as
// its one argument; anything that is not an http or https page never reaches it.
#include "kbadlgs/properties/web_address.h"

#include <gtest/gtest.h>

#include "klu/utils/tests/recording_opener.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/styles.h"
#include "platform/win/text.h"

namespace {

using OpenWebAddressTest = kelvo::test::RecordingOpenerTest;

TEST_F(OpenWebAddressTest, WebPagesOpenAsOneArgumentAndNothingElseOpens) {
  for (const wchar_t* address : {L"https://maps.example.org/?q=48.1%2C11.5&t=a b;c$(x)'\"", L"HTTP://example.org/",
                                 L"https://example.org/caf\u00e9"}) {
    EXPECT_GT(OpenWebAddress(address, SW_SHOWNORMAL), 32) << kp::WideToUtf8(address);
    EXPECT_EQ("1|" + kp::WideToUtf8(address), Opened());
  }
  for (const wchar_t* address :
       {L"mailto:a@example.org", L"file:///etc/passwd", L"/usr/bin/xterm", L"--help", L"javascript:alert(1)",
        L"ftp://example.org", L"", L"http:", L"https://", L"httpx://a", L" https://example.org"}) {
    EXPECT_EQ(SE_ERR_NOASSOC, OpenWebAddress(address, SW_SHOWNORMAL)) << kp::WideToUtf8(address);
  }
  EXPECT_EQ(SE_ERR_NOASSOC, OpenWebAddress(nullptr, SW_SHOWNORMAL));
  EXPECT_FALSE(AnythingOpened()) << "no refused address reached the opener";
}

}  // namespace
