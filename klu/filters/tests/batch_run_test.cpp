// SPDX-License-Identifier: GPL-3.0-or-later
// Batch runs over real files: results written over their sources or into other folders, a
// result named like a later source going through "ren." and moving at the end, the overwrite
// modes, files that only move, camera RAW never rewritten, and no photo lost when writes fail
// at any point or the run stops half-way. ImageMagick reads every file back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <memory>
#include <sstream>

#include "kba/directory_monitor.h"
#include "kba/kim_pages.h"
#include "kba/kim_transparency.h"
#include "klu/filters/driver/filter_chain_run.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_file_object.h"
#include "klu/filters/filter_page.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/tests/filter_dialog_support.h"
#include "klu/filters/tests/filter_test_support.h"
#include "platform/ui/tests/dialog_items.h"

namespace {

using filters_test::FileNames;
using filters_test::FilterDialogFixture;
using filters_test::HowToSaveAnswers;
using filters_test::Identify;
using filters_test::MakePhoto;
using filters_test::Wide;
namespace fs = std::filesystem;

class BatchTest : public FilterDialogFixture {
 protected:
  FilterRunResult Run(const std::wstring& chain, const std::vector<fs::path>& files) {
    CFilterQueue queue;
    EXPECT_TRUE(LoadChainText(queue, chain));
    std::vector<std::wstring> paths;
    for (const fs::path& file : files) paths.push_back(Wide(file));
    return RunChainOverFiles(queue, paths);
  }
};

// Every change the journal received since the monitor was opened.
std::vector<std::wstring> Journalled(KluJournalMonitor* monitor) {
  std::vector<tagKluJournalChange> changes;
  std::vector<std::wstring> paths;
  if (KluJournalReadMonitorChanges(monitor, &changes) == S_OK)
    for (const auto& change : changes) paths.push_back(change.path);
  return paths;
}

TEST_F(BatchTest, AChainWithoutOutputElementsWritesOverTheSourceAndJournalsIt) {
  KluJournalMonitor* monitor = nullptr;
  ASSERT_EQ(KluJournalOpenMonitor(nullptr, &monitor, 0), S_OK);
  const fs::path photo = MakePhoto(dir_ / "a.jpg", "64x48");
  const FilterRunResult run = Run(L"Size PSRadio=2 PSPercent=50", {photo});
  ASSERT_EQ(run.saveResults, std::vector<int>{1});
  EXPECT_EQ(Identify(photo), "JPEG 32x24");
  const auto journalled = Journalled(monitor);
  EXPECT_NE(std::find(journalled.begin(), journalled.end(), Wide(photo)), journalled.end());
  KluJournalCloseMonitor(monitor);
}

TEST_F(BatchTest, AResultNamedLikeALaterSourceWaitsUnderRenAndMovesAtTheEnd) {
  struct Case {
    int overwrite;
    std::vector<std::string> names;
    std::string two;  // what 2.jpg holds at the end
    bool moved;       // the red photo's result took the name 2.jpg
  } const cases[] = {
      {2, {"1.jpg", "2.jpg", "3.jpg"}, "JPEG 32x24", true},
      {1, {"1.jpg", "2.jpg", "3.jpg", "ren.2.jpg"}, "JPEG 64x48", false},  // skipped: it stays under "ren."
      {0, {"1.jpg", "2.jpg", "3.jpg"}, "JPEG 32x24", true},  // asked, and the user overwrites
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overwrite);
    const auto answers = filters_test::FileExistAnswers(0, CDlgFileExist::kAskAgain);
    const fs::path folder = kelvo::test::MakeTempDir("ren");
    const fs::path one = MakePhoto(folder / "1.jpg", "64x48", "xc:red");
    const fs::path two = MakePhoto(folder / "2.jpg", "64x48", "xc:blue");
    const FilterRunResult run =
        Run(L"Size PSRadio=2 PSPercent=50 | Path PPRename=1 PPName={C} PPCounterStart=2 PPOverwrite=" +
                std::to_wstring(c.overwrite),
            {one, two});
    EXPECT_EQ(run.saveResults, (std::vector<int>{1, 1}));
    EXPECT_EQ(FileNames(folder), c.names);
    EXPECT_EQ(Identify(folder / "2.jpg"), c.two);
    EXPECT_EQ(Identify(folder / "3.jpg"), "JPEG 32x24");
    // 3.jpg is the blue photo's result; 2.jpg the red one's once it has moved.
    EXPECT_GT(std::stoi(Identify(folder / "3.jpg", "%[fx:int(255*mean.b)]")), 200);
    const char* channel = c.moved ? "%[fx:int(255*mean.r)]" : "%[fx:int(255*mean.b)]";
    EXPECT_GT(std::stoi(Identify(folder / "2.jpg", channel)), 200);
    EXPECT_EQ(answers.Asked(), c.overwrite == 0 ? 1 : 0);
  }
}

TEST_F(BatchTest, AnExistingOutputIsAskedAboutAndTheAnswerSettlesItAndTheNextFiles) {
  // The question shows the file and its free name, opens as it was left the last time, and
  // either overwrites, saves under the free name or cancels, which keeps the name and stops.
  const fs::path out = kelvo::test::MakeTempDir("out");
  MakePhoto(out / "x.jpg", "8x8");
  const std::wstring taken = Wide(out / "x.jpg");
  const struct {
    const char* what;
    int action, defaultAction;  // the answer; action -1 cancels
    int settled;
    std::wstring path;
    int mode;
    int shownAction, shownDefault;  // as the question opened
  } cases[] = {
      {"overwrite, the next ones asked", 0, CDlgFileExist::kAskAgain, 1, taken, CFilterFileObject::kAsk, 0, 0},
      {"under the free name, the next ones too", 1, CDlgFileExist::kRenameAll, 1, Wide(out / "x (1).jpg"),
       CFilterFileObject::kNewName, 0, 0},
      {"cancelled", -1, 0, 0, taken, CFilterFileObject::kAsk, 1, CDlgFileExist::kRenameAll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    filters_test::FileExistShown shown;
    const auto answers = filters_test::FileExistAnswers(c.action, c.defaultAction, &shown);
    std::wstring path = taken;
    int mode = CFilterFileObject::kAsk;
    EXPECT_EQ(CFilterFileObject::CheckTargetPath(owner_, path, &mode), c.settled);
    EXPECT_EQ(answers.Asked(), 1);
    EXPECT_NE(answers.Message().find(L"\"" + taken + L"\""), std::wstring::npos);
    EXPECT_EQ(shown.newName, L"x (1).jpg");
    EXPECT_EQ(shown.action, c.shownAction);
    EXPECT_EQ(shown.defaultAction, c.shownDefault);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(mode, c.mode);
    // Only a name taken for the result stays; the one the question offered is given back.
    EXPECT_EQ(fs::exists(out / "x (1).jpg"), c.action == 1);
    fs::remove(out / "x (1).jpg");
  }
}

TEST_F(BatchTest, TheDefaultActionOfTheQuestionAnswersTheRestOfTheRun) {
  const fs::path in = kelvo::test::MakeTempDir("in"), out = kelvo::test::MakeTempDir("out");
  std::vector<fs::path> photos;
  std::vector<std::string> kept;
  for (const char* name : {"a", "b", "c"}) {
    photos.push_back(MakePhoto(in / (std::string(name) + ".jpg"), "40x30"));
    kept.push_back(kelvo::test::ReadFileBytes(MakePhoto(out / (std::string(name) + ".jpg"), "8x8")));
  }
  const auto answers = filters_test::FileExistAnswers(0, CDlgFileExist::kSkipAll);
  EXPECT_EQ(Run(L"Size2 Resample=0 | Path PPFolderR=1 PPOverwrite=0 PPFolder=" + Wide(out), photos).saveResults,
            (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(answers.Asked(), 1);
  EXPECT_EQ(Identify(out / "a.jpg"), "JPEG 40x30");
  EXPECT_EQ(kelvo::test::ReadFileBytes(out / "b.jpg"), kept[1]);
  EXPECT_EQ(kelvo::test::ReadFileBytes(out / "c.jpg"), kept[2]);
}

TEST_F(BatchTest, OverwriteModesSettleAnExistingOutput) {
  const fs::path in = kelvo::test::MakeTempDir("in"), out = kelvo::test::MakeTempDir("out");
  const fs::path photo = MakePhoto(in / "x.png", "40x30");
  const std::string taken = kelvo::test::ReadFileBytes(MakePhoto(out / "x.jpg", "8x8"));
  const std::wstring chain = L"Format PFPalette=90 | Path PPFolderR=1 PPFolder=" + Wide(out) + L" PPOverwrite=";
  EXPECT_EQ(Run(chain + L"1", {photo}).saveResults, std::vector<int>{2});  // skipped
  EXPECT_EQ(kelvo::test::ReadFileBytes(out / "x.jpg"), taken);
  EXPECT_EQ(Run(chain + L"3", {photo}).saveResults, std::vector<int>{1});
  EXPECT_EQ(Run(chain + L"3", {photo}).saveResults, std::vector<int>{1});
  EXPECT_EQ(FileNames(out), (std::vector<std::string>{"x (1).jpg", "x (2).jpg", "x.jpg"}));
  EXPECT_EQ(Identify(out / "x (2).jpg"), "JPEG 40x30");
  EXPECT_EQ(Run(chain + L"2", {photo}).saveResults, std::vector<int>{1});
  EXPECT_EQ(Identify(out / "x.jpg"), "JPEG 40x30");
  EXPECT_EQ(Run(L"Format PFPalette=100 | Path PPFolderR=1 PPFolder=sub/deeper", {photo}).saveResults,
            std::vector<int>{1});
  EXPECT_EQ(Identify(in / "sub" / "deeper" / "x.png"), "PNG 40x30");
  const auto check = kelvo::test::RunProgram("/usr/bin/pngcheck", {(in / "sub" / "deeper" / "x.png").string()});
  EXPECT_EQ(check.exit_code, 0) << check.out;
}

TEST_F(BatchTest, TheNameWrittenIsTheOneChecked) {
  // The image keeps its own format, so the save gives the name that format's extension: an
  // existing file of that final name is what the overwrite mode settles.
  const fs::path in = kelvo::test::MakeTempDir("in"), out = kelvo::test::MakeTempDir("out");
  const fs::path photo = MakePhoto(in / "x.png", "40x30");
  const std::string taken = kelvo::test::ReadFileBytes(MakePhoto(out / "x.png", "8x8"));
  const std::wstring chain = L"Size PSRadio=2 PSPercent=50 | Path PPFolderR=1 PPRename=1 PPExt=jpg PPFolder=" + Wide(out);
  EXPECT_EQ(Run(chain + L" PPOverwrite=1", {photo}).saveResults, std::vector<int>{2});
  EXPECT_EQ(kelvo::test::ReadFileBytes(out / "x.png"), taken);
  EXPECT_EQ(FileNames(out), std::vector<std::string>{"x.png"});  // no name left taken
  EXPECT_EQ(Run(chain + L" PPOverwrite=3", {photo}).saveResults, std::vector<int>{1});
  EXPECT_EQ(Identify(out / "x (1).png"), "PNG 20x15");
  EXPECT_EQ(kelvo::test::ReadFileBytes(out / "x.png"), taken);
}

TEST_F(BatchTest, ResultsElsewhereAreWrittenWholeWhateverTheOverwriteMode) {
  // A result goes to another file whole, and a format that cannot hold the result converts it
  // once the user says so: the overwrite mode is not the save routine's remembered answer.
  const fs::path in = kelvo::test::MakeTempDir("in"), out = kelvo::test::MakeTempDir("out");
  const fs::path jpeg = MakePhoto(in / "same.jpg", "40x30");
  const fs::path gif = MakePhoto(in / "anim.gif", "40x30");
  for (const int mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    const fs::path folder = kelvo::test::MakeTempDir("out");
    const std::wstring path = L" | Path PPFolderR=1 PPFolder=" + Wide(folder) + L" PPOverwrite=" + std::to_wstring(mode);
    EXPECT_EQ(Run(L"Size2 Resample=0" + path, {jpeg}).saveResults, std::vector<int>{1});
    EXPECT_EQ(Identify(folder / "same.jpg"), "JPEG 40x30");
    const auto answers = HowToSaveAnswers(0, false);
    EXPECT_EQ(Run(L"Size PSRadio=2 PSPercent=50" + path, {gif}).saveResults, std::vector<int>{1});
    EXPECT_EQ(answers.Asked(), 1);
    EXPECT_EQ(Identify(folder / "anim.gif"), "GIF 20x15");
  }
}

TEST_F(BatchTest, HowToSaveWhatAFormatCannotHoldIsAskedPerPhotoUntilTheAnswerIsRemembered) {
  // Resized GIFs come out in full colour, which GIF cannot hold unchanged.
  const std::vector<fs::path> gifs = {MakePhoto(dir_ / "a.gif", "40x30"), MakePhoto(dir_ / "b.gif", "40x30"),
                                      MakePhoto(dir_ / "c.gif", "40x30")};
  const std::wstring chain = L"Size PSRadio=2 PSPercent=50";
  for (const bool remember : {false, true}) {
    SCOPED_TRACE(remember);
    const auto answers = HowToSaveAnswers(0, remember);
    EXPECT_EQ(Run(chain, gifs).saveResults, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(answers.Asked(), remember ? 1 : 3);
  }
  const std::string before = kelvo::test::ReadFileBytes(gifs[0]);
  const auto cancel = HowToSaveAnswers(-1, false);
  EXPECT_EQ(Run(chain, {gifs[0]}).saveResults, std::vector<int>{3}) << "a cancelled question stops the run";
  EXPECT_EQ(cancel.Asked(), 1);
  EXPECT_EQ(kelvo::test::ReadFileBytes(gifs[0]), before);
}

TEST_F(BatchTest, ANameSettledForOneWriterIsTakenAtOnce) {
  // Two writers settling the same new name one after the other never get the same file.
  const std::wstring wanted = Wide(dir_ / "new.jpg");
  int mode = CFilterFileObject::kNewName;
  std::wstring first = wanted, second = wanted;
  EXPECT_EQ(CFilterFileObject::CheckTargetPath(nullptr, first, &mode), 1);
  EXPECT_EQ(CFilterFileObject::CheckTargetPath(nullptr, second, &mode), 1);
  EXPECT_EQ(first, wanted);
  EXPECT_EQ(second, Wide(dir_ / "new (1).jpg"));
  EXPECT_EQ(FileNames(dir_), (std::vector<std::string>{"new (1).jpg", "new.jpg"}));
  mode = CFilterFileObject::kSkip;
  EXPECT_EQ(CFilterFileObject::CheckTargetPath(nullptr, second, &mode), 0);
  EXPECT_TRUE(second.empty());
  std::wstring unmakeable = L"/proc/no-such-folder/x.jpg";
  EXPECT_EQ(CFilterFileObject::CheckTargetPath(nullptr, unmakeable, &mode), -1);
}

TEST_F(BatchTest, ARenameAloneMovesThePhotoAsItIs) {
  const fs::path photo = MakePhoto(dir_ / "old.jpg", "40x30");
  const std::string bytes = kelvo::test::ReadFileBytes(photo);
  EXPECT_EQ(Run(L"Path PPRename=1 PPName=new_{N}", {photo}).saveResults, std::vector<int>{1});
  EXPECT_FALSE(fs::exists(photo));
  EXPECT_EQ(kelvo::test::ReadFileBytes(dir_ / "new_old.jpg"), bytes);  // moved, not written again
  EXPECT_EQ(Run(L"Path", {dir_ / "new_old.jpg"}).saveResults, std::vector<int>{2});  // nothing to do
}

TEST_F(BatchTest, TheDriverRunsAStoredChainOverPhotos) {
  const fs::path in = kelvo::test::MakeTempDir("in"), out = kelvo::test::MakeTempDir("out");
  std::vector<std::string> args{"--key", "Chains\\Driver", "--root", "Software\\KelvoFilterTest"};
  for (const char* name : {"a.jpg", "b.png"}) args.push_back(MakePhoto(in / name, "120x90").string());
  {
    CFilterQueue queue;
    ASSERT_TRUE(LoadChainText(queue, L"Size PSNoCropWidth=60 PSNoCropHeight=60 | Format PFPalette=90 | Path "
                                     L"PPFolderR=1 PPRename=1 PPName=small_{N} PPFolder=" + Wide(out)));
    queue.SaveChain(L"Chains\\Driver");
  }
  const auto run = kelvo::test::RunProgram(kelvo::test::TestBinDir() / "filter_chain_driver", args);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(Identify(out / "small_a.jpg"), "JPEG 60x45");
  EXPECT_EQ(Identify(out / "small_b.jpg"), "JPEG 60x45");
  const auto bad = kelvo::test::RunProgram(kelvo::test::TestBinDir() / "filter_chain_driver",
                                           {"--chain", "Nothing X=1", (in / "a.jpg").string()});
  EXPECT_EQ(bad.exit_code, 1);
}

// exiftool's listing of the file's tags by group, without the groups that describe the file
// itself rather than the photo.
std::vector<std::string> PhotoTags(const fs::path& file) {
  const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-a", "-G1", "-s", file.string()});
  std::vector<std::string> tags;
  std::istringstream lines(tool.out);
  for (std::string line; std::getline(lines, line);) {
    bool ownGroup = false;
    for (const char* group : {"[System]", "[ExifTool]", "[File]", "[Composite]", "[JFIF]"})
      ownGroup = ownGroup || line.rfind(group, 0) == 0;
    if (!ownGroup) tags.push_back(line);
  }
  return tags;
}

TEST_F(BatchTest, AResizedPhotoKeepsEveryTagButItsSize) {
  const fs::path in = kelvo::test::MakeTempDir("in"), out = kelvo::test::MakeTempDir("out");
  const fs::path photo = MakePhoto(in / "t.jpg", "96x64", "plasma:");
  const auto tagged = kelvo::test::RunProgram(
      "/usr/bin/exiftool", {"-q", "-overwrite_original", "-Artist=Ann", "-Make=Kelvo", "-Model=Probe",
                            "-DateTimeOriginal=2024:05:06 07:08:09", "-XMP-dc:Title=Kept", "-IPTC:Keywords=sea",
                            photo.string()});
  ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
  ASSERT_EQ(Run(L"Size PSRadio=2 PSPercent=50 | Path PPFolderR=1 PPFolder=" + Wide(out), {photo}).saveResults,
            std::vector<int>{1});
  // The writer puts EXIF where the JFIF segment was; the photo's own tags stay, and the size
  // its EXIF now gives is the new one.
  std::vector<std::string> before = PhotoTags(photo), after = PhotoTags(out / "t.jpg");
  const auto sizeTag = [](const std::string& line) { return line.find("ExifImage") != std::string::npos; };
  std::vector<std::string> sizes;
  std::copy_if(after.begin(), after.end(), std::back_inserter(sizes), sizeTag);
  after.erase(std::remove_if(after.begin(), after.end(), sizeTag), after.end());
  EXPECT_EQ(after, before);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_NE(sizes[0].find(": 48"), std::string::npos) << sizes[0];
  EXPECT_NE(sizes[1].find(": 32"), std::string::npos) << sizes[1];
}

TEST_F(BatchTest, AFileOfNoKnownFormatIsNeverOpenedButStillMoves) {
  const fs::path notes = dir_ / "notes.xyz";
  kelvo::test::WriteFileBytes(notes, "not a picture");
  FilterFileList list;
  list.push_back(std::make_unique<CFilterFileObject>());
  list.back()->InitFromFile(Wide(notes).c_str(), nullptr);
  CFilterQueue queue;
  queue.SetFileList(&list);
  ASSERT_TRUE(LoadChainText(queue, L"Path PPRename=1 PPName=moved"));
  EXPECT_EQ(queue.SaveCurrentNameOnly(), 1);
  EXPECT_FALSE(fs::exists(notes));
  EXPECT_EQ(kelvo::test::ReadFileBytes(dir_ / "moved.xyz"), "not a picture");
  EXPECT_EQ(list.front()->GetSourceImage(), 0u);  // no reader is asked for an unknown extension
  EXPECT_EQ(list.front()->LoadFailed(), 1);
  queue.SetFileList(nullptr);
}

TEST_F(BatchTest, TransparencyIsSplitOffIntoTheMask) {
  const fs::path png = MakePhoto(dir_ / "alpha.png", "8x8", "xc:none", {"-fill", "blue", "-draw", "rectangle 4,4 7,7"});
  CFilterFileObject file;
  file.InitFromFile(Wide(png).c_str(), nullptr);
  HIMAGE source = file.GetSourceImage();
  ASSERT_NE(source, 0u);
  HIMAGE mask = file.GetSourceMask();
  ASSERT_NE(mask, 0u);
  EXPECT_EQ(KIMbpp(mask), 8);
  EXPECT_EQ(KIMWidth(mask), 8);
  EXPECT_EQ(KIMIsImageTransparent(source), 0);  // taken off the page
  int opaque = 0;
  for (int i = 0; i < 64; ++i) opaque += KIMGetBits(mask)[(i / 8) * KIMGetScanBytes(mask) + i % 8] == 255 ? 1 : 0;
  EXPECT_EQ(opaque, 16);
  EXPECT_EQ(file.GetSourceSize(), static_cast<int>(fs::file_size(png)));
}

TEST_F(BatchTest, CameraRawIsNeverRewritten) {
  KELVO_NEED_CORPORA();
  const fs::path raw = dir_ / "chart.dng";
  fs::copy_file(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng", raw);
  fs::permissions(raw, fs::perms::owner_write, fs::perm_options::add);
  const auto tagged =
      kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-XMP-dc:Title=Chart", raw.string()});
  ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
  const std::string bytes = kelvo::test::ReadFileBytes(raw);
  // Pixels unchanged: only the metadata is written, into the side file.
  EXPECT_EQ(Run(L"Size2 Resample=0", {raw}).saveResults, std::vector<int>{1});
  EXPECT_EQ(kelvo::test::ReadFileBytes(raw), bytes);
  EXPECT_EQ(filters_test::ExifTag(dir_ / "chart.xmp", "XMP-dc:Title"), "Chart");
  // Changed pixels need a format that can be written, and a RAW one cannot: the user is told so
  // and offered another format, and without one chosen the save stops.
  bool told = false;
  filters_test::WhenReady([] { return ActiveMessageBox() != nullptr; },
                          [&told] {
                            if (const HWND box = ActiveMessageBox()) {
                              told = true;
                              Press(box, IDOK);
                            }
                          });
  const auto formatChoice = [] { return dynamic_cast<CFilterDialog2*>(CWnd::FromHandlePermanent(::GetActiveWindow())); };
  filters_test::WhenReady([formatChoice] { return formatChoice() != nullptr; },
                          [formatChoice] {
                            if (CFilterDialog2* dialog = formatChoice()) Press(dialog->m_hWnd, IDCANCEL);
                          });
  EXPECT_EQ(Run(L"Size PSRadio=2 PSPercent=50", {raw}).saveResults, std::vector<int>{3});
  EXPECT_TRUE(told) << "the user is told that the format cannot be written";
  EXPECT_EQ(kelvo::test::ReadFileBytes(raw), bytes);
}

// Writes larger than `bytes` fail while it lives (the signal they raise is ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

TEST_F(BatchTest, FailedWritesLoseNoPhotoAndLeaveNoPartialFile) {
  // Each limit stops the writers at another point; the last lets everything through.
  for (const rlim_t limit : {rlim_t{0}, rlim_t{300}, rlim_t{4000}, rlim_t{20000}, rlim_t{50000000}}) {
    SCOPED_TRACE(limit);
    const fs::path in = kelvo::test::MakeTempDir("in"), out = kelvo::test::MakeTempDir("out");
    std::vector<fs::path> photos;
    std::vector<std::string> originals;
    for (int i = 0; i < 3; ++i) {
      photos.push_back(MakePhoto(in / ("p" + std::to_string(i) + ".jpg"), "160x120", "plasma:"));
      originals.push_back(kelvo::test::ReadFileBytes(photos.back()));
    }
    FilterRunResult copies, inPlace;
    {
      FileSizeLimit guard(limit);
      copies = Run(L"Format PFPalette=100 | Path PPFolderR=1 PPFolder=" + Wide(out), photos);
      inPlace = Run(L"Size PSRadio=2 PSPercent=50", photos);  // over the sources themselves
    }
    const bool roomy = limit > 1000000;
    ASSERT_EQ(copies.saveResults.size(), 3u);
    ASSERT_EQ(inPlace.saveResults.size(), 3u);
    if (roomy) {
      EXPECT_EQ(copies.saveResults, std::vector<int>(3, 1));
    }
    if (limit < 1000) {
      EXPECT_EQ(inPlace.saveResults, std::vector<int>(3, 0));
    }
    for (size_t i = 0; i < photos.size(); ++i) {
      // A written file is whole; a failed one leaves the source as it was and no output.
      const fs::path copy = out / photos[i].filename().replace_extension(".png");
      EXPECT_EQ(Identify(copy), copies.saveResults[i] == 1 ? "PNG 160x120" : "") << copy;
      if (inPlace.saveResults[i] == 1) {
        EXPECT_EQ(Identify(photos[i]), "JPEG 80x60") << photos[i];
      } else {
        EXPECT_EQ(kelvo::test::ReadFileBytes(photos[i]), originals[i]) << photos[i];
      }
    }
    EXPECT_EQ(FileNames(in), (std::vector<std::string>{"p0.jpg", "p1.jpg", "p2.jpg"}));
    EXPECT_LE(FileNames(out).size(), 3u);
  }
}

TEST_F(BatchTest, ARunStoppedHalfWayLeavesEveryPhotoWhole) {
  std::vector<std::wstring> paths;
  std::vector<std::string> originals;
  for (int i = 0; i < 4; ++i) {
    paths.push_back(Wide(MakePhoto(dir_ / ("s" + std::to_string(i) + ".jpg"), "800x600", "plasma:")));
    originals.push_back(kelvo::test::ReadFileBytes(paths.back()));
  }
  FilterFileList list;
  for (const auto& path : paths) {
    list.push_back(std::make_unique<CFilterFileObject>());
    list.back()->InitFromFile(path.c_str(), nullptr);
  }
  auto queue = std::make_unique<CFilterQueue>();
  ASSERT_TRUE(LoadChainText(*queue, L"Size PSRadio=2 PSPercent=50 | Path PPRename=1 PPName=s{C} PPCounterStart=1"));
  queue->SetFileList(&list);
  queue->StartWorker(nullptr, nullptr);
  queue->SelectFile(0);
  EXPECT_EQ(queue->SaveCurrent(), 1);  // s0 becomes s1, the next source: written under "ren."
  queue->AdvanceCounters();
  queue->RemoveFile(0);
  queue->SelectFile(0);
  queue->RequestProcess(0, 0);  // the next job is under way when the run stops
  // The stopped run moves s0's result onto the existing s1 only if the user says so: here not.
  const auto answers = filters_test::FileExistAnswers(-1, CDlgFileExist::kAskAgain);
  queue.reset();
  list.clear();
  EXPECT_EQ(answers.Asked(), 1);
  // Every source is as it was; s0's result waits whole under "ren.".
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(kelvo::test::ReadFileBytes(paths[i]), originals[i]) << i;
  EXPECT_EQ(Identify(dir_ / "ren.s1.jpg"), "JPEG 400x300");
  EXPECT_EQ(FileNames(dir_), (std::vector<std::string>{"ren.s1.jpg", "s0.jpg", "s1.jpg", "s2.jpg", "s3.jpg"}));
}

}  // namespace
