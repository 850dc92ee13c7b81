// SPDX-License-Identifier: GPL-3.0-or-later
// Ratings and colour labels written into real JPEG files (and the side file of a camera RAW
// file) through their items and read back from XMP with exiftool: which command sets what,
// files already holding the value left untouched, folders skipped, and the abort, retry and
// ignore choices when a file cannot be written, and the browser's questions through the
// per-file loop's prompts about a file gone since the folder listed it.
#include "klu/browser/photo_edits/rating_label_edits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "klu/shell/files/file_access.h"
#include "platform/com/unknown.h"
#include "platform/ui/dialog.h"
#include "platform/win/text.h"
#include "tests/support/folder_names.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Each test builds photos in a temporary folder, hands their shell items to the rating and label
// functions, and reads the files back with exiftool, so a result never rests on the items that
// wrote it. The helpers return plain pointers that are backed by the fixture's items_ list, and
// clearing that list marks the end of their use. The later tests go through a folder and its
// selection, with the questions replaced by lambdas or ScriptedLoop that log what was asked. File
// contents and the sequence of questions are checked together.
constexpr const char* kExiftool = "/usr/bin/exiftool";

class RatingLabelEdits : public StartedMedia {
 protected:
  // The item references are dropped before the base class runs its own teardown, and the folder is
  // deleted last, when the fixture no longer holds items for its files.
  void TearDown() override {
    items_.clear();
    StartedMedia::TearDown();
    fs::remove_all(dir_);
  }
  // A JPEG with the given XMP values ("" leaves the tag out), and its item.
  IKdaItem* Photo(const std::string& name, const std::string& rating, const std::string& label) {
    const fs::path path = dir_ / name;
    WriteJpeg(path);
    std::vector<std::string> args{"-q", "-overwrite_original"};
    if (!rating.empty()) args.push_back("-XMP:Rating=" + rating);
    if (!label.empty()) args.push_back("-XMP:Label=" + label);
    args.push_back(path.string());
    // Two switches and the path make three arguments, so a longer list means that at least one tag
    // was requested. With both values empty, exiftool is not run and the JPEG stays as it was
    // saved.
    if (args.size() > 3) {
      EXPECT_EQ(kelvo::test::RunProgram(kExiftool, args).exit_code, 0);
    }
    // Created only after exiftool has finished, so the item cannot have read an earlier state of
    // the file.
    return Item(path);
  }
  // The returned pointer is borrowed: items_ holds the reference, and after items_.clear() the
  // pointer must not be used. A failed creation is recorded by EXPECT_TRUE but does not stop the
  // test.
  IKdaItem* Item(const fs::path& path) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
    EXPECT_TRUE(item);
    items_.push_back(item);
    return item.Get();
  }
  // Only metadata is compared later, so the pixels are never filled in here. EXPECT_TRUE does not
  // return on failure, so the image handle is freed either way.
  static void WriteJpeg(const fs::path& path) {
    const HIMAGE image = KIMCreateImage(32, 24, 24);
    const tagKbaFormatInfo jpeg{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
    EXPECT_TRUE(KimSaveImageToFileW(path.wstring().c_str(), image, &jpeg, nullptr, nullptr, nullptr));
    KIMDeleteImage(image);
  }
  // The value as exiftool reads it.
  std::string Tag(const std::string& name, const std::string& tag) {
    // With -s3 exiftool prints the bare value without the tag name, and nothing for a tag that is
    // absent. An empty result therefore means no value, while a file that cannot be read shows up
    // in the exit code.
    const auto tool = kelvo::test::RunProgram(kExiftool, {"-s3", "-" + tag, (dir_ / name).string()});
    EXPECT_EQ(tool.exit_code, 0) << tool.err;
    std::string out = tool.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  // Shows whether a file was rewritten, which its tags alone cannot: writing the same value again
  // would read back the same.
  fs::file_time_type Stamp(const std::string& name) { return fs::last_write_time(dir_ / name); }
  // Failure callback for tests in which each write should succeed. It answers IDABORT so that an
  // unexpected failure ends the run instead of repeating the attempt.
  static int NeverAsked(const wchar_t*) {
    ADD_FAILURE() << "no file should fail";
    return IDABORT;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("rating_label");
  std::vector<kp::ComPtr<IKdaItem>> items_;
};

TEST_F(RatingLabelEdits, CommandsNameTheirValues) {
  // The edges are probed: 10426 gives 1 and 10430 gives 5, 10432 gives 0, and 10425 and 10431, the
  // numbers right beside the run, give -1 for no rating command.
  const std::pair<UINT, int> ratings[] = {{10426, 1}, {10430, 5}, {10432, 0}, {10431, -1}, {10425, -1}};
  for (const auto& [command, rating] : ratings) EXPECT_EQ(KluRatingOfCommand(command), rating) << command;

  sLabelInfo table[kInfoMaxLabels] = {};
  wcscpy(table[0].name, L"Red");
  wcscpy(table[4].name, L"Purple");
  struct Case {
    UINT command;
    int count;
    bool acts;
    const wchar_t* name;
  };
  // A label command's slot is its number less 1925, so 1929 reads table[4], Purple. 1924 acts with
  // an empty name, which clears the label. 1930 would be slot 5 when only 5 are in use, and 1926
  // is slot 1, in range but unnamed, so neither acts. 1935 is slot 10, one past the end for a
  // count of 10, and 1923 lies below the run.
  const Case cases[] = {{1924, 5, true, L""},     {1925, 5, true, L"Red"},  {1929, 5, true, L"Purple"},
                        {1930, 5, false, L""},    {1926, 5, false, L""},    {1935, 10, false, L""},
                        {1943, 10, false, L""},   {1944, 10, false, L""},   {1923, 10, false, L""}};
  for (const Case& c : cases) {
    // Starting from a filled string shows that the name is emptied even when the command does not
    // act.
    std::wstring name = L"untouched";
    EXPECT_EQ(KluLabelOfCommand(c.command, table, c.count, name), c.acts) << c.command;
    EXPECT_EQ(name, c.name) << c.command;
  }
}

TEST_F(RatingLabelEdits, OnlyFilesHoldingAnotherValueAreWritten) {
  const std::vector<IKdaItem*> rated = {Photo("five.jpg", "5", ""), Photo("two.jpg", "2", ""),
                                        Photo("none.jpg", "", "")};
  const auto untouched = Stamp("five.jpg");
  KluWriteRating(KluKeepRasterFiles(rated), 5, NeverAsked);
  EXPECT_EQ(Stamp("five.jpg"), untouched) << "a file already rated 5 is not rewritten";
  for (const char* name : {"five.jpg", "two.jpg", "none.jpg"}) EXPECT_EQ(Tag(name, "XMP:Rating"), "5") << name;
  // Zero is stored as a value and reads back as "0", whereas a cleared label reads back as
  // nothing.
  KluWriteRating(rated, 0, NeverAsked);
  EXPECT_EQ(Tag("two.jpg", "XMP:Rating"), "0");

  // Labels compare without regard to case; clearing a label leaves files without one alone.
  const std::vector<IKdaItem*> labelled = {Photo("red.jpg", "", "red"), Photo("blue.jpg", "", "Blue"),
                                           Photo("bare.jpg", "", "")};
  const auto red = Stamp("red.jpg");
  KluWriteLabel(labelled, L"Red", NeverAsked);
  EXPECT_EQ(Stamp("red.jpg"), red);
  // The lower-case spelling confirms the skip, since a write would have left "Red".
  EXPECT_EQ(Tag("red.jpg", "XMP:Label"), "red");
  EXPECT_EQ(Tag("blue.jpg", "XMP:Label"), "Red");
  EXPECT_EQ(Tag("bare.jpg", "XMP:Label"), "Red");
  const std::vector<IKdaItem*> unlabelled = {Item(dir_ / "none.jpg")};
  // This file has been given ratings but never a label. The time is taken after those writes, so
  // only the clearing call could change it.
  const auto none = Stamp("none.jpg");
  KluWriteLabel(unlabelled, L"", NeverAsked);
  EXPECT_EQ(Stamp("none.jpg"), none);
  // blue.jpg was relabelled Red above, so here clearing has a value to remove and must write.
  KluWriteLabel({labelled[1]}, L"", NeverAsked);
  EXPECT_EQ(Tag("blue.jpg", "XMP:Label"), "");
}

TEST_F(RatingLabelEdits, ACameraRawPhotoIsRatedAndLabelledInItsSideFile) {
  KELVO_NEED_CORPORA();
  const fs::path raw = dir_ / "harbour.nef";
  fs::copy_file(kelvo::test::CorporaDir() / "exiftool-images" / "Nikon.nef", raw);
  // The copy can take over a read-only mode from its source. With write permission added,
  // unchanged bytes cannot be explained by a refused write.
  fs::permissions(raw, fs::perms::owner_write, fs::perm_options::add);
  const std::string bytes = kelvo::test::ReadFileBytes(raw);
  const std::vector<IKdaItem*> items = KluKeepRasterFiles({Item(raw)});
  ASSERT_EQ(items.size(), 1u);
  KluWriteRating(items, 3, NeverAsked);
  KluWriteLabel(items, L"Blue", NeverAsked);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files' whole contents.
  EXPECT_TRUE(kelvo::test::ReadFileBytes(raw) == bytes) << "the RAW file was rewritten";
  EXPECT_EQ(Tag("harbour.xmp", "XMP:Rating"), "3");
  EXPECT_EQ(Tag("harbour.xmp", "XMP:Label"), "Blue");
}

TEST_F(RatingLabelEdits, FoldersAndOtherItemsAreLeftOut) {
  fs::create_directories(dir_ / "sub");
  kelvo::test::WriteFileBytes(dir_ / "notes.txt", "text");
  IKdaItem* photo = Photo("photo.jpg", "", "");
  // The photo stands between two items that must go, and the entry kept has to be the very pointer
  // passed in, not a new item for the same file.
  const std::vector<IKdaItem*> kept = KluKeepRasterFiles({Item(dir_ / "sub"), photo, Item(dir_ / "notes.txt")});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], photo);
}

TEST_F(RatingLabelEdits, AFileThatCannotBeWrittenIsAskedAbout) {
  struct Case {
    std::vector<int> answers;  // one per question, in order
    std::vector<std::string> asked;
    std::string first, second;  // the ratings read back
  };
  // IDIGNORE moves on to the next file, so both are asked about; IDABORT ends the run at a.jpg and
  // b.jpg is never reached.
  const Case cases[] = {
      {{IDIGNORE, IDIGNORE}, {"a.jpg", "b.jpg"}, "", ""},
      {{IDABORT}, {"a.jpg"}, "", ""},
      // Retry asks again while the file stays missing; once it is back the change goes in.
      {{IDRETRY, IDRETRY}, {"a.jpg", "a.jpg"}, "4", "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.size());
    const std::vector<IKdaItem*> items = {Photo("a.jpg", "", ""), Photo("b.jpg", "", "")};
    // The items have read their files; the files vanish before the change is written.
    for (IKdaItem* item : items) {
      int32_t rating = 0;
      item->GetRating(&rating, FALSE);
    }
    fs::remove(dir_ / "a.jpg");
    fs::remove(dir_ / "b.jpg");
    std::vector<std::string> asked;
    KluWriteRating(items, 4, [&](const wchar_t* path) {
      asked.push_back(fs::path(kp::WideToUtf8(path)).filename().string());
      // The count already includes the present question, so the first one takes answers[0]. A
      // question beyond the script gets IDABORT, which ends the run and leaves the mismatch for
      // the comparison of asked.
      const int answer = asked.size() <= c.answers.size() ? c.answers[asked.size() - 1] : IDABORT;
      // The files return during the last scripted retry. In the third case the second question
      // about a.jpg restores both, the next attempt succeeds, and b.jpg is then written without a
      // question. The restored files carry no rating, so the 4 can only come from that write.
      if (answer == IDRETRY && asked.size() == c.answers.size()) {
        WriteJpeg(dir_ / "a.jpg");
        WriteJpeg(dir_ / "b.jpg");
      }
      return answer;
    });
    EXPECT_EQ(asked, c.asked);
    // Tag expects exiftool to succeed, so a file that is still missing is not passed to it and
    // counts as an empty rating.
    EXPECT_EQ(fs::exists(dir_ / "a.jpg") ? Tag("a.jpg", "XMP:Rating") : "", c.first);
    EXPECT_EQ(fs::exists(dir_ / "b.jpg") ? Tag("b.jpg", "XMP:Rating") : "", c.second);
    items_.clear();
  }
}

TEST_F(RatingLabelEdits, SelectionCommandsAskOrTellBeforeActing) {
  Photo("a.jpg", "1", "");
  Photo("b.jpg", "1", "");
  fs::create_directories(dir_ / "sub");
  // The items made by Photo are let go here; from now on the commands work on the items of the
  // folder opened below.
  items_.clear();
  kp::ComPtr<IKluPath> path;
  ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(dir_.string()).c_str(), path.Put()), S_OK);
  const kp::ComPtr<IKdaFolder> folder = FinishedFolder(context_, path.Get());
  ASSERT_TRUE(folder);
  std::vector<std::string> said;
  bool allAnswer = false;
  // The lambdas capture said and allAnswer by reference, so one object serves the whole test and
  // the later change of allAnswer takes effect without building it again.
  KluSelectionEditPrompts prompts;
  prompts.confirmAllItems = [&] {
    said.push_back("all?");
    return allAnswer;
  };
  prompts.showNothingToChange = [&] { said.push_back("nothing"); };
  prompts.askFailure = NeverAsked;

  // Nothing selected: the rating asks first, a No changes nothing; labels only tell.
  KluSetRatingOfSelection(folder.Get(), 3, prompts);
  KluSetLabelOfSelection(folder.Get(), L"Red", prompts);
  EXPECT_EQ(said, (std::vector<std::string>{"all?", "nothing"}));
  EXPECT_EQ(Tag("a.jpg", "XMP:Rating"), "1");
  EXPECT_EQ(Tag("a.jpg", "XMP:Label"), "");
  allAnswer = true;
  // With nothing selected and a yes, the command covers the whole folder: both photos get the
  // rating, and the subfolder beside them does not get in the way.
  KluSetRatingOfSelection(folder.Get(), 3, prompts);
  EXPECT_EQ(Tag("a.jpg", "XMP:Rating"), "3");
  EXPECT_EQ(Tag("b.jpg", "XMP:Rating"), "3");

  // The selection alone; a selection without photos tells so; the user may skip them all.
  ASSERT_EQ(folder->SelectByName(L"b.jpg"), S_OK);
  said.clear();
  KluSetLabelOfSelection(folder.Get(), L"Green", prompts);
  EXPECT_EQ(Tag("a.jpg", "XMP:Label"), "");
  EXPECT_EQ(Tag("b.jpg", "XMP:Label"), "Green");
  // This selection must replace the earlier one: were b.jpg still selected, it would be rated 5
  // and the last check for 3 would fail.
  ASSERT_EQ(folder->SelectByName(L"sub"), S_OK);
  KluSetRatingOfSelection(folder.Get(), 5, prompts);
  // An empty list from prepare ends the command silently. The log still holds the single "nothing"
  // from the subfolder selection, and b.jpg keeps its 3.
  prompts.prepare = [](const std::vector<IKdaItem*>&) { return std::vector<IKdaItem*>{}; };
  folder->SelectAll();
  KluSetRatingOfSelection(folder.Get(), 5, prompts);
  EXPECT_EQ(said, std::vector<std::string>{"nothing"});
  EXPECT_EQ(Tag("b.jpg", "XMP:Rating"), "3");
  // There is no value to compare afterwards; the check is that the call returns when given a null
  // folder.
  KluSetRatingOfSelection(nullptr, 5, prompts);
}

// The per-file loop's prompts as a script: what was asked, and the answer to a file that cannot
// be read.
class ScriptedLoop : public IPerFileLoopPrompts {
 public:
  // The shortcut, progress and read-only answers let the loop go on, so only the two logged
  // questions can steer a test.
  bool ConfirmShortcuts() override { return true; }
  void BeginProgress(size_t) override {}
  bool StepProgress() override { return true; }
  void EndProgress() override {}
  int AskReadOnly(const std::wstring&, bool, bool*) override { return IDYES; }
  int AskAbortRetryIgnore(const std::wstring& path) override {
    // The prefix tells a failed write from an unreadable file in the shared log.
    asked.push_back("failed " + fs::path(kp::WideToUtf8(path)).filename().string());
    return IDIGNORE;
  }
  int AskFileAccess(const std::wstring& path) override {
    asked.push_back("unreadable " + fs::path(kp::WideToUtf8(path)).filename().string());
    return accessAnswer;
  }
  int accessAnswer = kAccessAnswerSkip;
  std::vector<std::string> asked;
};

TEST_F(RatingLabelEdits, ThePromptsOfTheBrowserAskAboutAFileGoneSinceTheFolderListedIt) {
  // Abort leaves even a.jpg at 1 although it comes before the missing file, so the question about
  // unreadable files has to be settled before the first write. Closing still rates a.jpg but drops
  // c.jpg along with b.jpg.
  const struct {
    const char* what;
    int answer;
    std::vector<std::string> rated;  // the ratings of a.jpg and c.jpg afterwards
  } cases[] = {
      {"skip it", kAccessAnswerSkip, {"4", "4"}},
      {"skip it and the rest", kAccessAnswerClosed, {"4", "1"}},
      {"abort", kAccessAnswerAbort, {"1", "1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round puts all three files back at rating 1, including the b.jpg that the round before
    // deleted.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Photo(name, "1", "");
    items_.clear();
    kp::ComPtr<IKluPath> path;
    ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(dir_.string()).c_str(), path.Put()), S_OK);
    const kp::ComPtr<IKdaFolder> folder = FinishedFolder(context_, path.Get());
    ASSERT_TRUE(folder);
    folder->SelectAll();
    // Deleted only after the folder has listed and selected it, so the command still receives an
    // item whose file is gone.
    fs::remove(dir_ / "b.jpg");
    ScriptedLoop loop;
    loop.accessAnswer = c.answer;
    KluSetRatingOfSelection(folder.Get(), 4, KluBrowserSelectionEditPrompts(loop, nullptr));
    // One entry in each case: a file left out at this question is not attempted, so no "failed"
    // entry follows.
    EXPECT_EQ(loop.asked, std::vector<std::string>{"unreadable b.jpg"});
    EXPECT_EQ((std::vector<std::string>{Tag("a.jpg", "XMP:Rating"), Tag("c.jpg", "XMP:Rating")}), c.rated);
  }
  // A file that cannot be written asks the loop too.
  ScriptedLoop loop;
  // The callback is called directly with a made-up path, as ScriptedLoop only logs the name and
  // answers.
  EXPECT_EQ(KluBrowserSelectionEditPrompts(loop, nullptr).askFailure(L"/photos/x.jpg"), IDIGNORE);
  EXPECT_EQ(loop.asked, std::vector<std::string>{"failed x.jpg"});
}

}  // namespace
