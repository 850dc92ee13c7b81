// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/file_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim_files.h"
#include "kba/kim_settings.h"
#include "kba/media/tests/journal_listener.h"
#include "platform/win/files.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

namespace {

// Runs move, copy, delete, free-space, file-time and temporary-file functions on real files and
// checks two results: what is on disk and what the journal recorded. Tests create files by short
// names in the fixture's folder, call the function with Path, then compare Reports with the exact
// list and order of records expected. LeftoverNames shows whether a replaced target or half-made
// copy stayed behind. The journal lives outside the fixture object, so TearDown removes it to keep
// one test's records out of the next.
class FileOperationsTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = kelvo::test::MakeTempDir("file_operations"); }
  void TearDown() override { fs::remove(kelvo::test::JournalPath()); }

  std::wstring Path(const std::string& name) const { return (folder_ / name).wstring(); }

  // The journal's records as "operation subject" lines, subjects relative to the folder.
  std::vector<std::wstring> Reports() const {
    std::vector<std::wstring> lines;
    const std::wstring prefix = folder_.wstring() + L"/";
    for (const kelvo::test::Record& record : kelvo::test::ReadJournal()) {
      std::wstring subject = record.subject;
      // A record "remf" for folder/a.jpg becomes "remf a.jpg"; a subject outside the folder keeps
      // its full path.
      if (subject.starts_with(prefix)) subject.erase(0, prefix.size());
      lines.push_back(record.operation + L" " + subject);
    }
    return lines;
  }

  // Names in the folder that a set-aside target or a copy could leave behind.
  std::vector<std::string> LeftoverNames(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      // Test files here must not start with "KDA" or a dot, or they would count as leftovers.
      if (name.starts_with("KDA") || name.starts_with(".")) names.push_back(name);
    }
    return names;
  }

  fs::path folder_;
  kelvo::test::Listener listener_;
};

}  // namespace

TEST_F(FileOperationsTest, MoveSetsReadOnlyTargetAsideAndDeletesIt) {
  // Both values of the third argument must end alike, so leftovers are sought beside the files as
  // well as in TMPDIR.
  for (const int beside : {1, 0}) {
    WriteFileBytes(folder_ / "a.jpg", "new");
    WriteFileBytes(folder_ / "b.jpg", "old");
    chmod((folder_ / "b.jpg").c_str(), 0444);

    EXPECT_EQ(KMoveFileW(Path("a.jpg").c_str(), Path("b.jpg").c_str(), beside, 0), 1);
    EXPECT_EQ(ReadFileBytes(folder_ / "b.jpg"), "new");
    EXPECT_FALSE(fs::exists(folder_ / "a.jpg"));
    EXPECT_TRUE(LeftoverNames(folder_).empty());
    EXPECT_TRUE(LeftoverNames(getenv("TMPDIR")).empty());
  }
  // One move writes two records, the vanished source first and the changed target second; two
  // rounds give four.
  EXPECT_EQ(Reports(), (std::vector<std::wstring>{L"remf a.jpg", L"chng b.jpg", L"remf a.jpg", L"chng b.jpg"}));
}

TEST_F(FileOperationsTest, MoveFailsWithoutChangingAnything) {
  WriteFileBytes(folder_ / "b.jpg", "old");
  // The target exists while the source does not, so a target set aside too early would have to be
  // put back for "old" to survive below.
  EXPECT_EQ(KMoveFileW(Path("missing.jpg").c_str(), Path("b.jpg").c_str(), 1, 1), 0);
  EXPECT_EQ(KMoveFileW(Path("missing.jpg").c_str(), Path("c.jpg").c_str(), 1, 1), 0);
  EXPECT_EQ(KMoveFileW(nullptr, Path("c.jpg").c_str(), 1, 1), 0);
  EXPECT_EQ(KMoveFileW(Path("b.jpg").c_str(), nullptr, 1, 1), 0);
  EXPECT_EQ(KCopyFileW(Path("missing.jpg").c_str(), Path("b.jpg").c_str(), 1, 1), 0);
  EXPECT_EQ(ReadFileBytes(folder_ / "b.jpg"), "old");
  EXPECT_TRUE(LeftoverNames(folder_).empty());
  // A call that answers 0 here leaves no record, even though its last argument or paths differ
  // from call to call.
  EXPECT_TRUE(Reports().empty());
}

TEST_F(FileOperationsTest, CopyReplacesTargetAndKeepsSource) {
  WriteFileBytes(folder_ / "a.jpg", "new");
  WriteFileBytes(folder_ / "b.jpg", "old");
  WriteFileBytes(folder_ / "c.jpg", "old");
  chmod((folder_ / "c.jpg").c_str(), 0444);

  EXPECT_EQ(KCopyFileW(Path("a.jpg").c_str(), Path("b.jpg").c_str(), 1, 0), 1);
  // The read-only target is paired with third argument 0, the writable one above with 1; both are
  // replaced.
  EXPECT_EQ(KCopyFileW(Path("a.jpg").c_str(), Path("c.jpg").c_str(), 0, 0), 1);
  EXPECT_EQ(ReadFileBytes(folder_ / "a.jpg"), "new");
  EXPECT_EQ(ReadFileBytes(folder_ / "b.jpg"), "new");
  EXPECT_EQ(ReadFileBytes(folder_ / "c.jpg"), "new");
  EXPECT_TRUE(LeftoverNames(folder_).empty());
  // A copy leaves its source as it was, so only the target is reported, once per call.
  EXPECT_EQ(Reports(), (std::vector<std::wstring>{L"chng b.jpg", L"chng c.jpg"}));
}

TEST_F(FileOperationsTest, SideFilesTravelWithImageFiles) {
  struct Case {
    const char* source;
    const char* target;
    std::vector<std::string> side_files;    // beside the source
    std::vector<std::string> moved;         // where they must arrive
    std::vector<std::string> stay;          // side files that must not move
  };
  // The sound and XMP files swap the extension, a.wav to b.wav, while the backup keeps the whole
  // image name, a.cr2.exifbak to b.cr2.exifbak. The JPEG leaves its XMP file behind, and the text
  // file, not being an image, takes nothing along.
  const Case cases[] = {
      {"a.cr2", "b.cr2", {"a.wav", "a.xmp", "a.cr2.exifbak"}, {"b.wav", "b.xmp", "b.cr2.exifbak"}, {}},
      {"c.jpg", "d.jpg", {"c.wav", "c.xmp", "c.jpg.exifbak"}, {"d.wav", "d.jpg.exifbak"}, {"c.xmp"}},
      {"e.txt", "f.txt", {"e.wav", "e.txt.exifbak"}, {}, {"e.wav", "e.txt.exifbak"}},
  };
  // Camera RAW files count as image files only in the RAW-aware operating mode.
  const int mode = KimGetOperatingMode();
  // The mode outlives the call, so the value read above is put back after the loop for the tests
  // that follow.
  KimSetOperatingMode(1);
  for (const Case& c : cases) {
    WriteFileBytes(folder_ / c.source, "image");
    for (const std::string& name : c.side_files) WriteFileBytes(folder_ / name, name);
    EXPECT_EQ(KMoveFileW(Path(c.source).c_str(), Path(c.target).c_str(), 1, 1), 1) << c.source;
    EXPECT_TRUE(fs::exists(folder_ / c.target)) << c.source;
    for (const std::string& name : c.moved) EXPECT_TRUE(fs::exists(folder_ / name)) << name;
    // Checks presence under the old name, which a moved side file would have lost.
    for (const std::string& name : c.stay) EXPECT_TRUE(fs::exists(folder_ / name)) << name;
  }
  KimSetOperatingMode(mode);
  WriteFileBytes(folder_ / "g.jpg", "image");
  WriteFileBytes(folder_ / "g.wav", "voice");
  // The last argument 1 brings side files along for a copy too, and here g.wav must remain as well
  // as arrive as h.wav.
  EXPECT_EQ(KCopyFileW(Path("g.jpg").c_str(), Path("h.jpg").c_str(), 1, 1), 1);
  EXPECT_EQ(ReadFileBytes(folder_ / "h.wav"), "voice");
  EXPECT_EQ(ReadFileBytes(folder_ / "g.wav"), "voice");
}

TEST_F(FileOperationsTest, SideFileThatCannotBeCopiedFailsTheCopy) {
  WriteFileBytes(folder_ / "a.jpg", "image");
  // A FIFO has the side file's name but is no regular file, so copying it fails. A side file that
  // is simply absent is no failure, as the g.jpg copy above shows with no g.jpg.exifbak present.
  ASSERT_EQ(mkfifo((folder_ / "a.wav").c_str(), 0644), 0);
  WriteFileBytes(folder_ / "a.jpg.exifbak", "exif");
  // The answer is 0 although the image and the other side file arrive: one failing side file
  // neither stops nor undoes the rest. A caller cannot read 0 as "nothing was written".
  EXPECT_EQ(KCopyFileW(Path("a.jpg").c_str(), Path("b.jpg").c_str(), 1, 1), 0);
  EXPECT_EQ(ReadFileBytes(folder_ / "b.jpg"), "image");
  EXPECT_EQ(ReadFileBytes(folder_ / "b.jpg.exifbak"), "exif");
  EXPECT_FALSE(fs::exists(folder_ / "b.wav"));
}

TEST_F(FileOperationsTest, RoomTestsAskForFreeSpaceOnlyWhenNeeded) {
  WriteFileBytes(folder_ / "a.jpg", "x");
  EXPECT_EQ(KimCanMoveFile(Path("a.jpg").c_str(), Path("b.jpg").c_str()), 1);
  EXPECT_EQ(KimCanCopyFile(Path("a.jpg").c_str(), Path("b.jpg").c_str()), 1);
  // With no source there is no size to weigh against the free space, and the answer is 0.
  EXPECT_EQ(KimCanCopyFile(Path("missing.jpg").c_str(), Path("b.jpg").c_str()), 0);
  EXPECT_EQ(KimCanMoveFile(nullptr, Path("b.jpg").c_str()), 0);

  // A sparse file larger than the free space: a move within the file system still passes.
  struct statvfs info {};
  ASSERT_EQ(statvfs(folder_.c_str(), &info), 0);
  // Free bytes for ordinary users plus 1 GiB: with 2 GiB free, the file claims 3 GiB. Extending by
  // truncate stores no data, so the disk does not fill up.
  const off_t huge = static_cast<off_t>(info.f_bavail * info.f_frsize + (off_t{1} << 30));
  // Some file systems cap the file size below this figure, which says nothing about the functions
  // under test.
  if (truncate((folder_ / "a.jpg").c_str(), huge) != 0) GTEST_SKIP() << "file system refuses a sparse file that large";
  EXPECT_EQ(KimCanCopyFile(Path("a.jpg").c_str(), Path("b.jpg").c_str()), 0);
  // The copy itself refuses too, and must do so without leaving a partial b.jpg.
  EXPECT_EQ(KCopyFileW(Path("a.jpg").c_str(), Path("b.jpg").c_str(), 1, 0), 0);
  EXPECT_FALSE(fs::exists(folder_ / "b.jpg"));
  // Source and target share a file system, so the move needs a new name and no new space.
  EXPECT_EQ(KMoveFileW(Path("a.jpg").c_str(), Path("b.jpg").c_str(), 1, 0), 1);
}

TEST_F(FileOperationsTest, DeleteAnswersAndReports) {
  WriteFileBytes(folder_ / "a.jpg", "x");
  WriteFileBytes(folder_ / "b.jpg", "x");
  chmod((folder_ / "b.jpg").c_str(), 0444);
  WriteFileBytes(folder_ / "c.jpg", "x");
  fs::create_directory(folder_ / "dir");

  // The second argument decides about the journal: a.jpg and b.jpg pass 1 and are recorded, c.jpg
  // passes 0 and disappears without a record.
  EXPECT_EQ(KDeleteFileW(Path("a.jpg").c_str(), 1), 1);
  EXPECT_EQ(KDeleteFileW(Path("b.jpg").c_str(), 1), 1);
  EXPECT_EQ(KDeleteFileW(Path("c.jpg").c_str(), 0), 1);
  // A file that is already gone counts as success. The directory on the next line also answers 1,
  // yet it stays in place.
  EXPECT_EQ(KDeleteFileW(Path("missing.jpg").c_str(), 1), 1);
  EXPECT_EQ(KDeleteFileW(Path("dir").c_str(), 1), 1);
  // Null is answered differently by the two variants: 0 from the wide one, 1 from the narrow one.
  EXPECT_EQ(KDeleteFileW(nullptr, 1), 0);
  EXPECT_EQ(KDeleteFileA(nullptr, 1), 1);
  EXPECT_TRUE(fs::is_directory(folder_ / "dir"));
  EXPECT_FALSE(fs::exists(folder_ / "a.jpg") || fs::exists(folder_ / "b.jpg") || fs::exists(folder_ / "c.jpg"));
  // The missing file and the directory passed 1 as well, but nothing was removed, so neither has a
  // record.
  EXPECT_EQ(Reports(), (std::vector<std::wstring>{L"remf a.jpg", L"remf b.jpg"}));
}

TEST_F(FileOperationsTest, NarrowPathsAreUtf8) {
  // The bytes C3 A9 are one character, é, in UTF-8. Read byte by byte they would become two wide
  // characters, and the report below would not match.
  WriteFileBytes(folder_ / "\xC3\xA9t\xC3\xA9.jpg", "x");
  const std::string narrow = (folder_ / "\xC3\xA9t\xC3\xA9.jpg").string();
  const std::string moved = (folder_ / "moved.jpg").string();
  EXPECT_EQ(KMoveFileA(narrow.c_str(), moved.c_str(), 1, 0), 1);
  EXPECT_EQ(KDeleteFileA(moved.c_str(), 1), 1);
  EXPECT_EQ(Reports(), (std::vector<std::wstring>{L"remf été.jpg", L"chng moved.jpg", L"remf moved.jpg"}));
}

TEST_F(FileOperationsTest, TransfersLastWriteTime) {
  WriteFileBytes(folder_ / "a.jpg", "x");
  WriteFileBytes(folder_ / "b.jpg", "x");
  // Element 0 is the access time and element 1 the write time; they differ so that a mix-up of the
  // two shows.
  const timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (folder_ / "a.jpg").c_str(), times, 0), 0);

  EXPECT_EQ(KimTransferFileTimeW(Path("a.jpg").c_str(), Path("b.jpg").c_str()), 1);
  struct stat info {};
  ASSERT_EQ(stat((folder_ / "b.jpg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, times[1].tv_sec);
  // The access time of the source must not come along with the write time.
  EXPECT_NE(info.st_atim.tv_sec, times[0].tv_sec);

  EXPECT_EQ(KimTransferFileTimeW(Path("a.jpg").c_str(), Path("missing.jpg").c_str()), 0);
  EXPECT_EQ(KimTransferFileTimeW(Path("missing.jpg").c_str(), Path("b.jpg").c_str()), 0);
  EXPECT_EQ(KimTransferFileTimeW(nullptr, Path("b.jpg").c_str()), 0);
  // Only the first call succeeded, so the three failures added no record.
  EXPECT_EQ(Reports(), (std::vector<std::wstring>{L"chng b.jpg"}));
}

TEST_F(FileOperationsTest, WritesDataToNewTemporaryFiles) {
  const std::string data = "temporary bytes";
  const fs::path temp = getenv("TMPDIR");
  std::vector<fs::path> paths;
  for (const int plain : {1, 0}) {
    // Two plain values, two lengths and two path variants make eight files.
    for (const int length : {static_cast<int>(data.size()), 0}) {
      // The returned array belongs to the caller and is freed with delete[], which the array form
      // of unique_ptr does.
      const std::unique_ptr<wchar_t[]> wide(KimWriteDataToTempFileW(data.data(), length, plain));
      ASSERT_TRUE(wide);
      paths.emplace_back(wide.get());
      const std::unique_ptr<char[]> narrow(KimWriteDataToTempFileA(data.data(), length, plain));
      ASSERT_TRUE(narrow);
      paths.emplace_back(narrow.get());
      // The last two elements are the wide and the narrow result of this round.
      for (const fs::path& path : {paths.end()[-2], paths.end()[-1]}) {
        EXPECT_EQ(path.parent_path(), temp);
        EXPECT_TRUE(path.filename().string().starts_with("kim")) << path;
        EXPECT_EQ(path.extension(), ".tmp");
        // Length 0 still creates a file, an empty one, as substr(0, 0) expects.
        EXPECT_EQ(ReadFileBytes(path), data.substr(0, static_cast<size_t>(length)));
      }
    }
  }
  // Null data with a positive length and a negative length both yield null and create no record,
  // which the count below relies on.
  EXPECT_EQ(KimWriteDataToTempFileW(nullptr, 4, 1), nullptr);
  EXPECT_EQ(KimWriteDataToTempFileW(data.data(), -1, 0), nullptr);
  const std::vector<kelvo::test::Record> records = kelvo::test::ReadJournal();
  ASSERT_EQ(records.size(), paths.size());
  // Records stand in the order in which the files were made, one for each.
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(records[i].subject, paths[i].wstring());
}

TEST_F(FileOperationsTest, PathFolderKeepsTheTrailingSeparator) {
  const struct {
    const wchar_t* path;
    // The path is cut behind its last separator: "/a.jpg" leaves "/", a bare name leaves an empty
    // string, and a path that ends in a separator is kept whole.
    const wchar_t* folder;
  } cases[] = {{L"/photos/a.jpg", L"/photos/"}, {L"/a.jpg", L"/"}, {L"a.jpg", L""}, {L"/photos/", L"/photos/"}};
  for (const auto& c : cases) {
    // Left uninitialised, so the function must write the terminator itself, even for the empty
    // result.
    wchar_t folder[kKimPathLength];
    KimGetPathFolder(c.path, folder);
    EXPECT_STREQ(folder, c.folder) << c.path;
  }
}
