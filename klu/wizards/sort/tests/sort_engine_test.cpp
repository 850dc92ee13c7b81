// SPDX-License-Identifier: GPL-3.0-or-later
// The sort engine on real photo trees in a temporary folder, dated by exiftool: the copies
// land where exiftool's own date sort puts them (compared with diff -r), the source stays as
// it was, and a taken name, a folder that cannot be made, Abort and a cancel mid-way each
// leave every photo at its source and, when copied, complete at its target.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kba/media_context.h"
#include "kba/media_formats.h"
#include "klu/wizards/sort/sort_files.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"
#include "tests/support/photo_tools.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;

// Runs the sort engine on small photo trees and compares the results byte by byte. The fixture
// tags photos under a source folder, Scan builds and counts the folder tree under the job's
// filter, and Sort then copies from it. A ScriptedObserver stands in for the user: it hands out
// prepared answers, can cancel at a chosen step, and records the questions and steps for the
// checks. The report adds how many files were copied, renamed, identical, skipped or failed.
// Source and target lie side by side below one temporary folder, except where a test moves the
// target into the source.
constexpr wchar_t kDayTemplate[] = L"{Y}/{M}/{Y}-{M}-{D}";

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// Every regular file below the folder with its bytes, by relative path.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  // A target that was never made compares as a folder without files.
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Relative names make snapshots of different roots comparable. Folders themselves are not
    // recorded, so an empty one goes unnoticed.
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadFileBytes(entry.path());
  }
  return files;
}

// Answers every question with the scripted answers in turn (Ignore when they run out) and
// cancels at the given step.
class ScriptedObserver : public SortObserver {
 public:
  SortAnswer AskFolder(const std::wstring& folder) override {
    folders.push_back(folder);
    return Next();
  }
  SortAnswer AskCopy(const std::wstring& target) override {
    copies.push_back(target);
    return Next();
  }
  BOOL Step(const std::wstring& /*name*/, int handled, int total) override {
    steps.push_back(handled);
    this->total = total;
    // The default of -1 matches no step, since the engine counts handled files from 1.
    return handled == cancelAt;
  }

  std::vector<SortAnswer> answers;
  // Runs before the answer is handed back, so a test can change the disk between the question and
  // the engine's next try.
  std::function<void()> onAsk;
  int cancelAt = -1;
  std::vector<std::wstring> folders;
  std::vector<std::wstring> copies;
  std::vector<int> steps;
  int total = 0;

 private:
  SortAnswer Next() {
    // The question is already recorded at this point, so a test sees it even when the script has
    // run out.
    if (onAsk) onAsk();
    if (answers.empty()) return SortAnswer::kIgnore;
    const SortAnswer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
};

class SortEngineTest : public ::testing::Test {
 protected:
  // The target is only named here and not created, so the engine has to make it.
  void SetUp() override {
    root_ = kelvo::test::MakeTempDir("sort");
    source_ = root_ / "source";
    target_ = root_ / "target";
    fs::create_directories(source_);
    // The filter holds just JPG in capitals; the tests rely on it matching .jpg as well. The
    // fixture owns it, and the jobs only borrow the pointer until TearDown.
    jpegs_ = KdaFormatAddExtensionW(KdaFormatCreateExtFilter(), L"JPG");
  }
  void TearDown() override {
    FreeSortFolderTree(&tree_);
    KdaFormatDeleteExtFilter(jpegs_);
  }

  // Photos at the relative paths, each with its capture time ("2010:07:14 10:00:00"), tagged
  // in one exiftool run.
  void MakePhotos(const std::vector<std::pair<std::string, std::string>>& photos) {
    // The untagged photo is made once per test and lies beside the source, where no scan meets it.
    const fs::path base = root_ / "base.jpg";
    if (!fs::exists(base)) MakeTaggedPhoto(base, {});
    std::vector<std::string> args;
    for (const auto& [name, date] : photos) {
      fs::create_directories((source_ / name).parent_path());
      fs::copy_file(base, source_ / name, fs::copy_options::overwrite_existing);
      // Comparing addresses finds the first photo, which needs no separator before it. Two photos
      // give: date 1, file 1, -execute, date 2, file 2, and then the common arguments.
      if (&name != &photos.front().first) args.push_back("-execute");
      args.insert(args.end(), {"-DateTimeOriginal=" + date, (source_ / name).string()});
    }
    // Arguments after -common_args apply to every -execute block. Without -overwrite_original
    // exiftool would leave backup files in the source, and they would show up in the snapshots.
    args.insert(args.end(), {"-common_args", "-q", "-overwrite_original"});
    const auto tagged = RunProgram("/usr/bin/exiftool", args);
    // A failed ASSERT leaves only this helper; the test is marked as failed but runs on.
    ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
  }

  // Reads target_ at the time of the call, so a test that moves the target must do so first. The
  // context stays null because the date tokens do without one.
  SortJob Job(const wchar_t* folderTemplate = kDayTemplate) const {
    return SortJob{.target = Wide(target_), .folderTemplate = folderTemplate,
                   .filter = SortFilter{.extensions = jpegs_}, .context = nullptr};
  }

  // Scans the source and counts it under the job's filter.
  void Scan(const SortJob& job) {
    // Depth 0 scans the whole tree. FAILED is tested rather than S_OK, so other success codes pass
    // too.
    ASSERT_FALSE(FAILED(BuildSortFolderTree(Wide(source_), job.target, TRUE, 0, {}, &tree_, nullptr)));
    ASSERT_FALSE(FAILED(ApplySortFilter(&tree_, job.filter, {})));
  }

  // The report is handed over as it stands, so a test that sorts more than once clears it in
  // between.
  HRESULT Sort(const SortJob& job, ScriptedObserver& observer) {
    Scan(job);
    return SortFiles(tree_, job, observer, &report_);
  }

  fs::path root_, source_, target_;
  KdaExtFilter* jpegs_ = nullptr;
  SortFolderTree tree_;
  SortReport report_;
};

TEST_F(SortEngineTest, CopiesLandInTheFoldersExiftoolSortsThemInto) {
  // The folder comes from the capture date alone, so trip and day two do not appear in the target.
  // IMG_0002, one second before midnight, must stay in 2010/07/2010-07-14, and IMG_0004 goes to
  // 2009/12/2009-12-31.
  MakePhotos({{"IMG_0001.JPG", "2010:07:14 10:00:00"},
              {"IMG_0002.JPG", "2010:07:14 23:59:59"},
              {"trip/IMG_0003.JPG", "2011:01:02 08:00:00"},
              {"trip/day two/IMG_0004.JPG", "2009:12:31 12:00:00"}});
  // Neither the JPG filter nor exiftool's -ext jpg takes this file, so the totals below stay at 4.
  kelvo::test::WriteFileBytes(source_ / "trip" / "notes.txt", "not a photo");
  const auto before = Snapshot(source_);
  ScriptedObserver observer;
  ASSERT_EQ(Sort(Job(), observer), S_OK);

  const fs::path oracle = root_ / "oracle";
  // The -o option makes exiftool copy instead of move, which keeps the source intact for the
  // snapshot below. The date format spells out the same folders as kDayTemplate.
  const auto sorted = RunProgram("/usr/bin/exiftool", {"-q", "-o", ".", "-ext", "jpg", "-Directory<DateTimeOriginal", "-d",
                                                       oracle.string() + "/%Y/%m/%Y-%m-%d", "-r", source_.string()});
  ASSERT_EQ(sorted.exit_code, 0) << sorted.err;
  // diff -r fails on differing bytes and also on a file or folder found on one side only.
  const auto diff = RunProgram("/usr/bin/diff", {"-r", oracle.string(), target_.string()});
  EXPECT_EQ(diff.exit_code, 0) << diff.out;
  EXPECT_EQ(Snapshot(source_), before);
  EXPECT_EQ(report_.copied, 4);
  EXPECT_EQ(observer.steps, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(observer.total, 4);
  EXPECT_TRUE(observer.folders.empty() && observer.copies.empty());
}

TEST_F(SortEngineTest, TheTreeKeepsOnlyFoldersWithMatchingFilesBelowThem) {
  MakePhotos({{"a/b/IMG_0001.JPG", "2010:07:14 10:00:00"}, {"IMG_0002.JPG", "2010:07:14 10:00:00"}});
  fs::create_directories(source_ / "empty");
  fs::create_directories(source_ / ".hidden");
  fs::copy_file(source_ / "IMG_0002.JPG", source_ / ".hidden" / "IMG_0009.JPG");
  // If the link were entered, the photo in a/b would count a second time.
  fs::create_directory_symlink(source_ / "a", source_ / "link");
  // The target inside the source is never sorted into itself.
  fs::create_directories(target_ = source_ / "sorted");
  fs::copy_file(source_ / "IMG_0002.JPG", target_ / "IMG_0008.JPG");
  // The job is made only after target_ has moved into the source, so the scan knows which folder
  // to leave out.
  Scan(Job());
  ASSERT_NE(tree_.root, nullptr);
  // These are IMG_0002 in the root and IMG_0001 in a/b; the copies in .hidden and sorted must not
  // add to them.
  EXPECT_EQ(tree_.checkedFiles, 2);
  // The root, a and a/b. The folder named empty is in the tree but not included.
  EXPECT_EQ(tree_.includedFolders, 3);
  std::map<std::wstring, const SortFolderNode*> children;
  // Looked up by name, so the checks do not depend on the order in which the disk lists the
  // folders.
  for (int k = 0; k < tree_.root->childCount; ++k) children[tree_.root->children[k].name] = &tree_.root->children[k];
  ASSERT_EQ(children.size(), 2u) << "only a and empty: hidden, linked and target folders are not entered";
  const SortFolderNode& a = *children.at(L"a");
  // A folder is included when a match lies anywhere below it, but checked only for files of its
  // own. Here a has just the subfolder b, so it is the first and not the second.
  EXPECT_TRUE(a.included);
  EXPECT_FALSE(a.checked) << "no files of its own";
  EXPECT_FALSE(children.at(L"empty")->included);
  ASSERT_EQ(a.childCount, 1);
  EXPECT_TRUE(a.children[0].checked);
  EXPECT_EQ(a.children[0].fileCount, 1);
}

TEST_F(SortEngineTest, TheFilterDecidesWhichFilesCount) {
  MakePhotos({{"IMG_0001.JPG", "2010:07:14 10:00:00"}, {"IMG_0002.jpg", "2010:07:14 10:00:00"}});
  // One byte below the limit of 100000, while the next file is exactly on it: the minimum itself
  // still counts.
  kelvo::test::WriteFileBytes(source_ / "small.jpg", std::string(99999, 'x'));
  kelvo::test::WriteFileBytes(source_ / "large.jpg", std::string(100000, 'x'));
  kelvo::test::WriteFileBytes(source_ / "shown.jpg", std::string(100000, 'y'));
  kelvo::test::WriteFileBytes(source_ / "system.jpg", std::string(100000, 'z'));
  kelvo::test::WriteFileBytes(source_ / "clip.mov", "movie");
  // Hidden alone does not exclude a file; hidden and system together do.
  ASSERT_TRUE(SetFileAttributesW(Wide(source_ / "shown.jpg").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesW(Wide(source_ / "system.jpg").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  // An empty filter matches no file, whereas a SortFilter without any extension filter takes every
  // type.
  KdaExtFilter* none = KdaFormatCreateExtFilter();
  struct Case {
    const char* what;
    SortFilter filter;
    int files;
  };
  // Seven files lie in the source. Leaving out system.jpg gives 6, leaving out clip.mov as well
  // gives 5, and the size limit keeps only large.jpg and shown.jpg.
  const Case cases[] = {
      {"every file but the hidden system one", SortFilter{}, 6},
      {"the JPEG files, in any case of the extension", SortFilter{.extensions = jpegs_}, 5},
      {"no type chosen", SortFilter{.extensions = none}, 0},
      {"100 kB and more", SortFilter{.extensions = jpegs_, .sizeLimited = TRUE, .minimumSize = 100000}, 2},
  };
  // One scan serves all the cases, because each ApplySortFilter counts the same tree anew.
  ASSERT_FALSE(FAILED(BuildSortFolderTree(Wide(source_), Wide(target_), TRUE, 0, {}, &tree_, nullptr)));
  for (const Case& c : cases) {
    ApplySortFilter(&tree_, c.filter, {});
    EXPECT_EQ(tree_.checkedFiles, c.files) << c.what;
  }
  KdaFormatDeleteExtFilter(none);
  // The size rule holds when copying too: only the two large files are sorted.
  SortJob job = Job();
  // This case refers to jpegs_ and not to the filter just deleted, so it can still be used.
  job.filter = cases[3].filter;
  ApplySortFilter(&tree_, job.filter, {});
  ScriptedObserver observer;
  EXPECT_EQ(SortFiles(tree_, job, observer, &report_), S_OK);
  EXPECT_EQ(report_.copied, 2);
  // The two tagged photos, small.jpg and system.jpg. The movie appears in neither number.
  EXPECT_EQ(report_.skipped, 4) << "the small ones and the hidden system file";
}

TEST_F(SortEngineTest, ATakenNameGetsAFreeOneAndTheSamePhotoIsNotCopiedAgain) {
  // Both photos share a name and a day, so together with the file placed there below three files
  // want the same name.
  MakePhotos({{"IMG_0001.JPG", "2010:07:14 10:00:00"}, {"old/IMG_0001.JPG", "2010:07:14 11:00:00"}});
  const fs::path day = target_ / "2010" / "07" / "2010-07-14";
  fs::create_directories(day);
  // Same size, other bytes: a different photo that the name alone would take for this one.
  std::string other = ReadFileBytes(source_ / "IMG_0001.JPG");
  // Flipping one bit of the last byte keeps the size, so only a comparison of the contents can
  // tell the two apart.
  other.back() ^= 1;
  kelvo::test::WriteFileBytes(day / "IMG_0001.JPG", other);
  ScriptedObserver observer;
  ASSERT_EQ(Sort(Job(), observer), S_OK);
  EXPECT_EQ(ReadFileBytes(day / "IMG_0001.JPG"), other) << "the file that had the name stays";
  EXPECT_EQ(ReadFileBytes(day / "IMG_0001 (2).JPG"), ReadFileBytes(source_ / "IMG_0001.JPG"));
  // The photo in the source's root is sorted before the one in old, so it takes (2) and this one
  // gets (3).
  EXPECT_EQ(ReadFileBytes(day / "IMG_0001 (3).JPG"), ReadFileBytes(source_ / "old" / "IMG_0001.JPG"));
  EXPECT_EQ(report_.renamed, 2);
}

TEST_F(SortEngineTest, ThePhotoAlreadySortedIsLeftAlone) {
  MakePhotos({{"IMG_0001.JPG", "2010:07:14 10:00:00"}});
  ScriptedObserver observer;
  ASSERT_EQ(Sort(Job(), observer), S_OK);
  // Clears the counts of the first run, so that the checks see only the second.
  report_ = {};
  // The value 1 is S_FALSE, a success code, so FAILED would not report it.
  EXPECT_EQ(Sort(Job(), observer), 1) << "nothing was copied";
  EXPECT_EQ(report_.identical, 1);
  EXPECT_EQ(Snapshot(target_).size(), 1u);
}

// No photo is ever half at its target: every file below the target is a complete copy of
// one source photo, and nothing else (no temporary file) lies there.
void ExpectOnlyCompleteCopies(const fs::path& source, const fs::path& target, const std::string& except = {}) {
  std::vector<std::string> photos;
  for (const auto& [name, bytes] : Snapshot(source)) photos.push_back(bytes);
  for (const auto& [name, bytes] : Snapshot(target)) {
    // Compared by contents and not by name, so a renamed copy passes too. The exception is a path
    // relative to the target.
    if (name != except) EXPECT_NE(std::find(photos.begin(), photos.end(), bytes), photos.end()) << name;
  }
}

TEST_F(SortEngineTest, AFolderThatCannotBeMadeIsAskedAbout) {
  MakePhotos({{"IMG_0001.JPG", "2010:07:14 10:00:00"}, {"IMG_0002.JPG", "2011:03:01 10:00:00"}});
  // A file where the first photo's year folder would go.
  fs::create_directories(target_);
  kelvo::test::WriteFileBytes(target_ / "2010", "in the way");
  const auto before = Snapshot(source_);
  struct Case {
    const char* what;
    std::vector<SortAnswer> answers;
    bool clearOnAsk;
    HRESULT status;
    int copied, failed, folderQuestions, copyQuestions;
  };
  // IMG_0001 needs the blocked folder 2010, IMG_0002 the free 2011. Ignoring the folder question
  // does not skip the photo: its copy is still tried, fails and raises the second question.
  // Ignoring that one too gives 1 failed and 1 copied. An Abort there leaves failed at 0 and never
  // reaches IMG_0002.
  const Case cases[] = {
      {"Abort stops the sort", {SortAnswer::kAbort}, false, E_FAIL, 0, 0, 1, 0},
      {"Ignore goes on and the copy is asked", {SortAnswer::kIgnore, SortAnswer::kIgnore}, false, S_OK, 1, 1, 1, 1},
      {"Abort at the copy stops the sort", {SortAnswer::kIgnore, SortAnswer::kAbort}, false, E_FAIL, 0, 0, 1, 1},
      {"Retry after the obstacle went copies it", {SortAnswer::kRetry}, true, S_OK, 2, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // The second case leaves IMG_0002 in 2011. If it stayed, a later sort would find it identical
    // and copy one photo fewer than expected.
    fs::remove_all(target_ / "2011");
    if (!fs::exists(target_ / "2010")) kelvo::test::WriteFileBytes(target_ / "2010", "in the way");
    ScriptedObserver observer;
    observer.answers = c.answers;
    // The obstacle goes while the question is open, so the Retry that follows can make the folder.
    if (c.clearOnAsk) observer.onAsk = [&] { fs::remove(target_ / "2010"); };
    report_ = {};
    FreeSortFolderTree(&tree_);
    EXPECT_EQ(Sort(Job(), observer), c.status) << c.what;
    EXPECT_EQ(report_.copied, c.copied) << c.what;
    EXPECT_EQ(report_.failed, c.failed) << c.what;
    EXPECT_EQ(observer.folders.size(), static_cast<size_t>(c.folderQuestions)) << c.what;
    EXPECT_EQ(observer.copies.size(), static_cast<size_t>(c.copyQuestions)) << c.what;
    EXPECT_EQ(Snapshot(source_), before) << c.what;
    // Only the obstacle, a file named exactly 2010, is exempt. Photos in a folder of that name
    // have longer relative paths and are still checked.
    ExpectOnlyCompleteCopies(source_, target_, "2010");
  }
}

TEST_F(SortEngineTest, ACancelMidWayLeavesEveryPhotoWholeAtSourceOrTarget) {
  MakePhotos({{"IMG_0001.JPG", "2010:07:14 10:00:00"},
              {"IMG_0002.JPG", "2010:07:15 10:00:00"},
              {"IMG_0003.JPG", "2010:07:16 10:00:00"},
              {"IMG_0004.JPG", "2010:07:17 10:00:00"}});
  const auto before = Snapshot(source_);
  ScriptedObserver observer;
  // A step is reported before its file is copied, so a cancel at step 3 leaves two copies and
  // neither IMG_0003 nor IMG_0004 at the target.
  observer.cancelAt = 3;
  EXPECT_EQ(Sort(Job(), observer), E_ABORT);
  EXPECT_EQ(Snapshot(source_), before);
  EXPECT_EQ(Snapshot(target_).size(), 2u);
  EXPECT_EQ(report_.copied, 2);
  ExpectOnlyCompleteCopies(source_, target_);
}

TEST_F(SortEngineTest, APhotoOfACameraWithoutClockTakesItsThumbnailsDate) {
  // The 1979 dates stand for a camera whose clock was never set. IMG_0001 has a .THM file of the
  // same base name to take the date from; IMG_0002 has none and gets today's date.
  MakePhotos({{"IMG_0001.JPG", "1979:12:31 00:00:00"},
              {"IMG_0001.THM", "2010:07:14 10:00:00"},
              {"IMG_0002.JPG", "1979:12:31 23:00:00"}});
  SYSTEMTIME today{};
  GetLocalTime(&today);
  const SYSTEMTIME thm = SortDateOf(Wide(source_ / "IMG_0001.JPG"));
  // Only year, month and day are compared, as the time of day plays no part here.
  EXPECT_EQ(std::vector<int>({thm.wYear, thm.wMonth, thm.wDay}), std::vector<int>({2010, 7, 14}));
  const SYSTEMTIME now = SortDateOf(Wide(source_ / "IMG_0002.JPG"));
  EXPECT_EQ(std::vector<int>({now.wYear, now.wMonth, now.wDay}), std::vector<int>({today.wYear, today.wMonth, today.wDay}));
}

TEST_F(SortEngineTest, CompanionSoundsGoWithTheirPhotos) {
  // Two ways of pairing are covered: SND_0042 belongs to IMG_0042 by its number, DSC7.wav to
  // DSC7.JPG by its whole base name. SND_0099 matches no photo and stays behind.
  MakePhotos({{"IMG_0042.JPG", "2010:07:14 10:00:00"}, {"DSC7.JPG", "2010:07:14 10:00:00"}});
  kelvo::test::WriteFileBytes(source_ / "SND_0042.wav", "RIFF one");
  kelvo::test::WriteFileBytes(source_ / "DSC7.wav", "RIFF two");
  kelvo::test::WriteFileBytes(source_ / "SND_0099.wav", "RIFF lone");
  ScriptedObserver observer;
  // The filter names only JPG, so the sounds reach the target through their photos and not through
  // the filter.
  ASSERT_EQ(Sort(Job(L"{Y}-{M}-{D}"), observer), S_OK);
  const fs::path day = target_ / "2010-07-14";
  EXPECT_EQ(ReadFileBytes(day / "SND_0042.wav"), "RIFF one");
  EXPECT_EQ(ReadFileBytes(day / "DSC7.wav"), "RIFF two");
  EXPECT_FALSE(fs::exists(day / "SND_0099.wav"));
  // Two photos and two sounds.
  EXPECT_EQ(Snapshot(target_).size(), 4u);
}

TEST_F(SortEngineTest, FolderNamesFromPhotoValuesStayBelowTheTarget) {
  // The library is started and a context opened because {NAME}, unlike the date tokens, is filled
  // through the job's context.
  ASSERT_EQ(KdaInit(), 1);
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  MakePhotos({{"IMG_0001.JPG", "2010:07:14 10:00:00"}});
  struct Case {
    const char* photo;
    const char* folder;
  };
  // The photo's name is the value a template token inserts here.
  const Case cases[] = {
      {"Trip One.JPG", "Trip One/2010"},
      {"...JPG", "_/2010"},
      {"a:b*?|<>\x01.JPG", "a_b______/2010"},
      {" .JPG", "2010"},
  };
  // Each forbidden character becomes one underscore, so the six after the b give six. The name of
  // ...JPG without its extension is two dots, which would lead to the parent folder and becomes a
  // single underscore. A name of just a space leaves nothing, and its folder level is dropped.
  for (const Case& c : cases) {
    fs::copy_file(source_ / "IMG_0001.JPG", source_ / c.photo);
    SortJob job = Job(L"{NAME}/{Y}");
    job.context = context;
    const std::wstring photo = Wide(source_ / c.photo);
    // Only the path is worked out here, with a slash at its end; no photo is sorted.
    EXPECT_EQ(SortTargetFolder(job, photo, SortDateOf(photo)), Wide(target_ / c.folder) + L"/") << c.photo;
  }
  // The context is closed before the library is shut down, the reverse of the order in which they
  // were opened.
  KdaContextClose(context);
  KdaDone();
}

}  // namespace
