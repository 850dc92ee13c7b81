// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's notice bar on the headless host: where its buttons go for a table of captions
// and counts, where its text starts and how a text too long for the bar is cut, the face and
// separator lines it paints, and the button commands it sends on to its parent unchanged, but
// for the disc album bar's own compute command.
#include "klu/browser/bars/browser_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klu/browser/bars/burn_cd_bar.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/tests/themed_paint.h"
#include "platform/gdi/text.h"
#include "platform/ui/host_null.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr UINT kBarId = 7;

class BrowserBarTest : public testing::Test {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(3, 0, 100, 0);
    bar_ = std::make_unique<CKluBrowserBar>();
  }
  void TearDown() override {
    if (bar_->GetSafeHwnd() != nullptr) bar_->DestroyWindow();
    bar_.reset();
    theThemeManager.Release();
  }
  // Makes the bar in the owner and gives it the width, at the height it asks for.
  void Make(int width) {
    ASSERT_TRUE(bar_->CreateIn(&owner_.wnd, kBarId));
    bar_->SetWindowPos(nullptr, 0, 0, width, bar_->GetBarHeight(), SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  RECT ButtonPlace(int index) {
    RECT place{};
    ::GetWindowRect(bar_->Button(index).GetSafeHwnd(), &place);
    ::MapWindowPoints(nullptr, bar_->GetSafeHwnd(), reinterpret_cast<POINT*>(&place), 2);
    return place;
  }
  // The caption's width in the bar's font.
  int Extent(const wchar_t* text) {
    const HDC dc = ::GetDC(bar_->GetSafeHwnd());
    const HGDIOBJ old = ::SelectObject(dc, theThemeManager.GetMessageFont());
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(bar_->GetSafeHwnd(), dc);
    return size.cx;
  }
  // A click in the middle of the button, through the host's pointer.
  void Click(int index) {
    const RECT place = ButtonPlace(index);
    null_host::Click(themed_test::ScreenPoint(bar_->GetSafeHwnd(), (place.left + place.right) / 2,
                                              (place.top + place.bottom) / 2));
  }
  std::wstring Fitted() {
    const HDC dc = ::GetDC(bar_->GetSafeHwnd());
    const HGDIOBJ old = ::SelectObject(dc, theThemeManager.GetMessageFont());
    const CString text = bar_->FittedText(dc);
    ::SelectObject(dc, old);
    ::ReleaseDC(bar_->GetSafeHwnd(), dc);
    return text.GetString();
  }

  themed_test::CommandOwner owner_{L"BrowserBarOwner"};
  std::unique_ptr<CKluBrowserBar> bar_;
};

TEST_F(BrowserBarTest, ButtonsGoLeftToRightAsWideAsTheirCaptionsAndTheTextFollowsThem) {
  const std::vector<const wchar_t*> captions = {L"Clear", L"Edit filter", L"More", L"Last one"};
  for (int i = 0; i < 4; ++i) bar_->SetButton(i, CString(captions[i]), 500 + i);
  bar_->SetButton(4, CString(L"ignored"), 999);
  bar_->SetButtonCount(2);
  Make(600);
  TEXTMETRICW metrics{};
  const HDC dc = ::GetDC(bar_->GetSafeHwnd());
  const HGDIOBJ old = ::SelectObject(dc, theThemeManager.GetMessageFont());
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(bar_->GetSafeHwnd(), dc);
  const int height = metrics.tmHeight + metrics.tmExternalLeading + 20;
  EXPECT_EQ(bar_->GetBarHeight(), height);

  for (int count : {0, 1, 2, 4}) {
    SCOPED_TRACE(count);
    bar_->SetButtonCount(count);
    int left = 5;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(bar_->Button(i).IsWindowVisible() != FALSE, i < count) << i;
      if (i >= count) continue;
      const RECT place = ButtonPlace(i);
      EXPECT_EQ(place.left, left) << i;
      EXPECT_EQ(place.right - place.left, Extent(captions[i]) + 25) << i;
      EXPECT_EQ(place.top, 5);
      EXPECT_EQ(place.bottom, height - 5);
      left = place.right + 10;
    }
    // No button: the text starts 10 pixels from the left edge; else 10 right of the last one.
    EXPECT_EQ(bar_->TextRect().left, count == 0 ? 10 : ButtonPlace(count - 1).right + 10);
  }
  bar_->SetButtonCount(5);
  EXPECT_EQ(bar_->GetButtonCount(), 4) << "a count above four is ignored";
  EXPECT_EQ(bar_->GetButtonCommand(4), 0u);
}

TEST_F(BrowserBarTest, ATextTooLongEndsInAnEllipsisAndNothingShowsWhereNoCharacterFits) {
  bar_->SetButton(0, CString(L"Stop"), 10084);
  bar_->SetButtonCount(1);
  Make(400);
  const int room = bar_->TextRect().right - bar_->TextRect().left;
  const struct {
    std::wstring text;
    int barWidth;
    bool whole;
  } rows[] = {
      {L"Searching", 400, true},
      {std::wstring(200, L'W'), 400, false},
      {L"Searching", ButtonPlace(0).right + 10 + 2, false},
  };
  for (const auto& row : rows) {
    bar_->SetWindowPos(nullptr, 0, 0, row.barWidth, bar_->GetBarHeight(), SWP_NOZORDER);
    bar_->SetText(CString(row.text.c_str()));
    const std::wstring shown = Fitted();
    const int width = bar_->TextRect().right - bar_->TextRect().left;
    if (row.whole) {
      EXPECT_EQ(shown, row.text);
    } else if (width < Extent(L"W...")) {
      EXPECT_EQ(shown, L"") << "not even one character fits";
    } else {
      ASSERT_GE(shown.size(), 4u);
      EXPECT_EQ(shown.substr(shown.size() - 3), L"...");
      EXPECT_EQ(shown.substr(0, shown.size() - 3), row.text.substr(0, shown.size() - 3));
      EXPECT_LE(Extent(shown.c_str()), width);
      EXPECT_GT(Extent((row.text.substr(0, shown.size() - 2) + L"...").c_str()), width) << "the longest that fits";
    }
  }
  EXPECT_GT(room, 0);
}

TEST_F(BrowserBarTest, TheBarPaintsTheFaceWithItsSeparatorAtTheChosenEdgeAndTheTextInButtonColour) {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  bar_->SetText(CString(L"Filtered"));
  Make(300);
  RECT client{};
  bar_->GetClientRect(&client);
  for (BOOL atBottom : {TRUE, FALSE}) {
    SCOPED_TRACE(atBottom);
    bar_->SetLinesAtBottom(atBottom);
    const int first = atBottom ? client.bottom - 2 : 0;
    const int face = atBottom ? 3 : client.bottom - 3;
    EXPECT_EQ(themed_test::Shown(bar_->GetSafeHwnd(), RECT{0, first, client.right, first + 1}),
              std::vector<COLORREF>(client.right, scheme->clrShadow));
    EXPECT_EQ(themed_test::Shown(bar_->GetSafeHwnd(), RECT{0, first + 1, client.right, first + 2}),
              std::vector<COLORREF>(client.right, scheme->clrLight));
    EXPECT_EQ(themed_test::Shown(bar_->GetSafeHwnd(), RECT{0, face, 9, face + 1}),
              std::vector<COLORREF>(9, scheme->clrFace));
  }
  const RECT text = bar_->TextRect();
  EXPECT_GT(themed_test::ShownNear(bar_->GetSafeHwnd(), text, scheme->clrButtonText, themed_test::kTextTolerance), 0);
  bar_->SetText(CString(L""));
  EXPECT_EQ(themed_test::ShownNear(bar_->GetSafeHwnd(), text, scheme->clrButtonText, themed_test::kTextTolerance), 0);
}

TEST_F(BrowserBarTest, AClickedButtonSendsItsCommandOnToTheParentAndANewCommandTakesAtOnce) {
  bar_->SetButton(0, CString(L"Clear"), 10046);
  bar_->SetButton(1, CString(L"Edit"), 10045);
  bar_->SetButtonCount(2);
  bar_->EnableButton(1, FALSE);
  Make(400);
  Click(0);
  Click(1);
  ASSERT_EQ(owner_.commands.size(), 1u) << "a disabled button sends nothing";
  EXPECT_EQ(owner_.commands[0], MAKEWPARAM(10046, 0));
  EXPECT_EQ(owner_.senders[0], reinterpret_cast<LPARAM>(bar_->Button(0).GetSafeHwnd()));
  bar_->EnableButton(1, TRUE);
  bar_->SetButton(1, CString(L"Run again"), 10083);
  Click(1);
  ASSERT_EQ(owner_.commands.size(), 2u);
  EXPECT_EQ(owner_.commands[1], MAKEWPARAM(10083, 0));
  EXPECT_EQ(bar_->GetButtonCaption(1), CString(L"Run again"));
  wchar_t caption[32] = {};
  ::GetWindowTextW(bar_->Button(1).GetSafeHwnd(), caption, 32);
  EXPECT_STREQ(caption, L"Run again");
}

// The disc album bar keeps its compute-size command to itself; its burn command goes on.
TEST_F(BrowserBarTest, TheDiscAlbumBarsComputeCommandNeverReachesTheParent) {
  bar_ = std::make_unique<CKluBrowserBurnCDBar>();
  bar_->SetButton(0, CString(L"Burn"), 10017);
  bar_->SetButton(1, CString(L"Size"), CKluBrowserBurnCDBar::kComputeSizeCommand);
  bar_->SetButtonCount(2);
  Make(400);
  Click(1);
  Click(0);
  Click(1);
  ASSERT_EQ(owner_.commands.size(), 1u);
  EXPECT_EQ(owner_.commands[0], MAKEWPARAM(10017, 0));
}

}  // namespace
