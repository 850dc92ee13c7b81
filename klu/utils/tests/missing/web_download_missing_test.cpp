// SPDX-License-Identifier: GPL-3.0-or-later
// The downloads without libcurl (the loader pointed at a file name that does not exist before
// any download): the transfer library does not load, and a download from a server that answers
// fails as a refused protocol, without the library ever mapped. Its own program, since a library
// found missing stays so for the rest of a process.
#include <gtest/gtest.h>
#include <curl/curl.h>

#include <string>

#include "klu/utils/tests/loopback_server.h"
#include "klu/utils/web_download.h"
#include "platform/win/library_functions.h"
#include "tests/support/test_support.h"

namespace {

class MissingCurl : public ::testing::Environment {
 public:
  void SetUp() override { kp::ReplaceLibraryFileForTests(L"" KLU_CURL_FILE, L"libkelvo-absent-library.so"); }
};
::testing::Environment* const kMissing = ::testing::AddGlobalTestEnvironment(new MissingCurl);

TEST(WebDownloadWithoutCurl, TheTransferLibraryIsNotPresentAndNoDownloadStarts) {
  klu::test::LoopbackServer server;
  ASSERT_TRUE(klu::test::StartTestWebServer(server, kelvo::test::TempRoot()));
  EXPECT_FALSE(LoadWinInet());
  klu::web::HttpGetOptions options;
  options.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/hits";
  options.agent = "x";
  const klu::web::HttpGetResult result = klu::web::HttpGet(options);
  EXPECT_FALSE(result.Succeeded());
  EXPECT_EQ(result.transfer_error, CURLE_UNSUPPORTED_PROTOCOL);
  BYTE* data = nullptr;
  int size = -1;
  EXPECT_FALSE(klu::web::HttpGetToMemoryAt(L"127.0.0.1", static_cast<unsigned>(server.port()), L"/hits", nullptr,
                                           nullptr, FALSE, &data, &size));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_FALSE(kelvo::test::SharedObjectMapped(KLU_CURL_FILE));
}

}  // namespace
