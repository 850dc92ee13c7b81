// SPDX-License-Identifier: GPL-3.0-or-later
// The keywords page on a real sheet, over photos that ImageMagick makes and exiftool tags and a
// keywords.xml the test writes: the photo's keywords shown once whatever their case and greyed
// in the tree, assigning, pasting and removing, a new tree keyword, the modified rule, and what
// a save writes, as exiftool reads it back.
#include "kbadlgs/properties/keyword_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kbadlgs/properties/tests/photo_page_fixture.h"
#include "kbadlgs/res/keyword_page_ids.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

namespace {

// Top level: Places { Europe { Paris, Prague } }, Harbour.
const char kKeywordsFile[] =
    "<keywords version=\"2.0\"><hierarchy>"
    "<keyword name=\"Places\" category=\"yes\"><keyword name=\"Europe\" category=\"yes\">"
    "<keyword name=\"Prague\" category=\"no\"/><keyword name=\"Paris\" category=\"no\"/></keyword></keyword>"
    "<keyword name=\"Harbour\" category=\"no\"/>"
    "</hierarchy></keywords>";

// An ASSERT here returns from PutText alone, so the calling test goes on after a failed open and
// shows the failure again in its own row checks.
void PutText(const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The size counts the ending null that CF_UNICODETEXT text must carry: L"paris" takes six
  // characters, not five.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(block), text.c_str(), bytes);
  GlobalUnlock(block);
  // Once this succeeds the clipboard owns the block, which is why nothing here frees it.
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

// Holds one page in a real sheet whose window lives from SetUp to TearDown, so a test can load a
// photo, press buttons by message and read the controls back. Tree() and Rows() work only while
// that window exists.
class KeywordPage : public PhotoPageTest {
 protected:
  void SetUp() override {
    PhotoPageTest::SetUp();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(0, 0, 100, 0);
    // The file is written before the sheet is created, because the loop below already expects a
    // filled tree.
    kelvo::test::WriteFileBytes(dir_ / "keywords.xml", kKeywordsFile);
    page_.SetPaths(dir_.wstring().c_str(), L"");
    sheet_.AddPage(&page_);
    ASSERT_TRUE(sheet_.Create());
    // Each keyword is expanded before the next is asked for, so the walk can go down into the
    // children just opened: Places, Europe, Paris, Prague, then Harbour. Greyed() walks the same
    // way and would miss keywords under a closed parent.
    for (KwgKeywordHandle node = Tree().GetNextExpandedKeyword(nullptr); node;
         node = Tree().GetNextExpandedKeyword(node))
      Tree().ExpandKeyword(node);
  }
  void TearDown() override {
    // The window goes first, while the theme manager and the base fixture are still up.
    sheet_.DestroyWindow();
    theThemeManager.Release();
    PhotoPageTest::TearDown();
  }
  CKwgKeywords& Tree() { return *page_.Tree(); }
  // Gives the rows as displayed, which is in sorted order; page_.Keywords() gives the order in
  // which a save writes them.
  std::vector<std::wstring> Rows() {
    std::vector<std::wstring> rows;
    for (int row = 0; row < page_.List().GetItemCount(); ++row)
      rows.emplace_back(page_.List().GetItemText(row, 0).GetString());
    return rows;
  }
  std::vector<std::wstring> Greyed() {
    std::vector<std::wstring> names;
    for (KwgKeywordHandle node = Tree().GetNextExpandedKeyword(nullptr); node;
         node = Tree().GetNextExpandedKeyword(node)) {
      if (Tree().IsKeywordGrayed(node)) names.emplace_back(Tree().GetKeywordName(node));
    }
    return names;
  }
  // SendMessage returns after the page has handled the command, so a test can check the result on
  // the next line.
  void Command(int id) { ::SendMessageW(page_.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Adds to the selection and does not clear rows selected earlier. Setting the state from code is
  // no mouse click, so the click notification is sent by hand for the page to bring its buttons up
  // to date.
  void SelectRows(std::initializer_list<int> rows) {
    for (const int row : rows) page_.List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    NMHDR click{page_.List().m_hWnd, IDC_KP_LIST, static_cast<UINT>(NM_CLICK)};
    ::SendMessageW(page_.m_hWnd, WM_NOTIFY, IDC_KP_LIST, reinterpret_cast<LPARAM>(&click));
  }
  bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(page_.m_hWnd, id)); }
  // Writes the page's keywords to the photo as the dialog does.
  void Save(IKdaItem* item) {
    // SaveData hands the keywords to the item and CommitChanges then puts them in the file, so
    // exiftool can see them only after both.
    ASSERT_EQ(page_.SaveData(item), 1);
    ASSERT_EQ(item->CommitChanges(), S_OK);
  }

  // Declared before the sheet, which keeps its address, so the sheet is destroyed first.
  CKeywordPP page_;
  CPropertySheet sheet_{L"Properties"};
};

TEST_F(KeywordPage, TheKeywordsShowOnceWhateverTheirCaseAndGreyedInTheTreeUntilSaved) {
  // Harbour is stored in two letter cases, and Zürich has no entry in the tree: it can be listed
  // but not greyed.
  const fs::path photo = Photo("pier.jpg", {"-XMP-dc:Subject=Paris", "-XMP-dc:Subject=Harbour",
                                            "-XMP-dc:Subject=harbour", "-XMP-dc:Subject=Zürich"});
  auto item = Item(photo);
  page_.LoadData(item.Get());
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Harbour", L"Paris", L"Zürich"})) << "sorted, one of each";
  EXPECT_EQ(Greyed(), (std::vector<std::wstring>{L"Paris", L"Harbour"}));
  // Four stored keywords became three on loading, so the page counts as modified before anyone
  // edits it.
  EXPECT_EQ(page_.IsModified(), 1) << "the stored list holds both forms";
  EXPECT_TRUE(Enabled(IDC_KP_ASSIGN));
  EXPECT_FALSE(Enabled(IDC_KP_REMOVE));
  Save(item.Get());
  // The save keeps the stored order, with Paris first, and the first of the two forms of Harbour.
  EXPECT_EQ(Exif(photo, "XMP-dc:Subject"), "Paris, Harbour, Zürich");
  page_.LoadData(Item(photo).Get());
  EXPECT_EQ(page_.IsModified(), 0);

  // Another letter case of a keyword the photo has is no change.
  SelectRows({1});
  // Row 1 of the sorted list is Paris, which the paste below brings back in lower case.
  Command(IDC_KP_REMOVE);
  PutText(L"paris");
  // Ctrl and Shift held together turn the assign command into a paste. They are released
  // afterwards, or later assign commands would paste too.
  null_host::KeyDown(VK_CONTROL);
  null_host::KeyDown(VK_SHIFT);
  Command(IDC_KP_ASSIGN);
  null_host::KeyUp(VK_SHIFT);
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Harbour", L"paris", L"Zürich"}));
  EXPECT_EQ(page_.IsModified(), 0);
}

TEST_F(KeywordPage, AssigningTakesTheSelectedTreeKeywordsThatAreNotGreyed) {
  const fs::path photo = Photo("canal.jpg", {"-XMP-dc:Subject=Paris"});
  auto item = Item(photo);
  page_.LoadData(item.Get());
  Tree().SelectKeyword(Tree().FindKeyword(L"Paris"));
  // Paris is greyed because the photo has it, so Prague is the one new keyword of the two.
  Tree().SelectKeyword(Tree().FindKeyword(L"Prague"));
  Command(IDC_KP_ASSIGN);
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Paris", L"Prague"}));
  EXPECT_EQ(Greyed(), (std::vector<std::wstring>{L"Paris", L"Prague"}));
  Command(IDC_KP_ASSIGN);
  EXPECT_EQ(Rows().size(), 2u) << "greyed keywords are not assigned again";
  // A double click in the tree is the assign command.
  Tree().DeselectAllKeywords();
  Tree().SelectKeyword(Tree().FindKeyword(L"Harbour"));
  ::SendMessageW(page_.m_hWnd, WM_COMMAND, IDC_KP_ASSIGN, reinterpret_cast<LPARAM>(Tree().m_hWnd));
  EXPECT_EQ(page_.IsModified(), 1);
  Save(item.Get());
  // Assigned keywords follow the stored ones in the order they were added, not sorted.
  EXPECT_EQ(Exif(photo, "XMP-dc:Subject"), "Paris, Prague, Harbour");
}

TEST_F(KeywordPage, PastedTextBecomesKeywordsAndRemovingEveryKeywordRemovesTheValue) {
  const fs::path photo = Photo("boats.jpg", {"-XMP-dc:Subject=Boats"});
  auto item = Item(photo);
  page_.LoadData(item.Get());
  // Semicolons and both kinds of line end separate keywords. "boats" repeats Boats in another
  // case, the 128 letters are one too many, and the gap in ";;" is empty, so these three are
  // dropped; the 127 letters just fit.
  PutText(L"Sunset;Pier\nboats\r\n" + std::wstring(128, L'x') + L";" + std::wstring(127, L'y') + L";;Gulls");
  Command(IDC_KP_ASSIGN);
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Boats"})) << "without Ctrl and Shift nothing is pasted";
  null_host::KeyDown(VK_CONTROL);
  null_host::KeyDown(VK_SHIFT);
  Command(IDC_KP_ASSIGN);
  null_host::KeyUp(VK_SHIFT);
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(page_.Keywords(),
            (std::vector<std::wstring>{L"Boats", L"Sunset", L"Pier", std::wstring(127, L'y'), L"Gulls"}));
  Save(item.Get());
  EXPECT_EQ(Exif(photo, "XMP-dc:Subject"), "Boats, Sunset, Pier, " + std::string(127, 'y') + ", Gulls");

  SelectRows({0, 1, 2, 3, 4});
  EXPECT_TRUE(Enabled(IDC_KP_REMOVE));
  Command(IDC_KP_REMOVE);
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(Enabled(IDC_KP_REMOVE));
  Save(item.Get());
  EXPECT_EQ(Exif(photo, "XMP-dc:Subject"), "");
}

TEST_F(KeywordPage, ANewKeywordGoesIntoTheTreeOnlyAndAnExistingNameIsRefused) {
  const fs::path photo = Photo("lighthouse.jpg", {});
  page_.LoadData(Item(photo).Get());
  EXPECT_FALSE(Enabled(IDC_KP_NEW));
  ::SetDlgItemTextW(page_.m_hWnd, IDC_KP_NEW_NAME, L"Lighthouse");
  EXPECT_TRUE(Enabled(IDC_KP_NEW));
  Command(IDC_KP_NEW);
  EXPECT_NE(Tree().FindKeyword(L"Lighthouse"), nullptr);
  EXPECT_TRUE(Rows().empty()) << "a new keyword is not assigned";
  EXPECT_EQ(page_.IsModified(), 0);
  EXPECT_FALSE(Enabled(IDC_KP_NEW)) << "the field was emptied";
  // The tree's file already holds the new keyword, though the page was not saved.
  EXPECT_NE(kelvo::test::ReadFileBytes(dir_ / "keywords.xml").find("Lighthouse"), std::string::npos);

  std::wstring refusal;
  // The refusal is a modal box, so the command below does not return until it is closed. The
  // answer is therefore set up first: it reads the box's text, whose control has the id 0xFFFF,
  // and posts OK.
  null_host::WhenIdle([&] {
    wchar_t text[256] = {};
    ::GetDlgItemTextW(::GetActiveWindow(), 0xFFFF, text, 256);
    refusal = text;
    ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
  });
  ::SetDlgItemTextW(page_.m_hWnd, IDC_KP_NEW_NAME, L"prague");
  Command(IDC_KP_NEW);
  EXPECT_EQ(refusal, L"A keyword of that name is already in the keyword tree.");
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(page_.m_hWnd, IDC_KP_NEW_NAME));
}

TEST_F(KeywordPage, AReadOnlyPageOffersNothingToChange) {
  const fs::path photo = Photo("locked.jpg", {"-XMP-dc:Subject=Harbour"});
  // Set before LoadData, after which the controls are expected to be disabled.
  page_.bReadOnly = TRUE;
  page_.LoadData(Item(photo).Get());
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"Harbour"}));
  EXPECT_FALSE(Enabled(IDC_KP_ASSIGN));
  EXPECT_FALSE(::IsWindowEnabled(page_.List().m_hWnd));
  EXPECT_FALSE(::IsWindowEnabled(Tree().m_hWnd));
  // Selecting from code works on a disabled list too, so Remove stays off because the page is
  // read-only and not for want of a selection.
  SelectRows({0});
  EXPECT_FALSE(Enabled(IDC_KP_REMOVE));
}

}  // namespace
