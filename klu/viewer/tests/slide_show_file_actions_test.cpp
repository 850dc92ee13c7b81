// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's file and metadata commands on the headless host over real JPEGs: deleting
// into the trash or for good, copying and moving through the folder dialog, renaming through
// the rename dialog and turning the file losslessly, each checked on disk (ImageMagick's
// identify for the turned pixels), then the rating and the colour label written into the file
// and read back by exiftool, with the update handlers' enabled and check states.
#include <sys/stat.h>

#include "kba/kim_info.h"
#include "klu/dialogs/copy_move/copy_move_dialog.h"
#include "klu/dialogs/delete/delete_dialog.h"
#include "klu/dialogs/file_operations/overwrite_read_only_dialog.h"
#include "klu/dialogs/rename/rename_dialog.h"
#include "klu/viewer/tests/slide_show_fixture.h"
#include "platform/ui/tests/dialog_items.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

using SlideShowFileActions = slide_show_test::SlideShowFixture;
using slide_show_test::RecordingCmdUI;
using slide_show_test::RunTool;

// Photos writes the test's JPEGs, Show opens the slide show on them at a zero-based start, and Act
// runs a command with a callback that answers its dialog. The checks then compare the files on
// disk with the show's list, displayed name and one-based position. The tests that loop over a
// table call TearDown and SetUp after each case, so a case starts with new files and a new show,
// and nothing taken from the old show may be used after that. The other tests take one show
// through a sequence in which later steps build on earlier ones.
TEST_F(SlideShowFileActions, DeletingShowsTheNeighbourAndTakesOutEntriesWhoseFilesWentToo) {
  const struct Case {
    const char* what;
    unsigned action;
    int count, start;  // photos listed, zero-based start
    int gone;          // another photo whose file goes beforehand, -1 for none
    int button;        // of the delete dialog
    std::vector<std::string> listed;
    std::string shown;
    int index;  // one-based position afterwards
    bool trashed;
  } cases[] = {
      {"the middle photo to the trash", CKluSlideShow::kRecycle, 3, 1, -1, CFileDeleteDlg::kDeleteId,
       {"photo0.jpg", "photo2.jpg"}, "photo2.jpg", 2, true},
      {"the last photo for good", CKluSlideShow::kDelete, 3, 2, -1, CFileDeleteDlg::kDeleteId,
       {"photo0.jpg", "photo1.jpg"}, "photo1.jpg", 2, false},
      {"with a vanished photo before it", CKluSlideShow::kRecycle, 4, 2, 0, CFileDeleteDlg::kDeleteId,
       {"photo1.jpg", "photo3.jpg"}, "photo3.jpg", 2, true},
      {"the only photo", CKluSlideShow::kDelete, 1, 0, -1, CFileDeleteDlg::kDeleteId, {}, "", 0, false},
      {"cancelled", CKluSlideShow::kRecycle, 2, 0, -1, CFileDeleteDlg::kCancelId, {"photo0.jpg", "photo1.jpg"},
       "photo0.jpg", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<fs::path> files = Photos(c.count);
    CKluSlideShow& show = Show(c.start);
    // Removed only after the show has listed it, so the entry is still there when the command
    // runs.
    if (c.gone >= 0) fs::remove(files[c.gone]);
    Act(c.action, [&c](HWND dialog) { Press(dialog, c.button); });
    const bool deleted = c.button == CFileDeleteDlg::kDeleteId;
    EXPECT_EQ(fs::exists(files[c.start]), !deleted);
    EXPECT_EQ(InTrash(files[c.start]), c.trashed);
    EXPECT_EQ(ListedNames(), c.listed);
    EXPECT_EQ(ShownName(), c.shown);
    EXPECT_EQ(show.GetImageCount(), static_cast<int>(c.listed.size()));
    // The next photo moves into the freed position. With the last of three deleted there is none,
    // so photo1 is shown at position 2; an empty list gives 0.
    EXPECT_EQ(show.GetCurrentIndex(), c.index);
    // The pair ends with SetUp because the test framework calls TearDown once more after the last
    // case.
    TearDown();
    SetUp();
  }
}

TEST_F(SlideShowFileActions, CopyingLeavesTheListAndMovingTakesThePhotoOut) {
  const struct Case {
    const char* what;
    unsigned action;
    std::vector<std::string> listed;
    std::string shown;
    bool sourceKept;
  } cases[] = {
      {"copy", CKluSlideShow::kCopyTo, {"photo0.jpg", "photo1.jpg", "photo2.jpg"}, "photo1.jpg", true},
      {"move", CKluSlideShow::kMoveTo, {"photo0.jpg", "photo2.jpg"}, "photo2.jpg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<fs::path> files = Photos(3);
    // Zero-based, so this is photo1, which the show counts as position 2.
    Show(1);
    // A folder that does not exist yet: it is made for the file.
    const fs::path target = dir_ / "chosen" / "new";
    Act(c.action, [&target](HWND dialog) {
      ::SetDlgItemTextW(dialog, CCopyMoveToDlg::kTargetId, target.wstring().c_str());
      Press(dialog, IDOK);
    });
    EXPECT_TRUE(fs::exists(target / "photo1.jpg"));
    EXPECT_EQ(fs::exists(files[1]), c.sourceKept);
    EXPECT_EQ(ListedNames(), c.listed);
    EXPECT_EQ(ShownName(), c.shown);
    // The same number for two reasons: after a copy photo1 is still shown, and after a move photo2
    // has slid into its place.
    EXPECT_EQ(show_->GetCurrentIndex(), 2);
    TearDown();
    SetUp();
  }
}

TEST_F(SlideShowFileActions, RenamingKeepsThePositionWithTheNewName) {
  const std::vector<fs::path> files = Photos(3);
  CKluSlideShow& show = Show(1);
  Act(CKluSlideShow::kRename, [](HWND dialog) {
    ::SetDlgItemTextW(dialog, CRenameDlg::kNameId, L"renamed.jpg");
    Press(dialog, IDOK);
  });
  EXPECT_FALSE(fs::exists(files[1]));
  EXPECT_TRUE(fs::exists(dir_ / "renamed.jpg"));
  // By name the new file would sort last, so its place in the middle shows that the list is not
  // sorted again.
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"photo0.jpg", "renamed.jpg", "photo2.jpg"}));
  EXPECT_EQ(show.GetCurrentIndex(), 2);
  ASSERT_NE(show.GetCurrentEntry(), nullptr);
  EXPECT_EQ(fs::path(show.GetCurrentEntry()->filePath).filename(), "renamed.jpg") << "the new file is shown";

  // A cancelled rename changes nothing.
  Act(CKluSlideShow::kRename, [](HWND dialog) { Press(dialog, IDCANCEL); });
  EXPECT_TRUE(fs::exists(dir_ / "renamed.jpg"));
  EXPECT_EQ(ShownName(), "renamed.jpg");
}

TEST_F(SlideShowFileActions, TurningTheFileRewritesItUnlessARefusedReadOnlyFile) {
  const struct Case {
    const char* what;
    unsigned action;
    bool readOnly;
    int button;  // of the read-only question, 0 when none comes
    std::string size;
  } cases[] = {
      {"anticlockwise", CKluSlideShow::kTurnFileLeft, false, 0, "240x320"},
      {"clockwise", CKluSlideShow::kTurnFileRight, false, 0, "240x320"},
      {"read-only, allowed", CKluSlideShow::kTurnFileRight, true, COverwriteReadonlyFileDlg::kYesId, "240x320"},
      {"read-only, refused", CKluSlideShow::kTurnFileRight, true, COverwriteReadonlyFileDlg::kNoId, "320x240"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<fs::path> files = Photos(1);
    // Set before the show opens, so the photo is read-only from the start.
    if (c.readOnly) ::chmod(files[0].c_str(), 0444);
    Show(0);
    std::wstring asked;
    Act(c.action, [&](HWND dialog) {
      // Leaves asked empty, which the check below takes as no question having come.
      if (c.button == 0) return;
      asked = ItemText(dialog, COverwriteReadonlyFileDlg::kMessageId);
      Press(dialog, c.button);
    });
    EXPECT_EQ(!asked.empty(), c.button != 0);
    // Read from the file itself: a quarter turn swaps 320x240 to 240x320, and a refused turn
    // leaves the size alone.
    EXPECT_EQ(RunTool({"identify", "-format", "%wx%h", files[0].string()}), c.size);
    ASSERT_NE(show_->GetCurrentEntry(), nullptr);
    EXPECT_FALSE(show_->GetCurrentEntry()->pending) << "the display follows the file";
    TearDown();
    SetUp();
  }
}

TEST_F(SlideShowFileActions, RatingAndLabelAreWrittenIntoTheFileAndMarkTheirCommands) {
  // The label commands are matched against these names, so they have to be set before the show is
  // asked.
  const sLabelInfo labels[] = {{L"Approved", RGB(0, 160, 0)}, {L"Second", RGB(200, 0, 0)}};
  ASSERT_TRUE(KimInfoSetLabelInfo(2, labels));
  const std::vector<fs::path> files = Photos(2);
  CKluSlideShow& show = Show(0);

  ASSERT_TRUE(show.SetRating(4));
  EXPECT_EQ(Tag(files[0], "XMP:Rating"), "4");
  // Starts at 1, so the 0 expected below must have been written by the call.
  BOOL readOnly = 1;
  EXPECT_EQ(show.GetRating(&readOnly), 4);
  EXPECT_EQ(readOnly, 0);
  // Each rating gets a new recorder, so no state carries over; only 4 may be checked.
  for (int rating = 0; rating <= 5; ++rating) {
    RecordingCmdUI ui(0);
    show.OnUpdateRating(&ui, rating);
    EXPECT_EQ(ui.enabled, TRUE) << rating;
    EXPECT_EQ(ui.checked, rating == 4) << rating;
  }
  int indicated = -1;
  EXPECT_TRUE(show.OnUpdateRatingIndicator(&indicated));
  EXPECT_EQ(indicated, 4);

  ASSERT_TRUE(show.SetLabel(L"second"));
  // The label is stored as it was given, in lower case, and not in the spelling of the list.
  EXPECT_EQ(Tag(files[0], "XMP:Label"), "second");
  std::wstring label;
  EXPECT_TRUE(show.GetLabelText(&label));
  EXPECT_EQ(label, L"second");
  const struct {
    // 1924 stands for no label, 1925 for the first name and 1926 for the second, which matches
    // "second" although the case differs. 1927 has no name behind it here, yet stays enabled.
    UINT command;
    int checked;
  } marks[] = {{1924, 0}, {1925, 0}, {1926, 1}, {1927, 0}};
  for (const auto& mark : marks) {
    RecordingCmdUI ui(mark.command);
    show.OnUpdateLabel(&ui);
    EXPECT_EQ(ui.enabled, TRUE) << mark.command;
    EXPECT_EQ(ui.checked, mark.checked) << mark.command << " is checked when the label's name matches";
  }
  ASSERT_TRUE(show.SetLabel(L""));
  RecordingCmdUI none(1924);
  show.OnUpdateLabel(&none);
  EXPECT_EQ(none.checked, 1) << "no label";
  // An empty label leaves nothing for exiftool to read.
  EXPECT_EQ(Tag(files[0], "XMP:Label"), "");
  ASSERT_TRUE(show.SetRating(0));
  EXPECT_EQ(show.GetRating(&readOnly), 0);

  // The other photo keeps its values; the photo has no GPS position.
  EXPECT_EQ(Tag(files[1], "XMP:Rating"), "");
  RecordingCmdUI gps(10439);
  show.OnUpdateShowGps(&gps);
  EXPECT_EQ(gps.enabled, FALSE);

  // A rating the file does not take is discarded and reported.
  show.DoAction(CKluSlideShow::kNext);
  // The second photo has to be on display before its file is locked, since the rating goes to the
  // current photo.
  Settle();
  ::chmod(files[1].c_str(), 0444);
  ::chmod(dir_.c_str(), 0555);
  bool reported = false;
  // Queued before SetRating, which does not return until its message is answered. The folder is
  // locked along with the file because a file can be replaced through a writable folder even when
  // it is read-only itself.
  null_host::WhenIdle([&reported] {
    reported = ::GetActiveWindow() != nullptr;
    Press(::GetActiveWindow(), IDOK);
  });
  EXPECT_FALSE(show.SetRating(2));
  ::chmod(dir_.c_str(), 0755);
  // The folder is writable again by now, so the clean-up can empty it even if a check fails.
  EXPECT_TRUE(reported);
  EXPECT_EQ(Tag(files[1], "XMP:Rating"), "");
  EXPECT_EQ(show.GetRating(&readOnly), 0) << "the item forgot the rating it could not write";

  // Without a displayed photo everything is off.
  show.Deselect();
  // Both start as commands that were enabled while a photo was shown.
  RecordingCmdUI off(1925), ratingOff(0);
  show.OnUpdateLabel(&off);
  show.OnUpdateRating(&ratingOff, 0);
  EXPECT_EQ(off.enabled, FALSE);
  EXPECT_EQ(off.checked, 0);
  EXPECT_EQ(ratingOff.enabled, FALSE);
  // Nothing is queued to answer a message here, so this refusal has to come without one.
  EXPECT_FALSE(show.SetRating(3));
}

}  // namespace
