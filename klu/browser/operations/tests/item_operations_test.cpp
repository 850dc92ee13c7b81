// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's item operations on a real folder of photos: what each answers to its command's
// enabling test with and without a selection, files really deleted, copied, moved and renamed,
// new folders made, items opened through a stand-in desktop opener, shell verbs, and the
// photo's picture read back from the clipboard; copies into an album published as a web site ask
// about each unsafe name.
#include "klu/browser/operations/item_operations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/album.h"
#include "kba/registry.h"
#include "klu/browser/fileops/tests/finish_file_operations.h"
#include "klu/browser/operations/shell_verbs.h"
#include "klu/browser/operations/tests/operations_fixture.h"
#include "klu/browser/web/bad_name_dialogs.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

std::string Lines(const fs::path& record) {
  return fs::exists(record) ? kelvo::test::ReadFileBytes(record) : std::string();
}

class ItemOperationsTest : public OperationsTest {
 protected:
  // Gives an empty pointer when the view has no item of that name, so callers check it before use.
  kp::ComPtr<IKdaItem> Item(const char* name) {
    kp::ComPtr<IKdaItem> item;
    KDAITEM node = folder_.FindItemByFileName(kp::Utf8ToWide(name).c_str());
    if (node) folder_.GetFolder()->GetItem(node, item.Put(), 5);
    return item;
  }
};

TEST_F(ItemOperationsTest, TheEnablingTestsFollowTheSelectionAndChangeNothing) {
  const fs::path out = kelvo::test::MakeTempDir("operations-out");
  const std::wstring target = Wide(out);
  using Check = std::function<BOOL()>;
  // Each row pairs a check-only call with its answers for the four selections: nothing, one photo,
  // two photos, a folder. Copying an image, for instance, is offered for exactly one photo, and
  // opening with files only is refused for the folder.
  const struct {
    const char* what;
    Check check;
    BOOL withNothing, withOnePhoto, withTwo, withFolder;
  } cases[] = {
      {"delete", [&] { return DeleteSelection(nullptr, folder_, TRUE, FALSE); }, FALSE, TRUE, TRUE, TRUE},
      {"copy to", [&] { return CopySelectionTo(nullptr, folder_, TRUE, target.c_str()); }, FALSE, TRUE, TRUE, TRUE},
      {"move to", [&] { return MoveSelectionTo(nullptr, folder_, TRUE, target.c_str()); }, FALSE, TRUE, TRUE, TRUE},
      {"rename", [&] { return CanRenameFocused(folder_); }, FALSE, TRUE, TRUE, TRUE},
      {"copy image", [&] { return CopyFocusedImage(folder_, TRUE); }, FALSE, TRUE, FALSE, FALSE},
      {"open", [&] { return OpenFocusedItem(nullptr, folder_, FALSE, TRUE); }, FALSE, TRUE, TRUE, TRUE},
      {"open file only", [&] { return OpenFocusedItem(nullptr, folder_, TRUE, TRUE); }, FALSE, TRUE, TRUE, FALSE},
      {"new folder", [&] { return CreateNewFolder(nullptr, folder_, TRUE, kNewPlainFolder, nullptr); }, TRUE, TRUE,
       TRUE, TRUE},
      {"new album here", [&] { return CreateNewFolder(nullptr, folder_, TRUE, kNewAlbum, nullptr); }, FALSE, FALSE,
       FALSE, FALSE},
  };
  // The order here must match the order of the four answer columns, since both are reached by the
  // same index.
  const std::function<void()> selections[] = {
      [&] { folder_.DeselectAll(); }, [&] { Select({"a.jpg"}); }, [&] { Select({"b.jpg", "c.png"}); },
      [&] { Select({"sub"}); }};
  for (size_t selection = 0; selection < std::size(selections); ++selection) {
    selections[selection]();
    for (const auto& c : cases) {
      // Gathers the row's columns into an array so that selection 0 picks withNothing and
      // selection 3 picks withFolder.
      const BOOL expected[] = {c.withNothing, c.withOnePhoto, c.withTwo, c.withFolder};
      EXPECT_EQ(c.check(), expected[selection]) << c.what << " with selection " << selection;
    }
  }
  // Any file operation started by mistake is completed first, so its effect would be visible in
  // the checks that follow.
  ASSERT_TRUE(FinishFileOperations());
  EXPECT_TRUE(fs::is_empty(out));
  EXPECT_EQ(Count(), 4);
  for (const char* name : {"a.jpg", "b.jpg", "c.png", "sub"}) EXPECT_TRUE(fs::exists(root_ / name)) << name;
  fs::remove_all(out);
}

TEST_F(ItemOperationsTest, CopiesMovesAndDeletesTheSelectedFiles) {
  const fs::path out = kelvo::test::MakeTempDir("operations-out");
  // Occupies b.jpg in the target with other bytes, so a replacement could not go unnoticed.
  kelvo::test::WriteFileBytes(out / "b.jpg", "kept");
  // Contents are read up front because a.jpg and b.jpg are both deleted later in the test.
  const std::string a = kelvo::test::ReadFileBytes(root_ / "a.jpg"), b = kelvo::test::ReadFileBytes(root_ / "b.jpg");

  Select({"a.jpg", "b.jpg"});
  ASSERT_TRUE(CopySelectionTo(nullptr, folder_, FALSE, Wide(out).c_str()));
  ASSERT_TRUE(FinishFileOperations());
  EXPECT_EQ(kelvo::test::ReadFileBytes(out / "a.jpg"), a);
  EXPECT_EQ(kelvo::test::ReadFileBytes(out / "b.jpg"), "kept") << "a taken name is never replaced";
  EXPECT_EQ(kelvo::test::ReadFileBytes(out / "b (2).jpg"), b);
  EXPECT_TRUE(fs::exists(root_ / "a.jpg"));

  Select({"c.png"});
  const std::string c = kelvo::test::ReadFileBytes(root_ / "c.png");
  ASSERT_TRUE(MoveSelectionTo(nullptr, folder_, FALSE, Wide(out).c_str()));
  ASSERT_TRUE(FinishFileOperations());
  EXPECT_EQ(kelvo::test::ReadFileBytes(out / "c.png"), c);
  EXPECT_FALSE(fs::exists(root_ / "c.png"));
  // MAX_PATH characters leave no room for the terminating NUL in a MAX_PATH buffer, so this is the
  // shortest text that is too long. With a.jpg selected, the refusal cannot come from an empty
  // selection.
  const std::wstring tooLong(MAX_PATH, L'x');
  Select({"a.jpg"});
  EXPECT_FALSE(CopySelectionTo(nullptr, folder_, FALSE, tooLong.c_str()));

  Select({"a.jpg"});
  // The last argument chooses the kind of delete: FALSE puts the file in the trash, which the
  // listing below confirms, and TRUE for b.jpg removes it for good.
  ASSERT_TRUE(DeleteSelection(nullptr, folder_, FALSE, FALSE));
  EXPECT_FALSE(fs::exists(root_ / "a.jpg"));
  const std::string listed = kelvo::test::RunProgram("/usr/bin/trash-list").out;
  EXPECT_NE(listed.find(" " + (root_ / "a.jpg").string() + "\n"), std::string::npos) << listed;
  // The view learns of the deletion later than the disk does; waiting keeps the next selection
  // from working on a list that still shows a.jpg.
  ASSERT_TRUE(browser_test::WaitUntil([&] { return folder_.FindItemByFileName(L"a.jpg") == nullptr; }));
  Select({"b.jpg"});
  ASSERT_TRUE(DeleteSelection(nullptr, folder_, FALSE, TRUE));
  EXPECT_FALSE(fs::exists(root_ / "b.jpg"));
  // The bare path is searched for here, without the surrounding space and newline, so that any
  // trace of b.jpg in the trash fails the test.
  EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/trash-list").out.find((root_ / "b.jpg").string()), std::string::npos);
  fs::remove_all(out);
}

TEST_F(ItemOperationsTest, CopiesIntoAWebSiteAlbumAskAboutEachUnsafeNameAndTakeTheChosenName) {
  const fs::path site = root_ / "site", source = root_ / "from";
  fs::create_directories(site);
  fs::create_directories(source);
  // The folder is first made an album folder, then given the web site attribute; both have to
  // succeed for the copies below to ask about names.
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW(Wide(site).c_str()));
  tagKdaAlbumAttr attributes{};
  // The mask names the field being set.
  attributes.mask = KDA_ALBUM_HTML_SITE;
  attributes.htmlSiteAlbum = 1;
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(Wide(site).c_str(), &attributes));
  // Two names contain a character that is replaced, a space and an apostrophe; the third needs no
  // change and must raise no question.
  for (const char* name : {"day one.jpg", "harbour's.jpg", "plain.jpg"}) {
    browser_test::MakePhoto(source / name, "64x48");
  }
  ASSERT_TRUE(Open(source, 3));
  // A registry root of its own, cleared before and after the test, keeps stored settings from
  // leaking in from or out to other runs.
  KbaSetRegRoot("Software\\KelvoItemOperationsWebSiteTest");
  KbaDeleteRegKeyW(nullptr, nullptr);
  std::vector<std::wstring> asked;
  // Queues the reply to one dialog. It must be called before the copy, which blocks while the
  // dialog is open, and once for each question expected. Before pressing anything it notes the
  // original and the suggested name, so the test can check what was asked as well as what was
  // done.
  const auto answer = [&](int button) {
    null_host::WhenIdle([&asked, button] {
      const HWND open = GetActiveWindow();
      asked.push_back(ItemText(open, CHtmlSiteBadNameDlg::kNameId) + L" -> " +
                      ItemText(open, CHtmlSiteBadNameDlg::kSafeNameId));
      if (button == IDCANCEL) {
        Press(open, IDCANCEL);
      } else {
        SendDlgItemMessageW(open, button, BM_CLICK, 0, 0);
      }
    });
  };

  // A cancelled question copies nothing.
  Select({"day one.jpg", "plain.jpg"});
  answer(IDCANCEL);
  EXPECT_FALSE(CopySelectionTo(nullptr, folder_, FALSE, Wide(site).c_str()));
  ASSERT_TRUE(FinishFileOperations());
  // plain.jpg needs no question itself, yet it is not copied either: cancelling one name stops the
  // whole copy.
  EXPECT_FALSE(fs::exists(site / "plain.jpg"));

  // Drops the entry noted by the cancelled question, so that the list compared below holds the
  // second copy's questions alone.
  asked.clear();
  Select({"day one.jpg", "harbour's.jpg", "plain.jpg"});
  // The replies are used in the order they are queued: the safe name for "day one.jpg", the
  // unchanged name for "harbour's.jpg".
  answer(CHtmlSiteBadNameDlg::kUseSafeNameId);
  answer(CHtmlSiteBadNameDlg::kKeepNameId);
  ASSERT_TRUE(CopySelectionTo(nullptr, folder_, FALSE, Wide(site).c_str()));
  ASSERT_TRUE(FinishFileOperations());
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"day one.jpg -> day_one.jpg", L"harbour's.jpg -> harbour_s.jpg"}));
  EXPECT_EQ(kelvo::test::ReadFileBytes(site / "day_one.jpg"), kelvo::test::ReadFileBytes(source / "day one.jpg"));
  EXPECT_TRUE(fs::exists(site / "harbour's.jpg")) << "the unchanged name is kept";
  EXPECT_TRUE(fs::exists(site / "plain.jpg")) << "a web-safe name asks nothing";
  EXPECT_FALSE(fs::exists(site / "day one.jpg"));
  KbaDeleteRegKeyW(nullptr, nullptr);
}

TEST_F(ItemOperationsTest, AFileTheDesktopTrashedIsRestoredByMovingItOutOfTheTrashFolder) {
  const fs::path photo = root_ / "a.jpg";
  const std::string bytes = kelvo::test::ReadFileBytes(photo);
  // The desktop's own tool does the trashing, so the entry is one that this program did not
  // create.
  const kelvo::test::RunResult trashed = kelvo::test::RunProgram("/usr/bin/gio", {"trash", photo.string()});
  ASSERT_EQ(trashed.exit_code, 0) << trashed.err;
  ASSERT_NE(kelvo::test::RunProgram("/usr/bin/trash-list").out.find(" " + photo.string() + "\n"), std::string::npos);

  // The trash's files folder, opened in the browser like any other, lists the entry.
  const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash";
  ASSERT_TRUE(folder_.OpenPathText(0, Wide(trash / "files").c_str(), nullptr));
  ASSERT_TRUE(browser_test::WaitUntil([&] { return folder_.FindItemByFileName(L"a.jpg") != nullptr; }));
  Select({"a.jpg"});
  ASSERT_TRUE(MoveSelectionTo(nullptr, folder_, FALSE, Wide(root_).c_str()));
  ASSERT_TRUE(FinishFileOperations());
  EXPECT_EQ(kelvo::test::ReadFileBytes(photo), bytes);
  // Moving the file out must also remove its info record; otherwise the trash would go on listing
  // a file it no longer has.
  EXPECT_FALSE(fs::exists(trash / "info" / "a.jpg.trashinfo"));
  EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/trash-list").out.find(photo.string()), std::string::npos);
  // The view must lose the old entry first. Otherwise the wait after the second trashing could be
  // satisfied by it at once.
  ASSERT_TRUE(browser_test::WaitUntil([&] { return folder_.FindItemByFileName(L"a.jpg") == nullptr; }));

  // A copy out leaves the trash as it was.
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/gio", {"trash", photo.string()}).exit_code, 0);
  ASSERT_TRUE(browser_test::WaitUntil([&] { return folder_.FindItemByFileName(L"a.jpg") != nullptr; }));
  Select({"a.jpg"});
  ASSERT_TRUE(CopySelectionTo(nullptr, folder_, FALSE, Wide(root_).c_str()));
  ASSERT_TRUE(FinishFileOperations());
  EXPECT_EQ(kelvo::test::ReadFileBytes(photo), bytes);
  // After a copy the entry is still listed, in contrast to the move above.
  EXPECT_NE(kelvo::test::RunProgram("/usr/bin/trash-list").out.find(" " + photo.string() + "\n"), std::string::npos);
}

// A selection holding the home folder is refused whole, in the trash and permanently.
TEST_F(ItemOperationsTest, ADeleteOfASelectionHoldingTheHomeFolderDeletesNothing) {
  fs::create_directory(root_ / "home");
  // The fixture's four items and the new folder make 5; selecting before the view shows "home"
  // would miss it.
  ASSERT_TRUE(browser_test::WaitUntil([&] { return Count() == 5; }));
  // Kept as a string because the pointer from getenv may no longer be valid once setenv changes
  // the variable.
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", (root_ / "home").c_str(), 1);
  // An ordinary photo is selected along with the home folder, so the test can tell a whole refusal
  // from one that merely skips the folder.
  Select({"a.jpg", "home"});
  EXPECT_TRUE(DeleteSelection(nullptr, folder_, TRUE, FALSE)) << "the enabling only asks for a selection";
  EXPECT_FALSE(DeleteSelection(nullptr, folder_, FALSE, FALSE));
  EXPECT_FALSE(DeleteSelection(nullptr, folder_, FALSE, TRUE));
  // Restored before the file checks. The EXPECT macros above do not leave the function, so this
  // line is reached even when one of them fails.
  setenv("HOME", savedHome.c_str(), 1);
  EXPECT_TRUE(fs::exists(root_ / "a.jpg"));
  EXPECT_TRUE(fs::is_directory(root_ / "home"));
}

TEST_F(ItemOperationsTest, RenamesTheFocusedItemAndAsksAgainAfterARefusal) {
  Select({"a.jpg"});
  // Starts as true so that the false checked below proves the call wrote to it.
  bool retry = true;
  EXPECT_TRUE(RenameFocused(nullptr, folder_, L"sunset.jpg", &retry));
  EXPECT_FALSE(retry);
  EXPECT_TRUE(fs::exists(root_ / "sunset.jpg"));
  wchar_t focused[MAX_PATH] = {};
  ASSERT_TRUE(folder_.GetFocusedFilePath(focused, MAX_PATH));
  EXPECT_EQ(focused, Wide(root_ / "sunset.jpg")) << "the renamed item keeps the focus";
  // One name is taken, one is a directory reference and one contains a separator; each is refused
  // and asks for another try.
  for (const wchar_t* refused : {L"b.jpg", L"..", L"a/b.jpg"}) {
    EXPECT_FALSE(RenameFocused(nullptr, folder_, refused, &retry));
    EXPECT_TRUE(retry) << kp::WideToUtf8(refused);
  }
  EXPECT_TRUE(fs::exists(root_ / "sunset.jpg"));
}

TEST_F(ItemOperationsTest, NewFoldersTakeTheFirstFreeNameAndAreFocused) {
  std::wstring made;
  ASSERT_TRUE(CreateNewFolder(nullptr, folder_, FALSE, kNewPlainFolder, &made));
  // The expected name is loaded from the same resource text, so the test does not depend on the
  // language in use.
  const std::wstring base = LoadText(IDS_NEW_FOLDER_NAME);
  ASSERT_FALSE(base.empty());
  EXPECT_EQ(made, Wide(root_ / base));
  ASSERT_TRUE(CreateNewFolder(nullptr, folder_, FALSE, kNewPlainFolder, &made));
  // The first folder already took the plain name, so the second gets " (1)" added.
  EXPECT_EQ(made, Wide(root_) + L"/" + base + L" (1)");
  EXPECT_TRUE(fs::is_directory(root_ / kp::WideToUtf8(base + L" (1)")));
  // Four fixture items and two new folders make 6. Both conditions are awaited because the focus
  // is read right after.
  ASSERT_TRUE(browser_test::WaitUntil([&] { return folder_.GetFocusItem() != nullptr && Count() == 6; }));
  wchar_t focused[MAX_PATH] = {};
  ASSERT_TRUE(folder_.GetFocusedFilePath(focused, MAX_PATH));
  EXPECT_EQ(focused, made);
}

TEST_F(ItemOperationsTest, OpensFilesWithTheDesktopsOpenerAndFoldersInThisBrowser) {
  // The opener writes the path of each file it is asked to open into this record, one per line.
  const fs::path record = InstallOpener();
  const struct {
    // In the rows, opens says whether a line must appear in the record. A check-only call succeeds
    // without one, and the indexes 12 and -1 lie just outside the verb table, so they answer S_OK
    // and open nothing. Open-as gives 1 for both items, but for different reasons: "sub" is not a
    // file, and a.jpg meets a verb without an opener.
    const char* name;
    int verb;
    BOOL checkOnly;
    HRESULT result;
    bool opens;
  } verbs[] = {
      {"a.jpg", kItemVerbDefault, TRUE, S_OK, false}, {"a.jpg", kItemVerbDefault, FALSE, S_OK, true},
      {"b.jpg", kItemVerbOpen, FALSE, S_OK, true},    {"a.jpg", kItemVerbProperties, TRUE, 1, false},
      {"a.jpg", kItemVerbProperties, FALSE, 1, false}, {"a.jpg", kItemVerbOpenAs, FALSE, 1, false},
      {"sub", kItemVerbOpenAs, TRUE, 1, false},       {"a.jpg", kItemVerbRunAs, FALSE, 1, false},
      {"a.jpg", 12, FALSE, S_OK, false},              {"a.jpg", -1, FALSE, S_OK, false},
  };
  std::string expected;
  for (const auto& v : verbs) {
    const kp::ComPtr<IKdaItem> item = Item(v.name);
    ASSERT_TRUE(item) << v.name;
    EXPECT_EQ(ExecuteItemVerb(nullptr, item.Get(), v.verb, v.checkOnly, this), v.result) << v.name << " " << v.verb;
    if (v.opens) expected += (root_ / v.name).string() + "\n";
    // The opener's line may arrive after the call returns, so each row waits for its line before
    // the next starts, which keeps the order fixed. Rows that open nothing pass at once; a stray
    // line from them is caught by the exact comparison after the loop.
    ASSERT_TRUE(browser_test::WaitUntil([&] { return Lines(record).size() >= expected.size(); }));
  }
  EXPECT_EQ(Lines(record), expected);
  EXPECT_EQ(ShowShellContextMenu(nullptr, Wide(root_).c_str(), nullptr, 0, POINT{}), E_NOTIMPL);

  // Opening items: a file goes to the opener, a folder opens here, a folder with file-only not.
  Select({"c.png"});
  EXPECT_TRUE(OpenFocusedItem(nullptr, folder_, TRUE, FALSE));
  expected += (root_ / "c.png").string() + "\n";
  ASSERT_TRUE(browser_test::WaitUntil([&] { return Lines(record) == expected; })) << Lines(record);
  Select({"sub"});
  EXPECT_FALSE(OpenFocusedItem(nullptr, folder_, TRUE, FALSE));
  // The refused open must leave the browser where it was, which the next call then changes to
  // "sub".
  EXPECT_EQ(folder_.GetFolderText(), Wide(root_));
  EXPECT_TRUE(OpenFocusedItem(nullptr, folder_, FALSE, FALSE));
  EXPECT_EQ(folder_.GetFolderText(), Wide(root_ / "sub"));

  // Without an opener the open fails with an error and nothing else runs.
  setenv("PATH", "/nonexistent", 1);
  // The view now shows "sub", so Item could not find a.jpg; the item is made straight from its
  // path instead.
  IKdaItem* again = KdaCreateShellItem(context_, Wide(root_ / "a.jpg").c_str(), 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ExecuteItemVerb(nullptr, again, kItemVerbOpen, FALSE, this), E_FAIL);
  EXPECT_FALSE(ShellExecuteItem(nullptr, again, kItemVerbOpen, FALSE, this));
  // This is a plain pointer, not a ComPtr, so its reference has to be given back by hand.
  again->Release();
}

TEST_F(ItemOperationsTest, TheSelectedPhotosPictureIsCopiedToTheClipboard) {
  // The sides differ, so a picture with width and height exchanged would fail the checks.
  browser_test::MakePhoto(root_ / "wide.jpg", "120x40");
  // The bytes begin like a JPEG but hold no picture, so the name and the first bytes look right
  // and only decoding can fail. The explicit length 16 is 4 marker bytes plus 12 characters of
  // text.
  kelvo::test::WriteFileBytes(root_ / "broken.jpg", std::string("\xff\xd8\xff\xe0 not a photo", 16));
  // Four fixture items and the two files just written make 6.
  ASSERT_TRUE(browser_test::WaitUntil([&] { return Count() == 6; }));
  Select({"wide.jpg"});
  ASSERT_TRUE(CopyFocusedImage(folder_, FALSE));
  ASSERT_TRUE(OpenClipboard(nullptr));
  const HANDLE data = GetClipboardData(CF_DIB);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(data));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->biWidth, 120);
  // A DIB height is negative when its rows run from top to bottom, so only its size is compared.
  EXPECT_EQ(std::abs(header->biHeight), 40);
  GlobalUnlock(data);
  CloseClipboard();

  // A photo that cannot be read leaves the clipboard as it was.
  Select({"broken.jpg"});
  // Either refusal is accepted: the check may already turn the photo down, or it may allow it and
  // the copy itself then fails.
  if (CopyFocusedImage(folder_, TRUE)) EXPECT_FALSE(CopyFocusedImage(folder_, FALSE));
  ASSERT_TRUE(OpenClipboard(nullptr));
  const auto* still = static_cast<const BITMAPINFOHEADER*>(GlobalLock(GetClipboardData(CF_DIB)));
  ASSERT_NE(still, nullptr);
  // Width 120 shows that the earlier picture is still there and was not emptied by the failed
  // copy.
  EXPECT_EQ(still->biWidth, 120);
  GlobalUnlock(GetClipboardData(CF_DIB));
  CloseClipboard();
}

}  // namespace
