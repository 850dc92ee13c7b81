// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's keyword panel on a real folder of ImageMagick photos and a real keywords file
// in the options' data folder: the panel and its splitter laid out beside the thumbnails and
// dragged, its keywords written into the selected photo (read back with exiftool) and used as
// the browse filter through the panel's own menu commands, their enabling, its editor keeping
// the browser's hot keys away, and its categories' expansion kept with the browser's settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/keywords_file.h"
#include "kba/kim_info_files.h"
#include "kbadlgs/keyword_tree.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/dialogs/catalog_import/catalog_import_dialogs.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The control id of the edit field in the panel's edit bar.
constexpr UINT kPanelEditId = 104;

// Records what a command's update handler answers. The value starts at -1, so a command that no
// handler answers matches neither TRUE nor FALSE and fails either expectation.
class Request : public CCmdUI {
 public:
  explicit Request(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on; }
  int enabled = -1;
};

// Each test starts with three photos without keywords, an 800 x 600 browser and a panel holding
// Places with Prague below it, and Sunset at the top level.
class KeywordPanel : public BrowserWindowTest {
 protected:
  KeywordPanel() : BrowserWindowTest("Software\\KelvoKeywordPanelTest", L"KeywordPanelTestMain", "keypanel") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    fs::create_directories(root_ / "photos");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) browser_test::MakePhoto(root_ / "photos" / name, "64x48");
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    // The data folder is set before the keywords folder is asked for, since the keywords file has
    // to lie where the browser will look for it.
    coordinator_.SetDataFolder(kp::Utf8ToWide((root_ / "Data").string()).c_str());
    const std::wstring folder = coordinator_.GetKeywordsDataFolder(false);
    fs::create_directories(kp::WideToUtf8(folder));
    CKdaKeywordSet<int> set;
    CKdaKeywordSet<int>::Entry* places = nullptr;
    // Places is added as a category, and its entry comes back to serve as Prague's parent; a null
    // parent puts a keyword at the top level.
    ASSERT_EQ(set.AddKeyword(nullptr, L"Places", nullptr, nullptr, true, &places, nullptr), S_OK);
    ASSERT_EQ(set.AddKeyword(places, L"Prague", nullptr, nullptr, false, nullptr, nullptr), S_OK);
    ASSERT_EQ(set.AddKeyword(nullptr, L"Sunset", nullptr, nullptr, false, nullptr, nullptr), S_OK);
    ASSERT_TRUE(KdaWriteKeywordsFile(set, folder.c_str()));
    // The order matters: the file is on disk before the storage is refreshed, and the clock then
    // moves on so that the browser's timer comes due without real waiting.
    browser_.RefreshKeywordStorage();
    kp::ui::null_host::AdvanceClock(USER_TIMER_MINIMUM);
    panel_ = browser_.KeywordPanel();
    // A fatal failure in SetUp keeps the test body from running, so the tests use the panel
    // without checking it again.
    ASSERT_NE(panel_, nullptr);
    ASSERT_NE(panel_->GetSafeHwnd(), nullptr) << "the panel's window is made once the browser's timer comes";
  }
  bool WaitUntil(const std::function<bool()>& done) { return browser_test::WaitUntil(done, true); }
  // A child's place in the browser's client area.
  RECT Place(HWND child) {
    // GetWindowRect answers in screen coordinates; the rectangle's two corners are then mapped as
    // two points, which makes the places of different children comparable.
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, browser_.GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  HWND Splitter() { return ::GetDlgItem(browser_.GetSafeHwnd(), CKluBrowser::kKeywordSplitterId); }
  // Clears the selection first, so exactly the given keyword is chosen afterwards, or none for
  // null. A test that wants two adds the second with SelectKeyword.
  void Choose(const wchar_t* keyword) {
    panel_->DeselectAllKeywords();
    if (keyword) panel_->SelectKeyword(panel_->FindKeyword(keyword));
  }
  // A command of the panel's menu, which it hands to the browser under the browser's id.
  void PanelCommand(UINT command) { ::SendMessageW(panel_->GetSafeHwnd(), WM_COMMAND, command, 0); }
  // Asks the panel for a command's state through the command routing, without running the command.
  int PanelEnabled(UINT command) {
    Request request(command);
    panel_->OnCmdMsg(command, CN_UPDATE_COMMAND_UI, &request, nullptr);
    return request.enabled;
  }
  // Reads the photo's file with a separate program, so a change held only in the browser's memory
  // would not pass. A photo without keywords gives an empty string; several are joined by commas
  // in their stored order.
  std::string Keywords(const char* name) {
    const auto read = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-sep", ",", "-XMP-dc:Subject",
                                                                    (root_ / "photos" / name).string()});
    // The ASSERT macros return from a void function and cannot be used here, so a failed run is
    // reported and the test goes on.
    EXPECT_EQ(read.exit_code, 0) << read.err;
    std::string value = read.out;
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
  }

  CKwgKeywords* panel_ = nullptr;
};

}  // namespace

TEST_F(KeywordPanel, ThePanelAndItsSplitterStandLeftOfTheThumbnailsAndTheSplitterSetsTheWidth) {
  const HWND thumbs = browser_.Thumbs().GetSafeHwnd();
  EXPECT_FALSE(::IsWindowVisible(panel_->GetSafeHwnd())) << "hidden by default";
  EXPECT_EQ(Place(thumbs).left, 0);
  // The panel takes the height the bars above and the status bar below leave to the thumbnails.
  const int top = Place(thumbs).top;

  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, 10055, 0);
  ASSERT_TRUE(browser_.GetKeywordPanel());
  EXPECT_TRUE(::IsWindowVisible(panel_->GetSafeHwnd()));
  EXPECT_TRUE(::IsWindowVisible(Splitter()));
  // The panel starts 200 pixels wide and the splitter takes the next 6, which puts the thumbnails
  // at 206. All three end at 580, leaving the last 20 of the 600 pixels to the status bar.
  const struct {
    HWND window;
    RECT place;
  } shown[] = {{panel_->GetSafeHwnd(), {0, top, 200, 580}},
               {Splitter(), {200, top, 206, 580}},
               {thumbs, {206, top, 800, 580}}};
  for (const auto& child : shown) {
    const RECT place = Place(child.window);
    EXPECT_EQ(place.left, child.place.left);
    EXPECT_EQ(place.right, child.place.right);
    EXPECT_EQ(place.top, child.place.top);
    EXPECT_EQ(place.bottom, child.place.bottom) << "the status bar keeps the bottom";
  }

  // A move without a press on the splitter changes nothing; a drag follows the pointer, never
  // narrower than 100 pixels.
  const HWND splitter = Splitter();
  ::SendMessageW(splitter, WM_MOUSEMOVE, 0, MAKELPARAM(100, 10));
  EXPECT_EQ(browser_.GetKeywordPanelWidth(), 200);
  ::SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 10));
  ::SendMessageW(splitter, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(103, 10));
  // Mouse positions are relative to the splitter: pressed at 3 and moved to 103, it goes 100 to
  // the right, so 200 becomes 300 and the thumbnails start at 306 while the button is still down.
  EXPECT_EQ(browser_.GetKeywordPanelWidth(), 300);
  EXPECT_EQ(Place(thumbs).left, 306);
  ::SendMessageW(splitter, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-280), 10));
  // The splitter now stands at 300, so a pointer at -280 against the press at 3 asks for 300 - 283
  // = 17, which the lower limit raises to 100. The cast to WORD keeps the negative position within
  // its half of the parameter.
  EXPECT_EQ(browser_.GetKeywordPanelWidth(), 100);
  ::SendMessageW(splitter, WM_LBUTTONUP, 0, MAKELPARAM(3, 10));
  ::SendMessageW(Splitter(), WM_MOUSEMOVE, 0, MAKELPARAM(300, 10));
  // Were the drag still running, this move would have widened the panel by 297 pixels.
  EXPECT_EQ(browser_.GetKeywordPanelWidth(), 100) << "the drag ended with the button";

  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, 10055, 0);
  // The same command that showed the panel hides it, and the thumbnails take back the left edge.
  EXPECT_FALSE(::IsWindowVisible(panel_->GetSafeHwnd()));
  EXPECT_FALSE(::IsWindowVisible(Splitter()));
  EXPECT_EQ(Place(thumbs).left, 0);
}

TEST_F(KeywordPanel, SelectedKeywordsGoIntoTheSelectedPhotoAndFilterTheFolder) {
  EXPECT_NE(panel_->FindKeyword(L"Prague"), nullptr) << "the keywords of the data folder's file";
  // The path names a photo, not the folder: the browser lists all three photos and b.jpg is the
  // one selected, which the keyword commands below rely on.
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos" / "b.jpg").string()).c_str());
  ASSERT_TRUE(WaitUntil([&] { return browser_.Folder().GetCounts().items == 3; }));

  Choose(nullptr);
  EXPECT_EQ(PanelEnabled(CKwgKeywords::kAddToBrowseSelection), FALSE) << "no keyword chosen";
  // Sending the command directly passes over its disabled state, so this checks that the command
  // itself writes nothing without a chosen keyword.
  PanelCommand(CKwgKeywords::kAddToBrowseSelection);
  EXPECT_EQ(Keywords("b.jpg"), "");
  Choose(L"Sunset");
  panel_->SelectKeyword(panel_->FindKeyword(L"Prague"));
  // The list ends each keyword with a null and closes with one more: 7 + 7 + 1 = 15 characters.
  // The length is given because a string built from the pointer alone would stop after Prague.
  // Prague comes first although Sunset was chosen first.
  EXPECT_EQ(browser_.SelectedKeywords(), std::wstring(L"Prague\0Sunset\0", 15));
  EXPECT_EQ(PanelEnabled(CKwgKeywords::kAddToBrowseSelection), TRUE);
  PanelCommand(CKwgKeywords::kAddToBrowseSelection);
  EXPECT_EQ(Keywords("b.jpg"), "Prague,Sunset");
  EXPECT_EQ(Keywords("a.jpg"), "") << "a photo not selected keeps its file";

  // The browse filter by the chosen keyword, then off again.
  Choose(L"Sunset");
  // Only b.jpg has Sunset by now, so the first filter leaves 1 photo, its opposite the other 2,
  // and the last one all 3 again. Each filter has to replace the one before: both together would
  // leave nothing.
  const struct {
    UINT command;
    int shown;
  } filters[] = {{CKwgKeywords::kBrowseFilterAnd, 1}, {CKwgKeywords::kBrowseFilterNot, 2},
                 {CKwgKeywords::kBrowseFilterWithout, 3}};
  for (const auto& filter : filters) {
    EXPECT_EQ(PanelEnabled(filter.command), TRUE) << filter.command;
    PanelCommand(filter.command);
    // The folder may take a while to follow the filter, so the count is waited for; the message
    // prints the count reached if it never fits.
    EXPECT_TRUE(WaitUntil([&] { return browser_.Folder().GetCounts().items == filter.shown; }))
        << filter.command << ": " << browser_.Folder().GetCounts().items;
  }
}

TEST_F(KeywordPanel, ThePanelsEditorKeepsTheHotKeys) {
  browser_.SetKeywordPanel(TRUE);
  EXPECT_FALSE(browser_.IsTextInputActive());
  ::SetFocus(::GetDlgItem(panel_->GetSafeHwnd(), kPanelEditId));
  // The answer follows the keyboard focus: it turns true as the panel's edit field gets it and
  // false again once the thumbnails have it.
  EXPECT_TRUE(browser_.IsTextInputActive());
  browser_.Thumbs().SetFocus();
  EXPECT_FALSE(browser_.IsTextInputActive());
}

TEST_F(KeywordPanel, TheCategoriesExpansionIsKeptBelowTheBrowsersSettingsKey) {
  constexpr wchar_t kKey[] = L"Tabs\\1\\Manager\\Browser0";
  const KwgKeywordHandle places = panel_->FindKeyword(L"Places");
  panel_->ExpandKeyword(places);
  browser_.SaveKeywordPanelState(kKey);
  // The state is stored in a subkey, with one value named after the category. The default is 0, so
  // a true result must have been saved.
  EXPECT_TRUE(KbaLoadRegBOOLW(L"Tabs\\1\\Manager\\Browser0\\KeywordPanel", L"Places", 0, 0));
  // Collapsed between saving and loading, so that only the loading can have expanded it again.
  panel_->CollapseKeyword(places);
  browser_.LoadKeywordPanelState(kKey);
  EXPECT_FALSE(panel_->IsKeywordCollapsed(places));
}

// A browser whose layout hides the panel makes it, with its store and the expansion loaded
// meanwhile, once its timer comes after its creation; one that shows the panel makes it with
// that layout.
TEST_F(KeywordPanel, AHiddenPanelIsMadeAfterTheBrowsersCreationAndAShownOneWithItsLayout) {
  constexpr wchar_t kKey[] = L"Tabs\\2\\Manager\\Browser0";
  const bool collapsedByDefault = panel_->IsKeywordCollapsed(panel_->FindKeyword(L"Places")) != 0;
  // The stored value means expanded, so storing the default collapsed state under it asks for the
  // opposite of the default. The check below then cannot pass unless the state was loaded.
  KbaSaveRegBOOLW(L"Tabs\\2\\Manager\\Browser0\\KeywordPanel", L"Places", collapsedByDefault, 0);
  CKluBrowser hidden;
  ASSERT_TRUE(hidden.CreateIn(CWnd::FromHandle(main_), 2));
  // The state is loaded while the panel has no window yet, so it has to be kept until the timer
  // makes the window.
  hidden.LoadKeywordPanelState(kKey);
  ASSERT_NE(hidden.KeywordPanel(), nullptr);
  EXPECT_EQ(hidden.KeywordPanel()->GetSafeHwnd(), nullptr) << "not made with the browser";
  kp::ui::null_host::AdvanceClock(USER_TIMER_MINIMUM);
  ASSERT_NE(hidden.KeywordPanel()->GetSafeHwnd(), nullptr);
  EXPECT_FALSE(::IsWindowVisible(hidden.KeywordPanel()->GetSafeHwnd()));
  const KwgKeywordHandle places = hidden.KeywordPanel()->FindKeyword(L"Places");
  ASSERT_NE(places, nullptr) << "its store read";
  EXPECT_EQ(hidden.KeywordPanel()->IsKeywordCollapsed(places) != 0, !collapsedByDefault) << "the expansion loaded";
  hidden.DestroyWindow();

  CKluBrowser shown;
  ASSERT_TRUE(shown.CreateIn(CWnd::FromHandle(main_), 3));
  shown.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
  // The clock is not moved on for this browser, so the window found next comes from showing the
  // panel and not from the timer.
  shown.SetKeywordPanel(TRUE);
  ASSERT_NE(shown.KeywordPanel()->GetSafeHwnd(), nullptr) << "made for the layout that shows it";
  EXPECT_TRUE(::IsWindowVisible(shown.KeywordPanel()->GetSafeHwnd()));
  EXPECT_NE(shown.KeywordPanel()->FindKeyword(L"Sunset"), nullptr);
  shown.DestroyWindow();
}

// A new data folder, once the options say so, moves the panel to the keyword storage in it.
TEST_F(KeywordPanel, TheKeywordStorageFollowsANewDataFolder) {
  ASSERT_NE(panel_->FindKeyword(L"Sunset"), nullptr);
  coordinator_.SetDataFolder(kp::Utf8ToWide((root_ / "Other").string()).c_str());
  const std::wstring folder = coordinator_.GetKeywordsDataFolder(false);
  fs::create_directories(kp::WideToUtf8(folder));
  CKdaKeywordSet<int> set;
  ASSERT_EQ(set.AddKeyword(nullptr, L"Lagoon", nullptr, nullptr, false, nullptr, nullptr), S_OK);
  ASSERT_TRUE(KdaWriteKeywordsFile(set, folder.c_str()));
  // Setting the folder marks the change by itself. The mark is cleared only after the message has
  // been handled, so the browser still finds it set.
  ASSERT_NE(coordinator_.ChangeMask & OC_DATA_FOLDER, 0u);
  ::SendMessageW(browser_.GetSafeHwnd(), WM_KLU_OPTIONSCHANGED, 0, 0);
  coordinator_.ClearChanges();
  // The new storage replaces the old one: a panel that merged the two would still find Sunset.
  EXPECT_NE(panel_->FindKeyword(L"Lagoon"), nullptr);
  EXPECT_EQ(panel_->FindKeyword(L"Sunset"), nullptr);
}

TEST_F(KeywordPanel, ImportingKeywordsAddsThoseOfThePhotosThatThePanelLacks) {
  // The two photos share a keyword spelled with and without a capital, and one keyword is already
  // in the panel. Each literal's own ending null closes its list.
  for (const auto& [name, keywords] : {std::pair{"a.jpg", L"Sunset\0Harbour\0"}, std::pair{"b.jpg", L"harbour\0Boats\0"}}) {
    ASSERT_NE(KimSetImageTextDataW(kp::Utf8ToWide((root_ / "photos" / name).string()).c_str(), nullptr, nullptr, nullptr,
                                   nullptr, keywords, nullptr, 0, kKimTextKeywords),
              0);
  }
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos" / "b.jpg").string()).c_str());
  ASSERT_TRUE(WaitUntil([&] { return browser_.Folder().GetCounts().items == 3; }));
  bool asked = false;
  // The answer is set up before the command is sent, because the send does not return until the
  // dialog has closed. If another window is active, the cast gives null and asked stays false.
  Steps({[&] {
    asked = dynamic_cast<CImportKeywordsDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())) != nullptr;
    ClickInActive(IDOK);
  }});
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, 10081, 0);
  EXPECT_TRUE(asked);
  std::vector<std::wstring> top;
  // Walks the top level only, so Prague below Places is not listed.
  for (KwgKeywordHandle node = panel_->GetFirstChildKeyword(nullptr); node; node = panel_->GetNextKeyword(node)) {
    top.push_back(panel_->GetKeywordName(node));
  }
  // Sunset was there already and harbour counts as Harbour, so just Boats and Harbour are new. The
  // category Places stands before the plain keywords, which follow by name.
  EXPECT_EQ(top, (std::vector<std::wstring>{L"Places", L"Boats", L"Harbour", L"Sunset"}))
      << "each keyword once, in the panel's order of names";
}
