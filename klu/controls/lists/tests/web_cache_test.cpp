// SPDX-License-Identifier: GPL-3.0-or-later
// The web cache against a server this test starts on loopback: two look-ups of one address
// make one download and the picture decodes; failed answers are stored once; a stopped
// download stores nothing and is requested again later.
#include "klu/controls/lists/web_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "kba/kim.h"
#include "kba/runtime.h"
#include "klu/utils/tests/loopback_server.h"
#include "klu/utils/web_download.h"
#include "tests/support/test_support.h"

namespace {

// TakeFinished is protected, so the test reaches it through this subclass. The workers never call
// OnDownloadsFinished; each test calls it on its own thread, so the vector needs no lock.
class TestCache : public CWebCache {
 public:
  void OnDownloadsFinished() override {
    for (const SWebCacheItem& item : TakeFinished()) finished.push_back(item.address);
  }
  std::vector<std::wstring> finished;
};

// Tests the condition before looking at the clock, then every 20 milliseconds, and gives up after
// about 20 seconds. The steady clock keeps the limit independent of changes to the system time.
bool WaitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class WebCacheTest : public testing::Test {
 protected:
  // The picture must exist before a test asks for it, so it is made before the server starts on
  // its directory. The caches are locals of the test bodies, so their workers are joined before
  // TearDown and before the server goes.
  void SetUp() override {
    KbaInit();
    dir_ = kelvo::test::MakeTempDir("served");
    ASSERT_EQ(0, kelvo::test::RunProgram("/usr/bin/convert", {"-size", "8x6", "xc:#C04020", (dir_ / "red.png").string()})
                     .exit_code);
    ASSERT_TRUE(klu::test::StartTestWebServer(server_, dir_));
  }
  void TearDown() override { KbaDone(); }
  // Widens the path byte by byte, which is right for ASCII paths only.
  std::wstring Address(const std::string& path) const {
    return L"http://127.0.0.1:" + std::to_wstring(server_.port()) + std::wstring(path.begin(), path.end());
  }
  // Reads one of the server's counters, sent as decimal text. It calls HttpGet directly, because
  // the cache would store the first count and repeat it. The comparisons of /hits rely on this
  // query not being counted itself.
  int Asked(const std::string& path) {
    const auto answer = klu::web::HttpGet({.url = "http://127.0.0.1:" + std::to_string(server_.port()) + path});
    return std::atoi(std::string(answer.body.begin(), answer.body.end()).c_str());
  }
  // Looks the address up until its result is stored.
  static SWebCacheItem Stored(TestCache& cache, const std::wstring& address) {
    // Each look-up that is still pending also tries to start a worker, so polling moves the queue
    // along. After a timeout the item comes back with its defaults and the test goes on with a
    // recorded failure.
    SWebCacheItem item;
    EXPECT_TRUE(WaitFor([&] { return cache.GetItem(address.c_str(), item) == S_OK; })) << "no result";
    return item;
  }

  std::filesystem::path dir_;
  klu::test::LoopbackServer server_;
};

TEST_F(WebCacheTest, TwoLookUpsMakeOneDownloadAndThePictureDecodes) {
  TestCache cache;
  const std::wstring address = Address("/image/red.png");
  // Differs from the first address in the scheme and in a path segment, yet must find the same
  // stored result.
  const std::wstring other_case = Address("/IMAGE/red.png").replace(0, 4, L"HTTP");
  SWebCacheItem item;
  EXPECT_EQ(E_PENDING, cache.GetItem(address.c_str(), item));
  EXPECT_EQ(E_PENDING, cache.GetItem(address.c_str(), item)) << "in progress, not queued again";
  item = Stored(cache, address);
  EXPECT_EQ(200u, item.status);
  EXPECT_EQ(0u, item.error);
  EXPECT_EQ(kelvo::test::ReadFileBytes(dir_ / "red.png"), std::string(item.body, item.body + item.size));
  ASSERT_TRUE(WaitFor([&] { return cache.RunningWorkers() == 0; }));
  cache.OnDownloadsFinished();
  EXPECT_EQ(std::vector<std::wstring>{address}, cache.finished);
  HIMAGE image = 0;
  EXPECT_EQ(S_OK, cache.LoadImage(address.c_str(), &image));
  ASSERT_NE(0u, image);
  EXPECT_EQ(8, KIMWidth(image));
  KIMDeleteImage(image);
  EXPECT_EQ(S_OK, cache.GetItem(other_case.c_str(), item)) << "addresses are compared without case";
  EXPECT_TRUE(CWebCache::SameAddress(L"http://h/Ärger/ΣΕΛ.png", L"http://h/ärger/σελ.png")) << "beyond ASCII too";
  // The server's own count covers the two early look-ups, the polling, the decoding and the
  // look-up in other letter case.
  EXPECT_EQ(1, Asked("/imagehits/red.png"));
  EXPECT_EQ(E_INVALIDARG, cache.GetItem(L"", item));
}

TEST_F(WebCacheTest, FailedAnswersAreStoredOnceAndDecodeToNothing) {
  TestCache cache;
  struct Case {
    std::string path;
    DWORD status;
    bool error;
    DWORD size;
  } const cases[] = {
      {"/status/404", 404, false, 0},
      {"/cut", 200, true, 0},          // fewer bytes than announced
      {"/nolen/5000", 200, false, 5000},  // without a length the body is read whole
  };
  for (const Case& c : cases) {
    const SWebCacheItem item = Stored(cache, Address(c.path));
    EXPECT_EQ(c.status, item.status) << c.path;
    EXPECT_EQ(c.error, item.error != 0) << c.path;
    EXPECT_EQ(c.size, item.size) << c.path;
    EXPECT_EQ(c.size != 0, item.body != nullptr) << c.path;
    // Starts non-zero so that the check for 0 below proves LoadImage clears it on failure. The
    // first two cases fail for want of a body, the third because its 5000 bytes do not decode.
    HIMAGE image = 1;
    EXPECT_EQ(E_FAIL, cache.LoadImage(Address(c.path).c_str(), &image)) << c.path;
    EXPECT_EQ(0u, image);
  }
  // With no answer at all the status stays 0 and the error alone tells of the failure.
  const SWebCacheItem refused = Stored(cache, L"http://127.0.0.1:1/none");
  EXPECT_EQ(0u, refused.status);
  EXPECT_NE(0u, refused.error);
  const int asked = Asked("/hits");
  for (const Case& c : cases) Stored(cache, Address(c.path));
  EXPECT_EQ(asked, Asked("/hits")) << "nothing was asked again";
}

TEST_F(WebCacheTest, AStoppedDownloadStoresNothingAndIsRequestedAgain) {
  TestCache cache;
  const std::wstring address = Address("/stall");
  const int before = Asked("/hits");
  SWebCacheItem item;
  EXPECT_EQ(E_PENDING, cache.GetItem(address.c_str(), item));
  // Stopping before the request reached the server would merely empty the queue; waiting for the
  // count to rise makes sure that a running transfer is stopped.
  ASSERT_TRUE(WaitFor([&] { return Asked("/hits") > before; })) << "the download began";
  cache.StopDownloads();
  // The 20 second limit is shorter than the stall, so the worker can end in time only by being
  // cancelled. Its end also takes the address off the in-progress list, without which the next
  // look-up would not queue it again.
  ASSERT_TRUE(WaitFor([&] { return cache.RunningWorkers() == 0; })) << "the body stalls for a minute";
  cache.OnDownloadsFinished();
  EXPECT_TRUE(cache.finished.empty());
  const int asked = Asked("/hits");
  EXPECT_EQ(E_PENDING, cache.GetItem(address.c_str(), item)) << "nothing was stored";
  EXPECT_TRUE(WaitFor([&] { return Asked("/hits") > asked; })) << "downloaded again";
  cache.StopDownloads();
}

}  // namespace
