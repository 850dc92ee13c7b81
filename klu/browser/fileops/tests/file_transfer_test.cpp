// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/fileops/file_transfer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/file_handles.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

// Uses lstat, so a link is described by its own entry and not by what it points at. If the path is
// missing, the check fails but the test goes on with a zeroed struct, so comparisons after it may
// fail too.
struct stat Stat(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Gives the file an old, exact modification time and a mode of its own.
void Age(const fs::path& path, long seconds, mode_t mode) {
  // The access time lies 100 seconds before the modification time, so a copy that swaps the two or
  // sets both alike is noticed. The odd nanoseconds reveal a copy that keeps whole seconds alone.
  const struct timespec times[2] = {{seconds - 100, 123456789}, {seconds, 987654321}};
  // An ASSERT in a helper leaves the helper and not the calling test, which carries on with the
  // file as it is.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// The times are taken before the contents are read, as reading may move an access time.
void ExpectSameFile(const fs::path& a, const fs::path& b) {
  // st_mode is compared whole, so the kind of entry has to match as well as its permission bits.
  const struct stat x = Stat(a), y = Stat(b);
  EXPECT_EQ(ReadFileBytes(a), ReadFileBytes(b)) << b;
  EXPECT_EQ(x.st_mode, y.st_mode) << b;
  EXPECT_EQ(x.st_mtim.tv_sec, y.st_mtim.tv_sec) << b;
  EXPECT_EQ(x.st_mtim.tv_nsec, y.st_mtim.tv_nsec) << b;
  // The access time is compared to the second, while the modification time above must match to the
  // nanosecond.
  EXPECT_EQ(x.st_atim.tv_sec, y.st_atim.tv_sec) << b;
}

// A source tree: a photo, a folder with a photo and a link.
fs::path MakeTree(const fs::path& root) {
  // Tests rely on the sizes made here: a.jpg holds 100000 + 3 = 100003 bytes and b.jpg holds 3.
  // Changing either one changes the totals expected of the progress steps.
  fs::create_directories(root / "album");
  WriteFileBytes(root / "a.jpg", std::string(100000, 'a') + "end");
  WriteFileBytes(root / "album" / "b.jpg", "bbb");
  // The link's text is relative, so it resolves within whichever folder holds it, and a copy can
  // be checked by comparing that text.
  fs::create_symlink("b.jpg", root / "album" / "link.jpg");
  Age(root / "a.jpg", 1500000000, 0640);
  Age(root / "album" / "b.jpg", 1400000000, 0600);
  // The folder is aged last, because creating an entry in it sets its modification time to the
  // present.
  Age(root / "album", 1300000000, 0750);
  return root;
}

// Looks at every depth for a name that begins with a dot, which is how a transfer's unfinished
// files are named. The iterator doesn't descend into linked folders by default, so a link that
// leads back to its own folder cannot trap it.
bool NoHiddenLeftovers(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(".", 0) == 0) return false;
  }
  return true;
}

// The constructor's first flag chooses a move over a copy. With the second one set, a taken name
// gives way to a numbered one; without it, and with no question set, the entry fails with EEXIST,
// as the move test below shows.
TEST(FileTransfer, ACopyKeepsBytesModesTimesAndLinksAndRenamesOnCollision) {
  const fs::path from = MakeTree(kelvo::test::MakeTempDir("from"));
  const fs::path to = kelvo::test::MakeTempDir("to");
  uint64_t lastDone = 0, total = 0;
  // The step gets the bytes done and the bytes in all. Returning true lets the transfer go on, and
  // the done value must not fall from one call to the next.
  CFileTransfer copy(false, true, [&](uint64_t done, uint64_t all) {
    EXPECT_GE(done, lastDone);
    lastDone = done;
    total = all;
    return true;
  });
  ASSERT_TRUE(copy.Run({from / "a.jpg", from / "album"}, {to / "a.jpg", to / "album"}));
  // The two photos make up the whole total. The link in the album adds no bytes to it.
  EXPECT_EQ(total, 100003u + 3u);
  EXPECT_EQ(lastDone, total);
  ExpectSameFile(from / "a.jpg", to / "a.jpg");
  ExpectSameFile(from / "album" / "b.jpg", to / "album" / "b.jpg");
  EXPECT_EQ(fs::read_symlink(to / "album" / "link.jpg"), "b.jpg");
  // Putting files into a folder changes its modification time, so this holds only if the folder's
  // times are set after its contents have arrived.
  EXPECT_EQ(Stat(to / "album").st_mtim.tv_sec, 1300000000);
  EXPECT_EQ(Stat(to / "album").st_mode & 07777, 0750u);
  EXPECT_TRUE(fs::exists(from / "a.jpg"));

  // The same copy again takes free names and leaves the first copies alone.
  WriteFileBytes(to / "a.jpg", "kept");
  CFileTransfer again(false, true, nullptr);
  ASSERT_TRUE(again.Run({from / "a.jpg", from / "album"}, {to / "a.jpg", to / "album"}));
  // The number goes before a file's extension but at the end of a folder's name. What is inside
  // the renamed folder keeps its own names, so b.jpg is still b.jpg in "album (2)".
  EXPECT_EQ(again.Arrived(), (std::vector<fs::path>{to / "a (2).jpg", to / "album (2)"}));
  EXPECT_EQ(ReadFileBytes(to / "a.jpg"), "kept");
  ExpectSameFile(from / "a.jpg", to / "a (2).jpg");
  ExpectSameFile(from / "album" / "b.jpg", to / "album (2)" / "b.jpg");
  EXPECT_TRUE(NoHiddenLeftovers(to));

  // A folder never goes into itself.
  CFileTransfer into(false, true, nullptr);
  // The target does not exist yet, so no name is taken here. The transfer has to recognise that
  // the target lies inside the source and refuse with EINVAL, even though free names are allowed.
  EXPECT_FALSE(into.Run({from / "album"}, {from / "album" / "album"}));
  ASSERT_EQ(into.Failures().size(), 1u);
  EXPECT_EQ(into.Failures()[0].error, EINVAL);
}

TEST(FileTransfer, MovesRenameOnOneFileSystemAndCopyAcrossTwoWithoutReplacing) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  // The process id keeps test runs going on at the same time apart, and the removal below clears
  // what an earlier process with the same id may have left.
  const fs::path shm = fs::path("/dev/shm") / ("kelvo-move-" + std::to_string(::getpid()));
  fs::remove_all(shm);
  const fs::path from = MakeTree(shm);
  const fs::path to = kelvo::test::MakeTempDir("moved");
  // A rename cannot cross devices, so different device numbers are what force the moves below to
  // copy and then delete. Were they equal, this test would pass without touching that path.
  ASSERT_NE(Stat(from).st_dev, Stat(to).st_dev);
  // A move takes its source away, so a copy is made beforehand to compare the moved files with. It
  // keeps modes and times, which ExpectSameFile needs.
  const fs::path reference = kelvo::test::MakeTempDir("reference");
  CFileTransfer keep(false, false, nullptr);
  ASSERT_TRUE(keep.Run({from / "a.jpg", from / "album"}, {reference / "a.jpg", reference / "album"}));

  // A name that is taken stops that entry only; nothing is replaced and the source stays.
  WriteFileBytes(to / "a.jpg", "taken");
  CFileTransfer move(true, false, nullptr);
  // Run answers false as soon as one entry fails, yet the other entries are still carried out:
  // a.jpg stays behind with EEXIST while the album arrives complete and leaves its source.
  EXPECT_FALSE(move.Run({from / "a.jpg", from / "album"}, {to / "a.jpg", to / "album"}));
  ASSERT_EQ(move.Failures().size(), 1u);
  EXPECT_EQ(move.Failures()[0].error, EEXIST);
  EXPECT_EQ(ReadFileBytes(to / "a.jpg"), "taken");
  EXPECT_TRUE(fs::exists(from / "a.jpg"));
  EXPECT_FALSE(fs::exists(from / "album"));
  ExpectSameFile(reference / "album" / "b.jpg", to / "album" / "b.jpg");
  EXPECT_EQ(fs::read_symlink(to / "album" / "link.jpg"), "b.jpg");

  // On one file system the entry itself moves.
  fs::remove(to / "a.jpg");
  const ino_t inode = Stat(from / "a.jpg").st_ino;
  // This move still goes from /dev/shm to the temporary folder, so it copies. The rename within
  // one file system is the move from a.jpg to b.jpg that follows it.
  CFileTransfer back(true, false, nullptr);
  ASSERT_TRUE(back.Run({from / "a.jpg"}, {to / "a.jpg"}));
  ExpectSameFile(reference / "a.jpg", to / "a.jpg");
  CFileTransfer same(true, false, nullptr);
  // Read before the rename. An equal inode number afterwards proves that the entry itself was
  // moved and no second file was written.
  const ino_t moved = Stat(to / "a.jpg").st_ino;
  ASSERT_TRUE(same.Run({to / "a.jpg"}, {to / "b.jpg"}));
  EXPECT_EQ(Stat(to / "b.jpg").st_ino, moved);
  EXPECT_NE(moved, inode);
  EXPECT_TRUE(NoHiddenLeftovers(to));
  fs::remove_all(shm);
}

TEST(FileTransfer, ASparseFileKeepsItsHolesAndAStoppedCopyLeavesNothing) {
  const fs::path from = kelvo::test::MakeTempDir("sparse");
  const fs::path big = from / "big.raw";
  // 1 GiB in size, of which 15 bytes are written.
  constexpr off_t kSize = off_t(1) << 30;
  {
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // The last write starts five bytes before the end, so it also sets the file's size to exactly
    // kSize. Everything between the three pieces is left as holes.
    for (const off_t at : {off_t(0), kSize / 2, kSize - 5}) ASSERT_EQ(::pwrite(fd, "photo", 5, at), 5);
    ::close(fd);
  }
  const fs::path to = kelvo::test::MakeTempDir("sparse-to");
  CFileTransfer copy(false, false, nullptr);
  ASSERT_TRUE(copy.Run({big}, {to / "big.raw"}));
  EXPECT_EQ(fs::file_size(to / "big.raw"), static_cast<uintmax_t>(kSize));
  // st_blocks counts units of 512 bytes, so 4096 of them are 2 MiB. A copy that wrote the holes
  // out as zeros would take about 2097152 blocks.
  EXPECT_LT(Stat(to / "big.raw").st_blocks, 4096);
  // cmp compares the two files piece by piece, which spares the test from holding two strings of 1
  // GiB each.
  EXPECT_EQ(::system(("cmp -s '" + big.string() + "' '" + (to / "big.raw").string() + "'").c_str()), 0);

  int steps = 0;
  // The first two calls let the copy go on, and so does a later one that still reports 0 bytes
  // done. The stop therefore falls on the third call or after it, once some bytes have been
  // written and there is something to clean up.
  CFileTransfer stopped(false, false, [&](uint64_t done, uint64_t) { return ++steps < 3 || done == 0; });
  EXPECT_FALSE(stopped.Run({big}, {to / "stopped.raw"}));
  // A stop by the step counts as an abort and not as a failure, so the list of failures stays
  // empty.
  EXPECT_TRUE(stopped.Aborted());
  EXPECT_TRUE(stopped.Failures().empty());
  EXPECT_FALSE(fs::exists(to / "stopped.raw"));
  EXPECT_TRUE(NoHiddenLeftovers(to));
}

TEST(FileTransfer, CopiesRacingForOneNameEachCountUpToTheNextFreeNumber) {
  const fs::path from = MakeTree(kelvo::test::MakeTempDir("race-from"));
  const fs::path to = kelvo::test::MakeTempDir("race-to");
  // 8 threads with 12 copies each make 96 copies of both entries. One of them gets the plain name
  // and the others must fill the numbers 2 to 96 without a gap.
  constexpr int kThreads = 8, kEach = 12;
  std::mutex lock;
  std::set<fs::path> arrived;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        CFileTransfer copy(false, true, nullptr);
        EXPECT_TRUE(copy.Run({from / "a.jpg", from / "album"}, {to / "a.jpg", to / "album"}));
        // The lock guards the shared set alone. Run stays outside it, since holding it there would
        // let the copies go one after another and there would be no race.
        const std::lock_guard<std::mutex> hold(lock);
        arrived.insert(copy.Arrived().begin(), copy.Arrived().end());
      }
    });
  }
  // Joining comes before the set is read below without the lock, and before the locals that the
  // threads hold by reference go away.
  for (std::thread& thread : threads) thread.join();
  // Every copy took a name of its own, counted up from the wanted one: never "a (2) (2).jpg".
  std::set<fs::path> expected{to / "a.jpg", to / "album"};
  for (int number = 2; number <= kThreads * kEach; ++number) {
    expected.insert(to / ("a (" + std::to_string(number) + ").jpg"));
    expected.insert(to / ("album (" + std::to_string(number) + ")"));
  }
  EXPECT_EQ(arrived, expected);
  // The folder itself is compared as well as what the transfers reported, so a copy that overwrote
  // another or an unfinished file left behind would show up here.
  std::set<fs::path> listed;
  for (const fs::directory_entry& entry : fs::directory_iterator(to)) listed.insert(entry.path());
  EXPECT_EQ(listed, expected);
}

TEST(FileTransfer, AMoveSizesOnlyWhatItMustCopy) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  const fs::path shm = fs::path("/dev/shm") / ("kelvo-sized-" + std::to_string(::getpid()));
  fs::remove_all(shm);
  struct Case {
    const char* what;
    fs::path from;
    uint64_t total;  // what the steps are told the move holds
  };
  // The trees are built while the table is, one on the disk that also holds the target and one in
  // /dev/shm. The second case has to copy a.jpg with 100003 bytes and b.jpg with 3.
  const Case cases[] = {
      {"one file system: renames, nothing sized", MakeTree(kelvo::test::MakeTempDir("sized-from")), 0},
      {"another file system: copied and sized", MakeTree(shm), 100003u + 3u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path to = kelvo::test::MakeTempDir("sized-to");
    // A set gathers the distinct totals. Comparing it with a set of one value shows that the step
    // was called at least once and that the total never changed on the way, even for renames,
    // where it stays 0.
    std::set<uint64_t> totals;
    CFileTransfer move(true, false, [&](uint64_t, uint64_t total) {
      totals.insert(total);
      return true;
    });
    ASSERT_TRUE(move.Run({c.from / "a.jpg", c.from / "album"}, {to / "a.jpg", to / "album"}));
    EXPECT_EQ(totals, std::set<uint64_t>{c.total});
    EXPECT_EQ(ReadFileBytes(to / "album" / "b.jpg"), "bbb");
    EXPECT_FALSE(fs::exists(c.from / "a.jpg"));
  }
  fs::remove_all(shm);
}

TEST(FileTransfer, ATakenNameIsReplacedSkippedOrRenamedAsTheQuestionAnswers) {
  // A null renameTo leaves the proposed target as it is. Otherwise it is the file name to use in
  // the same folder.
  struct Answer {
    int answer;
    const char* renameTo = nullptr;
  };
  struct Case {
    const char* what;
    bool move, acrossFileSystems;
    std::vector<Answer> answers;
    std::vector<std::string> asked;  // "b.jpg ro": the read-only form
    std::map<std::string, std::string> result;  // the target folder afterwards
    bool whole;
  };
  // Serves twice: it fills the target folder before each case, and it is the expected result where
  // nothing may change.
  const std::map<std::string, std::string> untouched{{"a.jpg", "old a"}, {"b.jpg", "old b"}, {"c.jpg", "old c"}};
  const std::map<std::string, std::string> replaced{{"a.jpg", "new a"}, {"b.jpg", "new b"}, {"c.jpg", "new c"}};
  std::map<std::string, std::string> renamed = untouched;
  // Adds "a (2).jpg" with "new a" and its like for b and c, while the old files stay in the map
  // untouched.
  for (const char* name : {"a", "b", "c"}) renamed[std::string(name) + " (2).jpg"] = std::string("new ") + name;
  // Replacing a read-only file takes a yes of its own. With kTakenReplace, b.jpg is asked about
  // twice, first plainly and then in the read-only form, which makes four questions for three
  // files. kTakenReplaceAll covers the plain questions, so after a.jpg only the read-only form for
  // b.jpg is left to ask.
  const Case cases[] = {
      {"replace each, the read-only one asked twice", false, false,
       {{kTakenReplace}, {kTakenReplace}, {kTakenReplace}, {kTakenReplace}},
       {"a.jpg", "b.jpg", "b.jpg ro", "c.jpg"}, replaced, true},
      {"replace all, asked again for the read-only one", false, false, {{kTakenReplaceAll}, {kTakenReplace}},
       {"a.jpg", "b.jpg ro"}, replaced, true},
      {"skip all", false, false, {{kTakenSkipAll}}, {"a.jpg"}, untouched, false},
      {"rename all", false, false, {{kTakenRenameAll}}, {"a.jpg"}, renamed, true},
      {"a chosen name, a skip, then cancel", false, false,
       {{kTakenRename, "a-new.jpg"}, {kTakenSkip}, {kTakenCancel}}, {"a.jpg", "b.jpg", "c.jpg"},
       {{"a.jpg", "old a"}, {"a-new.jpg", "new a"}, {"b.jpg", "old b"}, {"c.jpg", "old c"}}, false},
      {"a chosen name that is taken asks again", false, false,
       {{kTakenRename, "c.jpg"}, {kTakenSkip}, {kTakenSkip}, {kTakenSkip}}, {"a.jpg", "c.jpg", "b.jpg", "c.jpg"},
       untouched, false},
      {"a move replaces each", true, false, {{kTakenReplaceAll}, {kTakenReplaceAll}}, {"a.jpg", "b.jpg ro"},
       replaced, true},
      {"a move skips", true, false, {{kTakenSkipAll}}, {"a.jpg"}, untouched, false},
      {"a move across file systems replaces all", true, true, {{kTakenReplaceAll}, {kTakenReplaceAll}},
       {"a.jpg", "b.jpg ro"}, replaced, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Goes on to the next case instead of skipping the test, because the cases on one file system
    // don't need /dev/shm.
    if (c.acrossFileSystems && !fs::is_directory("/dev/shm")) continue;
    const fs::path from = c.acrossFileSystems ? fs::path("/dev/shm") / ("kelvo-taken-" + std::to_string(::getpid()))
                                              : kelvo::test::MakeTempDir("taken-from");
    fs::create_directories(from);
    const fs::path to = kelvo::test::MakeTempDir("taken-to");
    for (const auto& [name, bytes] : untouched) {
      // The contents tell the two sides apart: the source a.jpg holds "new a" and the target a.jpg
      // holds "old a".
      WriteFileBytes(from / name, "new " + name.substr(0, 1));
      WriteFileBytes(to / name, bytes);
    }
    ::chmod((to / "b.jpg").c_str(), 0444);
    std::vector<std::string> asked;
    size_t next = 0;
    // For copies the second flag allows free names, yet the question is still asked: once set, it
    // goes before the automatic numbering.
    CFileTransfer transfer(c.move, !c.move, nullptr);
    transfer.SetTakenNameQuestion([&](const fs::path& source, fs::path* target, bool readOnly) {
      EXPECT_EQ(source.parent_path(), from);
      asked.push_back(target->filename().string() + (readOnly ? " ro" : ""));
      // If more is asked than the case lists, the answer is cancel. The transfer then ends instead
      // of reading past the answers, and the extra entry in asked makes the comparison below fail.
      const Answer answer = next < c.answers.size() ? c.answers[next++] : Answer{kTakenCancel};
      // The target is passed in and out: a new name is handed back by changing it. If that name is
      // taken too, the question comes again with it, as when a.jpg is sent to c.jpg and c.jpg is
      // asked about next.
      if (answer.renameTo) *target = target->parent_path() / answer.renameTo;
      return answer.answer;
    });
    EXPECT_EQ(transfer.Run({from / "a.jpg", from / "b.jpg", from / "c.jpg"}, {to / "a.jpg", to / "b.jpg", to / "c.jpg"}),
              c.whole);
    EXPECT_EQ(asked, c.asked);
    std::map<std::string, std::string> result;
    for (const fs::directory_entry& entry : fs::directory_iterator(to)) {
      result[entry.path().filename().string()] = ReadFileBytes(entry.path());
    }
    EXPECT_EQ(result, c.result);
    // Skipping and cancelling make Run answer false but are the user's choice, so neither is
    // listed as a failure.
    EXPECT_TRUE(transfer.Failures().empty());
    // A moved file leaves its source; a skipped or copied one stays.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
      // Whether a file arrived is worked out from the expected result: its name holds the new
      // bytes, or it is a.jpg and went to a-new.jpg. The lookup with at() needs all three names in
      // each expected map.
      const bool arrived = c.result.at(name) == "new " + std::string(name).substr(0, 1) ||
                           (std::string(name) == "a.jpg" && c.result.count("a-new.jpg"));
      EXPECT_EQ(fs::exists(from / name), !(c.move && arrived)) << name;
    }
    fs::remove_all(from);
  }
}

TEST(FileTransfer, ACopyLargerThanTheRoomLeftAsksFirstAndNoCopiesNothing) {
  const fs::path from = kelvo::test::MakeTempDir("room-from");
  const fs::path to = kelvo::test::MakeTempDir("room-to");
  struct statvfs room {};
  ASSERT_EQ(::statvfs(to.c_str(), &room), 0);
  // f_bavail is the room open to ordinary users, counted in units of f_frsize bytes.
  const uint64_t available = static_cast<uint64_t>(room.f_bavail) * room.f_frsize;
  // A file whose size is more than the disk has room for, made of holes.
  const off_t huge = static_cast<off_t>(available + (uint64_t(1) << 30));
  {
    const int fd = ::open((from / "panorama.tif").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Extending the file writes no data, so the disk needn't hold it. The transfer has to go by
    // the file's size and not by the blocks it occupies.
    ASSERT_EQ(::ftruncate(fd, huge), 0);
    ::close(fd);
  }
  WriteFileBytes(from / "small.jpg", "small");
  std::vector<std::pair<uint64_t, uint64_t>> asked;
  CFileTransfer declined(false, true, nullptr);
  declined.SetSpaceQuestion([&](uint64_t needed, uint64_t left) {
    asked.emplace_back(needed, left);
    return false;
  });
  // The room is read from the nearest folder of the first target that exists.
  EXPECT_FALSE(
      declined.Run({from / "small.jpg", from / "panorama.tif"}, {to / "later" / "small.jpg", to / "panorama.tif"}));
  EXPECT_TRUE(declined.Aborted());
  ASSERT_EQ(asked.size(), 1u);
  // One question covers the whole list: the huge file plus the 5 bytes of small.jpg, although the
  // small one would fit by itself.
  EXPECT_EQ(asked[0].first, static_cast<uint64_t>(huge) + 5);
  // Other programs may use the disk between the two readings, so 64 MiB of difference is let pass.
  EXPECT_NEAR(static_cast<double>(asked[0].second), static_cast<double>(available), 64.0 * (1 << 20));
  // An empty folder also shows that "later", the missing folder of the first target, was not
  // created ahead of the answer.
  EXPECT_TRUE(fs::is_empty(to)) << "nothing is copied before the answer";

  // What fits is not asked about.
  CFileTransfer fits(false, true, nullptr);
  fits.SetSpaceQuestion([&](uint64_t, uint64_t) {
    ADD_FAILURE() << "asked for a file that fits";
    return false;
  });
  EXPECT_TRUE(fits.Run({from / "small.jpg"}, {to / "small.jpg"}));
  EXPECT_EQ(ReadFileBytes(to / "small.jpg"), "small");
}

TEST(FileTransfer, ASourceThatIsGoneIsAskedAboutRetriedSkippedOrStopsTheTransfer) {
  struct Case {
    const char* what;
    bool move;
    std::vector<int> answers;
    size_t asked, skipped;
    bool whole, aborted;
    std::vector<std::string> arrived;
  };
  // Two of the three sources are missing. A retry brings both back, so lost.jpg is found without a
  // second question. Skipping asks about each one, while skip all asks once and still counts 2 as
  // skipped. Cancelling counts none and stops, but a.jpg, which had already arrived, stays.
  const Case cases[] = {
      {"retried once it is back", false, {kUnreadableRetry}, 1, 0, true, false, {"a.jpg", "gone.jpg", "lost.jpg"}},
      {"skipped, then the next asked and skipped", false, {kUnreadableSkip, kUnreadableSkip}, 2, 2, false, false,
       {"a.jpg"}},
      {"skip all asks once", false, {kUnreadableSkipAll}, 1, 2, false, false, {"a.jpg"}},
      {"cancel stops before the rest", false, {kUnreadableCancel}, 1, 0, false, true, {"a.jpg"}},
      {"a move skips all", true, {kUnreadableSkipAll}, 1, 2, false, false, {"a.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path from = kelvo::test::MakeTempDir("unreadable-from");
    const fs::path to = kelvo::test::MakeTempDir("unreadable-to");
    WriteFileBytes(from / "a.jpg", "a");
    size_t asked = 0;
    CFileTransfer transfer(c.move, true, nullptr);
    transfer.SetUnreadableQuestion([&](const fs::path& source) {
      EXPECT_FALSE(fs::exists(source));
      // An unexpected extra question is answered with cancel, so the transfer ends and the count
      // of questions gives it away.
      const int answer = asked < c.answers.size() ? c.answers[asked] : kUnreadableCancel;
      ++asked;
      // Before a retry the photo comes back, and the next one too.
      if (answer == kUnreadableRetry) {
        WriteFileBytes(from / "gone.jpg", "back");
        WriteFileBytes(from / "lost.jpg", "back");
      }
      return answer;
    });
    EXPECT_EQ(transfer.Run({from / "a.jpg", from / "gone.jpg", from / "lost.jpg"},
                           {to / "a.jpg", to / "gone.jpg", to / "lost.jpg"}),
              c.whole);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(transfer.Skipped(), c.skipped);
    EXPECT_EQ(transfer.Aborted(), c.aborted);
    // With the question set, a missing source ends up skipped, retried or as an abort, and not in
    // the list of failures. The transfer without a question at the end of this test shows the
    // other way.
    EXPECT_TRUE(transfer.Failures().empty());
    std::vector<std::string> arrived;
    for (const fs::directory_entry& entry : fs::directory_iterator(to)) arrived.push_back(entry.path().filename());
    // A folder is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, c.arrived);
  }
  // Without the question a source that is gone is a failure of its entry.
  const fs::path from = kelvo::test::MakeTempDir("unreadable-silent");
  CFileTransfer silent(false, true, nullptr);
  EXPECT_FALSE(silent.Run({from / "gone.jpg"}, {from / "copy.jpg"}));
  ASSERT_EQ(silent.Failures().size(), 1u);
  EXPECT_EQ(silent.Failures()[0].error, ENOENT);
}

// A folder moved to another file system whose photo went away while it was copied, and came back
// before the user chose to skip it: the folder stays where it was, with that photo.
// In a mount namespace of its own: a tmpfs of 256 KB as the target, full or read-only, and what
// each answer to the questions leaves there. Ends the process with the number of failed checks.
[[noreturn]] void CopyOntoASmallDisk(const fs::path& root) {
  // Runs in the child process of a death test, where failed gtest checks would not reach the
  // parent. So the checks are counted here, described on stderr and handed over as the exit code,
  // where 0 means that all held. 100 and 101 stand for a setup that failed.
  int failed = 0;
  const auto check = [&failed](bool ok, const char* what) {
    if (!ok) std::fprintf(stderr, "failed: %s\n", what), ++failed;
  };
  // A new namespace alone is not enough, since mounts may still spread to the parent's through
  // shared mount points. Making the whole tree private first keeps the small disk visible to this
  // process alone.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(100);
  const fs::path disk = root / "disk", scan = root / "scan.tif";
  fs::create_directories(disk);
  WriteFileBytes(scan, std::string(150000, 's'));
  const auto mountDisk = [&](unsigned long flags) {
    // 256 KB are 262144 bytes. The scan of 150000 or the filler of 200000 fits alone, but together
    // they need 350000, so the copy runs out of room partway.
    return ::mount("tmpfs", disk.c_str(), "tmpfs", flags, "size=256k") == 0;
  };
  if (!mountDisk(0)) _exit(101);
  struct Case {
    const char* what;
    bool full;
    int answer;  // the disk-full question: 1 yes, 0 no; the read-only one: an UnwritableAnswer
    bool arrives, skipped, aborted;
  } const cases[] = {
      {"full, room made and Yes", true, 1, true, false, false},
      {"full, No", true, 0, false, false, true},
      {"read-only, made writable and Retry", false, kUnwritableRetry, true, false, false},
      {"read-only, Ignore", false, kUnwritableIgnore, false, true, false},
      {"read-only, Abort", false, kUnwritableAbort, false, false, true},
  };
  for (const Case& c : cases) {
    std::fprintf(stderr, "%s\n", c.what);
    // A scan that arrived in an earlier case would be a taken name in this one, and the transfer
    // would fail for another reason.
    fs::remove_all(disk / "scan.tif");
    if (c.full) WriteFileBytes(disk / "filler", std::string(200000, 'f'));
    // A remount changes the flags of the mounted disk in place.
    if (!c.full) check(mountDisk(MS_REMOUNT | MS_RDONLY), "the disk is made read-only");
    // Both questions share this counter, so the later check for exactly one also shows that the
    // other kind of question was not put.
    int asked = 0;
    CFileTransfer transfer(false, false, nullptr);
    transfer.SetDiskFullQuestion([&](uint64_t bytes, const fs::path& target) {
      check(bytes == 150000 && target == disk / "scan.tif", "the full disk is asked about the scan");
      // A second question is declined, so a transfer that keeps asking comes to an end instead of
      // looping.
      if (++asked > 1) return false;
      // Making room comes before the yes, because the transfer tries again as soon as it has the
      // answer.
      if (c.answer) fs::remove(disk / "filler");
      return c.answer == 1;
    });
    transfer.SetUnwritableQuestion([&](const fs::path& target) {
      check(target == disk / "scan.tif", "the read-only disk is asked about the scan");
      if (++asked > 1) return static_cast<int>(kUnwritableAbort);
      // Remounting without MS_RDONLY makes the disk writable before the answer is given, so the
      // retry finds it so.
      if (c.answer == kUnwritableRetry) mountDisk(MS_REMOUNT);
      return c.answer;
    });
    const bool whole = transfer.Run({scan}, {disk / "scan.tif"});
    check(asked == 1, "asked once");
    check(whole == c.arrives, "the transfer answers whether the scan arrived");
    check(fs::exists(disk / "scan.tif") == c.arrives, "the scan arrived or not");
    check((transfer.Skipped() == 1) == c.skipped, "skipped");
    check(transfer.Aborted() == c.aborted, "stopped");
    for (const fs::directory_entry& entry : fs::directory_iterator(disk)) {
      check(entry.path().filename().string().front() != '.', "no half-written file is left");
    }
    // Makes the disk writable again for the next case. Removing the filler is harmless where there
    // is none, as fs::remove just answers false for a missing file.
    mountDisk(MS_REMOUNT);
    fs::remove(disk / "filler");
  }
  // Leaves at once, without the exit handlers and destructors of the test program. The mount goes
  // away with the namespace when its last process ends.
  _exit(failed);
}

TEST(FileTransfer, AFullOrReadOnlyTargetIsAskedAboutAndRetriedSkippedOrStopped) {
  // Tries a mount namespace in a separate process first, since many systems and containers refuse
  // one without privileges.
  if (std::system("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespaces here";
  // In this style the child starts the test program anew and runs this test from its beginning up
  // to EXPECT_EXIT, instead of going on from a fork of a process that may have threads. The lines
  // before it are therefore run in the child as well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path root = kelvo::test::MakeTempDir("small-disk");
  EXPECT_EXIT(CopyOntoASmallDisk(root), testing::ExitedWithCode(0), "");
  fs::remove_all(root);
}

TEST(FileTransfer, FilesAreCountedOneByOneSkippedOnesIncluded) {
  struct Case {
    const char* what;
    bool move, skipTaken;
    // The tree holds a.jpg, album/b.jpg and album/link.jpg, so a copy counts 3. In the move the
    // album is renamed as one entry and not looked into, which leaves a.jpg as the 1.
    uint64_t files;
  } const cases[] = {
      {"a copy counts every file and link in the tree", false, false, 3},
      {"a skipped file counts as done", false, true, 3},
      {"a move on one file system counts a renamed file, not a renamed folder", true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path from = MakeTree(kelvo::test::MakeTempDir("count-from"));
    const fs::path to = kelvo::test::MakeTempDir("count-to");
    if (c.skipTaken) WriteFileBytes(to / "a.jpg", "taken");
    CFileTransfer transfer(c.move, false, nullptr);
    transfer.SetTakenNameQuestion([](const fs::path&, fs::path*, bool) { return kTakenSkip; });
    std::vector<std::pair<uint64_t, uint64_t>> counts;
    transfer.SetCountStep([&](uint64_t done, uint64_t files) { counts.emplace_back(done, files); });
    transfer.Run({from / "a.jpg", from / "album"}, {to / "a.jpg", to / "album"});
    std::vector<std::pair<uint64_t, uint64_t>> expected;
    // The first report comes before anything is done, then one follows per file. For three files
    // that gives (0, 3), (1, 3), (2, 3) and (3, 3), with the total known from the start.
    for (uint64_t done = 0; done <= c.files; ++done) expected.emplace_back(done, c.files);
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(transfer.Skipped(), c.skipTaken ? 1u : 0u);
  }
}

TEST(FileTransfer, ALinkMovedAcrossFileSystemsOntoATakenNameTakesTheAnswerGiven) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  struct Case {
    int answer;
    std::map<std::string, std::string> result;  // name: the link's text, or the file's bytes
  } const cases[] = {
      {kTakenReplace, {{"link.jpg", "-> photo.jpg"}}},
      {kTakenRenameAll, {{"link.jpg", "old"}, {"link (2).jpg", "-> photo.jpg"}}},
      {kTakenSkip, {{"link.jpg", "old"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const fs::path from = fs::path("/dev/shm") / ("kelvo-link-" + std::to_string(::getpid()));
    fs::create_directories(from);
    fs::create_symlink("photo.jpg", from / "link.jpg");
    const fs::path to = kelvo::test::MakeTempDir("link-to");
    WriteFileBytes(to / "link.jpg", "old");
    int asked = 0;
    CFileTransfer transfer(true, false, nullptr);
    // The comma counts the question and then gives the answer.
    transfer.SetTakenNameQuestion([&](const fs::path&, fs::path*, bool) { return ++asked, c.answer; });
    EXPECT_EQ(transfer.Run({from / "link.jpg"}, {to / "link.jpg"}), c.answer != kTakenSkip);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(transfer.Failures().empty());
    std::map<std::string, std::string> result;
    for (const fs::directory_entry& entry : fs::directory_iterator(to)) {
      // The link has to be recognised before any bytes are read: photo.jpg doesn't exist in this
      // folder, so opening the link would lead nowhere.
      result[entry.path().filename().string()] =
          entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string() : ReadFileBytes(entry.path());
    }
    EXPECT_EQ(result, c.result);
    // fs::exists follows links and would answer false for this dangling one even while it is still
    // there, so the entry itself is checked.
    EXPECT_EQ(fs::is_symlink(from / "link.jpg"), c.answer == kTakenSkip);
    fs::remove_all(from);
  }
}

TEST(FileTransfer, AFolderMovedAcrossFileSystemsStaysWholeWhenAPhotoInItWasSkipped) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  const fs::path from = fs::path("/dev/shm") / ("kelvo-skipped-" + std::to_string(::getpid()));
  const fs::path stash = from / "stash";
  fs::create_directories(from / "album");
  fs::create_directories(stash);
  WriteFileBytes(from / "album" / "a.jpg", "aaaa");
  WriteFileBytes(from / "album" / "b.jpg", "bbbb");
  const fs::path to = kelvo::test::MakeTempDir("skipped-to");
  CFileTransfer transfer(true, true, nullptr);
  // Lets the file step take the photos away once. Later calls return at once, so photos that the
  // question has put back are not taken again.
  bool taken = false;
  transfer.SetFileStep([&](uint64_t, uint64_t) {
    if (std::exchange(taken, true)) return;
    // Both photos are taken because the order in which the transfer reads the folder is not fixed.
    // One copy goes through and the other photo is found missing, which is why one skip is
    // expected below.
    for (const char* name : {"a.jpg", "b.jpg"}) fs::rename(from / "album" / name, stash / name);
  });
  transfer.SetUnreadableQuestion([&](const fs::path&) {
    // Both photos are back before the skip is answered, so the source folder looks complete when
    // the transfer decides what to delete. It has to remember the skip, or it would delete a photo
    // that was never copied.
    for (const char* name : {"a.jpg", "b.jpg"}) {
      if (fs::exists(stash / name)) fs::rename(stash / name, from / "album" / name);
    }
    return kUnreadableSkip;
  });
  EXPECT_FALSE(transfer.Run({from / "album"}, {to / "album"}));
  EXPECT_EQ(transfer.Skipped(), 1u);
  // The photo that was copied stays in the source too: with one photo skipped, the folder is kept
  // whole and not thinned out.
  EXPECT_EQ(ReadFileBytes(from / "album" / "a.jpg"), "aaaa");
  EXPECT_EQ(ReadFileBytes(from / "album" / "b.jpg"), "bbbb");
  fs::remove_all(from);
}

// A shoot with a RAW photo and its side files, and an album holding a read-only photo, a link to
// it, a link to a folder elsewhere and a link back to the album itself.
fs::path MakeShoot(const fs::path& root) {
  fs::create_directories(root / "album");
  fs::create_directories(root / "elsewhere");
  WriteFileBytes(root / "IMG_1.cr2", "raw");
  // Each side file holds its own name, so its bytes tell which source a copy came from.
  for (const char* side : {"IMG_1.xmp", "IMG_1.thm", "IMG_1.txt"}) WriteFileBytes(root / side, side);
  WriteFileBytes(root / "album" / "b.jpg", "bbb");
  WriteFileBytes(root / "elsewhere" / "c.jpg", "ccc");
  fs::create_symlink("b.jpg", root / "album" / "file.jpg");
  fs::create_symlink("../elsewhere", root / "album" / "linked");
  // Points at the folder it is in. A copy that follows links without noticing this would go down
  // into the album without end.
  fs::create_symlink(".", root / "album" / "loop");
  ::chmod((root / "album" / "b.jpg").c_str(), 0444);
  ::chmod((root / "IMG_1.cr2").c_str(), 0444);
  return root;
}

TEST(FileTransfer, OptionsCarrySideFilesFollowLinksAndGiveWritePermissionBack) {
  const fs::path from = MakeShoot(kelvo::test::MakeTempDir("shoot"));
  struct Case {
    const char* name;
    FileTransferOptions options;
    std::vector<const char*> listed;  // beside the photo and the album
    std::vector<const char*> arrived, absent, links;
    mode_t photoMode;
  };
  // The braces set followLinks first, then the returning of write permission, then companions.
  // When IMG_1.xmp is listed and is also a side file of the photo, it must be copied once. Since
  // free names are allowed here, a second copy would appear as "IMG_1 (2).xmp".
  const Case cases[] = {
      {"none", {}, {}, {"IMG_1.cr2", "album/b.jpg"}, {"IMG_1.xmp", "album/linked/c.jpg"},
       {"album/file.jpg", "album/linked", "album/loop"}, 0444},
      {"side files", {false, false, true}, {}, {"IMG_1.xmp", "IMG_1.thm", "IMG_1.txt"}, {}, {"album/loop"}, 0444},
      {"side file listed too", {false, false, true}, {"IMG_1.xmp"}, {"IMG_1.xmp", "IMG_1.thm"}, {"IMG_1 (2).xmp"},
       {}, 0444},
      {"links followed", {true, false, false}, {}, {"album/file.jpg", "album/linked/c.jpg"},
       {"album/loop", "IMG_1.xmp"}, {}, 0444},
      {"write permission back", {false, true, false}, {}, {"IMG_1.cr2"}, {}, {}, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path to = kelvo::test::MakeTempDir("shoot-to");
    std::vector<fs::path> sources{from / "IMG_1.cr2", from / "album"}, targets{to / "IMG_1.cr2", to / "album"};
    for (const char* listed : c.listed) sources.push_back(from / listed), targets.push_back(to / listed);
    CFileTransfer copy(false, true, nullptr);
    copy.SetOptions(c.options);
    ASSERT_TRUE(copy.Run(sources, targets));
    for (const char* name : c.arrived) EXPECT_TRUE(fs::is_regular_file(to / name)) << name;
    // symlink_status looks at the entry itself, so a link that points nowhere is also noticed as
    // present.
    for (const char* name : c.absent) EXPECT_FALSE(fs::exists(fs::symlink_status(to / name))) << name;
    for (const char* name : c.links) EXPECT_TRUE(fs::is_symlink(to / name)) << name;
    // The photo is 0444 in the source. With the option its copy becomes 0644, which gives the
    // write bit to the owner and not to the group or others. The photo inside the album has to
    // follow the same rule.
    EXPECT_EQ(Stat(to / "IMG_1.cr2").st_mode & 07777, c.photoMode);
    EXPECT_EQ(Stat(to / "album" / "b.jpg").st_mode & 07777, c.photoMode);
    if (c.options.companions) {
      EXPECT_EQ(ReadFileBytes(to / "IMG_1.xmp"), "IMG_1.xmp");
    }
    if (c.options.followLinks) {
      EXPECT_FALSE(fs::is_symlink(to / "album" / "linked"));
      EXPECT_EQ(ReadFileBytes(to / "album" / "file.jpg"), "bbb");
    }
    EXPECT_TRUE(NoHiddenLeftovers(to));
  }
  // The sources are left as they were.
  EXPECT_TRUE(fs::is_symlink(from / "album" / "linked"));
  EXPECT_EQ(ReadFileBytes(from / "IMG_1.xmp"), "IMG_1.xmp");
}

}  // namespace

// Another process that writes a file through the suite's own open, until it is told to stop.
class WriterElsewhere {
 public:
  explicit WriterElsewhere(const fs::path& file) {
    // Two pipes tie the processes together: over one the child reports whether its open worked,
    // and the other stays open in the test until the child is to end. If a pipe cannot be made, no
    // process is started and Holding() stays false.
    int ready[2], stop[2];
    if (::pipe(ready) != 0 || ::pipe(stop) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(stop[1]);  // the end of the test's copy alone tells the process to stop
      // The 0 after the access right is the share mode: nobody else is admitted to the file while
      // this handle is open.
      const HANDLE handle = CreateFileW(file.wstring().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      char byte = handle == INVALID_HANDLE_VALUE ? 'n' : 'y';
      // The read blocks until the test closes its end of the pipe, then returns 0 for the end of
      // the stream. _exit keeps the forked copy from running the test program's own cleanup.
      if (::write(ready[1], &byte, 1) != 1 || ::read(stop[0], &byte, 1) < 0) _exit(2);
      _exit(0);
    }
    ::close(ready[1]);
    ::close(stop[0]);
    stop_ = stop[1];
    char byte = 'n';
    // Waits for the child's byte, so the file is already held when the constructor returns.
    // Because the test has closed its own writing end, a child that dies early gives an end of
    // stream here and not a wait without end.
    holding_ = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
    ::close(ready[0]);
  }
  ~WriterElsewhere() { Stop(); }
  bool Holding() const { return holding_; }
  // The process ends, and its open with it.
  void Stop() {
    // May be called more than once, as a test and then the destructor do. After the first call
    // pid_ is -1 and nothing is closed or waited for again.
    if (pid_ <= 0) return;
    ::close(stop_);
    // Waiting for the child means that its open has ended by the time Stop returns, so a retry
    // straight afterwards finds the file free.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int stop_ = -1;
  bool holding_ = false;
};

// Gives the paths below the folder, subfolders included, relative to it and sorted byte by byte. A
// space sorts before a slash and a dot, so "shoot (2)" comes before "shoot/a.jpg" in the expected
// lists.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(fs::relative(entry.path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileTransfer, AFileAnotherProcessWritesIsPutBackAndTriedAgainAfterTheOthers) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  struct Case {
    const char* what;
    bool move, folder;  // a move to another file system; the photos inside one listed folder
    int answer;         // to the question on the file in use; -1 without the question
    bool whole;
    std::vector<std::string> left;  // what stays in the source folder
  };
  const std::vector<std::string> all = {"a.jpg", "b.jpg", "c.jpg"};
  // The file in use is b.jpg throughout. An ignored b.jpg is what stays behind in a move, and when
  // the folder itself was listed, the folder stays around it. Copies leave the source as it was,
  // whatever the answer.
  const Case cases[] = {
      {"a copy, the writer gone before Retry", false, false, kUnwritableRetry, true, all},
      {"a copy, Ignore", false, false, kUnwritableIgnore, false, all},
      {"a copy, Abort", false, false, kUnwritableAbort, false, all},
      {"a copy without the question", false, false, -1, false, all},
      {"a copy of a folder, Retry", false, true, kUnwritableRetry, true,
       {"shoot", "shoot/a.jpg", "shoot/b.jpg", "shoot/c.jpg"}},
      {"a move, Retry", true, false, kUnwritableRetry, true, {}},
      {"a move, Ignore", true, false, kUnwritableIgnore, false, {"b.jpg"}},
      {"a move of a folder, Retry", true, true, kUnwritableRetry, true, {}},
      {"a move of a folder, Ignore", true, true, kUnwritableIgnore, false, {"shoot", "shoot/b.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path from = kelvo::test::MakeTempDir("in-use-from");
    const fs::path shm = fs::path("/dev/shm") / ("kelvo-in-use-" + std::to_string(::getpid()));
    fs::create_directories(shm);
    // The photos lie in a temporary folder. A move goes to /dev/shm, where it has to read the file
    // in use and cannot just rename it; a copy stays among the temporary folders.
    const fs::path to = c.move ? shm : kelvo::test::MakeTempDir("in-use-to");
    const fs::path photos = c.folder ? from / "shoot" : from;
    fs::create_directories(photos);
    for (const std::string& name : all) WriteFileBytes(photos / name, name + std::string(5000, '.'));
    WriterElsewhere writer(photos / "b.jpg");
    // Without the file being held, the rest would test an ordinary copy, so the test stops here.
    ASSERT_TRUE(writer.Holding());
    std::vector<fs::path> sources, targets;
    if (c.folder) {
      sources = {photos};
      targets = {to / "shoot"};
    } else {
      for (const std::string& name : all) sources.push_back(from / name), targets.push_back(to / name);
    }
    CFileTransfer transfer(c.move, false, nullptr);
    int asked = 0;
    if (c.answer >= 0) {
      transfer.SetInUseQuestion([&](const fs::path& source) {
        ++asked;
        EXPECT_EQ(source, photos / "b.jpg");
        // The photos not in use went first.
        EXPECT_TRUE(fs::exists((c.folder ? to / "shoot" : to) / "c.jpg"));
        // The writer is gone before the answer is given, so the second attempt at b.jpg succeeds
        // and one question is enough.
        if (c.answer == kUnwritableRetry) writer.Stop();
        return c.answer;
      });
    }
    EXPECT_EQ(transfer.Run(sources, targets), c.whole);
    EXPECT_EQ(asked, c.answer >= 0 ? 1 : 0);
    EXPECT_EQ(transfer.Aborted(), c.answer == kUnwritableAbort);
    const fs::path arrivedIn = c.folder ? to / "shoot" : to;
    EXPECT_EQ(fs::exists(arrivedIn / "b.jpg"), c.whole);
    if (c.answer != kUnwritableAbort) EXPECT_TRUE(fs::exists(arrivedIn / "c.jpg"));
    if (c.whole) EXPECT_EQ(ReadFileBytes(arrivedIn / "b.jpg"), "b.jpg" + std::string(5000, '.'));
    EXPECT_TRUE(NoHiddenLeftovers(to));
    EXPECT_EQ(NamesIn(from), c.left);
    if (c.answer < 0) {
      ASSERT_EQ(transfer.Failures().size(), 1u);
      // With nobody to ask, the file in use becomes a failure of its own, carrying both the
      // system's error and the code 32.
      EXPECT_EQ(transfer.Failures()[0].error, EBUSY);
      EXPECT_EQ(transfer.Failures()[0].code, 32u);
    }
    // Where the answer was not Retry, the writer is still running. It ends here, before its file
    // is removed.
    writer.Stop();
    fs::remove_all(from);
    fs::remove_all(to);
  }
}

TEST(FileTransfer, AFolderOrFileCopiedOntoItselfTakesAFreeNameAndAFolderOfTheNameTakesTheFilesIn) {
  struct Case {
    const char* what;
    bool move, acrossFileSystems, asking, ontoItself;
    int answer;  // to the question on the taken b.jpg
    std::vector<std::string> target;  // what the target folder holds afterwards, when known
    std::vector<std::string> left;    // what stays of the source folder
    int asked;
  };
  const std::vector<std::string> shoot = {"shoot", "shoot/a.jpg", "shoot/b.jpg", "shoot/raw", "shoot/raw/a.cr2"};
  // With the question set, a folder whose name is taken is merged and the question is about files
  // within it. Without it, the copy goes to "shoot (2)" as a whole. A merged move takes away the
  // source folders it has emptied: with b.jpg skipped, "raw" is gone and "shoot" stays to hold
  // b.jpg.
  const Case cases[] = {
      {"a copy into the folder holding it", false, false, true, true, kTakenCancel,
       {"shoot", "shoot (2)", "shoot (2)/a.jpg", "shoot (2)/b.jpg", "shoot (2)/raw", "shoot (2)/raw/a.cr2",
        "shoot/a.jpg", "shoot/b.jpg", "shoot/raw", "shoot/raw/a.cr2"},
       shoot, 0},
      {"the same, unasked", false, false, false, true, kTakenCancel,
       {"shoot", "shoot (2)", "shoot (2)/a.jpg", "shoot (2)/b.jpg", "shoot (2)/raw", "shoot (2)/raw/a.cr2",
        "shoot/a.jpg", "shoot/b.jpg", "shoot/raw", "shoot/raw/a.cr2"},
       shoot, 0},
      {"a copy merged, b replaced", false, false, true, false, kTakenReplace,
       {"shoot", "shoot/a.jpg", "shoot/b.jpg", "shoot/own.jpg", "shoot/raw", "shoot/raw/a.cr2"}, shoot, 1},
      {"a copy merged, stopped at b", false, false, true, false, kTakenCancel, {}, shoot, 1},
      {"an unasked copy takes a free name", false, false, false, false, kTakenCancel,
       {"shoot", "shoot (2)", "shoot (2)/a.jpg", "shoot (2)/b.jpg", "shoot (2)/raw", "shoot (2)/raw/a.cr2",
        "shoot/b.jpg", "shoot/own.jpg"},
       shoot, 0},
      {"a move merged, b skipped", true, false, true, false, kTakenSkip,
       {"shoot", "shoot/a.jpg", "shoot/b.jpg", "shoot/own.jpg", "shoot/raw", "shoot/raw/a.cr2"},
       {"shoot", "shoot/b.jpg"}, 1},
      {"a move merged, b replaced", true, false, true, false, kTakenReplace,
       {"shoot", "shoot/a.jpg", "shoot/b.jpg", "shoot/own.jpg", "shoot/raw", "shoot/raw/a.cr2"}, {}, 1},
      {"a move to another file system merged, b replaced", true, true, true, false, kTakenReplace,
       {"shoot", "shoot/a.jpg", "shoot/b.jpg", "shoot/own.jpg", "shoot/raw", "shoot/raw/a.cr2"}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.acrossFileSystems && !fs::is_directory("/dev/shm")) continue;
    const fs::path from = kelvo::test::MakeTempDir("merge-from");
    const fs::path shm = fs::path("/dev/shm") / ("kelvo-merge-" + std::to_string(::getpid()));
    const fs::path to = c.ontoItself ? from : c.acrossFileSystems ? shm : kelvo::test::MakeTempDir("merge-to");
    fs::create_directories(from / "shoot" / "raw");
    WriteFileBytes(from / "shoot" / "a.jpg", "a");
    WriteFileBytes(from / "shoot" / "b.jpg", "new b");
    WriteFileBytes(from / "shoot" / "raw" / "a.cr2", "raw");
    // The target's own folder shares just b.jpg with the source, so that is the one name to ask
    // about. When the folder is copied onto itself, the target is the source and must not be
    // changed beforehand.
    if (!c.ontoItself) {
      fs::create_directories(to / "shoot");
      WriteFileBytes(to / "shoot" / "own.jpg", "own");
      WriteFileBytes(to / "shoot" / "b.jpg", "old b");
    }
    CFileTransfer transfer(c.move, !c.move, nullptr);
    int asked = 0;
    if (c.asking) {
      transfer.SetTakenNameQuestion([&](const fs::path& source, fs::path*, bool) {
        ++asked;
        EXPECT_EQ(source.filename(), "b.jpg");
        return c.answer;
      });
    }
    transfer.Run({from / "shoot"}, {to / "shoot"});
    EXPECT_EQ(asked, c.asked);
    // An empty list means that the contents are not known: when the user stops at b.jpg, what had
    // arrived by then depends on the order in which the folder was read.
    if (!c.target.empty()) EXPECT_EQ(NamesIn(to), c.target);
    if (!c.ontoItself) {
      EXPECT_EQ(NamesIn(from), c.left);
      EXPECT_EQ(ReadFileBytes(to / "shoot" / "own.jpg"), "own") << "what the folder held stays";
    }
    if (c.answer == kTakenReplace) EXPECT_EQ(ReadFileBytes(to / "shoot" / "b.jpg"), "new b");
    if (c.answer == kTakenSkip || c.answer == kTakenCancel) {
      if (!c.ontoItself && c.asking) EXPECT_EQ(ReadFileBytes(to / "shoot" / "b.jpg"), "old b");
    }
    fs::remove_all(from);
    // Where the folder was copied onto itself this is the same path again, and removing a missing
    // folder does nothing.
    fs::remove_all(to);
  }
  // A photo copied onto itself becomes a second one beside it, without a question.
  const fs::path folder = kelvo::test::MakeTempDir("onto-itself");
  WriteFileBytes(folder / "x.jpg", "x");
  // The second flag is off, yet a copy onto itself still takes "x (2).jpg". The numbering here
  // does not depend on that flag, nor on the question.
  CFileTransfer copy(false, false, nullptr);
  copy.SetTakenNameQuestion([](const fs::path&, fs::path*, bool) {
    ADD_FAILURE() << "asked about a photo copied onto itself";
    return static_cast<int>(kTakenCancel);
  });
  EXPECT_TRUE(copy.Run({folder / "x.jpg"}, {folder / "x.jpg"}));
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"x (2).jpg", "x.jpg"}));
  EXPECT_EQ(ReadFileBytes(folder / "x (2).jpg"), "x");
}

TEST(FileTransfer, AFolderThatCannotBeMadeIsAskedAboutAndAMissingTargetFolderIsMade) {
  const fs::path from = MakeTree(kelvo::test::MakeTempDir("folder-from"));
  const fs::path to = kelvo::test::MakeTempDir("folder-to");
  // Files sent one by one into folders that do not exist yet take those folders along.
  CFileTransfer deep(false, false, nullptr);
  // None of "2024", "2024/05" and "b" exists yet, and no folder question is set, so the transfer
  // has to make them unasked.
  EXPECT_TRUE(deep.Run({from / "a.jpg", from / "album" / "b.jpg"}, {to / "2024" / "05" / "a.jpg", to / "b" / "b.jpg"}));
  ExpectSameFile(from / "a.jpg", to / "2024" / "05" / "a.jpg");
  EXPECT_EQ(ReadFileBytes(to / "b" / "b.jpg"), "bbb");
  // A file where the folder that takes the copy should be: no folder can be made in it.
  const fs::path blocked = to / "blocked";
  struct Case {
    const char* what;
    bool retry;  // the answer; before a Retry the file makes way for a folder
    bool whole, aborted;
  } const cases[] = {
      {"Retry once it can be made", true, true, false},
      {"Cancel", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // "blocked" is a plain file, so making "blocked/album" fails until the file gives way.
    WriteFileBytes(blocked, "in the way");
    int asked = 0;
    CFileTransfer copy(false, false, nullptr);
    copy.SetFolderQuestion([&](const fs::path& folder) {
      ++asked;
      // The question names the folder that could not be made, not the file above it that is in the
      // way.
      EXPECT_EQ(folder, blocked / "album");
      // On a retry the file is swapped for a folder before the answer, so the next attempt can
      // succeed. On a cancel nothing is touched, and the file must still hold its bytes
      // afterwards.
      if (c.retry) fs::remove(blocked), fs::create_directory(blocked);
      return c.retry;
    });
    EXPECT_EQ(copy.Run({from / "album"}, {blocked / "album"}), c.whole);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(copy.Aborted(), c.aborted);
    EXPECT_EQ(fs::exists(blocked / "album" / "b.jpg"), c.whole);
    if (!c.retry) EXPECT_EQ(ReadFileBytes(blocked), "in the way");
    // Removes a file as well as a folder, so the next case can put its file there again.
    fs::remove_all(blocked);
  }
}

// The share of the file's pages that the system's cache holds.
double CachedShare(const fs::path& file) {
  // Maps the file without reading it, then asks mincore which pages are in memory. Mapping alone
  // loads no pages, so the measurement doesn't disturb what it measures. The answer is between 0
  // and 1, or -1 when the file could not be mapped or asked about.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const size_t size = fs::file_size(file), page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  void* view = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  // One byte per page, with the size rounded up so that a partly filled last page has its own. The
  // lowest bit of each byte says whether the page is resident.
  std::vector<unsigned char> resident((size + page - 1) / page);
  const bool read = view != MAP_FAILED && ::mincore(view, size, resident.data()) == 0;
  if (view != MAP_FAILED) ::munmap(view, size);
  ::close(fd);
  if (!read) return -1;
  return static_cast<double>(std::count_if(resident.begin(), resident.end(), [](unsigned char p) { return p & 1; })) /
         static_cast<double>(resident.size());
}

TEST(FileTransfer, ALargeCopyOnOneDiskLeavesTheSystemCacheAndASmallOneStaysInIt) {
  const fs::path folder = kelvo::test::MakeTempDir("cache");
  struct statfs volume {};
  ASSERT_EQ(::statfs(folder.c_str(), &volume), 0);
  // On tmpfs the files live in the cache itself, so a copy there could not leave it.
  if (volume.f_type == TMPFS_MAGIC) GTEST_SKIP() << "a memory file system is all cache";
  struct Case {
    size_t bytes;
    bool cached;
  } const cases[] = {{24 << 20, false}, {4 << 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteFileBytes(folder / "scan.tif", std::string(c.bytes, 's'));
    CFileTransfer copy(false, false, nullptr);
    ASSERT_TRUE(copy.Run({folder / "scan.tif"}, {folder / "copy.tif"}));
    // The size is checked and the contents are not, since reading the copy would bring its pages
    // into the cache just before they are counted.
    EXPECT_EQ(fs::file_size(folder / "copy.tif"), c.bytes);
    const double share = CachedShare(folder / "copy.tif");
    ASSERT_GE(share, 0);
    // The limits leave some room because the system drops and keeps pages on its own. With pages
    // of 4096 bytes, the 24 MiB copy has 6144 of them and must have fewer than 1229 in the cache.
    if (c.cached) EXPECT_GT(share, 0.9);
    if (!c.cached) EXPECT_LT(share, 0.2);
    fs::remove(folder / "copy.tif");
  }
}
