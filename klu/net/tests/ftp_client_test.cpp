// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP client against a real FTP server on loopback: the login and its log (never a
// password), folders, renames and deletes, uploads and downloads over passive data connections
// compared byte for byte (curl as the second client), the server's odd replies, a wrong
// password, a dropped connection, a cancel, and names that would smuggle in a command.
#include "klu/net/ftp_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/runtime.h"
#include "klu/net/tests/ftp_test_server.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "klu/utils/tests/test_proxies.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;
using klu::test::kFtpPassword;
using klu::test::kFtpUser;
using klu::test::LoopbackServer;
using klu::test::ReportRecorder;

// Bytes that differ from piece to piece, of a length that fills no whole piece.
std::string Pattern(size_t length) {
  std::string bytes(length, '\0');
  // Without the second term the bytes would repeat every 251. The term adds one after each 4093
  // bytes, so a lost, doubled or swapped piece shows: byte 0 is 0, while byte 4096 is (28672 + 1)
  // % 251 = 59. The values run from 0 to 250 and so include zero, CR and LF, which a transfer in
  // text mode could change.
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + i / 4093) % 251);
  return bytes;
}

// Looks the expected message up by its number, so the tests don't depend on its wording.
std::string Text(UINT id) { return kp::WideToUtf8(LoadText(id)); }

class FtpClientTest : public testing::Test {
 protected:
  // GoogleTest constructs the members before SetUp and destroys them after TearDown, so the
  // constructors run before KbaInit and the destructors after KbaDone.
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }

  // Starts the server with the options and logs the client in.
  bool Serve(const std::vector<std::string>& options = {}) {
    if (!klu::test::StartFtpServer(server_, root_, options)) return false;
    // The callback has to be set before Connect, or the greeting and the login would be missing
    // from the reports that the tests search.
    client_.SetCallback(&ReportRecorder::Record, &reports_);
    return client_.Connect(0, 0, "", 0, "", "", "127.0.0.1", server_.port(), kFtpUser, kFtpPassword, "");
  }

  bool Upload(const std::string& name, const std::string& bytes) {
    if (!client_.OpenFileTransfer(name, "STOR")) return false;
    int written = 0;
    const bool sent = client_.WriteFileData(bytes.data(), static_cast<int>(bytes.size()), written);
    // CloseFileTransfer stands first in the condition, so the transfer is closed even when sending
    // failed. The byte count is compared as well, so that a short write doesn't pass for an
    // upload.
    return client_.CloseFileTransfer() && sent && written == static_cast<int>(bytes.size());
  }

  // Reads the data connection in small blocks until the server closes it.
  bool Download(const std::string& verb, const std::string& name, std::string& bytes) {
    bytes.clear();
    if (!client_.OpenFileTransfer(name, verb)) return false;
    char block[1024];
    // The starting 1 only lets the loop begin. A successful read of 0 bytes means that the server
    // closed the data connection; it appends nothing and ends the loop.
    for (int got = 1; got > 0;) {
      if (!client_.ReadFileData(block, sizeof block, got)) return false;
      bytes.append(block, static_cast<size_t>(got));
    }
    return client_.CloseFileTransfer();
  }

  // What curl, as the second client, fetches from the server.
  std::string FetchWithCurl(const std::string& path) {
    const fs::path out = fs::path(kelvo::test::MakeTempDir("curl")) / "fetched";
    // With -s and -S curl shows no progress but still prints errors, which the check below adds to
    // its message. The limit of 60 seconds keeps a stalled server from hanging the test.
    const auto run = kelvo::test::RunProgram(
        "/usr/bin/curl", {"-s", "-S", "--max-time", "60", "-o", out.string(),
                          "ftp://" + std::string(kFtpUser) + ":" + kFtpPassword + "@127.0.0.1:" +
                              std::to_string(server_.port()) + "/" + path});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return ReadFileBytes(out);
  }

  const KluLanguageModule texts_;
  const fs::path root_ = kelvo::test::MakeTempDir("ftproot");
  LoopbackServer server_;
  ReportRecorder reports_;
  // Declared last and therefore destroyed first, while the recorder whose address Serve gave to
  // the callback, the server and the language module still exist.
  CFTPClient2 client_;
};

TEST_F(FtpClientTest, LogsInAfterTheWholeGreetingAndTheLogNeverShowsThePassword) {
  ASSERT_TRUE(Serve({"--long-greeting"})) << reports_.Joined();
  EXPECT_TRUE(client_.IsConnected());
  const std::string log = reports_.Joined();
  // The log marks received lines with "<" and sent ones with ">". In a multi-line FTP reply, the
  // code and a dash announce more lines, and the code and a space end the reply; here that last
  // line has no text.
  const size_t inner = log.find("<220-It goes on here,\n");
  const size_t last = log.find("<220 \n");
  const size_t user = log.find(">USER " + std::string(kFtpUser) + "\n");
  ASSERT_NE(inner, std::string::npos) << log;
  EXPECT_LT(inner, last) << "a continuation line with the code and a dash does not end the greeting";
  EXPECT_LT(last, user) << "USER goes out only after the greeting's last line";
  EXPECT_NE(log.find(">PASS *****\n"), std::string::npos) << log;
  EXPECT_NE(log.find("FTP: ftp://" + std::string(kFtpUser) + ":***@127.0.0.1:" + std::to_string(server_.port())),
            std::string::npos)
      << log;
  // The two checks above find the masked forms, five stars after PASS and three in the address.
  // This one covers the rest of the log.
  EXPECT_EQ(log.find(kFtpPassword), std::string::npos) << log;
}

TEST_F(FtpClientTest, AWrongPasswordIsALoginErrorAndLeavesTheClientDisconnected) {
  ASSERT_TRUE(klu::test::StartFtpServer(server_, root_));
  // Serve would log in with the right password, so server, callback and login are set up one by
  // one here.
  client_.SetCallback(&ReportRecorder::Record, &reports_);
  EXPECT_FALSE(client_.Connect(0, 0, "", 0, "", "", "127.0.0.1", server_.port(), kFtpUser, "wrong", ""));
  EXPECT_FALSE(client_.IsConnected());
  EXPECT_NE(reports_.Joined().find(Text(30644)), std::string::npos) << reports_.Joined();

  // The same refusal through the plain client: Login throws an exception with a code, where
  // Connect above returned false and reported a text.
  CFTPClient plain;
  try {
    plain.Login(0, 0, "", 0, "", "", "127.0.0.1", server_.port(), kFtpUser, "wrong", "");
    ADD_FAILURE() << "a refused login throws";
  } catch (const CFTPClient::CFTPErrorException& error) {
    EXPECT_EQ(error.code, CFTPClient::kErrorLogin);
  }
}

TEST_F(FtpClientTest, NoServerListeningIsAConnectError) {
  client_.SetCallback(&ReportRecorder::Record, &reports_);
  EXPECT_FALSE(client_.Connect(0, 0, "", 0, "", "", "127.0.0.1", LoopbackServer::FreePort(), kFtpUser, "x", ""));
  EXPECT_NE(reports_.Joined().find(Text(30640)), std::string::npos) << reports_.Joined();
}

TEST_F(FtpClientTest, UploadsAndDownloadsKeepEveryByte) {
  ASSERT_TRUE(Serve());
  // Sizes around the piece size of the data connection, and an empty file.
  for (const size_t size : {size_t{0}, size_t{4096}, size_t{200003}}) {
    SCOPED_TRACE(size);
    const std::string bytes = Pattern(size);
    const std::string name = "up" + std::to_string(size) + ".bin";
    ASSERT_TRUE(Upload(name, bytes)) << reports_.Joined();
    EXPECT_EQ(ReadFileBytes(root_ / name), bytes);
    // Three independent looks at the upload: the file on disk, curl's download and the client's
    // own. An error that the client made alike in both directions would cancel out in its own
    // round trip, but not in the other two.
    EXPECT_EQ(FetchWithCurl(name), bytes);
    std::string back;
    ASSERT_TRUE(Download("RETR", name, back));
    EXPECT_EQ(back, bytes);
  }
}

TEST_F(FtpClientTest, MakesRenamesAndDeletesOnTheServer) {
  ASSERT_TRUE(Serve());
  ASSERT_TRUE(client_.SendCommand("MKD album"));
  EXPECT_TRUE(fs::is_directory(root_ / "album"));
  ASSERT_TRUE(client_.SendCommand("CWD album"));
  ASSERT_TRUE(Upload("first.jpg", "jpeg bytes"));
  EXPECT_EQ(ReadFileBytes(root_ / "album/first.jpg"), "jpeg bytes");
  // SendCommand returns true for 2xx replies only. RNFR succeeds with an intermediate 3xx, so its
  // false is no failure here and the reply class tells the difference. RNTO has to be the very
  // next command, since it completes the rename.
  EXPECT_FALSE(client_.SendCommand("RNFR first.jpg")) << "RNFR is answered 350, which is no 2xx";
  EXPECT_EQ(client_.ReplyClass(), 3);
  ASSERT_TRUE(client_.SendCommand("RNTO second.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "album/first.jpg"));
  EXPECT_EQ(ReadFileBytes(root_ / "album/second.jpg"), "jpeg bytes");
  std::string listing;
  ASSERT_TRUE(Download("LIST", "", listing));
  // The space before the name and the line end after it pin the whole last column, so a longer
  // name that merely contains this one doesn't match.
  EXPECT_NE(listing.find(" second.jpg\r\n"), std::string::npos) << listing;
  ASSERT_TRUE(client_.SendCommand("DELE second.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "album/second.jpg"));
  // The folder is emptied and left before RMD, because a server may refuse to remove a folder that
  // has entries or is the current one.
  ASSERT_TRUE(client_.SendCommand("CWD .."));
  ASSERT_TRUE(client_.SendCommand("RMD album"));
  EXPECT_FALSE(fs::exists(root_ / "album"));
  EXPECT_FALSE(client_.SendCommand("DELE missing.jpg")) << "a 550 reply is a failure";
  EXPECT_TRUE(client_.IsConnected());
}

TEST_F(FtpClientTest, TheDataConnectionGoesToTheServerWhateverAddressPasvNames) {
  // A documentation address that no machine here has.
  ASSERT_TRUE(Serve({"--pasv-address", "203.0.113.9"}));
  // The upload can succeed only if the client takes the port from the reply and keeps the host of
  // its control connection.
  ASSERT_TRUE(Upload("kept.bin", Pattern(5000))) << reports_.Joined();
  EXPECT_EQ(ReadFileBytes(root_ / "kept.bin"), Pattern(5000));
  // Proves that the server did name the foreign address; without this, the test would also pass if
  // the option had no effect.
  EXPECT_NE(reports_.Joined().find("(203,0,113,9,"), std::string::npos) << "the reply named the other address";
}

TEST_F(FtpClientTest, APasvReplyWithoutParenthesesFailsTheTransferOnly) {
  ASSERT_TRUE(Serve({"--pasv-without-parentheses"}));
  EXPECT_FALSE(client_.OpenFileTransfer("x.bin", "STOR"));
  // The reply was read in full and only its content was unusable, so the connection counts as
  // neither closed nor lost. The missing file below shows that no upload began.
  EXPECT_TRUE(client_.IsConnected());
  EXPECT_FALSE(client_.IsConnectionLost());
  EXPECT_TRUE(client_.SendCommand("NOOP")) << "the control connection stays in step";
  EXPECT_FALSE(fs::exists(root_ / "x.bin"));
}

TEST_F(FtpClientTest, ADroppedConnectionIsReportedAsLost) {
  ASSERT_TRUE(Serve({"--drop-on", "PASV"}));
  EXPECT_FALSE(client_.OpenFileTransfer("x.bin", "STOR"));
  // Unlike an unusable PASV reply, a closed control connection sets the lost state, and later
  // commands fail at once instead of logging in again.
  EXPECT_TRUE(client_.IsConnectionLost());
  EXPECT_FALSE(client_.IsConnected());
  EXPECT_NE(reports_.Joined().find(Text(30638)), std::string::npos) << reports_.Joined();
  EXPECT_FALSE(client_.SendCommand("NOOP"));
}

TEST_F(FtpClientTest, ACancelStopsTheTransferAndEveryLaterCall) {
  ASSERT_TRUE(Serve());
  ASSERT_TRUE(client_.OpenFileTransfer("big.bin", "STOR"));
  reports_.cancelOnProgress = true;
  const std::string bytes = Pattern(100000);
  int written = 0;
  EXPECT_FALSE(client_.WriteFileData(bytes.data(), static_cast<int>(bytes.size()), written));
  // The first progress report is answered with a cancel, and exactly one report shows that no
  // further piece followed it.
  EXPECT_EQ(reports_.progressReports, 1);
  EXPECT_LT(written, static_cast<int>(bytes.size()));
  EXPECT_NE(reports_.Joined().find(Text(30637)), std::string::npos) << reports_.Joined();
  // With the recorder no longer asking to cancel, the failures below can come only from the client
  // remembering the earlier cancel.
  reports_.cancelOnProgress = false;
  EXPECT_FALSE(client_.SendCommand("NOOP"));
  EXPECT_FALSE(client_.OpenFileTransfer("other.bin", "STOR"));
  EXPECT_FALSE(fs::exists(root_ / "other.bin"));
}

TEST_F(FtpClientTest, ANameWithALineBreakIsNeverSent) {
  // The log lies beside the served folder, not in it, so it isn't one of the files that the server
  // offers.
  const fs::path log = root_.parent_path() / (root_.filename().string() + ".log");
  ASSERT_TRUE(Serve({"--log", log.string()}));
  WriteFileBytes(root_ / "keep.jpg", "kept");
  // The explicit length 19 (5 + 1 + 13) keeps the zero byte and what follows it. Built from the
  // literal alone, the string would end at "a.jpg", a valid name.
  for (const std::string& name : {std::string("a.jpg\r\nDELE keep.jpg"), std::string("a.jpg\nDELE keep.jpg"),
                                 std::string("a.jpg\0DELE keep.jpg", 19)}) {
    EXPECT_FALSE(client_.OpenFileTransfer(name, "STOR"));
    EXPECT_FALSE(client_.SendCommand("DELE " + name));
  }
  EXPECT_TRUE(client_.SendCommand("NOOP"));
  EXPECT_EQ(ReadFileBytes(root_ / "keep.jpg"), "kept");
  // The second call of the loop begins with DELE itself, so a log without that word shows that not
  // even the part before the break was sent.
  EXPECT_EQ(ReadFileBytes(log).find("DELE"), std::string::npos) << ReadFileBytes(log);
  EXPECT_NE(reports_.Joined().find("a.jpg\\r\\nDELE keep.jpg"), std::string::npos) << "the name is reported";
}

class FtpWholeFileTest : public FtpClientTest {
 protected:
  // The base runs first because it initialises the runtime. The local file lies outside the served
  // folder, so a copy found there must have come through the server. Its 123457 bytes are no
  // multiple of 4096, which leaves a partial last piece.
  void SetUp() override {
    FtpClientTest::SetUp();
    local_ = kelvo::test::MakeTempDir("local") / "photo.jpg";
    WriteFileBytes(local_, Pattern(123457));
  }
  fs::path local_;
};

TEST_F(FtpWholeFileTest, UploadsAWholeFileInPassiveMode) {
  ASSERT_TRUE(Serve());
  // The third argument asks for passive mode and the fourth for a download. Only this combination
  // is carried out; the two calls at the end are refused by their return value, without an
  // exception.
  EXPECT_TRUE(client_.TransferFile("photo.jpg", local_.string(), true, false)) << reports_.Joined();
  EXPECT_EQ(ReadFileBytes(root_ / "photo.jpg"), ReadFileBytes(local_));
  EXPECT_EQ(FetchWithCurl("photo.jpg"), ReadFileBytes(local_));
  EXPECT_FALSE(client_.TransferFile("photo.jpg", local_.string(), false, false)) << "no active mode";
  EXPECT_FALSE(client_.TransferFile("photo.jpg", local_.string(), true, true)) << "no downloads";
}

TEST_F(FtpWholeFileTest, BothConnectionsGoThroughASocksProxy) {
  LoopbackServer proxy;
  ASSERT_TRUE(klu::test::StartMicrosocks(proxy, "relay", "relay-pw"));
  ASSERT_TRUE(klu::test::StartFtpServer(server_, root_, {"--opening-reply-once-connected"}));
  client_.SetCallback(&ReportRecorder::Record, &reports_);
  // The leading 3 selects SOCKS5, with the proxy's own login after its port. Serve passes 0 for no
  // proxy, so it can't be used here.
  ASSERT_TRUE(client_.Connect(3, 0, "127.0.0.1", proxy.port(), "relay", "relay-pw", "127.0.0.1", server_.port(),
                              kFtpUser, kFtpPassword, ""))
      << reports_.Joined();
  // The whole-file upload starts its data connection without waiting: its proxy handshake runs
  // while the server's answer to STOR is awaited, which comes only once the connection is up.
  EXPECT_TRUE(client_.TransferFile("photo.jpg", local_.string(), true, false)) << reports_.Joined();
  EXPECT_EQ(ReadFileBytes(root_ / "photo.jpg"), ReadFileBytes(local_));
  std::string back;
  ASSERT_TRUE(Download("RETR", "photo.jpg", back));
  EXPECT_EQ(back, ReadFileBytes(local_));
  EXPECT_EQ(reports_.Joined().find("relay-pw"), std::string::npos) << reports_.Joined();
}

TEST_F(FtpWholeFileTest, ARefusedStorIsAFailure) {
  ASSERT_TRUE(Serve({"--refuse-stor"}));
  // A refusal before any data is an ordinary false, and the NOOP below shows that the control
  // connection still works.
  EXPECT_FALSE(client_.TransferFile("photo.jpg", local_.string(), true, false));
  EXPECT_FALSE(fs::exists(root_ / "photo.jpg"));
  EXPECT_TRUE(client_.SendCommand("NOOP"));
}

TEST_F(FtpWholeFileTest, ARefusalAfterTheDataThrows) {
  ASSERT_TRUE(Serve({"--reply-after-stor", "552 Exceeded storage allocation."}));
  try {
    // The server takes the data and refuses only in its closing reply, so having sent every byte
    // doesn't yet make an upload.
    client_.TransferFile("photo.jpg", local_.string(), true, false);
    ADD_FAILURE() << "a 5xx reply after the data throws";
  } catch (const CFTPClient::CFTPErrorException& error) {
    EXPECT_EQ(error.code, CFTPClient::kErrorTransferRefused);
  }
}

TEST_F(FtpWholeFileTest, ATransferTheServerAbortedIsNoUpload) {
  ASSERT_TRUE(Serve({"--reply-after-stor", "426 Connection closed; transfer aborted."}));
  // A 4xx closing reply returns false where the 5xx above throws, so callers have to handle both
  // ways of failing.
  EXPECT_FALSE(client_.TransferFile("photo.jpg", local_.string(), true, false));
  EXPECT_TRUE(client_.SendCommand("NOOP"));
}

TEST_F(FtpWholeFileTest, AMissingLocalFileThrows) {
  ASSERT_TRUE(Serve());
  try {
    // The folder exists and only the file is missing, so the error code points to the local side
    // and not to the server.
    client_.TransferFile("photo.jpg", (local_.parent_path() / "missing.jpg").string(), true, false);
    ADD_FAILURE() << "a local file that cannot be opened throws";
  } catch (const CFTPClient::CFTPErrorException& error) {
    EXPECT_EQ(error.code, CFTPClient::kErrorLocalFile);
  }
}

}  // namespace
