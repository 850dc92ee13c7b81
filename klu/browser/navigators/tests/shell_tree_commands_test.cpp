// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree's commands, renaming and drag and drop on the headless host over real folders:
// which commands each kind of item offers, what deleting and new folders do on disk, how a
// rename keeps the selection, and how a drag hovering over the tree opens folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/drop/tests/drop_data.h"
#include "klu/browser/navigators/shell_tree_drop.h"
#include "klu/browser/navigators/tests/shell_navigator_fixture.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/dialogs/delete/delete_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/menu.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using namespace shell_tree_test;

// Every test here starts with the tree rooted at the scratch root in mode 3, so ChildNamed can
// find the folders made by the base fixture. The helpers look at the tree from outside: command
// states through a menu, the rename edit through its window text, item positions as screen points
// and the trash through a separate program.
class ShellTreeCommandsTest : public ShellNavigatorTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first: it creates the tree window, makes the folders on disk and
    // names root_ as the pictures folder, which is where mode 3 roots the tree.
    ShellNavigatorTest::SetUp();
    coordinator_.SetCacheEnabled(TRUE);
    ASSERT_TRUE(tree_.SetRoot(3));
  }

  // Whether the tree's update handler enables the command, asked through a menu as the context
  // menu asks.
  bool Enabled(UINT id) {
    const HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, id, L"command");
    UpdateMenuCommands(menu, tree_.GetSafeHwnd());
    // The item was appended enabled, so a grey or disabled state here comes from the update.
    // Either flag counts as not enabled.
    const bool enabled = !(GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
    DestroyMenu(menu);
    return enabled;
  }
  std::wstring EditText() {
    CEdit* edit = tree_.GetEditControl();
    // Without an open edit the text is empty, so a comparison with an expected name fails instead
    // of reading through a null pointer.
    if (!edit) return {};
    wchar_t text[MAX_PATH] = {};
    ::GetWindowTextW(edit->GetSafeHwnd(), text, MAX_PATH);
    return text;
  }
  // Takes the centre of the item's label and converts it from client to screen coordinates, which
  // context menu messages and drop targets work in. The result of GetItemRect is not checked, so
  // the item must be one that is shown, with its parents expanded.
  POINTL ScreenPointOf(HTREEITEM item) {
    RECT label{};
    tree_.GetItemRect(item, &label, TRUE);
    POINT point{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    tree_.ClientToScreen(&point);
    return POINTL{point.x, point.y};
  }
  static bool InTrash(const fs::path& path) {
    const std::string listed = kelvo::test::RunProgram("/usr/bin/trash-list").out;
    // The space before the path and the line end after it make the whole path match: a listed
    // ".../beta2" does not count as ".../beta". If the program prints nothing, the answer is
    // false.
    return listed.find(" " + path.string() + "\n") != std::string::npos;
  }
};

TEST_F(ShellTreeCommandsTest, EachKindOfItemOffersItsCommands) {
  // The root, an ordinary folder and a folder of the offline archive (mode 5).
  struct Case {
    UINT id;
    bool root, folder, archive;
  };
  const Case cases[] = {
      {10416, true, true, false},   // new folder
      {10386, false, true, true},   // copy
      {10391, false, true, false},  // cut
      {10420, true, true, false},   // paste
      {10387, false, true, true},   // copy to
      {10412, false, true, false},  // move to
      {10434, false, true, true},   // rename
      {10393, false, true, false},  // delete
      {10394, false, true, false},  // delete for good
      {10355, false, true, true},   // add to favourites
      {10390, true, true, false},   // customise
      {10419, true, true, true},    // open
      {10424, false, false, false}, // properties: the desktop has none
      {10438, false, false, false}, // the shell's own menu: the desktop has none
      {10371, true, true, false},   // add to the catalogue
  };
  // The clipboard is filled before the table is checked, so that paste has a folder to offer on
  // the root and on a folder. It stays filled for the archive item, where paste is expected to be
  // off all the same.
  tree_.Select(ChildNamed(tree_.GetRootItem(), L"beta"), TVGN_CARET);
  ASSERT_TRUE(tree_.CopyToClipboard());
  // The member pointer picks the column of the table to compare with. A failed assertion inside
  // the lambda leaves just the lambda, so the kinds after it are still checked.
  const auto check = [&](const char* kind, HTREEITEM target, bool Case::*expected) {
    SCOPED_TRACE(kind);
    ASSERT_NE(target, nullptr);
    tree_.Select(target, TVGN_CARET);
    for (const Case& c : cases) EXPECT_EQ(Enabled(c.id), c.*expected) << c.id;
  };
  check("root", tree_.GetRootItem(), &Case::root);
  check("folder", ChildNamed(tree_.GetRootItem(), L"beta"), &Case::folder);
  // Setting a new root replaces the tree's items, so the archive item is looked up afterwards. The
  // "disc" folder was made in the offline archive by the base set-up.
  ASSERT_TRUE(tree_.SetRoot(CKluNavigatorShell::kArchiveMode));
  check("archive", ChildNamed(tree_.GetRootItem(), L"disc"), &Case::archive);
}

TEST_F(ShellTreeCommandsTest, TheDropHighlightIsTheTargetBeforeTheSelection) {
  const HTREEITEM root = tree_.GetRootItem();
  const HTREEITEM beta = ChildNamed(root, L"beta");
  tree_.Select(beta, TVGN_CARET);
  EXPECT_EQ(tree_.GetTargetItem(), beta);
  // The caret stays on beta, for which delete is enabled. Delete being off below therefore shows
  // that the command looks at the highlighted root and not at the selection.
  tree_.SelectDropTarget(root);
  EXPECT_EQ(tree_.GetTargetItem(), root);
  EXPECT_FALSE(Enabled(10393)) << "the root under the highlight cannot be deleted";
  tree_.SelectDropTarget(nullptr);
  tree_.Select(nullptr, TVGN_CARET);
  EXPECT_EQ(tree_.GetTargetItem(), nullptr);
  // New folder is enabled on both the root and an ordinary folder, so with neither a highlight nor
  // a selection it is the lack of a target that turns it off.
  EXPECT_FALSE(Enabled(10416));
}

TEST_F(ShellTreeCommandsTest, TheContextMenuActsOnTheItemItOpensOn) {
  const HTREEITEM beta = ChildNamed(tree_.GetRootItem(), L"beta");
  const HTREEITEM gamma = ChildNamed(tree_.GetRootItem(), L"gamma");
  const POINTL betaLabel = ScreenPointOf(beta), gammaLabel = ScreenPointOf(gamma);
  struct Case {
    const char* what;
    HTREEITEM selected;
    POINT sent;                // the message's point; (-1, -1) from the keyboard
    POINT opened;              // where the menu opens
    HTREEITEM target;          // the item the commands act on while it is open
  };
  const Case cases[] = {
      {"keyboard without a selection", nullptr, {-1, -1}, {-1, -1}, nullptr},
      {"keyboard on the selection", beta, {-1, -1}, {betaLabel.x, betaLabel.y}, beta},
      {"mouse on another item", beta, {gammaLabel.x, gammaLabel.y}, {gammaLabel.x, gammaLabel.y}, gamma},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree_.Select(c.selected, TVGN_CARET);
    // Null is a valid result in the first case, so the variable starts with a value that no case
    // expects. If the idle callback did not run, the comparison would fail.
    HTREEITEM targetWhileOpen = reinterpret_cast<HTREEITEM>(-1);
    // The callback is queued before the message is sent, because the target must be read while the
    // menu is still open, inside SendMessage. Escape then closes the menu without choosing a
    // command.
    kp::ui::null_host::WhenIdle([&] {
      targetWhileOpen = tree_.GetTargetItem();
      kp::ui::null_host::PressKey(VK_ESCAPE);
    });
    // Each coordinate is packed into 16 bits, so (-1, -1) becomes two words of 0xFFFF, which is
    // how WM_CONTEXTMENU marks a menu asked for from the keyboard.
    tree_.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree_.GetSafeHwnd()),
                      MAKELPARAM(static_cast<SHORT>(c.sent.x), static_cast<SHORT>(c.sent.y)));
    EXPECT_EQ(tree_.ContextMenuPoint().x, c.opened.x);
    EXPECT_EQ(tree_.ContextMenuPoint().y, c.opened.y);
    EXPECT_EQ(targetWhileOpen, c.target);
    EXPECT_EQ(tree_.GetDropHilightItem(), nullptr) << "the menu's highlight ends with it";
    EXPECT_EQ(tree_.GetSelectedItem(), c.selected);
  }
}

TEST_F(ShellTreeCommandsTest, AFolderCopiedOrCutPastesIntoTheTarget) {
  struct Case {
    const char* folder;  // under the root, put on the clipboard
    bool cut;
  };
  for (const Case& c : {Case{"alpha/inner", false}, Case{"gamma/only", true}}) {
    SCOPED_TRACE(c.folder);
    const fs::path source = root_ / c.folder, pasted = root_ / "beta" / source.filename();
    // These folders lie two levels down, so they are found through ItemOf, which walks the tree
    // and makes the nodes on the way; ChildNamed sees just the items already inserted.
    tree_.Select(ItemOf(c.folder), TVGN_CARET);
    ASSERT_TRUE(c.cut ? tree_.CutToClipboard() : tree_.CopyToClipboard());
    tree_.Select(ChildNamed(tree_.GetRootItem(), L"beta"), TVGN_CARET);
    ASSERT_TRUE(tree_.PasteFromClipboard(false));
    EXPECT_TRUE(DeliverUntil(root_, [&] {
      kp::ui::null_host::PumpMessages();
      // The second test covers both cases: after a copy the source must still exist (true !=
      // false), after a cut it must be gone (false != true). Messages are pumped on each round so
      // that pending work of the paste can go on.
      return fs::is_directory(pasted) && fs::exists(source) != c.cut;
    }));
  }
  EXPECT_TRUE(fs::is_directory(root_ / "beta" / "inner" / "deep")) << "a copy takes the folder's contents";
}

TEST_F(ShellTreeCommandsTest, DeletingAFolderPutsItInTheTrashAndDropsItsItemAtOnce) {
  const HTREEITEM beta = ChildNamed(tree_.GetRootItem(), L"beta");
  tree_.Select(beta, TVGN_CARET);
  // The dialog runs inside DeleteItem, so the press of its delete button has to be queued before
  // the call.
  kp::ui::null_host::WhenIdle([] { Press(::GetActiveWindow(), CFileDeleteDlg::kDeleteId); });
  ASSERT_TRUE(tree_.DeleteItem(false, false));
  EXPECT_FALSE(fs::exists(root_ / "beta"));
  EXPECT_TRUE(InTrash(root_ / "beta"));
  // No events are delivered between the deletion and this look, so the item must have been dropped
  // by DeleteItem itself.
  EXPECT_EQ(ChildNamed(tree_.GetRootItem(), L"beta"), nullptr);
}

TEST_F(ShellTreeCommandsTest, TheHomeFolderIsNeverDeleted) {
  const char* home = std::getenv("HOME");
  ASSERT_TRUE(home && fs::is_directory(home));
  // Mode 3 shows what lies under the scratch root, and the home folder need not be there, so the
  // tree is rooted at the computer instead.
  ASSERT_TRUE(tree_.SetRoot(CKluNavigatorShell::kComputerMode));
  const HTREEITEM item = tree_.FindItemOfPath(PathOf(home).Get());
  ASSERT_NE(item, nullptr);
  tree_.Select(item, TVGN_CARET);
  // The delete dialog would show only if the folder were about to go.
  bool asked = false;
  // An active window other than the main one means that the dialog came up. It is cancelled, so
  // that even a failing run does not go on to delete the real home folder.
  kp::ui::null_host::WhenIdle([&] {
    if (const HWND dialog = ::GetActiveWindow(); dialog && dialog != main_) {
      asked = true;
      Press(dialog, CFileDeleteDlg::kCancelId);
    }
  });
  EXPECT_FALSE(tree_.DeleteItem(false, true));
  EXPECT_FALSE(asked);
  EXPECT_TRUE(fs::is_directory(home));
}

TEST_F(ShellTreeCommandsTest, NewFoldersGetFreeNamesAndOpenForTheirName) {
  const HTREEITEM empty = ChildNamed(tree_.GetRootItem(), L"empty");
  const std::wstring names[] = {L"New Folder", L"New Folder (1)"};
  for (const std::wstring& name : names) {
    SCOPED_TRACE(kp::WideToUtf8(name));
    // The target is set back to "empty" on each round, so the second folder is made beside the
    // first. As "New Folder" is then taken, the second one gets "New Folder (1)".
    tree_.Select(empty, TVGN_CARET);
    ASSERT_TRUE(tree_.CreateNewFolder(false));
    EXPECT_TRUE(fs::is_directory(root_ / "empty" / kp::WideToUtf8(name)));
    EXPECT_TRUE(tree_.IsEditing());
    EXPECT_EQ(EditText(), name);
    // TRUE cancels the edit. The folder is already on disk under its free name, so cancelling
    // leaves it there, as the listing below confirms.
    tree_.EndEditLabelNow(TRUE);
    EXPECT_FALSE(tree_.IsEditing());
  }
  EXPECT_EQ(ListedByFind(root_ / "empty"), (std::vector<std::wstring>{L"New Folder", L"New Folder (1)"}));
}

TEST_F(ShellTreeCommandsTest, ARenameOfTheSelectedFolderKeepsItSelected) {
  struct Case {
    const char* what;
    bool cancel;
    const char* kept;  // the folder on disk afterwards
  };
  for (const Case& c : {Case{"accepted", false, "renamed"}, Case{"cancelled", true, "beta"}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(tree_.SetRoot(3));
    const HTREEITEM beta = ChildNamed(tree_.GetRootItem(), L"beta");
    tree_.Select(beta, TVGN_CARET);
    ASSERT_TRUE(tree_.BeginRename(beta, false));
    // Typed into the edit, which the key that ends the edit reaches first.
    ASSERT_EQ(::GetFocus(), tree_.GetEditControl()->GetSafeHwnd());
    kp::ui::null_host::TypeText(L"renamed");
    kp::ui::null_host::PressKey(c.cancel ? VK_ESCAPE : VK_RETURN);
    EXPECT_FALSE(tree_.IsEditing());
    const std::wstring kept = kp::Utf8ToWide(c.kept);
    // The selected item is asked for again on every round, because the tree may learn of the new
    // name through folder events and the old item handle need not outlive them.
    EXPECT_TRUE(DeliverUntil(root_, [&] { return tree_.GetItemText(tree_.GetSelectedItem()) == kept.c_str(); }));
    EXPECT_TRUE(fs::is_directory(root_ / c.kept));
    // The other name must be absent: "beta" after an accepted rename, "renamed" after a cancelled
    // one.
    EXPECT_FALSE(fs::exists(root_ / (c.cancel ? "renamed" : "beta")));
    kp::ComPtr<IKluPath> selected;
    ASSERT_EQ(tree_.GetItemPath(tree_.GetSelectedItem(), selected.Put()), S_OK);
    EXPECT_TRUE(SamePath(selected.Get(), PathOf(root_ / c.kept).Get()));
    ASSERT_FALSE(host_.told.empty());
    EXPECT_TRUE(SamePath(host_.told.back().Get(), selected.Get())) << "the host follows the folder";
    // The cancelled case starts from "beta" again, so the folder gets its old name back before the
    // next round sets the root afresh.
    if (!c.cancel) fs::rename(root_ / "renamed", root_ / "beta");
  }
}

TEST_F(ShellTreeCommandsTest, AFolderADragRestsOnOpensAfterTheHoverTime) {
  const fs::path dragged = root_ / "dragged.txt";
  kelvo::test::WriteFileBytes(dragged, "file");
  const kp::ComPtr<IDataObject> data = FileData({dragged});
  const HTREEITEM alpha = ChildNamed(tree_.GetRootItem(), L"alpha");
  const HTREEITEM gamma = ChildNamed(tree_.GetRootItem(), L"gamma");
  struct Step {
    HTREEITEM over;
    uint32_t waited;  // milliseconds since the step before
    bool alphaOpen, gammaOpen;
  };
  // The time counts from when the drag came onto the folder. Gamma is left after 500 ms and starts
  // again from zero on return: at 800 ms it is still closed, at 801 it opens. Alpha then needs its
  // own 801 ms, and gamma stays open after the drag has left it.
  const Step steps[] = {
      {gamma, 0, false, false},    {alpha, 500, false, false},  // moving on restarts the time
      {gamma, 500, false, false},  {gamma, 800, false, false},  // 800 ms are not enough
      {gamma, 1, false, true},     {alpha, 0, false, true},     {alpha, 801, true, true},
  };
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(tree_.DropTarget()->DragEnter(data.Get(), 0, ScreenPointOf(gamma), &effect), S_OK);
  for (const Step& step : steps) {
    // The clock moves before DragOver, so the wait has already passed when the tree looks at the
    // time.
    kp::ui::null_host::AdvanceClock(step.waited);
    // The effect is both input and output: the call before has overwritten it with its answer, so
    // the allowed effects are set again for each call.
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // The point is worked out anew for each step, since a folder that opens moves the items below
    // it.
    tree_.DropTarget()->DragOver(0, ScreenPointOf(step.over), &effect);
    EXPECT_EQ(IsExpanded(alpha), step.alphaOpen);
    EXPECT_EQ(IsExpanded(gamma), step.gammaOpen);
    EXPECT_EQ(tree_.GetDropHilightItem(), step.over) << "the hovered folder is highlighted";
  }
  tree_.DropTarget()->DragLeave();
}

TEST_F(ShellTreeCommandsTest, FilesDroppedOnEmptySpaceAreNotTaken) {
  // The file starts in beta and not in the root, so that a drop wrongly taken by the root would
  // show up as a new file there.
  const fs::path dragged = root_ / "beta" / "dragged.txt";
  kelvo::test::WriteFileBytes(dragged, "file");
  const kp::ComPtr<IDataObject> data = FileData({dragged});
  // The tree is 300 by 500, so this point is inside the window but below its few rows, where there
  // is no item.
  POINT below{150, 450};
  tree_.ClientToScreen(&below);
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  tree_.DropTarget()->DragEnter(data.Get(), 0, POINTL{below.x, below.y}, &effect);
  // The scroll bit may be set beside the actual effect, so it is masked out before the comparison.
  EXPECT_EQ(effect & ~DROPEFFECT_SCROLL, DROPEFFECT_NONE);
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  tree_.DropTarget()->Drop(data.Get(), 0, POINTL{below.x, below.y}, &effect);
  EXPECT_EQ(effect & ~DROPEFFECT_SCROLL, DROPEFFECT_NONE);
  EXPECT_TRUE(fs::exists(dragged));
  EXPECT_FALSE(fs::exists(root_ / "dragged.txt"));
}

}  // namespace
