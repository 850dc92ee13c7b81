// SPDX-License-Identifier: GPL-3.0-or-later
// The synchronisation's layers: the disk layer over real folders (paths cleaned, listings with
// checksums that md5sum agrees with, files written and read back), and the FTP layer against a
// real FTP server on loopback: folders, listings, and the state file that xmllint reads and a
// later listing trusts only while the server lists the same time and size.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "kba/runtime.h"
#include "klu/net/disk_sync_layer.h"
#include "klu/net/ftp_sync_layer.h"
#include "klu/net/tests/ftp_test_server.h"
#include "klu/tests/language_module.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

// Entries are keyed by name, so a repeated name would keep only its last entry. Tests compare the
// map's size before they index it, because operator[] adds a default entry for a name that was not
// listed.
std::map<std::wstring, SSyncFileEntry> ByName(const SSyncFileList& list) {
  std::map<std::wstring, SSyncFileEntry> entries;
  for (const SSyncFileEntry& entry : list) entries[entry.name] = entry;
  return entries;
}

// md5sum prints the 32 hex digits first and the file's name after them, so the first 32 characters
// are the whole checksum. This gives the tests a reference that does not come from the layer's own
// hashing.
std::wstring Md5Sum(const fs::path& path) {
  const auto run = RunProgram("/usr/bin/md5sum", {path.string()});
  return kp::Utf8ToWide(run.out.substr(0, 32));
}

TEST(SyncLayers, NormalizesFolderPaths) {
  struct Case {
    const wchar_t* path;
    bool trailing;
    const wchar_t* clean;
  };
  // A ".." removes the folder before it: "/site/a/b/../../c" loses b, then a, and becomes
  // "/site/c". In "/../a" there is no folder to remove, so the ".." stays. The flag decides the
  // final slash whatever the input ended with, as "/site//out///" shows.
  const Case cases[] = {
      {L"/site/out", true, L"/site/out/"},
      {L"/site//out///", false, L"/site/out"},
      {L"/site/out/sub/../other", true, L"/site/out/other/"},
      {L"/site/a/b/../../c", false, L"/site/c"},
      {L"a/../b", true, L"b/"},
      {L"/../a", false, L"/../a"},
      {L"", false, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeFolderPath(c.path, c.trailing), c.clean) << c.path;
}

class DiskSyncLayerTest : public testing::Test {
 protected:
  // The files must exist before the tests list them, and the host setting is simply the root
  // folder's path. If the connect fails, the fatal assertion keeps the test body from running, but
  // TearDown still does.
  void SetUp() override {
    KbaInit();
    fs::create_directories(root_ / "sub");
    fs::create_directories(root_ / "sibling");
    WriteFileBytes(root_ / "index.htm", "<html>index</html>");
    WriteFileBytes(root_ / "desktop.ini", "reserved");
    WriteFileBytes(root_ / "sub" / "photo 1.jpg", std::string(70000, '\x5a'));
    settings_.host = kp::Utf8ToWide(root_.string());
    ASSERT_TRUE(layer_.Connect(settings_));
  }
  void TearDown() override { KbaDone(); }

  const fs::path root_ = kelvo::test::MakeTempDir("disk");
  SSyncSideSettings settings_;
  CDiskSyncLayer layer_;
};

TEST_F(DiskSyncLayerTest, ListsTheFolderWithTheChecksumsOfItsFiles) {
  SSyncFileList list;
  ASSERT_TRUE(layer_.GetFileList(list, true, false));
  auto entries = ByName(list);
  // The three are index.htm, sub and sibling; desktop.ini is on the disk too but must not be
  // listed.
  EXPECT_EQ(entries.size(), 3u) << "the suite's reserved names are left out";
  EXPECT_EQ(entries[L"index.htm"].checksum, Md5Sum(root_ / "index.htm"));
  EXPECT_EQ(entries[L"index.htm"].file, 1);
  EXPECT_EQ(entries[L"index.htm"].size, 18);
  EXPECT_EQ(entries[L"sub"].folder, 1);
  EXPECT_EQ(entries[L"sub"].checksum, L"");
  ASSERT_TRUE(layer_.ChangeDir(L"sub"));
  // Emptied so that whatever is found afterwards can only come from the next call.
  list.clear();
  ASSERT_TRUE(layer_.GetFileList(list, true, false));
  EXPECT_EQ(ByName(list)[L"photo 1.jpg"].checksum, Md5Sum(root_ / "sub" / "photo 1.jpg"));
  list.clear();
  ASSERT_TRUE(layer_.GetFileList(list, false, false));
  EXPECT_EQ(ByName(list)[L"photo 1.jpg"].checksum, L"");
}

TEST_F(DiskSyncLayerTest, WalksFoldersByNameAndKeepsItsPlaceOnAMissingOne) {
  ASSERT_TRUE(layer_.ChangeDir(L"sub"));
  EXPECT_FALSE(layer_.ChangeDir(L"missing"));
  std::wstring current;
  // The failed change must leave the layer in sub. For a disk folder the path ends in a slash with
  // either value of the flag, as this call and the one after the move to sibling show.
  ASSERT_TRUE(layer_.GetCurrentDir(current, false));
  EXPECT_EQ(current, settings_.host + L"/sub/");
  ASSERT_TRUE(layer_.ChangeDir(L"../sibling"));
  ASSERT_TRUE(layer_.GetCurrentDir(current, true));
  EXPECT_EQ(current, settings_.host + L"/sibling/");
  EXPECT_TRUE(layer_.MakeDir(L"made"));
  EXPECT_TRUE(layer_.MakeDir(L"made")) << "a folder that is there already counts as made";
  EXPECT_TRUE(fs::is_directory(root_ / "sibling" / "made"));
  EXPECT_TRUE(layer_.RemoveDir(L"made"));
  EXPECT_FALSE(fs::exists(root_ / "sibling" / "made"));
}

TEST_F(DiskSyncLayerTest, WritesReadsAndDeletesOneFileAtATime) {
  const std::string bytes(100000, '\x33');
  ASSERT_TRUE(layer_.OpenFile(L"copy.bin", true));
  // The refused open must not disturb the file already open: the write below still has to land in
  // copy.bin, which is compared byte for byte after the close.
  EXPECT_FALSE(layer_.OpenFile(L"other.bin", false)) << "one open file at a time";
  int count = 0;
  ASSERT_TRUE(layer_.WriteFile(bytes.data(), static_cast<int>(bytes.size()), count));
  EXPECT_EQ(count, static_cast<int>(bytes.size()));
  ASSERT_TRUE(layer_.CloseFile());
  EXPECT_FALSE(layer_.CloseFile());
  EXPECT_EQ(ReadFileBytes(root_ / "copy.bin"), bytes);
  SSyncFileEntry info;
  ASSERT_TRUE(layer_.GetFileInfo(L"copy.bin", info));
  EXPECT_EQ(info.size, 100000);
  ASSERT_TRUE(layer_.OpenFile(L"copy.bin", false));
  std::string back(65536, '\0');
  // The 100000 bytes come back in pieces of at most 65536: first 65536, then 34464, then 0. A read
  // at the end still returns true, so a copying loop has to stop on the count and not on the
  // result.
  ASSERT_TRUE(layer_.ReadFile(back.data(), 65536, count));
  EXPECT_EQ(count, 65536);
  ASSERT_TRUE(layer_.ReadFile(back.data(), 65536, count));
  EXPECT_EQ(count, 100000 - 65536);
  ASSERT_TRUE(layer_.ReadFile(back.data(), 65536, count)) << "the end of the file is no failure";
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(layer_.CloseFile());
  EXPECT_TRUE(layer_.DeleteFile(L"copy.bin"));
  EXPECT_FALSE(layer_.GetFileInfo(L"copy.bin", info));
}

TEST(SyncLayers, ADiskRootThatIsMissingFailsTheConnect) {
  SSyncSideSettings settings;
  // The temporary folder itself is made; only the last part of the path is absent.
  settings.host = kp::Utf8ToWide((kelvo::test::MakeTempDir("gone") / "missing").string());
  CDiskSyncLayer layer;
  EXPECT_FALSE(layer.Connect(settings));
  EXPECT_FALSE(layer.IsConnected());
}

// Keeps the log lines that reach the layer's callback.
int RecordLog(CSyncNot& notification, void* lines, int) {
  // The pointer is the one handed to SetCallback, here the fixture's wide string, so the cast must
  // match that type. Other kinds of notification are ignored.
  if (notification.kind == CSyncNot::kLog) static_cast<std::wstring*>(lines)->append(notification.text).append(L"\n");
  return 0;
}

class FtpSyncLayerTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_TRUE(klu::test::StartFtpServer(server_, root_));
    // Set before Connect so that the login's lines are recorded too; the password check reads
    // them, and a failed connect prints them.
    layer_.SetCallback(&RecordLog, &log_);
    settings_.kind = 1;
    settings_.host = L"127.0.0.1";
    settings_.port = server_.port();
    settings_.user = kp::Utf8ToWide(klu::test::kFtpUser);
    settings_.password = kp::Utf8ToWide(klu::test::kFtpPassword);
    ASSERT_TRUE(layer_.Connect(settings_)) << kp::WideToUtf8(log_);
  }
  void TearDown() override { KbaDone(); }

  // CloseFile stands first in the result so that it runs even after a failed write; the other way
  // round, the short circuit would leave the file open for the next call.
  bool Put(const std::wstring& name, const std::string& bytes) {
    int count = 0;
    if (!layer_.OpenFile(name, true)) return false;
    const bool written = layer_.WriteFile(bytes.data(), static_cast<int>(bytes.size()), count);
    return layer_.CloseFile() && written;
  }

  // A failed listing is reported with EXPECT because gtest's ASSERT macros cannot be used in a
  // function that returns a value.
  SSyncFileList List(bool withChecksums, bool includeStateFile = false) {
    SSyncFileList list;
    EXPECT_TRUE(layer_.GetFileList(list, withChecksums, includeStateFile));
    return list;
  }

  // XPath's string() gives empty text both for a missing entry and for a missing attribute, so
  // tests ask for "name" to learn whether an entry exists at all. The file is read straight from
  // the server's folder on disk, not through the layer.
  std::string StateAttribute(const std::string& name, const std::string& attribute) {
    const auto run = RunProgram("/usr/bin/xmllint",
                                {"--xpath", "string(/klufiles/klufile[@name='" + name + "']/@" + attribute + ")",
                                 (root_ / "klufiles.md5").string()});
    return run.out.substr(0, run.out.find('\n'));
  }

  const KluLanguageModule texts_;
  const fs::path root_ = kelvo::test::MakeTempDir("ftpsite");
  klu::test::LoopbackServer server_;
  SSyncSideSettings settings_;
  std::wstring log_;
  // Declared after the log and the server so that it is destroyed before them; it was given a
  // pointer to the log.
  CFTPSyncLayer layer_;
};

TEST_F(FtpSyncLayerTest, WalksMakesAndListsFoldersOnTheServer) {
  EXPECT_EQ(log_.find(settings_.password), std::wstring::npos) << "the log reaches the callback without the password";
  EXPECT_NE(log_.find(L">PASS *****"), std::wstring::npos);
  ASSERT_TRUE(layer_.MakeDir(L"gallery"));
  EXPECT_FALSE(layer_.ChangeDir(L"missing"));
  ASSERT_TRUE(layer_.ChangeDir(L"gallery"));
  std::wstring current;
  ASSERT_TRUE(layer_.GetCurrentDir(current, true));
  EXPECT_EQ(current, L"/gallery");
  ASSERT_TRUE(Put(L"index.htm", "<html/>"));
  ASSERT_TRUE(layer_.MakeDir(L"pictures"));
  // Written straight into the served folder, so the layer has had no part in making it.
  WriteFileBytes(root_ / "gallery" / "klufiles.md5", "<klufiles/>");
  auto entries = ByName(List(false));
  EXPECT_EQ(entries.size(), 2u) << "the state file is left out";
  EXPECT_EQ(entries[L"index.htm"].file, 1);
  EXPECT_EQ(entries[L"index.htm"].size, 7);
  EXPECT_EQ(entries[L"pictures"].folder, 1);
  EXPECT_EQ(ByName(List(false, true)).count(L"klufiles.md5"), 1u);
  SSyncFileEntry info;
  ASSERT_TRUE(layer_.GetFileInfo(L"index.htm", info));
  EXPECT_EQ(info.name, L"index.htm");
  EXPECT_FALSE(layer_.GetFileInfo(L"absent.htm", info));
  ASSERT_TRUE(layer_.RemoveDir(L"pictures"));
  ASSERT_TRUE(layer_.DeleteFile(L"index.htm"));
  ASSERT_TRUE(layer_.ChangeDir(L".."));
  ASSERT_TRUE(layer_.GetCurrentDir(current, true));
  EXPECT_EQ(current, L"/");
  EXPECT_EQ(ReadFileBytes(root_ / "gallery" / "klufiles.md5"), "<klufiles/>");
}

TEST_F(FtpSyncLayerTest, TheStateFileKeepsChecksumsWhileTheServerListsTheSameTimeAndSize) {
  ASSERT_TRUE(Put(L"a.htm", "first page"));
  ASSERT_TRUE(Put(L"b.htm", "second page"));
  ASSERT_TRUE(Put(L"other.htm", "not ours"));
  SSyncFileList list = List(true);
  // The entries are changed in place, because this same list is what SaveCRC gets. Only a.htm and
  // b.htm are marked as recorded.
  for (SSyncFileEntry& entry : list) {
    EXPECT_EQ(entry.recorded, 0) << "no state file: nothing recorded";
    EXPECT_EQ(entry.checksum, L"");
    if (entry.name != L"other.htm") {
      entry.recorded = 1;
      entry.checksum = L"md5-of-" + entry.name;
    }
  }
  SSyncFileEntry missing;
  missing.name = L"gone.htm";
  missing.recorded = 1;
  list.push_back(missing);
  ASSERT_TRUE(layer_.SaveCRC(L"", list));
  EXPECT_EQ(StateAttribute("a.htm", "md5"), "md5-of-a.htm");
  // The size is the one of the uploaded text: "first page" has 10 characters and "second page" has
  // 11.
  EXPECT_EQ(StateAttribute("a.htm", "filesize"), "10");
  EXPECT_EQ(StateAttribute("b.htm", "filesize"), "11");
  EXPECT_EQ(StateAttribute("other.htm", "name"), "") << "an entry not recorded is not written";
  EXPECT_EQ(StateAttribute("gone.htm", "name"), "gone.htm");
  EXPECT_EQ(StateAttribute("gone.htm", "datetime"), "") << "what the server does not list has no time";
  const std::string when = StateAttribute("a.htm", "datetime");
  EXPECT_EQ(when.size(), 19u) << when;

  // Another tool rewrites b.htm with another size.
  WriteFileBytes(root_ / "b.htm", "second page, longer");
  auto entries = ByName(List(true));
  EXPECT_EQ(entries[L"a.htm"].recorded, 1);
  EXPECT_EQ(entries[L"a.htm"].checksum, L"md5-of-a.htm");
  // The file stays recorded though its checksum is dropped, which still tells it apart from
  // other.htm, which was never recorded.
  EXPECT_EQ(entries[L"b.htm"].recorded, 1);
  EXPECT_EQ(entries[L"b.htm"].checksum, L"") << "a changed file has no trusted checksum";
  EXPECT_EQ(entries[L"other.htm"].recorded, 0);
}

TEST_F(FtpSyncLayerTest, AStateFileNameDiffersInCaseFromNoListedName) {
  ASSERT_TRUE(Put(L"Photo.jpg", "jpeg"));
  // The names differ only in the case of the first letter and must count as two files. A changed
  // size alone leaves an entry recorded, as b.htm shows above, so the 0 expected here is about the
  // name.
  WriteFileBytes(root_ / "klufiles.md5", "<klufiles><klufile name=\"photo.jpg\" md5=\"x\"/></klufiles>");
  EXPECT_EQ(ByName(List(true))[L"Photo.jpg"].recorded, 0);
}

TEST_F(FtpSyncLayerTest, ABrokenStateFileCountsAsAnEmptyOne) {
  ASSERT_TRUE(Put(L"a.htm", "page"));
  // The text breaks off inside a tag, so it is not well-formed XML. The listing must still
  // succeed, which List checks, and at() throws if a.htm is not in it.
  WriteFileBytes(root_ / "klufiles.md5", "<klufiles><klufile name=\"a.htm\" md5=");
  const auto entries = ByName(List(true));
  EXPECT_EQ(entries.at(L"a.htm").checksum, L"");
}

}  // namespace
