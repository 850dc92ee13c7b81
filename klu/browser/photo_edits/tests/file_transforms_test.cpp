// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's turns of real photo files: lossless turns checked against jpegtran and djpeg
// with the orientation flag read by exiftool, the read-only and colour-model questions, the
// handling of files that cannot be rewritten or fail, cancelling, turns by proportions, the
// orientation flag set alone, and camera RAW files turned through their side file.
#include "klu/browser/photo_edits/file_transforms.h"
#include "klu/browser/photo_edits/turn_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_settings.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/shell/files/file_access.h"
#include "platform/ui/dialog.h"
#include "platform/win/text.h"
#include "tests/support/folder_names.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Answers and a record of every question and notice.
struct Recorder {
  // The defaults agree to every question and ignore failures, so a test sets only the answers it
  // is about.
  bool readOnlyYes = true;
  bool readOnlyForAll = false;
  bool nonRgbYes = true;
  int failureAnswer = IDIGNORE;
  int stepsAllowed = 1000;
  std::vector<std::string> said;

  // Only the file name is recorded, which keeps the expected lists independent of the temporary
  // folder.
  static std::string Name(const wchar_t* path) { return fs::path(kp::WideToUtf8(path)).filename().string(); }
  // The lambdas capture `this`, so the recorder has to outlive the prompts it hands out. All of
  // them append to one list, which therefore also shows the order of questions and notices.
  KluTransformPrompts Prompts() {
    KluTransformPrompts prompts;
    prompts.confirmReadOnly = [this](const wchar_t* path, bool* all) {
      said.push_back("read-only " + Name(path));
      *all = readOnlyForAll;
      return readOnlyYes;
    };
    prompts.confirmNonRgb = [this](const wchar_t* path) {
      said.push_back("non-RGB " + Name(path));
      return nonRgbYes;
    };
    prompts.showReducedResolution = [this] { said.push_back("reduced"); };
    prompts.showNoLayers = [this] { said.push_back("no layers"); };
    prompts.showCantWrite = [this](const wchar_t* path) { said.push_back("cannot write " + Name(path)); };
    prompts.askFailure = [this](const wchar_t* path) {
      said.push_back("failed " + Name(path));
      return failureAnswer;
    };
    // The count is tested before it drops: with stepsAllowed = 1 the first call answers true and
    // the second false, which reads as a cancel.
    prompts.step = [this] { return stepsAllowed-- > 0; };
    return prompts;
  }
};

class BrowserFileTransforms : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    KbaSetRegRoot("Software\\KelvoBrowserTransformsTest");
    // Values left by an earlier run that did not reach TearDown would silence questions the tests
    // expect, so they are removed before as well as after.
    RegDeleteShownOnce();
  }
  void TearDown() override {
    RegDeleteShownOnce();
    fs::remove_all(dir_);
    StartedLibrary::TearDown();
  }
  // Removes the whole Dialogs key, and with it the ShowOnce values below it that the tests set or
  // look at.
  static void RegDeleteShownOnce() { KbaDeleteRegKeyRecursiveW(L"Dialogs", 0); }
  static std::string Run(const std::vector<std::string>& command) {
    const auto run = kelvo::test::RunProgram(command[0], {command.begin() + 1, command.end()});
    // An EXPECT rather than an ASSERT, because gtest's fatal checks cannot be used in a function
    // that returns a value. After a failed tool the test goes on with whatever output there was.
    EXPECT_EQ(run.exit_code, 0) << command[0] << ": " << run.err;
    return run.out;
  }
  // A JPEG of whole blocks made by ImageMagick; `extra` adds options such as a colour space.
  fs::path Jpeg(const std::string& name, const std::string& size, const std::vector<std::string>& extra = {}) {
    const fs::path path = dir_ / name;
    std::vector<std::string> command{"/usr/local/bin/convert", "-size", size, "gradient:red-blue"};
    // The extra options go after the source image and before the output name, so they act on the
    // gradient already read. Calling this again with the same name replaces the earlier file.
    command.insert(command.end(), extra.begin(), extra.end());
    command.insert(command.end(), {"-quality", "90", path.string()});
    Run(command);
    return path;
  }
  // Comparing decoded pixels instead of file bytes leaves out differences in metadata and entropy
  // coding. The PNM header carries width and height, so a quarter turn of a photo that is not
  // square shows up in any case.
  static std::string Decoded(const fs::path& jpeg) { return Run({"/usr/bin/djpeg", "-pnm", jpeg.string()}); }
  std::string Jpegtran(const fs::path& jpeg, const std::vector<std::string>& operation) {
    const fs::path reference = dir_ / "reference.jpg";
    // With -perfect, jpegtran fails instead of leaving edge blocks unturned, so the reference is
    // an exact turn or the test reports an error. Sizes such as 64x48 and 48x64 are multiples of
    // 16 and leave no partial blocks.
    std::vector<std::string> command{"/usr/bin/jpegtran", "-perfect"};
    command.insert(command.end(), operation.begin(), operation.end());
    command.insert(command.end(), {"-outfile", reference.string(), jpeg.string()});
    Run(command);
    const std::string decoded = Decoded(reference);
    // Left in place, the reference would be listed as one more photo by the tests that open this
    // folder.
    fs::remove(reference);
    return decoded;
  }
  static int Orientation(const fs::path& file) {
    // exiftool prints the bare number, or nothing when the tag is absent; atoi turns that empty
    // output into 0. So 0 means no flag here, while 1 means upright.
    return std::atoi(Run({"/usr/bin/exiftool", "-s3", "-n", "-Orientation", file.string()}).c_str());
  }
  static std::vector<std::wstring> Paths(const std::vector<fs::path>& files) {
    std::vector<std::wstring> paths;
    for (const fs::path& file : files) paths.push_back(kp::Utf8ToWide(file.string()));
    return paths;
  }
  static void MakeReadOnly(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }

  // gtest builds a new fixture object for each test, so each test gets its own folder, which
  // TearDown deletes.
  const fs::path dir_ = kelvo::test::MakeTempDir("browser_transforms");
};

TEST_F(BrowserFileTransforms, CommandsNameTheirCodes) {
  // The codes do not follow the command numbers: 10463 is the horizontal flip with code 2 and
  // 10464 the vertical one with code 1. 10468 lies just past the range and must give -1.
  const std::pair<UINT, int> commands[] = {{10464, 1}, {10463, 2}, {10467, 3}, {10466, 5}, {10465, 4}, {10468, -1}};
  for (const auto& [command, code] : commands) EXPECT_EQ(KluTransformCodeOfCommand(command), code) << command;
  EXPECT_EQ(KluProportionsTransformCode(true, true), 8);
  EXPECT_EQ(KluProportionsTransformCode(true, false), 9);
  EXPECT_EQ(KluProportionsTransformCode(false, true), 10);
  EXPECT_EQ(KluProportionsTransformCode(false, false), 11);
}

TEST_F(BrowserFileTransforms, TurnsAreLosslessAndResetTheOrientation) {
  struct Case {
    int code;
    std::vector<std::string> jpegtran;
  };
  // jpegtran counts degrees clockwise, so code 5, the turn to the left, corresponds to 270.
  const Case cases[] = {{1, {"-flip", "vertical"}}, {2, {"-flip", "horizontal"}}, {3, {"-rotate", "90"}},
                        {4, {"-rotate", "180"}},     {5, {"-rotate", "270"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The photo is made anew in each round because the transform rewrites it in place.
    const fs::path photo = Jpeg("photo.jpg", "64x48");
    // The reference has to be taken before the transform; afterwards it would describe a photo
    // turned twice.
    const std::string expected = Jpegtran(photo, c.jpegtran);
    Recorder recorder;
    KluTransformFiles(Paths({photo}), c.code, {}, recorder.Prompts());
    EXPECT_EQ(Decoded(photo), expected);
    EXPECT_TRUE(recorder.said.empty());
  }
  // By the flag: a photo marked as turned a quarter clockwise is made upright, flag reset.
  const fs::path flagged = Jpeg("flagged.jpg", "64x48");
  // Orientation 6 asks a viewer to turn the picture 90 degrees clockwise, so the upright result
  // equals that turn of the stored pixels.
  const std::string expected = Jpegtran(flagged, {"-rotate", "90"});
  Run({"/usr/bin/exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", flagged.string()});
  Recorder recorder;
  KluTransformFilesByFlag(Paths({flagged}), {}, recorder.Prompts());
  EXPECT_EQ(Decoded(flagged), expected);
  EXPECT_EQ(Orientation(flagged), 1);

  // Setting the flag alone leaves the pixels.
  const std::string pixels = Decoded(flagged);
  int steps = 0;
  // The lambda counts its calls and answers true, which proves below that one file takes exactly
  // one step.
  KluSetOrientationOfFiles(Paths({flagged}), 8, [&steps] { return ++steps > 0; });
  EXPECT_EQ(Orientation(flagged), 8);
  EXPECT_EQ(Decoded(flagged), pixels);
  EXPECT_EQ(steps, 1);
}

TEST_F(BrowserFileTransforms, ReadOnlyFilesAreAskedAboutUnlessSilenced) {
  struct Case {
    bool hidden;  // "HideRotateROWarning" set beforehand
    bool yes, forAll;
    std::vector<std::string> said;
    bool turned;  // both files
    bool storedHidden;
  };
  // In the first row the answers play no part, since nothing is asked. A No for all stops the
  // question for b.jpg but does not set the stored value; a Yes for all does both. A plain Yes is
  // asked once per file and stores nothing.
  const Case cases[] = {
      {true, false, false, {}, true, true},
      {false, false, true, {"read-only a.jpg"}, false, false},
      {false, true, true, {"read-only a.jpg"}, true, true},
      {false, true, false, {"read-only a.jpg", "read-only b.jpg"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hidden << c.yes << c.forAll);
    // The Yes for all of the third case stores the value, which would silence the questions
    // expected in the fourth.
    RegDeleteShownOnce();
    if (c.hidden) KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideRotateROWarning", TRUE, 0);
    const fs::path a = Jpeg("a.jpg", "64x48"), b = Jpeg("b.jpg", "64x48");
    const std::string before = Decoded(a);
    MakeReadOnly(a);
    MakeReadOnly(b);
    Recorder recorder;
    recorder.readOnlyYes = c.yes;
    recorder.readOnlyForAll = c.forAll;
    KluTransformFiles(Paths({a, b}), 3, {}, recorder.Prompts());
    EXPECT_EQ(recorder.said, c.said);
    EXPECT_EQ(Decoded(a) != before, c.turned);
    // Both files come from the same gradient, size and quality, so the pixels of a.jpg before the
    // turn serve for b.jpg too.
    EXPECT_EQ(Decoded(b) != before, c.turned);
    // The default FALSE makes a missing value read as not hidden.
    EXPECT_EQ(KbaLoadRegBOOLW(L"Dialogs\\ShowOnce", L"HideRotateROWarning", FALSE, 0) != 0, c.storedHidden);
  }
}

TEST_F(BrowserFileTransforms, OtherColourModelsAreAskedAboutUnlessSilenced) {
  const fs::path cmyk = Jpeg("cmyk.jpg", "64x48", {"-colorspace", "CMYK"});
  const fs::path rgb = Jpeg("rgb.jpg", "64x48");
  const std::string cmykBefore = Decoded(cmyk), rgbBefore = Decoded(rgb);
  Recorder refuse;
  refuse.nonRgbYes = false;
  // The photo to be refused comes first, so the turned second one shows that a No skips a single
  // file and does not end the loop.
  KluTransformFiles(Paths({cmyk, rgb}), 4, {}, refuse.Prompts());
  EXPECT_EQ(refuse.said, std::vector<std::string>{"non-RGB cmyk.jpg"});
  EXPECT_EQ(Decoded(cmyk), cmykBefore) << "a No leaves the file";
  EXPECT_NE(Decoded(rgb), rgbBefore) << "and goes on with the next";

  KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideNonRGBWarning", TRUE, 0);
  Recorder silenced;
  KluTransformFiles(Paths({cmyk}), 4, {}, silenced.Prompts());
  EXPECT_TRUE(silenced.said.empty());
  EXPECT_NE(Decoded(cmyk), cmykBefore);
}

TEST_F(BrowserFileTransforms, FailuresNoticeUnwritableFormatsAndAskAboutOthers) {
  KimSetOperatingMode(KimGetOperatingMode());  // makes the camera RAW names known
  kelvo::test::WriteFileBytes(dir_ / "broken.cr2", "not a photo");
  kelvo::test::WriteFileBytes(dir_ / "broken.jpg", "not a photo");
  struct Case {
    int answer;
    std::vector<std::string> said;
    bool lastTurned;
  };
  // The RAW name leads to a notice without a question, so the scripted answer matters first at
  // broken.jpg: ignore reaches last.jpg, abort leaves it as it was.
  const Case cases[] = {
      {IDIGNORE, {"cannot write broken.cr2", "failed broken.jpg"}, true},
      {IDABORT, {"cannot write broken.cr2", "failed broken.jpg"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Made again for each case, because the ignore case has already turned it.
    const fs::path last = Jpeg("last.jpg", "64x48");
    const std::string before = Decoded(last);
    Recorder recorder;
    recorder.failureAnswer = c.answer;
    KluTransformFiles(Paths({dir_ / "broken.cr2", dir_ / "broken.jpg", last}), 3, {}, recorder.Prompts());
    EXPECT_EQ(recorder.said, c.said);
    EXPECT_EQ(Decoded(last) != before, c.lastTurned);
  }
  // Retry attempts the file again, for as long as the user asks.
  Recorder retry;
  int failures = 0;
  KluTransformPrompts prompts = retry.Prompts();
  // The first two failures answer retry and the third ignore, so exactly three attempts fail. An
  // answer of retry every time would never end the loop.
  prompts.askFailure = [&failures](const wchar_t*) { return ++failures < 3 ? IDRETRY : IDIGNORE; };
  KluTransformFiles(Paths({dir_ / "broken.jpg"}), 3, {}, prompts);
  EXPECT_EQ(failures, 3);
}

TEST_F(BrowserFileTransforms, ProportionsTurnOnlyTheMatchingShapeAndCancelStops) {
  const fs::path portrait = Jpeg("portrait.jpg", "48x64"), landscape = Jpeg("landscape.jpg", "64x48");
  const std::string landscapeBefore = Decoded(landscape);
  Recorder recorder;
  // This is code 9, into landscape and anticlockwise: the 48x64 photo turns, while the 64x48 one
  // already has the wanted shape and stays.
  KluTransformFiles(Paths({portrait, landscape}), KluProportionsTransformCode(true, false), {}, recorder.Prompts());
  // The reference is taken from a fresh copy, since portrait.jpg has already been turned; the same
  // size and gradient give the same starting pixels.
  EXPECT_EQ(Decoded(portrait), Jpegtran(Jpeg("copy.jpg", "48x64"), {"-rotate", "270"}));
  EXPECT_EQ(Decoded(landscape), landscapeBefore);

  Recorder cancel;
  cancel.stepsAllowed = 1;
  // portrait.jpg was turned above, so the cancelled run is compared with its present pixels and
  // not with the first ones.
  const std::string turned = Decoded(portrait);
  // The single allowed step goes to landscape.jpg; the step for portrait.jpg answers false before
  // that file is touched.
  KluTransformFiles(Paths({landscape, portrait}), 4, {}, cancel.Prompts());
  EXPECT_NE(Decoded(landscape), landscapeBefore);
  EXPECT_EQ(Decoded(portrait), turned) << "the cancelled file is left";
}

TEST_F(BrowserFileTransforms, CameraRawFilesTurnInTheirSideFile) {
  KELVO_NEED_CORPORA();
  const fs::path corpora = kelvo::test::CorporaDir();
  KimSetOperatingMode(KimGetOperatingMode());
  const fs::path raw = dir_ / "photo.dng";
  fs::copy_file(corpora / "raw-samples" / "colorchart.dng", raw);
  fs::permissions(raw, fs::perms::owner_write, fs::perm_options::add);  // the corpora are read-only
  const std::string bytes = kelvo::test::ReadFileBytes(raw);
  Recorder recorder;
  KluTransformFiles(Paths({raw}), 3, {}, recorder.Prompts());
  EXPECT_TRUE(recorder.said.empty());
  EXPECT_EQ(kelvo::test::ReadFileBytes(raw), bytes) << "the RAW file's own bytes never change";
  // An ASSERT, because the next check reads this file with exiftool and has no meaning without it.
  ASSERT_TRUE(fs::exists(dir_ / "photo.xmp"));
  // Only the presence of a flag is checked, not which of its values was written.
  EXPECT_NE(Orientation(dir_ / "photo.xmp"), 0);
}

// The per-file loop's prompts, scripted.
class ScriptedLoop : public IPerFileLoopPrompts {
 public:
  bool ConfirmShortcuts() override { return true; }
  void BeginProgress(size_t) override {}
  bool StepProgress() override { return steps-- > 0; }
  void EndProgress() override {}
  int AskReadOnly(const std::wstring& path, bool canApplyToAll, bool* applyToAll) override {
    // The offer to apply the answer to all files is recorded with the name, so a test can see that
    // the prompts passed it on.
    said.push_back("read-only " + Recorder::Name(path.c_str()) + (canApplyToAll ? " for all?" : ""));
    *applyToAll = true;
    return IDYES;
  }
  int AskAbortRetryIgnore(const std::wstring& path) override {
    said.push_back("failed " + Recorder::Name(path.c_str()));
    return IDIGNORE;
  }
  int AskFileAccess(const std::wstring& path) override {
    said.push_back("unreadable " + Recorder::Name(path.c_str()));
    return accessAnswer;
  }
  // The answer to a file that cannot be read; a test may change it before the run.
  int accessAnswer = kAccessAnswerSkip;
  int steps = 1000;
  std::vector<std::string> said;
};

TEST_F(BrowserFileTransforms, TheBrowserAsksThroughThePerFileLoop) {
  const fs::path a = Jpeg("a.jpg", "64x48"), b = Jpeg("b.jpg", "64x48"), c = Jpeg("c.jpg", "64x48");
  const std::string before = Decoded(c);
  kelvo::test::WriteFileBytes(dir_ / "broken.jpg", "not a photo");
  MakeReadOnly(a);
  MakeReadOnly(b);
  // The colour-model question goes to the owner window and not through this loop, so it is
  // silenced to keep a dialog from opening.
  KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideNonRGBWarning", TRUE, 0);
  ScriptedLoop loop;
  // The steps go to a.jpg, b.jpg and broken.jpg; the fourth call, for c.jpg, answers false and
  // cancels.
  loop.steps = 3;
  KluTransformFiles(Paths({a, b, dir_ / "broken.jpg", c}), 3, {}, KluBrowserTransformPrompts(loop, nullptr));
  // b.jpg is read-only as well but missing here, because the Yes for all given at a.jpg covers it.
  EXPECT_EQ(loop.said, (std::vector<std::string>{"read-only a.jpg for all?", "failed broken.jpg"}));
  EXPECT_EQ(Decoded(c), before) << "cancelled before the last file";
  EXPECT_NE(KbaLoadRegBOOLW(L"Dialogs\\ShowOnce", L"HideRotateROWarning", FALSE, 0), 0);
}

TEST_F(BrowserFileTransforms, SelectedPhotosOfAFolderAreTurned) {
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  const fs::path a = Jpeg("a.jpg", "64x48"), b = Jpeg("b.jpg", "64x48");
  kelvo::test::WriteFileBytes(dir_ / "notes.txt", "text");
  const std::string before = Decoded(a);
  {
    // The inner scope releases the path and the folder before the context they were opened with is
    // closed.
    kp::ComPtr<IKluPath> path;
    ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(dir_.string()).c_str(), path.Put()), S_OK);
    const kp::ComPtr<IKdaFolder> folder = FinishedFolder(context, path.Get());
    ASSERT_TRUE(folder);
    // With this value set, the question about changing original files is not shown, and the run
    // needs no user.
    KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideChangeOrigFileWarning", TRUE, 0);
    ScriptedLoop loop;
    KluTransformSelectedFiles(folder.Get(), 4, {}, loop, nullptr);
    EXPECT_EQ(Decoded(a), before) << "nothing selected, nothing turned";
    folder->SelectAll();
    EXPECT_EQ(KluSelectedPhotoPaths(folder.Get()).size(), 2u) << "the text file is no photo";
    KluTransformSelectedFiles(folder.Get(), 4, {}, loop, nullptr);
    EXPECT_NE(Decoded(a), before);
    EXPECT_NE(Decoded(b), before);
    EXPECT_TRUE(loop.said.empty());

    // By the flag: only once the user agrees.
    Run({"/usr/bin/exiftool", "-q", "-overwrite_original", "-n", "-Orientation=3", a.string()});
    // The refusal comes first, so the unchanged flag of 3 shows that nothing ran before the user
    // agreed.
    KluTransformSelectedFilesByFlag(folder.Get(), {}, loop, nullptr, [] { return false; });
    EXPECT_EQ(Orientation(a), 3);
    KluTransformSelectedFilesByFlag(folder.Get(), {}, loop, nullptr, [] { return true; });
    EXPECT_EQ(Orientation(a), 1);
    // The photo was turned by 180 degrees above and flag 3 asks for another half turn. Both are
    // lossless, so the pixels match the first ones exactly.
    EXPECT_EQ(Decoded(a), before) << "half a turn back upright";
  }
  KdaContextClose(context);
  KdaDone();
}

TEST_F(BrowserFileTransforms, TheAskingTurnCommandsWorkOnTheSelectedPhotos) {
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  const fs::path tall = Jpeg("tall.jpg", "48x64"), wide = Jpeg("wide.jpg", "64x48");
  const fs::path square = Jpeg("square.jpg", "48x48");
  const std::string tallBefore = Decoded(tall), wideBefore = Decoded(wide), squareBefore = Decoded(square);
  // Taken before the folder is opened, while tall.jpg is still unturned and so that the temporary
  // reference is gone by the time the files are listed.
  const std::string tallTurned = Jpegtran(tall, {"-rotate", "90"});
  {
    kp::ComPtr<IKluPath> path;
    ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(dir_.string()).c_str(), path.Put()), S_OK);
    const kp::ComPtr<IKdaFolder> folder = FinishedFolder(context, path.Get());
    ASSERT_TRUE(folder);
    KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideChangeOrigFileWarning", TRUE, 0);
    folder->SelectAll();
    ScriptedLoop loop;

    // Portrait photos into landscape ones, clockwise; a cancelled choice turns nothing.
    KluTransformSelectedByProportions(folder.Get(), {}, loop, nullptr, [](bool*, bool*) { return false; });
    // The choice answered false, so even the photo with the matching shape has to stay.
    EXPECT_EQ(Decoded(tall), tallBefore);
    KluTransformSelectedByProportions(folder.Get(), {}, loop, nullptr, [](bool* doLandscape, bool* rotateRight) {
      *doLandscape = *rotateRight = true;
      return true;
    });
    // Of the three selected photos only the 48x64 one is portrait; the wide one already is
    // landscape and the square one is neither.
    EXPECT_EQ(Decoded(tall), tallTurned);
    EXPECT_EQ(Decoded(wide), wideBefore);
    EXPECT_EQ(Decoded(square), squareBefore) << "square photos never turn";

    // The orientation flag alone, read back by exiftool; the pixels stay.
    KluSetOrientationOfSelection(folder.Get(), loop, nullptr, [](int*) { return false; });
    // The photos were made without an orientation tag, so 0 shows that the cancelled command did
    // not add one.
    EXPECT_EQ(Orientation(wide), 0) << "cancelled: no flag written";
    KluSetOrientationOfSelection(folder.Get(), loop, nullptr, [](int* orientation) {
      *orientation = 8;
      return true;
    });
    for (const fs::path& photo : {tall, wide, square}) EXPECT_EQ(Orientation(photo), 8) << photo;
    // djpeg does not apply the orientation flag, so equal output means the stored pixels were left
    // alone.
    EXPECT_EQ(Decoded(wide), wideBefore);
    EXPECT_EQ(Decoded(square), squareBefore);

    EXPECT_TRUE(loop.said.empty());
  }
  KdaContextClose(context);
  KdaDone();
}

}  // namespace
