// SPDX-License-Identifier: GPL-3.0-or-later
// The delete dialog on the headless host over real files: what it lists with the companion
// files, entries left out by a click, the remembered choices, the texts and the details
// states, and the delete itself read back with trash-list (into the trash) or the file
// system (permanently); Cancel and an empty request delete nothing.
#include "klu/dialogs/delete/delete_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/tests/language_module.h"
#include "platform/ui/afx/afxchecklist.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/listbox.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// The key the dialog saves its choices under; a test reads it back to see what was remembered.
constexpr wchar_t kPreferences[] = L"Preferences\\General";

// What the open dialog showed.
struct Seen {
  std::vector<std::wstring> entries;
  // One value per row, in the order of entries; -1 means that no check list object was found
  // behind the list window.
  std::vector<int> checks;
  std::wstring summary, details;
  // -2 is a value DetailsState() does not return, so a callback that never ran cannot pass for a
  // real state.
  int state = -2;
  bool listEnabled = false, companionsEnabled = false, deleteEnabled = false, otherExtensions = false;
};

class DeleteDialog : public testing::Test {
 protected:
  // Each test starts from an empty registry root of its own, so the dialog's fallbacks apply: four
  // companion kinds on, other extensions off.
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoDeleteDialogTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    // Marks the other-extensions warning as already shown. Otherwise checking that box would open
    // a second modal dialog that the test does not answer.
    KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"DeleteExtComplements", TRUE, 0);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override {
    fs::remove_all(dir_);
    KbaDone();
  }

  // Builds the expected text from the same resource the dialog uses. A count of 0 is a real value
  // ("nothing checked"), so a negative count is what selects the string argument.
  static std::wstring Text(UINT id, const std::wstring& with = L"", int count = -1) {
    wchar_t text[512] = {};
    LoadStringW(AfxGetResourceHandle(), id, text, 512);
    CString formatted;
    if (count >= 0) {
      formatted.Format(text, count);
    } else {
      formatted.Format(text, with.c_str());
    }
    return formatted.GetString();
  }
  // The name may hold subfolders, which are created first. The file's content is its own name.
  fs::path File(const std::string& name) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    kelvo::test::WriteFileBytes(path, name);
    return path;
  }
  // Ends each path with a zero and the list with one more: two paths become "a\0b\0\0". The zero
  // is added as a character, because appending the literal L"\0" would add nothing.
  static std::wstring List(const std::vector<fs::path>& paths) {
    std::wstring list;
    for (const fs::path& path : paths) list += kp::Utf8ToWide(path.string()) + L'\0';
    return list + L'\0';
  }
  // The leading space and the closing newline make the whole path match, so "/t/a.jpg" is not
  // found in a line for "/t/a.jpg.bak".
  static bool InTrash(const fs::path& path) {
    const std::string listed = kelvo::test::RunProgram("/usr/bin/trash-list").out;
    return listed.find(" " + path.string() + "\n") != std::string::npos;
  }

  // Clicks the list's entry as the user would; the check list toggles it.
  static void ClickEntry(HWND dialog, int index) {
    const HWND list = ::GetDlgItem(dialog, CFileDeleteDlg::kListId);
    RECT item{};
    ::SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    // Aims at the middle of the row. The rectangle is in the list's client coordinates and the
    // click needs a screen position, hence the conversion after it.
    POINT point{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ::ClientToScreen(list, &point);
    // Moves the clock on before the click, so that clicks on two rows in a row are spaced in time.
    null_host::AdvanceClock(1000);
    null_host::Click(point);
  }
  // Reads the texts and enabled states from the live windows, not from the dialog's members; the
  // details state alone comes from the object.
  static Seen Look(HWND dialog, const CFileDeleteDlg& object) {
    Seen seen;
    const HWND list = ::GetDlgItem(dialog, CFileDeleteDlg::kListId);
    // Looks up the object already attached to the list window. If there is none, or it is of
    // another type, the cast gives null and the checks read -1.
    const auto* checks = dynamic_cast<CCheckListBox*>(CWnd::FromHandlePermanent(list));
    const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
      wchar_t text[1024] = {};
      ::SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
      seen.entries.push_back(text);
      seen.checks.push_back(checks ? checks->GetCheck(index) : -1);
    }
    seen.summary = ItemText(dialog, CFileDeleteDlg::kSummaryId);
    seen.details = ItemText(dialog, CFileDeleteDlg::kDetailsId);
    seen.state = object.DetailsState();
    seen.listEnabled = ::IsWindowEnabled(list);
    seen.companionsEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, CFileDeleteDlg::kXmpId));
    seen.deleteEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, CFileDeleteDlg::kDeleteId));
    seen.otherExtensions = ::IsDlgButtonChecked(dialog, CFileDeleteDlg::kOtherExtensionsId) == BST_CHECKED;
    return seen;
  }
  // Runs the dialog on the request; `act` sees the open dialog and answers it.
  static int Run(KluDeleteRequest& request, const std::function<void(HWND, CFileDeleteDlg&)>& act) {
    CFileDeleteDlg dialog(&request);
    // Queued before DoModal, which blocks until the dialog ends. The callback must therefore close
    // the dialog itself, or Run does not return. Capturing by reference works because dialog and
    // act outlive DoModal.
    if (act) null_host::WhenIdle([&] { act(::GetActiveWindow(), dialog); });
    dialog.DoModal();
    return dialog.Result();
  }

  null_host::Scope host_;
  const KluLanguageModule texts_;
  const fs::path dir_ = kelvo::test::MakeTempDir("delete_dialog");
};

// Compares two lists regardless of order; it does not tell whether a list is sorted. The arguments
// are copies, so sorting leaves the caller's lists alone.
bool Sorted(std::vector<std::wstring> a, std::vector<std::wstring> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

TEST_F(DeleteDialog, ARawPhotoGoesWithItsSideFilesExceptOneLeftOut) {
  // y.jpg shares the folder but not the name, so it must neither be listed nor deleted.
  const fs::path nef = File("x.nef"), xmp = File("x.xmp"), thm = File("x.thm"), other = File("y.jpg");
  const std::wstring files = List({nef});
  KluDeleteRequest request{nullptr, files.c_str(), true, false};
  Seen opened, after;
  const int result = Run(request, [&](HWND dialog, CFileDeleteDlg& object) {
    opened = Look(dialog, object);
    // Finds the row by its text, because the order in which companions are collected is not part
    // of what this test fixes.
    const auto thmAt = std::find(opened.entries.begin(), opened.entries.end(), L"x.thm") - opened.entries.begin();
    ClickEntry(dialog, static_cast<int>(thmAt));
    after = Look(dialog, object);
    Press(dialog, CFileDeleteDlg::kDeleteId);
  });
  EXPECT_TRUE(Sorted(opened.entries, {L"x.nef", L"x.xmp", L"x.thm"}));
  EXPECT_EQ(opened.checks, (std::vector<int>{1, 1, 1}));
  // One source, but three entries with its companions, so the dialog opens with the list showing.
  EXPECT_EQ(opened.state, 1);
  EXPECT_TRUE(opened.listEnabled);
  // The boxes are disabled in this state, yet their remembered kinds still apply: x.xmp and x.thm
  // are listed.
  EXPECT_FALSE(opened.companionsEnabled);
  EXPECT_EQ(opened.summary, Text(30482, L"", 3));
  EXPECT_EQ(opened.details, L"Deta&ils >>");
  // The click on x.thm lowers the count from 3 to 2, which shows that the summary follows the
  // check marks.
  EXPECT_EQ(after.summary, Text(30482, L"", 2));
  EXPECT_EQ(result, CFileDeleteDlg::kDeleted);
  EXPECT_FALSE(request.aborted);
  EXPECT_FALSE(fs::exists(nef));
  EXPECT_FALSE(fs::exists(xmp));
  EXPECT_TRUE(fs::exists(thm)) << "left out by its click";
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(InTrash(nef));
  EXPECT_TRUE(InTrash(xmp));
  // Delete stores the details state it was pressed in, here 1.
  EXPECT_EQ(KbaLoadRegIntW(kPreferences, L"DeleteDetailsVisible", -1, -1, 5, 0), 1);
}

TEST_F(DeleteDialog, SingleEntriesTwoFoldersAndCancel) {
  fs::create_directories(dir_ / "album");
  const fs::path a = File("one/a.jpg"), b = File("two/b.jpg"), below = File("one/sub/c.jpg");
  const std::wstring folder = List({dir_ / "album"}), single = List({a}), two = List({a, b});
  // A.JPG is created while its list is built, next to a.jpg, so this case needs a file system that
  // tells case apart.
  const std::wstring withSubfolder = List({a, below}), twoCases = List({a, File("one/A.JPG")});
  // Holds a pointer to a list declared above, which must outlive the loop. The entries are
  // expected in exactly this order, the order of the request.
  struct Case {
    const std::wstring* files;
    bool toTrash;
    std::vector<std::wstring> entries;
    std::wstring summary;
    int state;
  };
  const Case cases[] = {
      {&folder, true, {L"album/"}, Text(30484, L"album"), 0},
      {&single, false, {L"a.jpg"}, Text(30479, L"a.jpg"), 0},
      {&two, true, {kp::Utf8ToWide(a.string()), kp::Utf8ToWide(b.string())}, Text(30482, L"", 2), 1},
      // A file of a subfolder is not of the same folder: names alone would not tell them apart.
      {&withSubfolder, true, {kp::Utf8ToWide(a.string()), kp::Utf8ToWide(below.string())}, Text(30482, L"", 2), 1},
      // Names differing in case are two files here, and both are listed.
      {&twoCases, false, {L"a.jpg", L"A.JPG"}, Text(30478, L"", 2), 1},
  };
  // Each round ends with Cancel, so the files are still there for the rounds that follow.
  for (const Case& test : cases) {
    KluDeleteRequest request{nullptr, test.files->c_str(), test.toTrash, false};
    Seen seen;
    EXPECT_EQ(Run(request,
                  [&](HWND dialog, CFileDeleteDlg& object) {
                    seen = Look(dialog, object);
                    Press(dialog, CFileDeleteDlg::kCancelId);
                  }),
              CFileDeleteDlg::kCancelled);
    EXPECT_EQ(seen.entries, test.entries);
    EXPECT_EQ(seen.summary, test.summary);
    EXPECT_EQ(seen.state, test.state);
    // The list can be used from state 1 on; a single entry without companions opens in state 0
    // with it disabled.
    EXPECT_EQ(seen.listEnabled, test.state > 0);
    EXPECT_TRUE(request.aborted);
  }
  EXPECT_TRUE(fs::exists(dir_ / "album"));
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));

  // The details button opens the companions and closes them again.
  KluDeleteRequest request{nullptr, single.c_str(), false, false};
  // One entry starts in state 0, so the first click leads to 2 and the second back to 0, not to 1.
  Seen opened, closed;
  EXPECT_EQ(Run(request,
                [&](HWND dialog, CFileDeleteDlg& object) {
                  ::SendDlgItemMessageW(dialog, CFileDeleteDlg::kDetailsId, BM_CLICK, 0, 0);
                  opened = Look(dialog, object);
                  ::SendDlgItemMessageW(dialog, CFileDeleteDlg::kDetailsId, BM_CLICK, 0, 0);
                  closed = Look(dialog, object);
                  // Leaves by the standard IDCANCEL instead of the dialog's own cancel button;
                  // both must end in the same result.
                  Press(dialog, IDCANCEL);
                }),
            CFileDeleteDlg::kCancelled);
  EXPECT_EQ(opened.state, 2);
  EXPECT_EQ(opened.details, L"Deta&ils <<");
  EXPECT_TRUE(opened.companionsEnabled);
  EXPECT_EQ(opened.summary, Text(30478, L"", 1)) << "the list shown counts";
  EXPECT_EQ(closed.state, 0);
  EXPECT_FALSE(closed.companionsEnabled);
}

// Answers the next message box with the button and keeps its text.
void AnswerNextBox(int button, std::wstring* asked) {
  // The lambda runs after this function has returned, so it captures by value. The string behind
  // asked must live until the box has been answered.
  null_host::WhenIdle([button, asked] {
    const HWND box = ::GetActiveWindow();
    wchar_t text[1024] = {};
    ::GetDlgItemTextW(box, 0xFFFF, text, 1024);
    *asked = text;
    Press(box, button);
  });
}

TEST_F(DeleteDialog, AVolumeWithoutAUsableTrashAsksBeforeItsFilesGoForGood) {
  // The user's trash lies on the files' own volume and cannot be made: a file holds its name.
  const char* data = std::getenv("XDG_DATA_HOME");
  // Copied at once, because the pointer from getenv may no longer be valid after the setenv below.
  const std::string keptData = data != nullptr ? data : "";
  fs::create_directories(dir_ / "data");
  kelvo::test::WriteFileBytes(dir_ / "data" / "Trash", "not a folder");
  ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  const fs::path photo = File("trip/a.jpg");
  const std::wstring files = List({photo});
  const struct {
    // The refusal comes first: it leaves the photo in place for the accepted round, which then
    // deletes it.
    int answer, result;
    bool stays;
  } cases[] = {{IDNO, CFileDeleteDlg::kCancelled, true}, {IDYES, CFileDeleteDlg::kDeleted, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    KluDeleteRequest request{nullptr, files.c_str(), true, false};
    std::wstring asked;
    EXPECT_EQ(Run(request,
                  [&](HWND dialog, CFileDeleteDlg&) {
                    // Must be queued before Delete is pressed, since the question opens inside the
                    // handling of that press and blocks until it is answered.
                    AnswerNextBox(c.answer, &asked);
                    Press(dialog, CFileDeleteDlg::kDeleteId);
                  }),
              c.result);
    EXPECT_EQ(asked, Text(44500));
    EXPECT_EQ(fs::exists(photo), c.stays);
    // A refusal marks the request aborted, while an accepted permanent delete counts as complete.
    EXPECT_EQ(request.aborted, c.stays);
    EXPECT_FALSE(InTrash(photo));
  }
  // The environment belongs to the whole process, so later tests need the old value back. A
  // variable that was not set before is removed rather than left empty.
  if (data != nullptr) {
    ::setenv("XDG_DATA_HOME", keptData.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

TEST_F(DeleteDialog, OtherExtensionsAreRememberedForTheirFolderOnly) {
  // Three files named x with different extensions, and y.jpg as the one that must survive.
  const fs::path jpg = File("a/x.jpg"), nef = File("a/x.nef"), txt = File("a/x.txt"), y = File("a/y.jpg");
  // z.jpg has a partner, z.png, in the remembered folder; the z.jpg elsewhere has none and lies in
  // a folder with no remembered choice.
  const fs::path z = File("a/z.jpg"), z2 = File("a/z.png"), elsewhere = File("b/z.jpg");
  const std::wstring first = List({jpg});
  KluDeleteRequest request{nullptr, first.c_str(), false, false};
  Seen seen;
  EXPECT_EQ(Run(request,
                [&](HWND dialog, CFileDeleteDlg& object) {
                  ::SendDlgItemMessageW(dialog, CFileDeleteDlg::kDetailsId, BM_CLICK, 0, 0);
                  ::SendDlgItemMessageW(dialog, CFileDeleteDlg::kOtherExtensionsId, BM_CLICK, 0, 0);
                  // Taken after the other-extensions box was clicked, so it shows the rebuilt list
                  // with x.nef and x.txt added.
                  seen = Look(dialog, object);
                  Press(dialog, CFileDeleteDlg::kDeleteId);
                }),
            CFileDeleteDlg::kDeleted);
  EXPECT_TRUE(Sorted(seen.entries, {L"x.jpg", L"x.nef", L"x.txt"}));
  EXPECT_FALSE(fs::exists(jpg) || fs::exists(nef) || fs::exists(txt));
  EXPECT_TRUE(fs::exists(y));
  EXPECT_FALSE(InTrash(jpg)) << "a permanent delete";

  // The next delete in that folder starts with the box checked, one in another folder not.
  for (const auto& [path, checked] : {std::pair{z, true}, std::pair{elsewhere, false}}) {
    const std::wstring files = List({path});
    KluDeleteRequest next{nullptr, files.c_str(), true, false};
    // Cancel stores nothing, so folder "a" is still the remembered one when the second round opens
    // the dialog on folder "b".
    Run(next, [&](HWND dialog, CFileDeleteDlg& object) {
      seen = Look(dialog, object);
      Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(seen.otherExtensions, checked) << path;
    // In "a" the list holds z.jpg and z.png; in "b" it holds z.jpg alone.
    EXPECT_EQ(seen.entries.size(), checked ? 2u : 1u) << "z.png comes along in the remembered folder";
  }
  EXPECT_TRUE(fs::exists(z2));
}

TEST_F(DeleteDialog, NothingCheckedOrNothingAskedDeletesNothing) {
  const fs::path a = File("a.jpg"), b = File("b.jpg");
  const std::wstring files = List({a, b});
  KluDeleteRequest request{nullptr, files.c_str(), true, false};
  Seen none;
  EXPECT_EQ(Run(request,
                [&](HWND dialog, CFileDeleteDlg& object) {
                  // Two sources open the dialog in state 1, so the rows can be clicked without
                  // opening the details first.
                  ClickEntry(dialog, 0);
                  ClickEntry(dialog, 1);
                  none = Look(dialog, object);
                  Press(dialog, IDCANCEL);
                }),
            CFileDeleteDlg::kCancelled);
  EXPECT_EQ(none.checks, (std::vector<int>{0, 0}));
  // With both rows unchecked the Delete button is disabled, and the summary counts 0 instead of
  // keeping its last number.
  EXPECT_FALSE(none.deleteEnabled);
  EXPECT_EQ(none.summary, Text(30482, L"", 0));

  // Two zeros and no path: the smallest valid double-zero list.
  const std::wstring empty(2, L'\0');
  KluDeleteRequest nothing{nullptr, empty.c_str(), true, false};
  // No callback is needed, because OnInitDialog ends the dialog by itself. Were it to stay open,
  // nothing here would close it.
  EXPECT_EQ(Run(nothing, {}), CFileDeleteDlg::kNothingToDelete);
  // An empty request is not an abort: the flag keeps the false it started with.
  EXPECT_FALSE(nothing.aborted);
  EXPECT_TRUE(fs::exists(a) && fs::exists(b));
}

}  // namespace
