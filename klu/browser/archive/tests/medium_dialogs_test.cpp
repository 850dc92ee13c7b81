// SPDX-License-Identifier: GPL-3.0-or-later
// The medium request, the restore folder and the preview removal dialogs on the headless host,
// driven through their controls: what the request shows, a wrong folder refused with the dialog
// staying open, the medium mounted at the right one, the dialog closing by itself when the
// medium comes; the restore folder's proposal while the history is empty, and folders that
// cannot be written; which media lose their previews, and in how many calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/archive/medium_request_dialog.h"
#include "klu/browser/archive/preview_removal_dialog.h"
#include "klu/browser/archive/restore_folder_dialog.h"
#include "klu/browser/archive/tests/away_medium.h"
#include "klu/browser/archive/tests/recording_archive.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

class MediumDialogsTest : public OwnedDialogTest {
 protected:
  MediumDialogsTest() : OwnedDialogTest("Software\\KelvoMediumDialogsTest", L"MediumOwner") {}

  // A new temporary folder for each test, as the fixture is built anew, so a marker written by one
  // test does not count in another.
  const fs::path media_ = kelvo::test::MakeTempDir("medium_request");
};

TEST_F(MediumDialogsTest, TheRequestNamesTheMediumRefusesAWrongFolderAndMountsAtTheRightOne) {
  fs::create_directories(media_ / "copy");
  kelvo::test::WriteFileBytes(media_ / "copy" / "medium.id", "holiday");
  // The marker "inserted" is not written in this test, so the medium counts as mounted only after
  // a successful Mount, and the dialog cannot close by itself before that.
  AwayMedium medium(L"Holiday card <2024>", 0x00ABCDEF, media_ / "inserted");
  struct Seen {
    std::wstring name, label, serial, path, message;
    DWORD selection = 0;
    bool pathFocused = false, openAfterMessage = false;
  } seen;
  HWND shown = nullptr;
  // RequestMedium blocks until its dialog closes, so all three steps are queued beforehand. The
  // first runs in the request, the second in the message box the refused folder brings up, the
  // third in the request again.
  null_host::WhenIdle([&] {
    shown = GetActiveWindow();
    seen.name = ItemText(shown, CMediumRequestDialog::kNameId);
    seen.label = ItemText(shown, CMediumRequestDialog::kLabelId);
    seen.serial = ItemText(shown, CMediumRequestDialog::kSerialId);
    seen.path = ItemText(shown, CMediumRequestDialog::kPathId);
    const HWND path = GetDlgItem(shown, CMediumRequestDialog::kPathId);
    seen.selection = static_cast<DWORD>(SendMessageW(path, EM_GETSEL, 0, 0));
    seen.pathFocused = GetFocus() == path;
    Press(shown, IDOK);  // the archived path holds no medium here
  });
  null_host::WhenIdle([&] {
    const HWND box = GetActiveWindow();
    seen.message = ItemText(box, 0xFFFF);
    Press(box, IDOK);
  });
  null_host::WhenIdle([&] {
    // Both checks are needed: the window must still exist, and it must be active again once the
    // message box is gone.
    seen.openAfterMessage = IsWindow(shown) && GetActiveWindow() == shown;
    SetDlgItemTextW(shown, CMediumRequestDialog::kPathId, kp::Utf8ToWide((media_ / "copy").string()).c_str());
    Press(shown, IDOK);
  });
  EXPECT_EQ(RequestMedium(window_, &medium), IDOK);
  EXPECT_EQ(seen.name, L"Holiday card <2024>");
  EXPECT_EQ(seen.label, L"HOLIDAY");
  EXPECT_EQ(seen.serial, L"00AB-CDEF");
  EXPECT_EQ(seen.path, L"/media/u/HOLIDAY");
  // EM_GETSEL returns the start in the low word and the end in the high word. "/media/u/HOLIDAY"
  // has 16 characters, so 0 to 16 is the whole path, ready to be typed over.
  EXPECT_EQ(seen.selection, MAKELONG(0, 16));
  EXPECT_TRUE(seen.pathFocused);
  EXPECT_EQ(seen.message, Text(CMediumRequestDialog::kMountFailedText));
  EXPECT_FALSE(seen.message.empty());
  EXPECT_TRUE(seen.openAfterMessage);
  // One attempt at the archived path, which holds no "medium.id", and one at the copy, which does.
  EXPECT_EQ(medium.mounts, 2);
  EXPECT_EQ(fs::path(kp::WideToUtf8(medium.mountedAt)), media_ / "copy");
}

TEST_F(MediumDialogsTest, TheRequestClosesByItselfWhenTheMediumIsInserted) {
  AwayMedium medium(L"Holiday card <2024>", 0x00ABCDEF, media_ / "inserted");
  bool openBefore = false;
  null_host::WhenIdle([&] {
    // The clock moves only as far as the test advances it. The first 100 ms pass without the
    // marker and must leave the dialog open; the same step after the marker is written must close
    // it.
    null_host::AdvanceClock(100);
    null_host::PumpMessages();
    // Any active window other than the owner means that the dialog is still up.
    openBefore = GetActiveWindow() != window_;
    kelvo::test::WriteFileBytes(media_ / "inserted", "");  // the archive sees the medium now
    null_host::AdvanceClock(100);
  });
  // The dialog closing by itself answers IDCANCEL although the medium has come, so a caller cannot
  // take that answer alone as a refusal. Mount is not called on this way.
  EXPECT_EQ(RequestMedium(window_, &medium), IDCANCEL);
  EXPECT_TRUE(openBefore);
  EXPECT_EQ(medium.mounts, 0);
  // The high and the low word are written as four hexadecimal digits each, so the 1 in the low
  // word keeps its leading zeros.
  EXPECT_EQ(FormatMediumSerial(0xFFFF0001), CString(L"FFFF-0001"));
}

TEST_F(MediumDialogsTest, TheRestoreFolderIsProposedWhileTheHistoryIsEmptyAndMustBeWritable) {
  const fs::path pictures = kelvo::test::MakeTempDir("medium_pictures");
  // The proposal is the pictures folder, a name from the text resources and a closing slash.
  // GetFolder returns it with that slash.
  const std::wstring proposal = kp::Utf8ToWide(pictures.string()) + L"/" + Text(30900) + L"/";
  CMediumMaterializeDialog first(&ownerWnd_, kp::Utf8ToWide(pictures.string()).c_str());
  std::wstring shown;
  int entries = 0;
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    shown = ItemText(dialog, CMediumMaterializeDialog::kFolderId);
    entries = static_cast<int>(SendDlgItemMessageW(dialog, CMediumMaterializeDialog::kFolderId, CB_GETCOUNT, 0, 0));
    Press(dialog, IDOK);
  });
  ASSERT_EQ(first.DoModal(), IDOK);
  EXPECT_EQ(shown, proposal);
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(first.GetFolder(), proposal);
  // Pressing OK creates the proposed folder; it did not exist before.
  EXPECT_TRUE(fs::is_directory(pictures / kp::WideToUtf8(Text(30900))));

  // With a history the proposal is not added again; folders that cannot be written keep the
  // dialog open with the message, an overlong one too.
  kelvo::test::WriteFileBytes(pictures / "file", "not a folder");
  const std::wstring blocked = kp::Utf8ToWide((pictures / "file" / "below").string());
  const std::wstring writable = kp::Utf8ToWide((pictures / "chosen").string());
  // A different pictures folder would give a different proposal. The list still has one entry, the
  // folder accepted in the first dialog, which shows that the history is used instead.
  CMediumMaterializeDialog second(&ownerWnd_, L"/elsewhere");
  std::wstring message;
  bool openAfterLong = false;
  HWND dialog = nullptr;
  // Four steps in the order they are needed: the blocked folder, its message box, the overlong
  // folder, then the writable one. The last one also records what the overlong folder led to.
  null_host::WhenIdle([&] {
    dialog = GetActiveWindow();
    entries = static_cast<int>(SendDlgItemMessageW(dialog, CMediumMaterializeDialog::kFolderId, CB_GETCOUNT, 0, 0));
    SetDlgItemTextW(dialog, CMediumMaterializeDialog::kFolderId, blocked.c_str());
    Press(dialog, IDOK);
  });
  null_host::WhenIdle([&] {
    const HWND box = GetActiveWindow();
    message = ItemText(box, 0xFFFF);
    Press(box, IDOK);
  });
  null_host::WhenIdle([&] {
    // Five characters and 300 more make 305, past the 260 of MAX_PATH.
    SetDlgItemTextW(dialog, CMediumMaterializeDialog::kFolderId, (L"/tmp/" + std::wstring(300, L'n')).c_str());
    Press(dialog, IDOK);
  });
  null_host::WhenIdle([&] {
    // The dialog itself has to be the active window at this point, not a box in front of it.
    openAfterLong = IsWindow(dialog) && GetActiveWindow() == dialog;
    SetDlgItemTextW(dialog, CMediumMaterializeDialog::kFolderId, writable.c_str());
    Press(dialog, IDOK);
  });
  ASSERT_EQ(second.DoModal(), IDOK);
  EXPECT_EQ(entries, 1);
  EXPECT_NE(message.find(blocked), std::wstring::npos) << kp::WideToUtf8(message);
  EXPECT_TRUE(openAfterLong);
  EXPECT_EQ(second.GetFolder(), writable);
  EXPECT_FALSE(fs::exists(pictures / "file" / "below"));
}

TEST_F(MediumDialogsTest, PreviewsGoForTheCheckedMediaAndForAllInOneCall) {
  struct Case {
    const char* what;
    std::vector<int> uncheck;  // entries clicked off before OK
    bool uncheckAllFirst;      // the uncheck-all button, then the entries clicked on
    std::vector<std::wstring> removals;
    INT_PTR answer;
  };
  // The entries to click are list positions, while the removals are medium ids: positions 0, 1 and
  // 2 are Card 4, Disc 9 and Phone 2. Leaving out position 1 gives "4" and "2"; clicking position
  // 2 after unchecking all gives "2". With everything checked there is one call for all instead of
  // three.
  const Case cases[] = {
      {"every medium", {}, false, {L"all"}, IDOK},
      {"the middle one left out", {1}, false, {L"4", L"2"}, IDOK},
      {"unchecked all, then one checked again", {2}, true, {L"2"}, IDOK},
      {"nothing checked keeps the dialog open", {}, true, {}, IDCANCEL},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    RecordingArchive archive;
    CRemovePreviewDialog dialog(&ownerWnd_, &archive);
    std::vector<std::wstring> listed;
    bool openAfterOk = false;
    HWND shown = nullptr;
    null_host::WhenIdle([&] {
      shown = GetActiveWindow();
      const HWND list = GetDlgItem(shown, CRemovePreviewDialog::kMediaId);
      for (int i = 0; i < static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
        wchar_t text[64] = {};
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        listed.push_back(text);
      }
      if (test.uncheckAllFirst) Press(shown, CRemovePreviewDialog::kUncheckAllId);
      for (int entry : test.uncheck) {
        RECT item{};
        SendMessageW(list, LB_GETITEMRECT, entry, reinterpret_cast<LPARAM>(&item));
        // The item rectangle is in the list's client coordinates and the click takes screen
        // coordinates, so the middle of the entry is converted first.
        POINT point{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        ClientToScreen(list, &point);
        // A second goes by before each click, more than the usual double-click time, so that
        // clicks stay separate ones.
        null_host::AdvanceClock(1000);
        null_host::Click(point);
      }
      Press(shown, IDOK);
    });
    // Matters only when OK left the dialog open: without the cancel DoModal would not return. A
    // closed dialog fails the IsWindow test and is left alone.
    null_host::WhenIdle([&] {
      openAfterOk = IsWindow(shown) && GetActiveWindow() == shown;
      if (openAfterOk) Press(shown, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), test.answer);
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"Card", L"Disc", L"Phone"}));
    EXPECT_EQ(archive.removals, test.removals);
    EXPECT_EQ(openAfterOk, test.answer == IDCANCEL);
  }
}

}  // namespace
