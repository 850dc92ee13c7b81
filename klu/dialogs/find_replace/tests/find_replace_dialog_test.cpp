// SPDX-License-Identifier: GPL-3.0-or-later
// The find-and-replace dialog on the headless host over real JPEG files read back with
// exiftool: replace in all files writes the listed photos in turn and asks on one that cannot
// be written, naming it (abort stops there, ignore goes on), which stays listed; OK without a ticked field only shows the error; in manual mode find
// next selects each whole-word occurrence, replace and replace all change the texts, and OK
// writes them (an edited keyword line split back into keywords) and closes the dialog of a
// single photo; unticking fields drops their entries unless edited, and Cancel writes nothing.
#include "klu/dialogs/find_replace/find_replace_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/tests/language_module.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxchecklist.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/photo_tools.h"
#include "tests/support/recording_item.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Dialog = CDlgFindAndReplace;

namespace {

// Drives the dialog as a user would, then judges the outcome by its state and by the files on
// disk. A test makes tagged photos, hands their items to the dialog and calls Run, which queues a
// callback and enters DoModal; the callback types, clicks and at its end closes the dialog,
// without which DoModal would not return. What the callback sees goes into locals that are checked
// afterwards. Settings pass through the registry, so they have to be saved before the dialog runs.
constexpr wchar_t kKey[] = L"Dialogs\\FindAndReplace";

class FindReplaceDialog : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    // The root is switched before the deletion, so that the deletion falls on the test's own
    // settings and none are left to steer the next test.
    KbaSetRegRoot("Software\\KelvoFindReplaceDialogTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override {
    // The items were made from the context of the base class, so they are released before it is
    // torn down; the directory with their files goes last.
    items_.clear();
    StartedMediaTest::TearDown();
    fs::remove_all(dir_);
  }
  // The pointer returned is borrowed: items_ keeps the reference until TearDown, so callers do not
  // release it. The check is an EXPECT because an ASSERT cannot be used in a function that returns
  // a value.
  IKdaItem* Photo(const std::string& name, const std::vector<std::string>& tags) {
    const fs::path path = dir_ / name;
    MakeTaggedPhoto(path, tags);
    items_.emplace_back();
    items_.back().Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
    EXPECT_TRUE(items_.back()) << path;
    return items_.back().Get();
  }
  // Reads the file, not the item, so changes that are merely pending do not show.
  std::string Title(const std::string& name) const { return ExifValue(dir_ / name, "XMP-dc:Title"); }
  static INT_PTR Run(Dialog& dialog, const std::function<void(HWND)>& act) {
    // Queued before DoModal, which blocks until the dialog closes. The reference to act stays
    // valid for that reason, and by the time the callback runs the dialog is the active window.
    null_host::WhenIdle([&act] { act(::GetActiveWindow()); });
    return dialog.DoModal();
  }
  // Answers the next message box with the button, keeping its text.
  static void AnswerNextBox(std::wstring* text, int button = IDOK) {
    // Has to be called before the click that opens the box, since that click does not return until
    // the box is answered. The text is written through the pointer later, so its target must
    // outlive the click.
    null_host::WhenIdle([text, button] {
      const HWND box = ActiveMessageBox();
      // A missing box leaves a readable text, so the comparison in the test fails with a clear
      // message.
      if (text) *text = box ? ItemText(box, 0xFFFF) : L"(no message box)";
      if (box) ::SendMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
    });
  }
  // The message is sent, not posted, so the command's work is done on return and its effects can
  // be read at once. It reaches the dialog whether or not the button is visible or enabled.
  static void Click(HWND dialog, int id) {
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
  // The notification comes after both texts are set, so the dialog reacts with the find text and
  // its replacement in place.
  static void SetFind(HWND dialog, const wchar_t* find, const wchar_t* replacement) {
    ::SetDlgItemTextW(dialog, Dialog::kFindId, find);
    ::SetDlgItemTextW(dialog, Dialog::kReplaceTextId, replacement);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(Dialog::kFindId, CBN_SELCHANGE), 0);
  }
  // Gives the selected text and its start, such as "cat@17", so that equal words at different
  // places can be told apart.
  static std::wstring Selected(HWND dialog) {
    const HWND box = ::GetDlgItem(dialog, Dialog::kTextBoxId);
    DWORD start = 0, end = 0;
    ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return ItemText(dialog, Dialog::kTextBoxId).substr(start, end - start) + L"@" + std::to_wstring(start);
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("find_replace_dialog");
  const KluLanguageModule texts_;
  std::vector<kp::ComPtr<IKdaItem>> items_;
};

TEST_F(FindReplaceDialog, ReplaceInAllFilesAsksOnAPhotoThatCannotBeWrittenAndKeepsItListed) {
  // The first photo is written and leaves the list in both cases. Abort then leaves the second and
  // third, so 2 remain and the third keeps "red door"; ignore goes on to write the third, so 1
  // remains.
  const struct {
    int answer;
    const char* thirdTitle;
    int remaining;
  } cases[] = {{IDABORT, "red door", 2}, {IDIGNORE, "blue door", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer == IDABORT ? "abort" : "ignore");
    // Both rounds use the same directory, so the answer's number keeps their file names apart.
    const std::string tag = std::to_string(c.answer);
    IKdaItem* first = Photo("first" + tag + ".jpg", {"-XMP-dc:Title=red barn"});
    // Wraps the real photo so that writing it fails. It is declared before the dialog and so
    // outlives it, and it is this wrapper, not the photo inside, that CurrentItem is compared
    // with.
    RecordingItem second(Photo("second" + tag + ".jpg", {"-XMP-dc:Title=red car"}), 4);
    IKdaItem* third = Photo("third" + tag + ".jpg", {"-XMP-dc:Title=red door"});
    IKdaItem* photos[] = {first, &second, third};
    Dialog dialog(nullptr);
    dialog.SetItems(context_, photos, 3);
    std::wstring noField, question;
    // No count can be -1, so this value shows that the callback did not get as far as reading it.
    int remaining = -1;
    IKdaItem* current = nullptr;
    const INT_PTR result = Run(dialog, [&](HWND window) {
      EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(window, Dialog::kReplaceInAllFilesId)));
      SetFind(window, L"red", L"blue");
      // With no field ticked, OK must show the message and leave the dialog open, as the steps
      // below go on in the same window.
      Click(window, Dialog::kSelectNoneId);
      AnswerNextBox(&noField);
      Click(window, IDOK);
      Click(window, Dialog::kSelectAllId);
      AnswerNextBox(&question, c.answer);
      Click(window, Dialog::kReplaceInAllFilesId);
      // Both values are read before Cancel, while the dialog is still open.
      remaining = dialog.RemainingItems();
      current = dialog.CurrentItem();
      Click(window, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(noField, L"Tick at least one field to search in.");
    EXPECT_NE(question.find(L"second" + kp::Utf8ToWide(tag) + L".jpg"), std::wstring::npos) << question;
    EXPECT_EQ(remaining, c.remaining);
    EXPECT_EQ(current, &second) << "the photo that was not written stays first in the list";
    EXPECT_EQ(Title("first" + tag + ".jpg"), "blue barn");
    EXPECT_EQ(Title("second" + tag + ".jpg"), "red car");
    EXPECT_EQ(Title("third" + tag + ".jpg"), c.thirdTitle);
    // The find text is expected in the settings although the dialog was left with Cancel.
    wchar_t* find = KbaLoadRegStringW(kKey, L"Find", L"", 0);
    EXPECT_EQ(std::wstring(find), L"red");
    KbaFreeLoadedStringW(find);
  }
}

TEST_F(FindReplaceDialog, ManualModeStepsThroughWholeWordsAndWritesTheEditedFields) {
  // Saved before the dialog runs, as it takes its starting mode and whole-word rule from here.
  KbaSaveRegBOOLW(kKey, L"Manual", 1, 0);
  KbaSaveRegBOOLW(kKey, L"WholeWord", 1, 0);
  // Whole words without regard to case are "Cat" at 0 and "cat" at 17; the one at 8 is passed over
  // because an "a" follows it in "catalog".
  IKdaItem* photo = Photo("manual.jpg", {"-XMP-dc:Title=Cat and catalog, cat", "-XMP-dc:Subject=red",
                                         "-XMP-dc:Subject=green", "-XMP-dc:Subject=blue"});
  IKdaItem* photos[] = {photo};
  Dialog dialog(nullptr);
  dialog.SetItems(context_, photos, 1);
  std::vector<std::wstring> steps;
  std::wstring replacedAll;
  const INT_PTR result = Run(dialog, [&](HWND window) {
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(window, Dialog::kReplaceInAllFilesId)));
    SetFind(window, L"cat", L"Dog");
    Click(window, Dialog::kFindNextId);
    steps.push_back(Selected(window));
    Click(window, Dialog::kFindNextId);
    steps.push_back(Selected(window));
    Click(window, Dialog::kReplaceId);  // replaces the second cat and looks for more
    // With no occurrence left the text box holds a message instead of a field's text, and this is
    // the third step expected below.
    steps.push_back(ItemText(window, Dialog::kTextBoxId));
    SetFind(window, L"green", L"dark green");
    // The keywords are edited as the line "red; green; blue". The "green" inside the inserted
    // "dark green" is not searched again, so the count is 1.
    Click(window, Dialog::kReplaceAllId);
    replacedAll = ItemText(window, Dialog::kTextBoxId);
    Click(window, IDOK);
  });
  EXPECT_EQ(result, IDOK) << "the dialog of one photo closes once it is written";
  EXPECT_EQ(steps, (std::vector<std::wstring>{L"Cat@0", L"cat@17",
                                              L"No further occurrence of the text in the chosen fields of this photo."}));
  EXPECT_EQ(replacedAll, L"Occurrences replaced: 1");
  // The first "Cat" stays, since Replace was clicked with the second one selected.
  EXPECT_EQ(Title("manual.jpg"), "Cat and catalog, Dog");
  // The keyword with a blank in it comes back whole, as the line is split at its semicolons; the
  // commas here are those of the tool's output.
  EXPECT_EQ(ExifValue(dir_ / "manual.jpg", "XMP-dc:Subject"), "red, dark green, blue");
}

TEST_F(FindReplaceDialog, UntickingAFieldKeepsOnlyItsEditedEntryAndCancelWritesNothing) {
  KbaSaveRegBOOLW(kKey, L"Manual", 1, 0);
  IKdaItem* photo = Photo("untick.jpg", {"-XMP-dc:Title=cat", "-XMP-dc:Description=cat too"});
  IKdaItem* photos[] = {photo};
  Dialog dialog(nullptr);
  dialog.SetItems(context_, photos, 1);
  std::vector<FindReplaceEntry> before, after;
  const INT_PTR result = Run(dialog, [&](HWND window) {
    SetFind(window, L"cat", L"dog");
    Click(window, Dialog::kFindNextId);  // the title's entry in the text box
    ::SetDlgItemTextW(window, Dialog::kTextBoxId, L"cat edited");
    Click(window, Dialog::kFindNextId);  // on to the description, taking the edit in
    Click(window, Dialog::kFindNextId);
    // Copied, because the dialog changes its own list when the fields are unticked.
    before = dialog.Entries();
    const HWND list = ::GetDlgItem(window, Dialog::kFieldListId);
    auto* fields = dynamic_cast<CCheckListBox*>(CWnd::FromHandlePermanent(list));
    ASSERT_NE(fields, nullptr);
    // Setting the checks from code does not tell the dialog, so the list's notification is sent by
    // hand after all three are cleared.
    for (int line = 0; line < 3; ++line) fields->SetCheck(line, 0);  // title, author, description
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(Dialog::kFieldListId, CLBN_CHKCHANGE), reinterpret_cast<LPARAM>(list));
    after = dialog.Entries();
    Click(window, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  // The photo has no author, and an empty field gets no entry, so two remain from the three
  // fields. The size is asserted because the lines below index into the list.
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[0].modified, 1);
  EXPECT_EQ(before[0].text, L"cat edited");
  EXPECT_EQ(before[1].modified, 0);
  ASSERT_EQ(after.size(), 1u) << "the unedited description's entry is dropped";
  // Index 0 is the title, whose edit from "cat" to "cat edited" kept it although its field was
  // unticked.
  EXPECT_EQ(after[0].fieldIndex, 0);
  // The edit lived in the dialog's entry alone, so after Cancel the file still holds the old
  // title.
  EXPECT_EQ(Title("untick.jpg"), "cat");
  EXPECT_EQ(ExifValue(dir_ / "untick.jpg", "XMP-dc:Description"), "cat too");
}

}  // namespace
