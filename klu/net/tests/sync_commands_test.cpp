// SPDX-License-Identifier: GPL-3.0-or-later
// The synchronisation's commands on real layers: file copies from a disk folder to a real FTP
// server on loopback through the two-thread hand-over (empty files, one whole block, several
// blocks), a cancel answered by the notification window mid-copy, folder walks and folder
// making, whole folder trees deleted on the server, and the status texts a failure leaves.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "kba/runtime.h"
#include "klu/net/disk_sync_layer.h"
#include "klu/net/ftp_sync_layer.h"
#include "klu/net/sync_commands.h"
#include "klu/net/tests/ftp_test_server.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

// Runs the synchronisation's commands one at a time, outside the engine, and checks both what they
// report and what they leave on disk or on the server. The fixture connects source_ to a local
// folder and target_ to the FTP server. Copy gives a reading and a writing command one shared
// synchronizer and a thread each; the other commands run on the test's own thread through
// RunCommand. A command leaves its outcome in result and firstErrorText. This block size is the
// unit of the hand-over and of the test files' sizes.
constexpr unsigned kBlock = 65536;

// Makes contents in which a lost, repeated or swapped block shows. The values repeat every 253
// bytes, which does not divide the block size, and the second term shifts them as well: the first
// block starts with 0, the second with (65536 * 13 + 1) % 253 = 118.
std::string Pattern(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 13 + i / 65521) % 253);
  return bytes;
}

// Runs a command as a side thread does.
void RunCommand(CSyncCmd& command) {
  // All three steps run on the calling thread, so a command's result can be read as soon as this
  // function returns.
  command.Attach();
  command.Execute();
  command.Finish();
}

// The window that follows the copy: counts percent notifications and, when asked to, answers
// every poll after the first of them with cancel.
std::atomic<int> g_percents{0};
std::atomic<bool> g_cancelAfterPercent{false};

// Plays the window that the commands notify; wParam carries the address of a CSyncNot. A kVoid
// notification is the poll, and answering 1 cancels. That happens only after a percentage above
// zero was seen, so the cancel falls inside the copy and not before it.
LRESULT FollowerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kSyncNotifyMessage) return DefWindowProcW(window, message, wParam, lParam);
  const auto* notification = reinterpret_cast<const CSyncNot*>(wParam);
  if (notification->kind == CSyncNot::kPercent && notification->percent > 0) ++g_percents;
  return notification->kind == CSyncNot::kVoid && g_cancelAfterPercent && g_percents > 0 ? 1 : 0;
}

class SyncCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_TRUE(klu::test::StartFtpServer(server_, serverRoot_));
    // The disk side keeps the default kind and takes its root folder in host; the FTP side below
    // sets kind 1.
    SSyncSideSettings disk;
    disk.host = kp::Utf8ToWide(localRoot_.string());
    ASSERT_TRUE(source_.Connect(disk));
    SSyncSideSettings ftp;
    ftp.kind = 1;
    ftp.host = L"127.0.0.1";
    // The port is known only from the running server, which is why the server is started first.
    ftp.port = server_.port();
    ftp.user = kp::Utf8ToWide(klu::test::kFtpUser);
    ftp.password = kp::Utf8ToWide(klu::test::kFtpPassword);
    ASSERT_TRUE(target_.Connect(ftp));
  }
  void TearDown() override { KbaDone(); }

  // Both halves on threads of their own, as the two sides run them; the caller's thread keeps
  // the notification window's messages flowing meanwhile. The writing half's result.
  bool Copy(const std::wstring& name, HWND window = nullptr) { return Copy(name, target_, window); }
  bool Copy(const std::wstring& name, CSyncLayer& target, HWND window) {
    auto* synchronizer = new CFileCopySynchronizer;
    synchronizer->Init(name, name, kBlock);
    CSyncReadFileCmd reader(0, window, &source_, synchronizer);
    CSyncWriteFileCmd writer(1, window, &target, synchronizer);
    // Each thread counts itself only after its command has finished, so at 2 both commands are
    // through.
    std::atomic<int> finished{0};
    std::thread reading([&] {
      RunCommand(reader);
      ++finished;
    });
    std::thread writing([&] {
      RunCommand(writer);
      ++finished;
    });
    // A message sent from another thread is delivered only while the window's own thread handles
    // messages. Joining at once could therefore leave a command waiting for its answer for ever.
    // The 10 ms limit lets the loop look at the counter again when no message comes.
    while (finished < 2) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    reading.join();
    writing.join();
    // Waiting 0 ms only asks whether the event is set; it has to be by now.
    EXPECT_TRUE(reader.doneEvent->Wait(0)) << "each half signals its end";
    EXPECT_TRUE(writer.doneEvent->Wait(0));
    // The commands are locals of this function, so their error texts are copied out for the tests.
    readerError_ = reader.firstErrorText;
    writerError_ = writer.firstErrorText;
    return writer.result != 0;
  }

  const KluLanguageModule texts_;
  const fs::path localRoot_ = kelvo::test::MakeTempDir("local");
  const fs::path serverRoot_ = kelvo::test::MakeTempDir("server");
  // Declared before the layers and so destroyed after them: target_ goes while its server still
  // exists.
  klu::test::LoopbackServer server_;
  CDiskSyncLayer source_;
  CFTPSyncLayer target_;
  std::wstring readerError_;
  std::wstring writerError_;
};

TEST_F(SyncCommandsTest, CopiesFilesOfEverySizeThroughTheHandOver) {
  // 0, 65536 and 131077 bytes: no block at all, one that is exactly full, and two full ones with a
  // remainder of 5.
  for (const size_t size : {size_t{0}, size_t{kBlock}, size_t{2 * kBlock + 5}}) {
    SCOPED_TRACE(size);
    const std::string name = "file" + std::to_string(size) + ".bin";
    WriteFileBytes(localRoot_ / name, Pattern(size));
    ASSERT_TRUE(Copy(kp::Utf8ToWide(name)));
    // For the empty file this check matters most: it shows that a file was made although no data
    // was handed over.
    ASSERT_TRUE(fs::exists(serverRoot_ / name));
    EXPECT_EQ(ReadFileBytes(serverRoot_ / name), Pattern(size));
  }
}

TEST_F(SyncCommandsTest, ACancelMidCopyEndsBothHalvesWithErrors) {
  WNDCLASSW type{};
  type.lpfnWndProc = &FollowerProc;
  type.lpszClassName = L"KelvoSyncFollower";
  RegisterClassW(&type);
  const HWND window = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Twenty blocks leave plenty to copy after the first percentage has been reported, so the cancel
  // can take effect before the end.
  WriteFileBytes(localRoot_ / "big.bin", Pattern(20 * kBlock));
  // A disk target: the cancel reaches the copy through the commands' own polls only.
  const fs::path targetRoot = kelvo::test::MakeTempDir("target");
  SSyncSideSettings disk;
  disk.host = kp::Utf8ToWide(targetRoot.string());
  CDiskSyncLayer target;
  ASSERT_TRUE(target.Connect(disk));
  g_cancelAfterPercent = true;
  EXPECT_FALSE(Copy(L"big.bin", target, window));
  // The flag is global and is cleared right after the copy, so that no later copy is cancelled.
  g_cancelAfterPercent = false;
  EXPECT_GE(g_percents.load(), 1);
  EXPECT_NE(readerError_, L"");
  EXPECT_NE(writerError_, L"");
  EXPECT_LT(fs::file_size(targetRoot / "big.bin"), 20u * kBlock) << "the copy stopped before its end";
  DestroyWindow(window);
}

TEST_F(SyncCommandsTest, AMissingSourceFileFailsBothHalves) {
  EXPECT_FALSE(Copy(L"missing.bin"));
  // The reader names the file it could not open. The writer gets no data and must fail too instead
  // of waiting; only the presence of its text is checked.
  EXPECT_EQ(readerError_, kp::FormatW(LoadText(31501).c_str(), L"missing.bin"));
  EXPECT_NE(writerError_, L"");
}

TEST_F(SyncCommandsTest, WalksIntoAPathMakingWhatIsMissing) {
  fs::create_directory(serverRoot_ / "site");
  // The last argument allows missing folders to be made: site exists, gallery does not.
  CSyncChDirCmd walk(1, nullptr, &target_, L"site/gallery", true);
  RunCommand(walk);
  EXPECT_EQ(walk.result, 1);
  // One "../" for each folder entered; the command below uses it to return to the root.
  EXPECT_EQ(walk.wayBack, L"../../");
  EXPECT_TRUE(fs::is_directory(serverRoot_ / "site" / "gallery"));
  std::wstring current;
  ASSERT_TRUE(target_.GetCurrentDir(current, false));
  EXPECT_EQ(current, L"/site/gallery");
  CSyncChDirCmd back(1, nullptr, &target_, walk.wayBack, false);
  RunCommand(back);
  ASSERT_TRUE(target_.GetCurrentDir(current, false));
  EXPECT_EQ(current, L"/");
  CSyncChDirCmd missing(1, nullptr, &target_, L"nothing/here", false);
  RunCommand(missing);
  EXPECT_EQ(missing.result, 0);
  // The message names the whole path asked for, not just the part that was missing.
  EXPECT_EQ(missing.firstErrorText, kp::FormatW(LoadText(31483).c_str(), L"nothing/here"));
}

TEST_F(SyncCommandsTest, MakesEveryFolderOfAPathWithoutEnteringIt) {
  CSyncMkDirCmd make(0, nullptr, &source_, L"a/b/c");
  RunCommand(make);
  EXPECT_EQ(make.result, 1);
  EXPECT_TRUE(fs::is_directory(localRoot_ / "a" / "b" / "c"));
  std::wstring current;
  ASSERT_TRUE(source_.GetCurrentDir(current, false));
  // Making the folders must not move the layer. A disk layer reports its folder with a slash at
  // the end, while the FTP layer above reports "/site/gallery" without one.
  EXPECT_EQ(current, kp::Utf8ToWide(localRoot_.string()) + L"/");
}

TEST_F(SyncCommandsTest, DeletesAWholeFolderTreeOnTheServer) {
  fs::create_directories(serverRoot_ / "old" / "pictures");
  WriteFileBytes(serverRoot_ / "old" / "index.htm", "page");
  // The state file lies in the folder like any other file and has to be deleted too before the
  // folder can go.
  WriteFileBytes(serverRoot_ / "old" / "klufiles.md5", "<klufiles/>");
  WriteFileBytes(serverRoot_ / "old" / "pictures" / "a.jpg", "jpeg");
  WriteFileBytes(serverRoot_ / "kept.htm", "kept");
  CSyncDeleteCmd remove(1, nullptr, &target_, L"old");
  RunCommand(remove);
  EXPECT_EQ(remove.result, 1) << kp::WideToUtf8(remove.firstErrorText);
  EXPECT_FALSE(fs::exists(serverRoot_ / "old"));
  EXPECT_TRUE(fs::exists(serverRoot_ / "kept.htm"));
  std::wstring current;
  ASSERT_TRUE(target_.GetCurrentDir(current, false));
  // The delete has to step out of the tree again and leave the layer where it started.
  EXPECT_EQ(current, L"/");
  CSyncDeleteCmd missing(1, nullptr, &target_, L"absent.htm");
  RunCommand(missing);
  EXPECT_EQ(missing.result, 0);
  EXPECT_EQ(missing.firstErrorText, kp::FormatW(LoadText(31490).c_str(), L"absent.htm"));
}

TEST_F(SyncCommandsTest, AConnectMakesTheLayerOfTheSideAndEntersTheStartFolder) {
  SSyncSideSettings settings;
  settings.host = kp::Utf8ToWide(localRoot_.string());
  settings.startFolder = L"out/site";
  // No layer is passed in; the command makes one from the settings, whose default kind gives a
  // disk layer, and enters the start folder, making it first.
  CSyncConnectCmd connect(0, nullptr, nullptr, &settings);
  RunCommand(connect);
  EXPECT_EQ(connect.result, 1);
  ASSERT_NE(connect.createdLayer, nullptr);
  EXPECT_NE(dynamic_cast<CDiskSyncLayer*>(connect.layer), nullptr);
  EXPECT_TRUE(fs::is_directory(localRoot_ / "out" / "site"));
  std::wstring current;
  ASSERT_TRUE(connect.layer->GetCurrentDir(current, false));
  EXPECT_EQ(current, settings.host + L"/out/site/");
  SSyncFileList list;
  CSyncGetFileListCmd listing(0, nullptr, connect.layer, &list);
  RunCommand(listing);
  EXPECT_EQ(listing.result, 1);
  // An empty folder is a success with an empty list; a failure shows in result, not in the list.
  EXPECT_TRUE(list.empty());
  CSyncDisconnectCmd disconnect(0, nullptr, connect.layer);
  RunCommand(disconnect);
  EXPECT_FALSE(connect.layer->IsConnected());
  CSyncGetFileListCmd noLayer(0, nullptr, nullptr, &list);
  RunCommand(noLayer);
  EXPECT_EQ(noLayer.result, 0) << "a side never connected fails at once";
}

}  // namespace
