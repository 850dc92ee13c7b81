// SPDX-License-Identifier: GPL-3.0-or-later
// The two folder trees with check boxes on the headless host, over a folder hierarchy made
// on disk: filling, clicks on check boxes carried to the folders below, the included flags
// and counts, the Space key, the change message and the colours and fonts of the drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "klu/controls/trees/medium_folders_tree.h"
#include "klu/controls/trees/sort_images_folders_tree.h"
#include "klu/controls/trees/tests/folder_tree_test_support.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/win/module.h"

namespace {

namespace null_host = kp::ui::null_host;
namespace fs = std::filesystem;

// Drives two check-box folder trees as a user would and compares three things: the flags in the
// folder records, the boxes and labels of the tree, and the number of change messages. The fixture
// makes the folders on disk, scans them into records and opens a parent window; a test then
// creates its tree and hands it the records with SetData. Tree items carry pointers to those
// records, so a test looks up a record by path and finds the item through it. Clicks go through
// the headless host, and its messages must be pumped before results are read.
constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;

// Photos (2 images) / 2024 (none) / Summer (3), Winter (1); Photos / 2025 (4) / Empty (none).
class FolderTrees : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    module_ = LoadLibraryW(L"KLURes.res");
    AfxSetResourceHandle(module_);
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/kelvo-folder-trees-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Photos sits one level below the temporary folder, so root_.parent_path() in TearDown names
    // the whole temporary folder.
    root_ = fs::path(pattern) / "Photos";
    MakeFolder(root_, "", 2);
    MakeFolder(root_, "2024", 0);
    MakeFolder(root_, "2024/Summer", 3);
    MakeFolder(root_, "2024/Winter", 1);
    MakeFolder(root_, "2025", 4);
    MakeFolder(root_, "2025/Empty", 0);
    // The scan is a snapshot and must follow the last MakeFolder: six folders with 2 + 3 + 1 + 4 =
    // 10 files.
    folders_ = std::make_unique<ScannedFolders>(root_);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 100, 100, 320, 300, nullptr, nullptr));
  }
  void TearDown() override {
    parent_.DestroyWindow();
    AfxSetResourceHandle(nullptr);
    if (module_) FreeLibrary(module_);
    fs::remove_all(root_.parent_path());
  }

  void Create(CTreeCtrl& tree) { ASSERT_TRUE(tree.Create(kTreeStyle, RECT{0, 0, 300, 280}, &parent_, 10)); }
  // The path must be a folder made in SetUp, because Find gives null for an unknown one and the
  // result is dereferenced. The reference stays good for the whole test, since folders_ owns the
  // records.
  FolderRecord& Record(const wchar_t* relative) { return *folders_->Find(relative); }

  HTREEITEM ItemOf(const CTreeCtrl& tree, const FolderRecord& record) const { return FindFolderItem(tree, &record); }
  // A click on an item's check box, then the posted messages.
  void ClickBox(CTreeCtrl& tree, const FolderRecord& record) {
    HTREEITEM const item = ItemOf(tree, record);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_NE(item, nullptr);
    // Opens closed parents and scrolls if needed, so that the item has a place on screen to click.
    tree.EnsureVisible(item);
    RECT label{};
    ASSERT_TRUE(tree.GetItemRect(item, &label, TRUE));
    // With label.left at 60 the image takes 44 to 60 and the click lands at x = 36, 8 pixels
    // before the image.
    POINT point{label.left - 24, (label.top + label.bottom) / 2};  // the box lies before the 16-pixel image
    ::ClientToScreen(tree.m_hWnd, &point);
    null_host::AdvanceClock(1000);  // never a double click
    null_host::Click(point);
    null_host::PumpMessages();
  }
  std::vector<int> Counts(const CFolderCheckTreeCtrl& tree) const {
    std::vector<int> counts(4);
    tree.GetCounts(&counts[0], &counts[1], &counts[2], &counts[3]);
    return counts;
  }
  // Whether some pixel of the item's label is drawn in the included blue (smoothed text mixes
  // it with the background, so a pixel that is mostly blue counts).
  bool LabelIsBlue(CTreeCtrl& tree, const FolderRecord& record) {
    ::RedrawWindow(tree.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT label{};
    if (!tree.GetItemRect(ItemOf(tree, record), &label, TRUE)) return false;
    HDC dc = ::GetDC(tree.m_hWnd);
    bool found = false;
    for (int x = label.left; x < label.right && !found; ++x) {
      for (int y = label.top; y < label.bottom && !found; ++y) {
        const COLORREF pixel = GetPixel(dc, x, y);
        // RGB(80, 80, 200) counts as blue; RGB(120, 120, 255) does not, because its red and green
        // are too high.
        found = GetBValue(pixel) >= 150 && GetRValue(pixel) < 90 && GetGValue(pixel) < 90;
      }
    }
    ::ReleaseDC(tree.m_hWnd, dc);
    return found;
  }

  // Members are destroyed from the last to the first, so the host outlives the parent window and
  // the records.
  null_host::Scope host_;
  HMODULE module_ = nullptr;
  fs::path root_;
  std::unique_ptr<ScannedFolders> folders_;
  ChangeCountingParent parent_;
};

// Records and the change total carry over from step to step, so a step added in the middle shifts
// the numbers expected later.
TEST_F(FolderTrees, MediumTreeShowsEveryFolderAndCarriesAClickBelow) {
  CAddMediumFoldersTreeCtrl tree;
  Create(tree);
  tree.SetData(&folders_->data, TRUE);
  EXPECT_EQ(tree.GetCount(), 6u) << "with showAll every folder, none included yet";
  EXPECT_TRUE(tree.GetItemState(tree.GetRootItem(), TVIS_EXPANDED));
  EXPECT_EQ(Counts(tree), (std::vector<int>{10, 0, 6, 0}));
  EXPECT_EQ(parent_.changes, 0) << "filling tells nothing";
  int image = -1, selected = -1;
  ASSERT_TRUE(tree.GetItemImage(ItemOf(tree, Record(L"2025")), image, selected));
  EXPECT_EQ(image, 1) << "a folder with files";

  ClickBox(tree, Record(L"2024"));
  EXPECT_TRUE(Record(L"2024").checked);
  EXPECT_TRUE(Record(L"2024/Summer").checked) << "recursive by default";
  EXPECT_TRUE(tree.GetCheck(ItemOf(tree, Record(L"2024/Winter"))));
  EXPECT_TRUE(Record(L"").included) << "a parent of an included folder";
  EXPECT_FALSE(Record(L"2025").included);
  EXPECT_EQ(tree.GetSelectedItem(), ItemOf(tree, Record(L"2024")));
  // Summer's 3 files and Winter's 1 make 4 checked files. The 4 included folders are Photos, 2024,
  // Summer and Winter.
  EXPECT_EQ(Counts(tree), (std::vector<int>{10, 4, 6, 4}));
  EXPECT_EQ(folders_->data.checkedFiles, 4);
  EXPECT_EQ(folders_->data.includedFolders, 4);
  EXPECT_EQ(parent_.changes, 1);

  // From here a click changes one folder only: 2025 becomes included through its sub-folder while
  // its own check stays off.
  tree.SetRecursive(FALSE);
  ClickBox(tree, Record(L"2025/Empty"));
  EXPECT_TRUE(Record(L"2025/Empty").checked);
  EXPECT_FALSE(Record(L"2025").checked) << "alone without recursion";
  EXPECT_TRUE(Record(L"2025").included);
  EXPECT_EQ(parent_.changes, 2);

  RECT label{};
  ASSERT_TRUE(tree.GetItemRect(ItemOf(tree, Record(L"2025")), &label, TRUE));
  POINT box{label.left - 24, (label.top + label.bottom) / 2};
  ::ClientToScreen(tree.m_hWnd, &box);
  // Moves the clock on so that the earlier click on Empty cannot pair with the first press of this
  // double click.
  null_host::AdvanceClock(1000);
  null_host::DoubleClick(box);
  null_host::PumpMessages();
  EXPECT_EQ(Record(L"2025").checked, tree.GetCheck(ItemOf(tree, Record(L"2025"))))
      << "a double click on a box keeps the folder and its box together";
  // The total rises from 2 to 4, so both presses of the double click were taken as changes.
  EXPECT_EQ(parent_.changes, 4);

  // Keys go to the focused window, so without this the Space check would not reach the tree.
  tree.SetFocus();
  HTREEITEM const selectedItem = tree.GetSelectedItem();
  const BOOL before = tree.GetCheck(selectedItem);
  null_host::PressKey(VK_SPACE);
  null_host::PumpMessages();
  EXPECT_EQ(tree.GetCheck(selectedItem), before) << "Space toggles nothing";
  EXPECT_EQ(parent_.changes, 4);
}

TEST_F(FolderTrees, MediumTreeFilesOnlyAndTheRootThatStaysIncluded) {
  CAddMediumFoldersTreeCtrl tree;
  Create(tree);
  tree.SetFilesOnly(TRUE);
  tree.SetData(&folders_->data, TRUE);
  ClickBox(tree, Record(L"2024"));
  EXPECT_FALSE(Record(L"2024").checked) << "no files: it cannot be checked";
  EXPECT_FALSE(tree.GetCheck(ItemOf(tree, Record(L"2024")))) << "its box shows it";
  EXPECT_TRUE(Record(L"2024/Summer").checked) << "its folders with files still are";
  EXPECT_TRUE(Record(L"2024").included);

  tree.CheckAll();
  null_host::PumpMessages();
  // 2024 holds no files but is still included through Summer and Winter, so 5 of the 6 folders
  // take part.
  EXPECT_EQ(Counts(tree), (std::vector<int>{10, 10, 6, 5})) << "all but the empty folder";
  tree.UncheckAll();
  null_host::PumpMessages();
  EXPECT_EQ(Counts(tree), (std::vector<int>{10, 0, 6, 1}));
  EXPECT_TRUE(Record(L"").included) << "the root always takes part";
  EXPECT_TRUE(LabelIsBlue(tree, Record(L""))) << "so it is drawn in the included colour";
  EXPECT_FALSE(LabelIsBlue(tree, Record(L"2025")));
  // One message for the click, one for CheckAll and one for UncheckAll, however many folders
  // changed.
  EXPECT_EQ(parent_.changes, 3);
}

// Records the font each included item is drawn in.
class FontWatchingSortTree : public CSortImagesFoldersTreeCtrl {
 public:
  std::map<const FolderRecord*, bool> italic;

 protected:
  LRESULT OnCustomDraw(NMTVCUSTOMDRAW& draw) override {
    // The base class goes first because it chooses the item's font; read earlier, the DC would
    // still hold the font from before that choice.
    const LRESULT answer = CSortImagesFoldersTreeCtrl::OnCustomDraw(draw);
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      LOGFONTW font{};
      GetObjectW(GetCurrentObject(draw.nmcd.hdc, OBJ_FONT), sizeof font, &font);
      // The item handle leads to its record, which is the key. A later drawing overwrites the
      // entry, so the map holds the font used last.
      italic[RecordOf(reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec))] = font.lfItalic != 0;
    }
    return answer;
  }
};

TEST_F(FolderTrees, SortTreeShowsIncludedFoldersAndItalicisesPartChoices) {
  // The flags are set before SetData because this tree chooses its items by them. 2024 is included
  // but not checked, as the parent on the way to Summer and Winter.
  Record(L"").checked = Record(L"").included = TRUE;
  Record(L"2024").included = TRUE;
  Record(L"2024/Summer").checked = Record(L"2024/Summer").included = TRUE;
  Record(L"2024/Winter").checked = Record(L"2024/Winter").included = TRUE;
  FontWatchingSortTree tree;
  Create(tree);
  tree.SetData(&folders_->data);
  EXPECT_EQ(tree.GetCount(), 4u) << "2025 and below take no part and are not shown";
  // Checked files are 2 + 3 + 1 = 6, in three checked folders. The total of 10 still contains the
  // 4 files of 2025, which has no item.
  EXPECT_EQ(Counts(tree), (std::vector<int>{10, 6, 4, 3}));
  EXPECT_EQ(folders_->data.checkedFiles, 6);

  ClickBox(tree, Record(L"2024/Winter"));
  EXPECT_FALSE(Record(L"2024/Winter").included) << "unchecked without folders below";
  EXPECT_TRUE(Record(L"2024").included) << "Summer still takes part";
  ClickBox(tree, Record(L"2024"));  // checks 2024 and both below
  EXPECT_TRUE(Record(L"2024/Winter").checked);
  ClickBox(tree, Record(L"2024"));  // and unchecks them
  EXPECT_FALSE(Record(L"2024/Summer").checked);
  EXPECT_FALSE(Record(L"2024/Summer").included) << "unchecking clears the included flags below";
  EXPECT_FALSE(Record(L"2024").included);
  EXPECT_EQ(Counts(tree), (std::vector<int>{10, 2, 4, 1}));
  EXPECT_FALSE(LabelIsBlue(tree, Record(L"2024"))) << "not included: default colours";
  // LabelIsBlue has just redrawn the tree, so the map is up to date. An item that was not drawn
  // would also read as false here.
  EXPECT_FALSE(tree.italic[&Record(L"2024")]);
  EXPECT_TRUE(LabelIsBlue(tree, Record(L"")));
  EXPECT_TRUE(tree.italic[&Record(L"")]) << "a checked folder with an unchecked sub-folder";

  tree.CheckAll();
  null_host::PumpMessages();
  ::RedrawWindow(tree.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(tree.italic[&Record(L"2024/Summer")]) << "checked, with images, nothing below";
  EXPECT_TRUE(tree.italic[&Record(L"2024")]) << "holds no images";
  tree.UncheckAll();
  null_host::PumpMessages();
  EXPECT_EQ(Counts(tree)[1], 0) << "no image checked: the wizard cannot finish";
  // Three clicks, CheckAll and UncheckAll.
  EXPECT_EQ(parent_.changes, 5);
}

}  // namespace
