// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's information input panel on a real folder of photos, on the headless host: the
// panel command shows it above the status bar with the focused photo and hides it again, the
// panel's next and previous requests move the browser's focus (a typed title written to the
// photo it was typed for, read back with exiftool), Ctrl+Tab in the thumbnails gives the panel
// the keyboard, which keeps the browser's hot keys away, closing the folder empties it, and a
// changed label table reaches the panel's label squares through the options notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <iterator>
#include <functional>
#include <string>

#include "klu/browser/browser_frame.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/shell/options/options_record.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using Panel = CInformationInputPanel;

// Checks that the information panel follows the browser's focused photo and writes back what is
// typed into it. SetUp opens a folder of three photos with the focus on the first; only the second
// has a title. The panel starts hidden, so a test toggles it on before using its fields, and a
// second toggle hides it again. Panel contents are read from the child windows, while saved titles
// are read from the files with exiftool, so display and storage are checked separately.
constexpr UINT kInfoInputPanelCommand = 10409;

class BrowserInfoPanel : public BrowserWindowTest {
 protected:
  BrowserInfoPanel() : BrowserWindowTest("Software\\KelvoBrowserInfoPanelTest", L"BrowserInfoPanelMain", "info") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    fs::create_directories(root_ / "photos");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) browser_test::MakePhoto(root_ / "photos" / name, "64x48");
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-XMP:Title=Second",
                                                             (root_ / "photos" / "b.jpg").string()})
                  .exit_code,
              0);
    // A fixed size gives the layout test real rectangles to compare.
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    // The path names a photo, not the folder, and the wait ends once that photo has the focus.
    browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos" / "a.jpg").string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return Focused() == "a.jpg"; }, true)) << Focused();
  }
  // Gives the bare file name, or an empty string while no file has the focus, so it can be polled
  // during loading.
  std::string Focused() const {
    wchar_t path[MAX_PATH] = {};
    if (!browser_.Folder().GetFocusedFilePath(path, MAX_PATH)) return "";
    return fs::path(kp::WideToUtf8(path)).filename().string();
  }
  HWND PanelWindow() { return browser_.InfoInputPanel().GetSafeHwnd(); }
  HWND Item(int id) { return ::GetDlgItem(PanelWindow(), id); }
  std::wstring Title() {
    wchar_t text[256] = {};
    ::GetWindowTextW(Item(Panel::kTitleId), text, 256);
    return text;
  }
  // Converts the child's screen rectangle to the browser's client coordinates, passing its two
  // corners as two points, so edges of different children can be compared directly.
  RECT ChildRect(HWND child) {
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, browser_.GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  void Toggle() {
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kInfoInputPanelCommand, 0);
    null_host::PumpMessages();
  }
  // Strips the line ends exiftool prints, so values compare without "\n"; a missing tag gives an
  // empty string.
  static std::string Tag(const fs::path& path, const std::string& tag) {
    std::string out = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-" + tag, path.string()}).out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
};

TEST_F(BrowserInfoPanel, TheCommandShowsThePanelAboveTheStatusBarWithTheFocusedPhotoAndHidesIt) {
  ASSERT_NE(PanelWindow(), nullptr);
  EXPECT_FALSE(::IsWindowVisible(PanelWindow()));
  // Taken while the panel is hidden, to prove later that hiding gives the thumbnails their full
  // height back.
  const RECT fullThumbs = ChildRect(browser_.Thumbs().GetSafeHwnd());

  Toggle();
  ASSERT_TRUE(browser_.GetInfoInputPanel());
  EXPECT_TRUE(::IsWindowVisible(PanelWindow()));
  const RECT panel = ChildRect(PanelWindow()), thumbs = ChildRect(browser_.Thumbs().GetSafeHwnd());
  const RECT status = ChildRect(::GetDlgItem(browser_.GetSafeHwnd(), CKluBrowser::kStatusBarId));
  // From top to bottom the order is thumbnails, panel, status bar, with shared edges: no gap and
  // no overlap.
  EXPECT_EQ(panel.bottom, status.top);
  EXPECT_EQ(thumbs.bottom, panel.top);
  EXPECT_EQ(panel.bottom - panel.top, browser_.InfoInputPanel().GetIdealHeight());
  EXPECT_EQ(panel.right - panel.left, thumbs.right - thumbs.left);
  ASSERT_NE(browser_.InfoInputPanel().GetLocation(), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(Item(Panel::kTitleId)));

  Toggle();
  EXPECT_FALSE(::IsWindowVisible(PanelWindow()));
  // Hiding also drops the photo the panel was showing, not just the window.
  EXPECT_EQ(browser_.InfoInputPanel().GetLocation(), nullptr);
  EXPECT_EQ(ChildRect(browser_.Thumbs().GetSafeHwnd()).bottom, fullThumbs.bottom);
}

TEST_F(BrowserInfoPanel, NextAndPreviousMoveTheFocusAndATypedTitleGoesToItsOwnPhoto) {
  Toggle();
  ::SetFocus(Item(Panel::kTitleId));
  null_host::TypeText(L"First");
  // Enter is handed to the panel's message filter directly, since no message loop here would do
  // it; true means the key was consumed.
  MSG enter{Item(Panel::kTitleId), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(browser_.InfoInputPanel().PreTranslateMessage(&enter));
  null_host::PumpMessages();
  EXPECT_EQ(Focused(), "b.jpg");
  EXPECT_EQ(Title(), L"Second");
  // Enter on a.jpg saves "First" and moves on to b.jpg. Both files are read because a save made
  // after the move would put "First" over "Second" in the wrong photo.
  EXPECT_EQ(Tag(root_ / "photos" / "a.jpg", "XMP:Title"), "First");
  EXPECT_EQ(Tag(root_ / "photos" / "b.jpg", "XMP:Title"), "Second");

  ::SendMessageW(PanelWindow(), WM_COMMAND, MAKEWPARAM(Panel::kPrevId, BN_CLICKED), 0);
  null_host::PumpMessages();
  EXPECT_EQ(Focused(), "a.jpg");
  // Back on a.jpg, the field has to show the title that was just saved, not the one from b.jpg.
  EXPECT_EQ(Title(), L"First");
}

TEST_F(BrowserInfoPanel, CtrlTabGivesThePanelTheKeyboardAndClosingTheFolderEmptiesIt) {
  browser_.Thumbs().SetFocus();
  // Control stays down around the Tab press so that it counts as Ctrl+Tab, and is released so it
  // does not affect later keys.
  null_host::KeyDown(VK_CONTROL);
  null_host::PressKey(VK_TAB);
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(::GetFocus(), browser_.Thumbs().GetSafeHwnd()) << "a hidden panel takes no keyboard";

  Toggle();
  // The focus is put back on the thumbnails, so the same keys are tried from the same place and
  // only the panel's visibility differs.
  browser_.Thumbs().SetFocus();
  null_host::KeyDown(VK_CONTROL);
  null_host::PressKey(VK_TAB);
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(::GetFocus(), Item(Panel::kTitleId));
  EXPECT_TRUE(browser_.IsTextInputActive()) << "keys typed into the panel never reach the browser's hot keys";

  browser_.Folder().CloseFolder();
  EXPECT_EQ(browser_.InfoInputPanel().GetLocation(), nullptr);
  EXPECT_FALSE(::IsWindowEnabled(Item(Panel::kTitleId)));
}

TEST_F(BrowserInfoPanel, AChangedLabelTableReachesThePanelsLabels) {
  // Finds the C++ object already attached to the window; a missing window or another class gives
  // null, which the assertion catches.
  auto* labels = dynamic_cast<CExtColorLabelCtrl*>(CWnd::FromHandlePermanent(Item(Panel::kLabelId)));
  ASSERT_NE(labels, nullptr);
  int count = kInfoMaxLabels;
  sLabelInfo kept[kInfoMaxLabels] = {};
  ASSERT_TRUE(KimInfoGetLabelInfo(&count, kept));
  sLabelInfo changed[kInfoMaxLabels] = {};
  // Starts from a copy so that only the first label's name differs from the current table.
  std::copy(std::begin(kept), std::end(kept), changed);
  wcscpy(changed[0].name, L"Keeper");
  ASSERT_TRUE(coordinator_.SetLabelInfo(kInfoMaxLabels, changed));
  ::SendMessageW(browser_.GetSafeHwnd(), WM_KLU_OPTIONSCHANGED, 0, 0);
  // Table entry 0 appears as names[1]: the control's index runs one ahead of the table's. This is
  // an EXPECT so that a mismatch still reaches the restoring lines below.
  EXPECT_EQ(std::wstring(labels->names[1].GetString()), L"Keeper");
  // Puts back the table read at the start and clears the coordinator's changes, so the edited
  // label does not carry over.
  KimInfoSetLabelInfo(kInfoMaxLabels, kept);
  coordinator_.ClearChanges();
}

}  // namespace
