// SPDX-License-Identifier: GPL-3.0-or-later
// The question on a taken name, on the headless host with the application's texts: both files
// described from real files (a 5 GB sparse target with its full grouped size), the read-only
// form showing only its text, each button's answer, the rename dialog's proposed names, and the
// question on too little room, and the one on a file that cannot be read.
#include "klu/dialogs/file_operations/overwrite_dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "klu/dialogs/file_operations/cannot_read_dialog.h"
#include "klu/dialogs/file_operations/file_operation_dialog.h"
#include "klu/dialogs/file_operations/overwrite_details_dialog.h"
#include "klu/dialogs/file_operations/rename_target_dialog.h"
#include "klu/tests/dialog_test_host.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Sets up two real files of the same name in two folders and plays the user. DoModal does not
// return before the dialog is answered, so each test first queues callbacks with WhenIdle, which
// then run inside the modal loop, read the active window and press a button. With several
// callbacks queued, each serves the dialog that is active when its turn comes, so their order must
// follow the order of the dialogs.
class OverwriteQuestion : public DialogTestHost {
 protected:
  void SetUp() override {
    DialogTestHost::SetUp();
    folder_ = kelvo::test::MakeTempDir("overwrite-question");
    source_ = folder_ / "from" / "harbour.jpg";
    target_ = folder_ / "to" / "harbour.jpg";
    fs::create_directories(source_.parent_path());
    fs::create_directories(target_.parent_path());
    kelvo::test::WriteFileBytes(source_, "a photo");
    // Mode 0444 applies to later opens, so this descriptor can still be used to size the file. The
    // missing write bits are what gives the target its "R" mark.
    const int fd = ::open(target_.c_str(), O_WRONLY | O_CREAT, 0444);
    ASSERT_GE(fd, 0);
    // The cast comes before the shift because 5 << 30 is 5 368 709 120, more than a 32-bit int
    // holds. The size also shows that the description does not cut it to 32 bits.
    ASSERT_EQ(::ftruncate(fd, off_t(5) << 30), 0);  // 5 GB, as holes
    ::close(fd);
  }
  // Opens the question, reads the dialog's texts and what is shown, then presses the button.
  int AskAndPress(BOOL readOnlyForm, int button) {
    // Queued before the dialog exists. The captured references stay valid because the callback
    // runs within DoModal below, before this function returns.
    null_host::WhenIdle([&, button] {
      const HWND open = ::GetActiveWindow();
      for (const int id : {CFileOperationOverwriteDlg::kTargetId, CFileOperationOverwriteDlg::kSourceId,
                           CFileOperationOverwriteDlg::kReadOnlyId}) {
        // Read before the button is pressed, as the controls go with the dialog. Texts of hidden
        // items are noted too, which lets a test check that the read-only form leaves the target's
        // text empty.
        texts_[id] = ItemText(open, id);
        shown_[id] = ::IsWindowVisible(::GetDlgItem(open, id));
      }
      shown_[CFileOperationOverwriteDlg::kRenameId] =
          ::IsWindowVisible(::GetDlgItem(open, CFileOperationOverwriteDlg::kRenameId));
      // WM_CLOSE shares the parameter with the button ids and stands for the close box: it is
      // posted to the window itself.
      if (button == WM_CLOSE) {
        ::PostMessageW(open, WM_CLOSE, 0, 0);
      } else {
        Press(open, button);
      }
    });
    CFileOperationOverwriteDlg question(Owner(), source_.wstring(), target_.wstring(), readOnlyForm);
    return static_cast<int>(question.DoModal());
  }

  fs::path folder_, source_, target_;
  // Both maps are keyed by control id and overwritten by each AskAndPress, so they describe the
  // last question asked.
  std::map<int, std::wstring> texts_;
  std::map<int, bool> shown_;
};

TEST_F(OverwriteQuestion, DescribesBothFilesOrOnlyTheReadOnlyTextAndEachButtonGivesItsAnswer) {
  // Rename and Details are left out since they open a further dialog, which needs a callback of
  // its own; later tests cover them.
  const struct {
    int button, answer;
  } cases[] = {{CFileOperationOverwriteDlg::kReplaceId, CFileOperationOverwriteDlg::kReplaceId},
               {CFileOperationOverwriteDlg::kReplaceAllId, CFileOperationOverwriteDlg::kReplaceAllId},
               {CFileOperationOverwriteDlg::kSkipId, CFileOperationOverwriteDlg::kSkipId},
               {CFileOperationOverwriteDlg::kSkipAllId, CFileOperationOverwriteDlg::kSkipAllId},
               {CFileOperationOverwriteDlg::kRenameAllId, CFileOperationOverwriteDlg::kRenameAllId},
               {IDCANCEL, IDCANCEL},
               {WM_CLOSE, IDCANCEL}};
  // Each round opens a new question on the same two files. The checks below read what the last
  // round, the one with the close box, left in the maps.
  for (const auto& c : cases) EXPECT_EQ(AskAndPress(FALSE, c.button), c.answer) << c.button;

  const std::string target = kp::WideToUtf8(texts_[CFileOperationOverwriteDlg::kTargetId]);
  // rfind with position 0 that returns 0 is a test for a prefix. The time and date behind it are
  // not compared, because they vary with the run and the locale.
  EXPECT_EQ(target.rfind(target_.string() + "\n5 368 709 120 bytes, ", 0), 0u) << target;
  // The marks come last in the description. There is no H before the R, as "harbour.jpg" does not
  // start with a dot.
  EXPECT_EQ(target.substr(target.size() - 3), ", R") << "the target cannot be written";
  const std::string source = kp::WideToUtf8(texts_[CFileOperationOverwriteDlg::kSourceId]);
  // "a photo" is 7 bytes long.
  EXPECT_EQ(source.rfind(source_.string() + "\n7 bytes, ", 0), 0u) << source;
  EXPECT_EQ(source.find(", R"), std::string::npos);
  EXPECT_TRUE(shown_[CFileOperationOverwriteDlg::kTargetId]);
  EXPECT_FALSE(shown_[CFileOperationOverwriteDlg::kReadOnlyId]);
  EXPECT_TRUE(shown_[CFileOperationOverwriteDlg::kRenameId]);

  // Asks again in the other form, which replaces the noted texts and visibilities before the
  // checks that follow.
  EXPECT_EQ(AskAndPress(TRUE, CFileOperationOverwriteDlg::kReplaceId), CFileOperationOverwriteDlg::kReplaceId);
  EXPECT_EQ(kp::WideToUtf8(texts_[CFileOperationOverwriteDlg::kReadOnlyId]),
            "The file " + target_.string() + " is read-only. Do you want to replace it anyway?");
  EXPECT_TRUE(texts_[CFileOperationOverwriteDlg::kTargetId].empty());
  EXPECT_FALSE(shown_[CFileOperationOverwriteDlg::kTargetId]);
  EXPECT_FALSE(shown_[CFileOperationOverwriteDlg::kSourceId]);
  EXPECT_TRUE(shown_[CFileOperationOverwriteDlg::kReadOnlyId]);

  // stat fails on the missing file, so the path comes back alone, without a line break or a size.
  EXPECT_EQ(CFileOperationOverwriteDlg::DescribeFile((folder_ / "gone.jpg").wstring()), (folder_ / "gone.jpg").wstring())
      << "a file that cannot be read shows only its path";
}

TEST_F(OverwriteQuestion, RenameProposesTheNextFreeNameAndEndsTheQuestionWithIt) {
  const fs::path to = target_.parent_path();
  struct Case {
    const char* what;
    std::vector<const char*> taken;  // beside harbour.jpg
    const wchar_t* typed;            // typed over the proposal, or none
    const char* proposed;
    const char* result;
  };
  const Case cases[] = {
      {"the first free number", {}, nullptr, "harbour (2).jpg", "harbour (2).jpg"},
      {"on from the number taken", {"harbour (2).jpg"}, nullptr, "harbour (3).jpg", "harbour (3).jpg"},
      {"a typed name", {}, L"harbour at dawn.jpg", "harbour (2).jpg", "harbour at dawn.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The taken names must exist before the question runs, because the rename dialog looks for a
    // free name as soon as it is constructed.
    for (const char* name : c.taken) kelvo::test::WriteFileBytes(to / name, "taken");
    std::wstring oldName, proposed;
    // The first callback answers the question with Rename; the second then finds the rename dialog
    // as the active window.
    null_host::WhenIdle([] { Press(::GetActiveWindow(), CFileOperationOverwriteDlg::kRenameId); });
    null_host::WhenIdle([&] {
      const HWND rename = ::GetActiveWindow();
      oldName = ItemText(rename, CFileOperationRename::kOldNameId);
      proposed = ItemText(rename, CFileOperationRename::kNameId);
      // A null entry leaves the proposal in the box, so OK accepts it as it stands.
      if (c.typed) ::SetDlgItemTextW(rename, CFileOperationRename::kNameId, c.typed);
      Press(rename, IDOK);
    });
    CFileOperationOverwriteDlg question(Owner(), source_.wstring(), target_.wstring(), FALSE);
    EXPECT_EQ(question.DoModal(), CFileOperationOverwriteDlg::kRenameId);
    EXPECT_EQ(oldName, L"harbour.jpg");
    EXPECT_EQ(kp::WideToUtf8(proposed), c.proposed);
    // The folder stays the target's and only the name changes: "harbour (2).jpg" lands in "to",
    // beside the file that was in the way.
    EXPECT_EQ(fs::path(question.TargetPath()), to / c.result);
    // Clears the way for the next case: with "harbour (2).jpg" still there, the third case would
    // be offered number 3 and not the 2 it expects.
    for (const char* name : c.taken) fs::remove(to / name);
  }
  // A typed name that is no single entry of the target's folder keeps the dialog open.
  std::vector<std::wstring> refused;
  null_host::WhenIdle([] { Press(::GetActiveWindow(), CFileOperationOverwriteDlg::kRenameId); });
  null_host::WhenIdle([&] {
    const HWND rename = ::GetActiveWindow();
    for (const wchar_t* typed : {L"../escaped.jpg", L"sub/x.jpg", L"", L".."}) {
      ::SetDlgItemTextW(rename, CFileOperationRename::kNameId, typed);
      Press(rename, IDOK);
      if (::IsWindow(rename) && ::GetActiveWindow() == rename) refused.push_back(typed);
    }
    ::SetDlgItemTextW(rename, CFileOperationRename::kNameId, L"kept.jpg");
    Press(rename, IDOK);
  });
  {
    CFileOperationOverwriteDlg question(Owner(), source_.wstring(), target_.wstring(), FALSE);
    EXPECT_EQ(question.DoModal(), CFileOperationOverwriteDlg::kRenameId);
    EXPECT_EQ(refused.size(), 4u);
    EXPECT_EQ(fs::path(question.TargetPath()), to / "kept.jpg");
  }
  // Cancel in the rename dialog goes back to the question.
  null_host::WhenIdle([] { Press(::GetActiveWindow(), CFileOperationOverwriteDlg::kRenameId); });
  // Three callbacks for three turns: the question opens the rename dialog, Cancel closes that, and
  // the question, active again, is answered with Skip.
  null_host::WhenIdle([] { Press(::GetActiveWindow(), IDCANCEL); });
  null_host::WhenIdle([] { Press(::GetActiveWindow(), CFileOperationOverwriteDlg::kSkipId); });
  CFileOperationOverwriteDlg question(Owner(), source_.wstring(), target_.wstring(), FALSE);
  EXPECT_EQ(question.DoModal(), CFileOperationOverwriteDlg::kSkipId);
  // The target is replaced only after OK in the rename dialog, so a cancelled rename leaves the
  // original path.
  EXPECT_EQ(fs::path(question.TargetPath()), target_);
}

TEST_F(OverwriteQuestion, TooLittleRoomAsksWithBothSizesAndCopiesOnlyOnYes) {
  for (const int button : {IDYES, IDNO}) {
    std::wstring texts;
    null_host::WhenIdle([&texts, button] {
      const HWND box = ::GetActiveWindow();
      // Collects the texts of all child windows, so the test depends on no control ids of this
      // box. The lambda captures nothing, as a plain callback pointer is needed, and the string
      // reaches it through the LPARAM.
      EnumChildWindows(
          box,
          [](HWND child, LPARAM all) -> BOOL {
            wchar_t text[512] = {};
            ::GetWindowTextW(child, text, 512);
            *reinterpret_cast<std::wstring*>(all) += std::wstring(text) + L"|";
            // TRUE keeps the enumeration going; FALSE would end it after the first child.
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&texts));
      Press(box, button);
    });
    // The room needed comes first (5 GiB), then the room that is free (1 MiB). The answer must be
    // true for Yes and false for No.
    EXPECT_EQ(AskCopyDespiteLittleRoom(Owner()->m_hWnd, 5368709120ull, 1048576ull), button == IDYES);
    const std::string shown = kp::WideToUtf8(texts);
    // Only the exact byte counts are looked for, so the rest of the wording can change without
    // breaking the test.
    EXPECT_NE(shown.find("(5 368 709 120 bytes)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("(1 048 576 bytes) free"), std::string::npos) << shown;
  }
}

TEST_F(OverwriteQuestion, AFileThatCannotBeReadIsNamedAndEachButtonGivesItsAnswer) {
  // Each of these ids must come back from DoModal unchanged, Cancel included.
  for (const int button : {CFileOperationCannotReadDlg::kRetryId, CFileOperationCannotReadDlg::kSkipId,
                           CFileOperationCannotReadDlg::kSkipAllId, IDCANCEL}) {
    std::wstring message;
    null_host::WhenIdle([&message, button] {
      message = ItemText(::GetActiveWindow(), CFileOperationCannotReadDlg::kMessageId);
      Press(::GetActiveWindow(), button);
    });
    CFileOperationCannotReadDlg question(L"/media/card/IMG_0001.CR2", Owner());
    EXPECT_EQ(question.DoModal(), button);
    // Compares the beginning of the message only; further text may follow the sentence.
    EXPECT_EQ(message.rfind(L"The file /media/card/IMG_0001.CR2 cannot be read.", 0), 0u) << kp::WideToUtf8(message);
  }
}

// The questions stand clear of the shown window they are asked over (a progress window), below
// it and centred across it, or above it without room below; over a hidden owner they stay
// centred on the screen.
TEST_F(OverwriteQuestion, StandsClearOfTheShownProgressWindowItIsAskedOver) {
  const struct Case {
    const char* what;
    // Both owners are 426 wide and 233 high. The first ends at 656 and leaves room below; the
    // second ends at 1033, at most 47 pixels above the bottom of a screen 1080 high, so the
    // question has to go above it.
    RECT owner;
    bool shown;
    const char* where;  // "below", "above" or "centred"
  } cases[] = {
      {"a progress window centred on the screen", {747, 423, 1173, 656}, true, "below"},
      {"a progress window low on the screen", {747, 800, 1173, 1033}, true, "above"},
      {"a hidden owner", {747, 423, 1173, 656}, false, "centred"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RECT& o = c.owner;
    ::SetWindowPos(owner_, nullptr, o.left, o.top, o.right - o.left, o.bottom - o.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | (c.shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    std::vector<RECT> places;
    const auto notePlaceAndPress = [&places](int button) {
      // The button is captured by value because the parameter is gone when the callback runs; the
      // list is captured by reference and outlives both dialogs.
      return [&places, button] {
        RECT place{};
        ::GetWindowRect(::GetActiveWindow(), &place);
        places.push_back(place);
        Press(::GetActiveWindow(), button);
      };
    };
    // Two different dialogs are opened over the same owner, each with its callback queued just
    // before, to show that both follow the same rule.
    null_host::WhenIdle(notePlaceAndPress(CFileOperationOverwriteDlg::kSkipId));
    CFileOperationOverwriteDlg question(Owner(), source_.wstring(), target_.wstring(), FALSE);
    question.DoModal();
    null_host::WhenIdle(notePlaceAndPress(CFileOperationCannotReadDlg::kSkipId));
    CFileOperationCannotReadDlg unreadable(L"/media/card/IMG_0001.CR2", Owner());
    unreadable.DoModal();
    // Without this check, callbacks that never ran would leave the list empty and the loop below
    // would pass without testing anything.
    ASSERT_EQ(places.size(), 2u);
    for (const RECT& place : places) {
      const LONG middle = (place.left + place.right) / 2;
      if (std::string(c.where) == "centred") {
        // 960 and 540 are the middle of a 1920 x 1080 screen. The tolerance of 1 allows for halves
        // lost in integer division.
        EXPECT_NEAR(middle, 960, 1);
        // The height is what tells this case apart: the hidden owner is itself centred at 960, but
        // a question placed below it would start at 656 and lie wholly under the middle.
        EXPECT_NEAR((place.top + place.bottom) / 2, 540, 1);
        continue;
      }
      EXPECT_NEAR(middle, (o.left + o.right) / 2, 1);
      // The edges must meet exactly, with neither a gap nor an overlap.
      if (std::string(c.where) == "below") EXPECT_EQ(place.top, o.bottom);
      if (std::string(c.where) == "above") EXPECT_EQ(place.bottom, o.top);
    }
  }
}

}  // namespace

namespace {

// A JPEG drawn by ImageMagick: a gradient of the two colours, with bytes after its end that no
// reader shows (the same picture in another file).
void DrawPhoto(const fs::path& path, const char* from, const char* to, const char* trailer = "") {
  const auto drawn = kelvo::test::RunProgram(
      "/usr/bin/convert", {"-size", "320x200", std::string("gradient:") + from + "-" + to, path.string()});
  // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on and
  // later checks fail as well.
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  // Appends after the finished JPEG. An empty trailer adds nothing and leaves the file as it was
  // drawn.
  std::ofstream(path, std::ios::binary | std::ios::app) << trailer;
}

void SetModified(const fs::path& path, time_t when) {
  // The first entry is the access time, the second the modification time. Both are set to whole
  // seconds, which fixes the newer and older verdicts whatever moment the files were drawn.
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

TEST_F(OverwriteQuestion, DetailsShowBothPicturesAndTheirVerdictAndAnswerTheQuestion) {
  // The pictures are drawn by an external program, so the test is skipped, not failed, where it is
  // missing.
  if (!fs::exists("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const fs::path from = folder_ / "card", to = folder_ / "photos";
  fs::create_directories(from);
  fs::create_directories(to);
  DrawPhoto(from / "same.jpg", "red", "yellow");
  // A byte-for-byte copy, for the verdict that the files are the same.
  fs::copy_file(from / "same.jpg", to / "same.jpg");
  // The colours match those of the target drawn next and only the trailer differs, so the files
  // differ while the pictures are 100 percent alike.
  DrawPhoto(from / "alike.jpg", "red", "yellow", "the same picture, other bytes");
  DrawPhoto(to / "alike.jpg", "red", "yellow");
  DrawPhoto(from / "other.jpg", "blue", "navy");
  DrawPhoto(to / "other.jpg", "red", "yellow");
  // Set after the drawing, since writing a file renews its time. For "alike" the incoming
  // 1700000000 is later than 1600000000, so it is newer; for "other" 1500000000 makes it older.
  SetModified(from / "alike.jpg", 1700000000);
  SetModified(to / "alike.jpg", 1600000000);
  SetModified(from / "other.jpg", 1500000000);
  SetModified(to / "other.jpg", 1600000000);
  struct Case {
    const char* name;
    int button;  // pressed in the details
    // An empty text means that the loop does not compare the verdict; that of "other.jpg" is
    // checked through Judge afterwards.
    std::wstring verdict;
    // Only a newer, differing file makes Overwrite the default here; identical files and an older
    // incoming one do not.
    bool overwriteDefault;
    int answer;  // the question's
  } const cases[] = {
      {"same.jpg", CFileOperationOverwriteDetails::kSkipId, L"The two files are the same.", false,
       CFileOperationOverwriteDlg::kSkipId},
      {"alike.jpg", CFileOperationOverwriteDetails::kOverwriteId,
       L"The files differ.\nThe pictures are 100 percent alike.\nThe incoming file is newer.", true,
       CFileOperationOverwriteDlg::kReplaceId},
      {"other.jpg", IDCANCEL, L"", false, CFileOperationOverwriteDlg::kSkipAllId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring verdict, sourceText, caption;
    LRESULT defaultButton = 0;
    bool detailsShown = false;
    // Handles the question itself: it notes whether Details is offered and then presses it, which
    // opens the dialog that the next callback reads.
    null_host::WhenIdle([&] {
      const HWND question = ::GetActiveWindow();
      detailsShown = ::IsWindowVisible(::GetDlgItem(question, CFileOperationOverwriteDlg::kDetailsId));
      Press(question, CFileOperationOverwriteDlg::kDetailsId);
    });
    null_host::WhenIdle([&] {
      const HWND details = ::GetActiveWindow();
      verdict = ItemText(details, CFileOperationOverwriteDetails::kVerdictTextId);
      sourceText = ItemText(details, CFileOperationOverwriteDetails::kSourceTextId);
      wchar_t title[256] = {};
      ::GetWindowTextW(details, title, 256);
      caption = title;
      // DM_GETDEFID returns the id of the default button in the low word and a flag in the high
      // word, so the high word is cut off before the comparison.
      defaultButton = LOWORD(::SendMessageW(details, DM_GETDEFID, 0, 0));
      Press(details, c.button);
      // Back in the question after Cancel: skip the rest.
      if (c.button == IDCANCEL) {
        // Queued only after Cancel, when the question is open again and needs an answer. In the
        // other cases the question ends with the details, and a callback left over would act on
        // the next case's question.
        null_host::WhenIdle([] { Press(::GetActiveWindow(), CFileOperationOverwriteDlg::kSkipAllId); });
      }
    });
    CFileOperationOverwriteDlg question(Owner(), (from / c.name).wstring(), (to / c.name).wstring(), FALSE);
    // Shows the translation of the answers: Overwrite in the details comes back as the question's
    // Replace, Skip as its Skip, and Cancel lets the later Skip All decide.
    EXPECT_EQ(question.DoModal(), c.answer);
    EXPECT_TRUE(detailsShown);
    EXPECT_EQ(caption, std::wstring(L"Compare Files - ") + kp::Utf8ToWide(c.name));
    // The first line gives the size in pixels at which the pictures were drawn; the byte count and
    // time behind it are not compared.
    EXPECT_EQ(sourceText.rfind(L"320 x 200\n", 0), 0u) << kp::WideToUtf8(sourceText);
    if (!c.verdict.empty()) EXPECT_EQ(verdict, c.verdict);
    EXPECT_EQ(defaultButton == CFileOperationOverwriteDetails::kOverwriteId, c.overwriteDefault) << defaultButton;
  }
  // Two different pictures, the incoming one older: how alike they are, and Overwrite is no default.
  const auto judged = CFileOperationOverwriteDetails::Judge((from / "other.jpg").wstring(), (to / "other.jpg").wstring(),
                                                            0, 0);
  // Both picture handles passed in are 0 and a percentage is still expected, so the comparison
  // must not depend on pictures the caller has loaded.
  EXPECT_EQ(judged.text, L"The files differ.\nThe pictures are 0 percent alike.\nThe incoming file is older.");
  EXPECT_EQ(judged.picture, CFileOperationOverwriteDetails::kUnlikePicture);
  EXPECT_FALSE(judged.overwriteFirst);
  // A file that is no picture offers no details.
  kelvo::test::WriteFileBytes(from / "notes.txt", "notes");
  kelvo::test::WriteFileBytes(to / "notes.txt", "older notes");
  // Starts as true so that the final check fails if the callback never runs.
  bool shown = true;
  null_host::WhenIdle([&] {
    shown = ::IsWindowVisible(::GetDlgItem(::GetActiveWindow(), CFileOperationOverwriteDlg::kDetailsId));
    Press(::GetActiveWindow(), CFileOperationOverwriteDlg::kSkipId);
  });
  // The target's name is taken here too, so only the kind of the incoming file decides that
  // Details is hidden.
  CFileOperationOverwriteDlg notes(Owner(), (from / "notes.txt").wstring(), (to / "notes.txt").wstring(), FALSE);
  notes.DoModal();
  EXPECT_FALSE(shown);
}
