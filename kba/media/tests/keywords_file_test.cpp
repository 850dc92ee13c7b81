// SPDX-License-Identifier: GPL-3.0-or-later
// Writing "keywords.xml": the exact text, round trips of both file versions (checked by
// xmllint too), and the safe replacement: a read-only file refused, a link followed, a full
// disk or a refused write leaving the old file whole.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "helpers/keywords_writer_sets.h"
#include "kba/keywords_file.h"
#include "keyword_tree_text.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

// Saves keyword sets into fresh temporary folders, then checks the bytes on disk, the tree read
// back and the names left in the folder. The failure tests first put an old file in place, then
// make the save fail through file mode, a size limit or a tiny file system, and expect the old
// bytes unchanged with no temporary file beside them. The kill test runs a separate writer
// program, since the process that gets killed cannot be the test itself; the declaration below
// supplies that program's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using KeywordSet = CKdaKeywordSet<int>;
using Entry = KeywordSet::Entry;

Entry* Add(KeywordSet& set, Entry* parent, const wchar_t* name, bool category, const wchar_t* description = nullptr) {
  Entry* entry = nullptr;
  EXPECT_EQ(set.AddKeyword(parent, name, description, nullptr, category, &entry, nullptr), S_OK);
  return entry;
}

// Sorted because directory iteration has no defined order; a leftover temporary file would appear
// as an extra name.
std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void ExpectWellFormed(const fs::path& file) {
  // A separate parser judges the file, so a mistake shared by this library's writer and reader
  // cannot hide behind a successful round trip.
  const auto lint = kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", file.string()});
  EXPECT_EQ(lint.exit_code, 0) << lint.err;
}

TEST(KeywordsFile, WritesTheVersion2TextEscapedWithoutMarkAndReadsItBack) {
  KeywordSet set;
  Entry* places = Add(set, nullptr, L"Places", true);
  Add(set, places, L"Prague", false);
  Add(set, nullptr, L"Sunset", false, L"evening sky");
  Add(set, nullptr, L"Empty", true);
  // The name holds all five characters that have predefined XML entities, and the description adds
  // a line break inside an attribute.
  Add(set, places, L"Tom & \"Jerry\" <'x'>", false, L"a&b\nc");
  const auto folder = kelvo::test::MakeTempDir("keywords");
  ASSERT_TRUE(KdaSaveKeywordHierarchy(set, folder.wstring().c_str()));
  // A byte comparison, so a byte order mark or a changed line ending fails too. Elements end in
  // \r\n, while the description's own line break stays a bare \n.
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder / "keywords.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<keywords version=\"2.0\">\r\n"
            "\t<hierarchy>\r\n"
            "\t\t<keyword category=\"yes\" name=\"Empty\" />\r\n"
            "\t\t<keyword category=\"yes\" name=\"Places\">\r\n"
            "\t\t\t<keyword category=\"no\" name=\"Prague\" />\r\n"
            "\t\t\t<keyword category=\"no\" name=\"Tom &amp; &quot;Jerry&quot; &lt;&apos;x&apos;&gt;\""
            " description=\"a&amp;b\nc\" />\r\n"
            "\t\t</keyword>\r\n"
            "\t\t<keyword category=\"no\" name=\"Sunset\" description=\"evening sky\" />\r\n"
            "\t</hierarchy>\r\n"
            "</keywords>\r\n");
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"keywords.xml"});  // no temporary file left
  ExpectWellFormed(folder / "keywords.xml");
  KeywordSet read;
  ASSERT_EQ(KdaLoadKeywordHierarchy(read, folder.wstring().c_str()), 1);
  EXPECT_EQ(KeywordTreeText(read), KeywordTreeText(set));
  // An empty category is written as a self-closing element like a plain keyword, so only its
  // category attribute tells the two apart.
  EXPECT_TRUE(read.FindKeyword(L"Empty")->value->IsCategory());
}

TEST(KeywordsFile, RoundTripsOfBothVersions) {
  // In the version 1.0 case the list carries kind and description, and the hierarchy refers to its
  // entries by name. One reference is in capitals while the list has small letters; the tree shows
  // the list's spelling.
  const struct {
    const char* what;
    std::string file;
    std::wstring tree;
  } cases[] = {
      {"version 2.0, a second name passed over with its nesting",
       "<keywords version=\"2.0\"><hierarchy>"
       "<keyword name=\"b\" category=\"no\"/>"
       "<keyword name=\"Trips\" category=\"yes\" description=\"all\"><keyword name=\"Alps\" category=\"yes\">"
       "<keyword name=\"x\" category=\"no\"/></keyword></keyword>"
       "<keyword name=\"TRIPS\" category=\"yes\"><keyword name=\"lost\" category=\"no\"/></keyword>"
       "</hierarchy></keywords>",
       L"Trips/=all(Alps/(x)) b"},
      {"version 1.0, a listed keyword without a place is not written",
       "<keywords version=\"1.0\"><list>"
       "<keyword category=\"yes\"><name>Trips</name><description>all</description><image path=\"/t.png\"/></keyword>"
       "<keyword category=\"no\"><name>\xC5\xA1t\xC3\xADt</name></keyword>"
       "<keyword category=\"no\"><name>unplaced</name></keyword>"
       "</list><hierarchy><keyword name=\"Trips\"><keyword name=\"\xC5\xA0T\xC3\x8DT\"/></keyword></hierarchy>"
       "</keywords>",
       L"Trips/=all(\u0161t\u00edt)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto folder = kelvo::test::MakeTempDir("keywords");
    kelvo::test::WriteFileBytes(folder / "keywords.xml", c.file);
    KeywordSet set;
    ASSERT_EQ(KdaLoadKeywordHierarchy(set, folder.wstring().c_str()), 1);
    EXPECT_EQ(KeywordTreeText(set), c.tree);
    ASSERT_TRUE(KdaSaveKeywordHierarchy(set, folder.wstring().c_str()));
    ExpectWellFormed(folder / "keywords.xml");
    const std::string written = kelvo::test::ReadFileBytes(folder / "keywords.xml");
    // Saving follows the tree, so a listed keyword without a place is gone after the first save.
    EXPECT_EQ(written.find("unplaced"), std::string::npos);
    EXPECT_EQ(written.find("/t.png"), std::string::npos);  // image paths are not written
    KeywordSet again;
    ASSERT_EQ(KdaLoadKeywordHierarchy(again, folder.wstring().c_str()), 1);
    EXPECT_EQ(KeywordTreeText(again), c.tree);
    ASSERT_TRUE(KdaSaveKeywordHierarchy(again, folder.wstring().c_str()));
    // Saving what was just read gives the same bytes, so repeated loads and saves do not drift,
    // whichever version the file began as.
    EXPECT_EQ(kelvo::test::ReadFileBytes(folder / "keywords.xml"), written);
  }
}

// A set of `count` keywords in categories of 100, about 60 bytes of file each.
void AddMany(KeywordSet& set, int count) {
  Entry* category = nullptr;
  for (int i = 0; i < count; ++i) {
    if (i % 100 == 0) category = set.AddKeyword((L"category " + std::to_wstring(i)).c_str(), nullptr, nullptr, true);
    Entry* entry = set.AddKeyword((L"keyword number " + std::to_wstring(i)).c_str(), L"described", nullptr, false);
    // Creating an entry does not place it, and unplaced entries are not written, so without this
    // call the file would stay small.
    set.PlaceKeyword(entry, nullptr, nullptr);
    if (i % 100 == 0) set.PlaceKeyword(category, nullptr, nullptr);
  }
}

TEST(KeywordsFile, RefusedOrFailedWritesLeaveTheOldFileWhole) {
  const std::string old = "<keywords version=\"2.0\"><hierarchy/></keywords>";
  KeywordSet set;
  // Far more than the 16384 bytes allowed below, so the limit is met in the middle of the write.
  AddMany(set, 2000);
  // Writing past the limit raises SIGXFSZ, which by default ends the process; while it is ignored,
  // the write fails with EFBIG instead. Both settings hold for the whole process, so they are put
  // back right after the save.
  const auto write_fails_with_file_limit = [&](const fs::path& folder) {
    // The process may make no file larger than 16 KiB: the write stops part of the way.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // Only the soft limit is lowered; with the hard limit untouched, the old value can be restored
    // without privileges.
    limit.rlim_cur = 16384;
    setrlimit(RLIMIT_FSIZE, &limit);
    const BOOL saved_file = KdaSaveKeywordHierarchy(set, folder.wstring().c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    return saved_file;
  };
  struct Case {
    const char* what;
    mode_t mode;
    DWORD error;
    bool limited;
  } const cases[] = {
      {"read-only", 0444, ERROR_ACCESS_DENIED, false},
      {"file size limit reached", 0644, kp::Win32ErrorFromErrno(EFBIG), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto folder = kelvo::test::MakeTempDir("keywords");
    kelvo::test::WriteFileBytes(folder / "keywords.xml", old);
    chmod((folder / "keywords.xml").c_str(), c.mode);
    // Replacing a file by rename asks for write permission on the folder, not on the file, so the
    // 0444 case needs a check of its own. The size limit case counts as writable, since this
    // question does not foresee a failing write.
    EXPECT_EQ(KdaKeywordsFileWritable(folder.wstring().c_str()), c.mode == 0644);
    // Cleared so that the code compared below comes from this save and not from an earlier call.
    SetLastError(0);
    EXPECT_FALSE(c.limited ? write_fails_with_file_limit(folder) : KdaSaveKeywordHierarchy(set, folder.wstring().c_str()));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(kelvo::test::ReadFileBytes(folder / "keywords.xml"), old);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"keywords.xml"});
  }
  // A folder where the file should be, and a folder that does not exist.
  const auto folder = kelvo::test::MakeTempDir("keywords");
  fs::create_directory(folder / "keywords.xml");
  // Something exists under the right name here, but a directory cannot be written as a file.
  EXPECT_FALSE(KdaKeywordsFileWritable(folder.wstring().c_str()));
  EXPECT_FALSE(KdaSaveKeywordHierarchy(set, folder.wstring().c_str()));
  EXPECT_FALSE(KdaSaveKeywordHierarchy(set, (folder / "missing").wstring().c_str()));
  EXPECT_FALSE(KdaSaveKeywordHierarchy(set, L""));
}

TEST(KeywordsFile, AFullDiskLeavesTheOldFileWhole) {
  const auto folder = kelvo::test::MakeTempDir("small-disk");
  // Mounting needs privileges; without them the test is skipped, not failed.
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
  }
  // Unmounts on every way out, also when an ASSERT returns early. It keeps a reference, so folder
  // must be declared before it and outlive it.
  struct Unmount {
    const fs::path& folder;
    ~Unmount() { umount(folder.c_str()); }
  } unmount{folder};
  KeywordSet small;
  AddMany(small, 300);  // about 20 KB
  ASSERT_TRUE(KdaSaveKeywordHierarchy(small, folder.wstring().c_str()));
  const std::string old = kelvo::test::ReadFileBytes(folder / "keywords.xml");
  KeywordSet large;
  AddMany(large, 1000);  // does not fit beside the old file
  SetLastError(0);
  EXPECT_FALSE(KdaSaveKeywordHierarchy(large, folder.wstring().c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder / "keywords.xml"), old);
  // A partial file left behind would also go on taking the space that a later save needs.
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"keywords.xml"});
}

TEST(KeywordsFile, AWriterKilledWhileSavingLeavesAWholeFile) {
  // Used for the sets filled here and passed to the writer as its last argument; with different
  // counts, no file it leaves could match either text.
  constexpr int kKeywords = 3000;
  // The two texts the writer saves in turn.
  std::string texts[2];
  const wchar_t* stems[2] = {L"first", L"second"};
  for (int i = 0; i < 2; ++i) {
    KeywordSet set;
    FillKeywordsWriterSet(set, stems[i], kKeywords);
    const auto made = kelvo::test::MakeTempDir("made");
    ASSERT_TRUE(KdaSaveKeywordHierarchy(set, made.wstring().c_str()));
    texts[i] = kelvo::test::ReadFileBytes(made / "keywords.xml");
  }
  const std::string program = (kelvo::test::TestBinDir() / "kba_keywords_writer").string();
  // Repeated because one kill may well fall between two saves and prove little.
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    const auto folder = kelvo::test::MakeTempDir("killed");
    const std::string old = "<keywords version=\"2.0\"><hierarchy/></keywords>";
    kelvo::test::WriteFileBytes(folder / "keywords.xml", old);
    std::string arguments[] = {program, folder.string(), std::to_string(kKeywords)};
    // posix_spawn takes pointers to non-const char, so the arguments live in a writable array,
    // with a null pointer closing the list.
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), nullptr};
    pid_t child = 0;
    // The error number is the return value itself, so anything but 0 is a failure.
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // Until the first save is in place, then a little longer, differently each run.
    for (int wait = 0; wait < 12000 && kelvo::test::ReadFileBytes(folder / "keywords.xml") == old; ++wait) {
      // Gives up after about a minute, 12000 times 5 ms; a file that is still the old one then
      // fails the final comparison.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // From 0 ms in the first run to 15 ms in the sixth, so the kills meet different moments of a
    // save.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * run));
    // SIGKILL cannot be caught, so the writer has no chance to tidy up. A temporary file may
    // remain, and for that reason the folder's names are not checked here.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A writer that had already ended by itself would leave a whole file in any case, and the run
    // would show nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed: " << status;
    const std::string left = kelvo::test::ReadFileBytes(folder / "keywords.xml");
    // Compared inside EXPECT_TRUE so that a failure reports the size and does not print two large
    // texts.
    EXPECT_TRUE(left == texts[0] || left == texts[1]) << left.size() << " bytes, neither save whole";
  }
}

TEST(KeywordsFile, ALinkIsFollowedAndTheModeKept) {
  const auto folder = kelvo::test::MakeTempDir("keywords");
  const auto elsewhere = kelvo::test::MakeTempDir("real");
  kelvo::test::WriteFileBytes(elsewhere / "kept.xml", "old");
  // Differs from the 0644 that new files commonly get, so a replacement made without taking over
  // the mode would be noticed.
  chmod((elsewhere / "kept.xml").c_str(), 0640);
  // A relative target is resolved from the link's own folder, not the working directory; it works
  // because both temporary folders have the same parent.
  fs::create_symlink("../" + elsewhere.filename().string() + "/kept.xml", folder / "keywords.xml");
  KeywordSet set;
  Add(set, nullptr, L"linked", false);
  ASSERT_TRUE(KdaSaveKeywordHierarchy(set, folder.wstring().c_str()));
  // A rename straight onto the link would replace the link itself and leave the real file with its
  // old text.
  EXPECT_TRUE(fs::is_symlink(folder / "keywords.xml"));
  EXPECT_NE(kelvo::test::ReadFileBytes(elsewhere / "kept.xml").find("name=\"linked\""), std::string::npos);
  EXPECT_EQ(fs::status(elsewhere / "kept.xml").permissions(), fs::perms(0640));
  EXPECT_EQ(FolderNames(elsewhere), std::vector<std::string>{"kept.xml"});
}

}  // namespace
