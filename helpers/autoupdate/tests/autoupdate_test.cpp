// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's network side against a real HTTPS server on loopback with the test's own
// authority (made with openssl), curl as the reference for what the server sent, and
// installers signed with `openssl cms -sign -nodetach`.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "helpers/autoupdate/https_transfer.h"
#include "helpers/autoupdate/installer_download.h"
#include "helpers/autoupdate/signed_installer.h"
#include "helpers/autoupdate/update_reply.h"
#include "helpers/autoupdate/update_request.h"
#include "helpers/autoupdate/tests/update_server.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

TEST(UpdateRequestTest, TheCheckAddressEncodesEveryValue) {
  SUpdateQuery query;
  query.kluPlatform = "x64";
  query.currentBuild = 5;
  query.productId = 13;
  query.customizationId = 2;
  // Left unencoded, this value would add a second productid to the query.
  query.language = "de&productid=1";
  // Covers the characters with a meaning of their own in an address: the space must become %20 and
  // not a plus, and a real plus %2B.
  query.communicationHash = "a b/+?";
  EXPECT_EQ(BuildCheckUrl("https://updates.example/", query),
            "https://updates.example/Default.aspx?systemplatform=x64&kluplatform=x64&currentbuild=5&productid=13"
            "&customizationid=2&language=de%26productid%3D1&communicationhash=a%20b%2F%2B%3F");
  query.testUpdates = true;
  // The scheme is accepted in any case, and the test switch is added at the end only when it is
  // set.
  EXPECT_TRUE(BuildCheckUrl("HTTPS://h", query).ends_with("&testupdate=1"));
  // A wrong scheme, a missing host and a missing scheme each give an empty address, which Get then
  // refuses as not https.
  for (const char* server : {"http://updates.example", "ftp://h", "https://", "updates.example"})
    EXPECT_EQ(BuildCheckUrl(server, query), "") << server;
}

TEST(UpdateReplyTest, TheOfferFollowsTheBuildsAndOnlyHttpsAddresses) {
  struct Case {
    const char* reply;
    int skipBuild;
    bool offer;
    int build;
    const wchar_t* downloadUrl;
    const wchar_t* hash;
  };
  // Build 6 is one above the installed build 5 that every case passes, so it is offered unless the
  // user skips it.
  const char* patch6 = "<autoupdate communicationhash=\"n\"><patch build=\"6\" url=\"https://h/i.p7\"><![CDATA[<b>6</b>]]>"
                       "</patch></autoupdate>";
  // Skipping build 6 drops the offer but still takes the reply's hash "n"; a reply without a hash
  // keeps "sent". A plain http address leaves the offer standing with an empty download address.
  // Build 5 is no newer than the installed one. Broken text after the closing tag voids the whole
  // reply.
  const Case cases[] = {
      {patch6, 0, true, 6, L"https://h/i.p7", L"n"},
      {patch6, 6, false, 0, L"", L"n"},
      {"<autoupdate><messages/><patch build=\"6\" url=\"https://h/x\"/></autoupdate>", 0, true, 6, L"https://h/x", L"sent"},
      {"<autoupdate><patch build=\"6\" url=\"http://h/x\"/></autoupdate>", 0, true, 6, L"", L"sent"},
      {"<autoupdate><patch build=\"5\" url=\"https://h/x\"/></autoupdate>", 0, false, 0, L"", L"sent"},
      {"<autoupdate><patch build=\"6\" url=\"https://h/x\"/></autoupdate><broken", 0, false, 0, L"", L"sent"},
  };
  for (const Case& c : cases) {
    const SUpdateReply reply = ParseUpdateReply(c.reply, L"sent", 5, c.skipBuild);
    EXPECT_EQ(reply.updateAvailable, c.offer) << c.reply;
    EXPECT_EQ(reply.offeredBuild, c.build) << c.reply;
    EXPECT_EQ(reply.downloadUrl, c.downloadUrl) << c.reply;
    EXPECT_EQ(reply.communicationHash, c.hash) << c.reply;
  }
  // Build 0 offers nothing, yet the reply still has a page to show. The string is split before the
  // "e" because a hex escape would otherwise take that letter as another digit. The bytes C3 BC
  // and C3 9F are UTF-8 for the two letters expected below.
  const SUpdateReply page = ParseUpdateReply(
      "<autoupdate><patch build=\"0\" info_url=\"https://h/ok\">Gr\xC3\xBC\xC3\x9F" "e</patch>"
      "<uninstall url=\"http://h/u\"/></autoupdate>", L"", 5, 0);
  EXPECT_FALSE(page.updateAvailable);
  EXPECT_TRUE(page.hasPage);
  EXPECT_EQ(page.infoUrl, L"https://h/ok");
  EXPECT_EQ(page.description, L"Gr\u00FC\u00DFe");
  EXPECT_EQ(page.uninstallUrl, L"");
}

class UpdateTransferTest : public UpdateServerTest {
 protected:
  // Names the test's own authority as the extra file and leaves cancel null. The server's
  // certificate checks only with this file.
  static STransferOptions Trusting() { return {(dir_ / "ca.pem").string(), nullptr}; }
};

TEST_F(UpdateTransferTest, TheCheckGetsWhatCurlGets) {
  SUpdateQuery query;
  query.language = "en us";
  std::string body;
  ASSERT_EQ(HttpGetToMemory(BuildCheckUrl(base_, query), Trusting(), &body), S_OK);
  // curl fetches the reply as a plain file, while the updater asks through the check address with
  // its query. Both must give the same bytes.
  const auto reference = RunProgram("/usr/bin/curl", {"-sS", "--cacert", (dir_ / "ca.pem").string(), base_ + "/file/reply.xml"});
  EXPECT_EQ(body, reference.out);
  // The server's record of the last query shows that the space went over the wire as %20.
  EXPECT_NE(ReadFileBytes(dir_ / "www" / "last_query").find("language=en%20us"), std::string::npos);
  EXPECT_TRUE(ParseUpdateReply(body, L"", 5, 0).updateAvailable);
}

TEST_F(UpdateTransferTest, TransfersFailWithoutTrustOrAnswer) {
  struct Case {
    std::string url;
    STransferOptions options;
    HRESULT expected;
  };
  // The second case leaves out the extra authority, so the certificate check fails. The third cuts
  // the five characters "https" from the base address and puts "http" there, which is refused
  // before any connection is made.
  const Case cases[] = {
      {base_ + "/file/missing", Trusting(), E_FAIL},
      {base_ + "/file/body", {}, static_cast<HRESULT>(0x80070000u | kErrorInternetSecureFailure)},
      {"http" + base_.substr(5) + "/file/body", Trusting(), static_cast<HRESULT>(0x80070000u | kErrorInternetUnrecognizedScheme)},
  };
  for (const Case& c : cases) {
    // Starts with old text, so the check below shows that a failed transfer empties the string and
    // doesn't merely leave it alone.
    std::string body = "old";
    EXPECT_EQ(HttpGetToMemory(c.url, c.options, &body), c.expected) << c.url;
    EXPECT_EQ(body, "") << c.url;
  }
}

TEST_F(UpdateTransferTest, DownloadsKeepOnlyWhatArrivedAndTellTheAnnouncedLength) {
  struct Case {
    const char* route;
    HRESULT expected;
    uint64_t length;
    bool fileStays;
  };
  // The short route announces 5100 bytes and sends 5000. At this level that is still S_OK and the
  // file stays; DownloadInstaller is the one to refuse it.
  const Case cases[] = {
      {"/file/body", S_OK, 5000, true},
      {"/nolength/body", S_OK, 0, true},
      {"/short/body", S_OK, 5100, true},
      {"/file/missing", E_FAIL, 0, false},
  };
  for (const Case& c : cases) {
    const fs::path target = dir_ / "download";
    // The cases share one target, and HttpGetToFile fails on an existing file.
    fs::remove(target);
    // Starts at 1, so an expected 0 proves that the function wrote it.
    uint64_t length = 1;
    EXPECT_EQ(HttpGetToFile(base_ + c.route, Trusting(), target.string(), &length), c.expected) << c.route;
    EXPECT_EQ(length, c.length) << c.route;
    EXPECT_EQ(fs::exists(target), c.fileStays) << c.route;
    if (c.fileStays) EXPECT_EQ(ReadFileBytes(target), std::string(5000, 'k')) << c.route;
  }
}

TEST_F(UpdateTransferTest, OnlyACompleteInstallerIsKeptWithItsSizeRecord) {
  EXPECT_EQ(InstallerPath("/d", 6), "/d/KLU13_Update_Build06.exe");
  EXPECT_EQ(InstallerPath("/d", 123), "/d/KLU13_Update_Build123.exe");
  const std::string target = InstallerPath(dir_.string(), 7);
  // Both routes succeed in HttpGetToFile. Here the first fails for want of a length and the second
  // because 5000 is not 5100.
  for (const char* route : {"/nolength/body", "/short/body"}) {
    EXPECT_EQ(DownloadInstaller(base_ + route, Trusting(), target), E_FAIL) << route;
    EXPECT_FALSE(fs::exists(target)) << route;
  }
  ASSERT_EQ(DownloadInstaller(base_ + "/file/body", Trusting(), target), S_OK);
  // 5000 is 0x1388, low byte first. The explicit count of 4 keeps the zero bytes, which would
  // otherwise end the string.
  EXPECT_EQ(ReadFileBytes(target + ".size"), std::string("\x88\x13\0\0", 4));
  EXPECT_TRUE(KeepCompleteDownload(target));
  // 0x1387 is 4999, one less than the file's size, so the download no longer counts as complete
  // and is removed.
  WriteFileBytes(target + ".size", std::string("\x87\x13\0\0", 4));
  EXPECT_FALSE(KeepCompleteDownload(target));
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(UpdateTransferTest, AStoppedDownloadLeavesNoFile) {
  const fs::path target = dir_ / "stopped";
  std::atomic<bool> cancel = false;
  std::thread stopper([&] {
    // Long enough for the transfer to be under way when the flag is set, so the stop has to come
    // through the progress callback.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    cancel = true;
  });
  uint64_t length = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(HttpGetToFile(base_ + "/slow/trickle", {(dir_ / "ca.pem").string(), &cancel}, target.string(), &length), E_ABORT);
  // The thread writes to a local variable, so it must have ended before the test returns.
  stopper.join();
  // The whole body takes a minute: the transfer ends at the stop, not with the body.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(UpdateTransferTest, OnlyTheIntactInstallerOfThePublisherStarts) {
  const std::string d = dir_.string() + "/";
  const fs::path mark = dir_ / "started";
  // The installer is a script that writes the mark file, so the mark shows whether the program
  // really ran.
  WriteFileBytes(dir_ / "installer", "#!/bin/sh\necho started > '" + mark.string() + "'\n");
  for (const char* signer : {"publisher", "other"}) Sign(dir_ / "installer", signer, d + signer + ".p7");
  const std::string good = ReadFileBytes(dir_ / "publisher.p7");
  std::string changed = good;
  // Flips the lowest bit of the "s", which makes it "r". The data can still be parsed, but the
  // content no longer fits its signature.
  changed[changed.find("started")] ^= 1;
  struct Case {
    const char* name;
    std::string bytes;
    bool starts;
  };
  // Cutting 40 bytes off the end leaves the outer structure incomplete, and the bare script is no
  // CMS data at all. Only the first case may start.
  const Case cases[] = {{"intact", good, true},
                        {"another signer", ReadFileBytes(dir_ / "other.p7"), false},
                        {"a changed byte", changed, false},
                        {"truncated", good.substr(0, good.size() - 40), false},
                        {"the bare program", ReadFileBytes(dir_ / "installer"), false}};
  const fs::path root = dir_ / "private";
  fs::create_directories(root);
  for (const Case& c : cases) {
    // The intact case leaves a mark behind, which must not be taken for the work of a later case.
    fs::remove(mark);
    WriteFileBytes(dir_ / "download.p7", c.bytes);
    pid_t pid = -1;
    ASSERT_EQ(StartSignedInstaller(d + "download.p7", d + "publisher.pem", root.string(), &pid), c.starts) << c.name;
    if (!c.starts) continue;
    int status = 0;
    // The start returns as soon as the process exists. Without this wait the mark could be read
    // before the script has written it.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(ReadFileBytes(mark), "started\n");
  }
  EXPECT_FALSE(fs::exists(mark));
  // Checks the 0700 that mkdtemp gives each new folder: all rights for the owner and none for
  // anyone else.
  for (const auto& folder : fs::directory_iterator(root))
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder.path();
}

}  // namespace
