// SPDX-License-Identifier: GPL-3.0-or-later
// Links on the headless host with a stand-in opener on PATH that records its arguments: a
// click opens the target as one argument and the link turns visited; notify mode only tells
// the parent; targets other than web pages and mail addresses are refused with a message;
// the colours of the states; style changes and sizing to the text.
#include "klu/controls/hyperlink.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "klu/utils/language_loader.h"
#include "platform/com/hresult.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;
constexpr UINT kLinkId = 44;

class CommandParent : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Commands from the link are recorded and end here; other messages go on to the framework.
    if (message == WM_COMMAND && LOWORD(wParam) == kLinkId) {
      commands.emplace_back(wParam, lParam);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class HyperLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    folder_ = kelvo::test::MakeTempDir("opener");
    record_ = folder_ / "opened.txt";
    const std::filesystem::path opener = folder_ / "xdg-open";
    // The script writes the number of its arguments and then the arguments, with a bar after each,
    // so one argument x gives "1|x|". It writes to a .part file and renames it, so a test that
    // waits for the record never reads half of it.
    kelvo::test::WriteFileBytes(opener, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + record_.string() + ".part\"\nmv \"" +
                                            record_.string() + ".part\" \"" + record_.string() + "\"\n");
    chmod(opener.c_str(), 0755);
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (folder_.string() + ":" + saved_path_).c_str(), 1);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr));
  }
  void TearDown() override {
    // The link is a child of the parent window and is destroyed first.
    link_.DestroyWindow();
    parent_.DestroyWindow();
    setenv("PATH", saved_path_.c_str(), 1);
  }
  void Make(const wchar_t* text, DWORD style = SS_LEFT, RECT place = {10, 10, 300, 40}) {
    // SS_NOTIFY matters: without it a static control lets mouse input through to its parent, and
    // the link would get no clicks.
    const HWND stat = CreateWindowExW(0, L"Static", text, WS_CHILD | WS_VISIBLE | SS_NOTIFY | style, place.left,
                                      place.top, place.right - place.left, place.bottom - place.top, parent_.m_hWnd,
                                      reinterpret_cast<HMENU>(static_cast<intptr_t>(kLinkId)), nullptr, nullptr);
    ASSERT_NE(nullptr, stat);
    // The font is set while the window is still a plain static, so it is in place when the link
    // takes the window over.
    SendMessageW(stat, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    ASSERT_TRUE(link_.SubclassWindow(stat));
  }
  void ClickLink() {
    // The rectangle is read at click time because the link may have sized itself to its text since
    // it was created.
    RECT r{};
    GetWindowRect(link_.m_hWnd, &r);
    null_host::Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // What the opener received ("count|argument|"); empty when it did not run in time.
  std::string Opened(int patience_ms = 10000) const {
    // The opener is a separate process, so its record is polled every 10 ms. A test that expects a
    // record returns as soon as it appears; one that expects none waits out its whole patience,
    // which is why those tests pass 300.
    for (int waited = 0; waited < patience_ms && !std::filesystem::exists(record_); waited += 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::filesystem::exists(record_) ? kelvo::test::ReadFileBytes(record_) : std::string();
  }

  null_host::Scope host_;
  std::filesystem::path folder_, record_;
  std::string saved_path_;
  CommandParent parent_;
  CHyperLink link_;
};

TEST_F(HyperLinkTest, AClickOpensTheTargetAsOneArgumentAndTheLinkTurnsVisited) {
  // The target is set before the window exists and has to survive the subclassing in Make.
  link_.SetURL(L"https://example.org/a b?x=1&y=$(id);z");
  Make(L"Kelvo on the web");
  EXPECT_EQ(CHyperLink::kLinkColour, link_.GetCurrentColour());
  ClickLink();
  // The space, the ampersand, $(id) and the semicolon arrive unchanged in a single argument, so no
  // shell has split or expanded the target.
  EXPECT_EQ("1|https://example.org/a b?x=1&y=$(id);z|", Opened());
  EXPECT_TRUE(link_.IsVisited());
  EXPECT_EQ(CHyperLink::kFocusColour, link_.GetCurrentColour()) << "the click gave it the focus";
  // The focus colour wins over the visited one, so the focus has to leave before the visited
  // colour can be seen.
  parent_.SetFocus();
  EXPECT_EQ(CHyperLink::kVisitedColour, link_.GetCurrentColour());
}

TEST_F(HyperLinkTest, InNotifyModeAClickOnlyTellsTheParent) {
  link_.SetURL(L"https://example.org/");
  Make(L"Tell me");
  // The first argument lists the bits to remove and the second those to add.
  ASSERT_TRUE(link_.ModifyLinkStyle(0, CHyperLink::kNotifyParent, FALSE));
  ClickLink();
  // The parent gets an ordinary WM_COMMAND: the link's id with code 0 in wParam and the link's
  // window in lParam.
  EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{MAKEWPARAM(kLinkId, 0), reinterpret_cast<LPARAM>(link_.m_hWnd)}}),
            parent_.commands);
  EXPECT_FALSE(link_.IsVisited());
  EXPECT_EQ("", Opened(300));
}

TEST_F(HyperLinkTest, OnlyWebPagesAndMailAddressesReachTheOpener) {
  for (const wchar_t* refused : {L"file:///etc/passwd", L"javascript:alert(1)", L"--help", L"/usr/bin/xterm",
                                 L"smb://host/share", L"http://", L"mailto:", L""}) {
    EXPECT_EQ(SE_ERR_NOASSOC, reinterpret_cast<intptr_t>(CHyperLink::OpenUrl(refused, SW_SHOW))) << refused;
  }
  // One wait covers the whole list. It has to come before the accepted address below, whose record
  // would stay in the folder.
  EXPECT_EQ("", Opened(300));
  // The scheme is recognised whatever its case, and the address is passed on as written. As with
  // ShellExecute, a result above 32 means success.
  EXPECT_GT(reinterpret_cast<intptr_t>(CHyperLink::OpenUrl(L"MailTo:someone@example.org", SW_SHOW)), 32);
  EXPECT_EQ("1|MailTo:someone@example.org|", Opened());
}

// The application's message box: the language module's text under the application's title.
TEST_F(HyperLinkTest, ARefusedTargetLeavesTheLinkUnvisitedWithAMessage) {
  HMODULE language = nullptr;
  ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &language));
  AfxSetResourceHandle(language);
  const auto text = [language](UINT id) {
    wchar_t buffer[512] = {};
    LoadStringW(language, id, buffer, 512);
    return std::wstring(buffer);
  };
  link_.SetURL(L"file:///etc/passwd");
  Make(L"Local file");
  std::wstring caption, message;
  // The callback is queued before FollowLink because the message box keeps that call from
  // returning. It copies the texts while the box is open and then posts OK to close it.
  null_host::WhenIdle([&] {
    const HWND box = GetActiveWindow();
    wchar_t buffer[512] = {};
    GetWindowTextW(box, buffer, 512);
    caption = buffer;
    // 0xFFFF is the id of the message text inside the box.
    GetDlgItemTextW(box, 0xFFFF, buffer, 512);
    message = buffer;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  link_.FollowLink(TRUE);
  // The expected texts come from the same language module, so they are read before it is freed
  // below.
  EXPECT_EQ(text(57344), caption) << "a message box under the application's title";
  EXPECT_EQ(text(30750), message);
  AfxSetResourceHandle(nullptr);
  FreeLanguageResourceDll(language);
  EXPECT_FALSE(link_.IsVisited());
  EXPECT_EQ("", Opened(300));
}

TEST_F(HyperLinkTest, StatesColourTheTextAndStylesChangeOnlyWhenConsistent) {
  link_.SetURL(L"https://example.org/");
  Make(L"Colours");
  // The same bit is both removed and added. Such a request is refused as a whole, and the style
  // keeps its value.
  EXPECT_FALSE(link_.ModifyLinkStyle(CHyperLink::kUnderline, CHyperLink::kUnderline, TRUE));
  EXPECT_EQ(0x15u, link_.GetLinkStyle());
  ASSERT_TRUE(link_.ModifyLinkStyle(0, CHyperLink::kHoverColour, TRUE));
  RECT r{};
  GetWindowRect(link_.m_hWnd, &r);
  null_host::MoveMouse(POINT{r.left + 2, r.top + 2});
  EXPECT_EQ(CHyperLink::kHoverColourValue, link_.GetCurrentColour());
  // The point is 40 pixels beyond the right and bottom edges, so the link has to notice the
  // pointer leaving without a further move over itself.
  null_host::MoveMouse(POINT{r.right + 40, r.bottom + 40});
  EXPECT_EQ(CHyperLink::kLinkColour, link_.GetCurrentColour()) << "the pointer left";
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(link_.SendMessage(WM_GETFONT)), sizeof font, &font);
  EXPECT_TRUE(font.lfUnderline);
  ASSERT_TRUE(link_.ModifyLinkStyle(CHyperLink::kUnderline, 0, TRUE));
  // The font is asked for again, since a change of the underline style may give the link another
  // font handle.
  GetObjectW(reinterpret_cast<HFONT>(link_.SendMessage(WM_GETFONT)), sizeof font, &font);
  EXPECT_FALSE(font.lfUnderline);
}

TEST_F(HyperLinkTest, ARightAlignedLinkKeepsItsRightEdgeWhenSizedToItsText) {
  link_.SetURL(L"https://example.org/");
  // The control starts 290 wide and 50 high, far larger than the word needs, so the sizing has
  // room to show.
  Make(L"Right", SS_RIGHT, RECT{10, 10, 300, 60});
  RECT r{};
  GetWindowRect(link_.m_hWnd, &r);
  // The rectangle is in screen coordinates and the parent does not sit at the origin. Mapping it
  // as two points gives parent coordinates, which can be compared with the place given to Make.
  MapWindowPoints(nullptr, parent_.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(300, r.right);
  // A left edge past 200 means that less than 100 of the 290 pixels remain. The width was taken
  // from the left, because the right edge is still at 300.
  EXPECT_GT(r.left, 200) << "as wide as its text";
  EXPECT_LT(r.bottom, 40) << "as high as its text";
}

}  // namespace
