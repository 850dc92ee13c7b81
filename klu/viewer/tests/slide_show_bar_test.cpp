// SPDX-License-Identifier: GPL-3.0-or-later
// The caption bar as a child window of a headless parent: its size from its text, its place
// after the window alignment and anchor, wrapping at spaces, and its painting read back pixel
// by pixel.
#include "klu/viewer/slide_show_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "klu/utils/tests/canvas.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Each test creates the bar inside a parent of this fixed size, sets its public fields, hands it a
// text through SetText and then reads the window rectangle or the painted pixels. The expected
// sizes are worked out apart from the bar: Measure builds a second font from the bar's own font
// record and asks GDI for the extents. The parent's width matters twice, as the space the bar is
// aligned in and as the base of the wrapping limit. Mode, alignment and font have to be set before
// SetText, because the checks look at the layout right after that call.
constexpr int kParentWidth = 400;
constexpr int kParentHeight = 300;

// A null source window means screen coordinates. The rectangle is passed as two points, so both
// corners are moved into the parent's client area.
RECT InParent(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

class SlideShowBarTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW type{};
    type.lpfnWndProc = DefWindowProcW;
    type.lpszClassName = L"SlideShowBarParent";
    // The result is not checked, so a class that is still registered from an earlier test does not
    // stop this one.
    RegisterClassW(&type);
    parent_ = CreateWindowExW(0, L"SlideShowBarParent", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, kParentWidth,
                              kParentHeight, nullptr, nullptr, nullptr, nullptr);
    parentWnd_.Attach(parent_);
    // A negative height asks for the character height, without the internal leading of the cell.
    bar_.font.lfHeight = -16;
    wcscpy(bar_.font.lfFaceName, L"DejaVu Sans");
  }
  void TearDown() override {
    bar_.DestroyWindow();
    // The wrapper gives the handle back first, so that the window is destroyed once, through
    // parent_.
    parentWnd_.Detach();
    DestroyWindow(parent_);
  }
  void Make(const RECT& at) {
    // A failed assertion leaves only Make; the calling test goes on.
    ASSERT_TRUE(bar_.Create(nullptr, nullptr, WS_VISIBLE, at, &parentWnd_, 5));
    ASSERT_EQ(GetParent(bar_.m_hWnd), parent_);
  }
  // Width and "A" height of a text in the bar's font, and the font's external leading.
  std::tuple<LONG, LONG, LONG> Measure(const std::wstring& line) {
    const HDC dc = GetDC(bar_.m_hWnd);
    // Built anew on each call, so a height changed in bar_.font counts at once.
    const HFONT font = CreateFontIndirectW(&bar_.font);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{}, letter{};
    GetTextExtentPoint32W(dc, line.data(), static_cast<int>(line.size()), &size);
    GetTextExtentPoint32W(dc, L"A", 1, &letter);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // A font must not be deleted while it is selected, so the old one goes back in first.
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(bar_.m_hWnd, dc);
    return {size.cx, letter.cy, metrics.tmExternalLeading};
  }

  // Declared first, so the host exists before the window members and outlives them.
  kp::ui::null_host::Scope host_;
  HWND parent_ = nullptr;
  CWnd parentWnd_;
  CKluSlideShowBar bar_;
};

TEST_F(SlideShowBarTest, TheBarFitsItsTextAndSitsWhereItsAlignmentAndAnchorSay) {
  struct Case {
    const wchar_t* text;
    int windowAlign;
    BOOL bottomAnchored;
    LONG fontHeight;  // the bar measures in a font changed since the last case
  };
  for (const Case& c : {Case{L"Harbour at night", 1, FALSE, -16}, Case{L"One\nTwo lines", 0, FALSE, -24},
                        Case{L"Three\r\nshort\nlines", 2, TRUE, -16}}) {
    SCOPED_TRACE(kp::WideToUtf8(c.text));
    bar_.font.lfHeight = c.fontHeight;
    // Of this rectangle only one edge should survive SetText: the top at 100, or the bottom at 120
    // when anchored there. The left edge and the width are replaced.
    Make(RECT{50, 100, 150, 120});
    bar_.windowAlign = c.windowAlign;
    bar_.SetMode(c.bottomAnchored);
    bar_.SetText(c.text);
    EXPECT_EQ(bar_.GetText(), c.text) << "lines narrower than the parent stay as they are";
    LONG widest = 0, letter = 0, leading = 0;
    // The added line feed ends the last line too, so the loop needs no extra step for it.
    std::wstring rest = std::wstring(c.text) + L'\n';
    for (size_t end; (end = rest.find(L'\n')) != std::wstring::npos; rest.erase(0, end + 1)) {
      std::wstring line = rest.substr(0, end);
      // A carriage return belongs to the line break and must not add to the measured width.
      if (!line.empty() && line.back() == L'\r') line.pop_back();
      const auto [width, a, external] = Measure(line);
      widest = std::max(widest, width);
      letter = a;
      leading = external;
    }
    const int lines = bar_.GetLineCount();
    const RECT at = InParent(bar_.m_hWnd);
    EXPECT_EQ(at.right - at.left, widest + 13);
    // Leading counts only between lines: three lines give three letter heights, two leadings and
    // the 7 pixels of margin.
    EXPECT_EQ(at.bottom - at.top, lines * letter + (lines - 1) * leading + 7);
    // Indexed by windowAlign. A widest line of 107 makes a bar of 120, which starts at 0, 140 or
    // 280 in the parent of 400.
    const LONG left[] = {0, (kParentWidth - (widest + 13)) / 2, kParentWidth - (widest + 13)};
    EXPECT_EQ(at.left, left[c.windowAlign]);
    EXPECT_EQ(c.bottomAnchored ? at.bottom : at.top, c.bottomAnchored ? 120 : 100);
    bar_.DestroyWindow();
  }
}

TEST_F(SlideShowBarTest, AnEmptyCaptionCollapsesTheBar) {
  Make(RECT{50, 100, 150, 120});
  bar_.SetText(L"");
  // No text is a case of its own: the height is 0, without the 7 pixels that a filled bar adds.
  EXPECT_EQ(bar_.GetLineCount(), 0);
  const RECT at = InParent(bar_.m_hWnd);
  EXPECT_EQ(at.bottom - at.top, 0);
  EXPECT_EQ(at.top, 100);
}

TEST_F(SlideShowBarTest, TheFooterGrowsUpwardFromItsBottomEdge) {
  Make(RECT{0, 250, 100, 280});
  bar_.SetMode(TRUE);
  bar_.SetText(L"one line");
  const RECT one = InParent(bar_.m_hWnd);
  // The second text goes into the same window, so the bottom edge has to hold through a resize and
  // not just after creation.
  bar_.SetText(L"now\nthree\nlines");
  const RECT three = InParent(bar_.m_hWnd);
  EXPECT_EQ(one.bottom, 280);
  EXPECT_EQ(three.bottom, 280);
  EXPECT_LT(three.top, one.top);
}

TEST_F(SlideShowBarTest, LongLinesWrapAtSpacesAndALongWordStaysWhole) {
  Make(RECT{0, 0, 100, 20});
  // The parent's 400 less 20 gives 380, which a wrapped line must stay below.
  const LONG limit = kParentWidth - 20;
  const std::wstring words =
      L"A caption far longer than the screen is wide, about a harbour at night with boats and lights on the water";
  const std::wstring word(60, L'W');
  bar_.SetText((words + L"\n" + word).c_str());
  const std::wstring& shown = bar_.GetText();
  // A break replaces its space in place, so wrapping leaves the length as it was.
  ASSERT_EQ(shown.size(), words.size() + 1 + word.size()) << "only spaces turn into line feeds";
  std::wstring joined = shown;
  std::replace(joined.begin(), joined.end(), L'\n', L' ');
  EXPECT_EQ(joined, words + L" " + word);
  EXPECT_GT(bar_.GetLineCount(), 3) << kp::WideToUtf8(shown);
  EXPECT_EQ(shown.substr(shown.size() - word.size() - 1), L"\n" + word) << "the word without spaces stays on its line";
  // Each break is the last space that keeps the line, its space included, narrower than the limit.
  const std::wstring paragraph = shown.substr(0, shown.size() - word.size() - 1);
  for (size_t start = 0, end; (end = paragraph.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
    // The space that became the line feed is added back, since it counts towards the limit.
    const std::wstring line = paragraph.substr(start, end - start) + L" ";
    const size_t nextSpace = paragraph.find_first_of(L" \n", end + 1);
    // The same line with one more word and its space. In "aa bb\ncc dd" the first break is at 5
    // and the next space at 8, so nine characters are taken: "aa bb\ncc ". This text must reach
    // the limit, or the break came too early.
    std::wstring longer =
        paragraph.substr(start, nextSpace == std::wstring::npos ? std::wstring::npos : nextSpace - start + 1);
    std::replace(longer.begin(), longer.end(), L'\n', L' ');
    EXPECT_LT(std::get<0>(Measure(line)), limit) << kp::WideToUtf8(line);
    EXPECT_GE(std::get<0>(Measure(longer)), limit) << kp::WideToUtf8(longer);
  }
  EXPECT_GT(std::get<0>(Measure(word)), limit);
  // The unbroken word sets the width, so the bar may grow past the wrapping limit.
  EXPECT_EQ(InParent(bar_.m_hWnd).right - InParent(bar_.m_hWnd).left, std::get<0>(Measure(word)) + 13);
}

// The client area painted into a white canvas, with the bounding box of the text colour.
struct Painted {
  COLORREF inside, topLeft, bottomRight;
  RECT text;
};

TEST_F(SlideShowBarTest, PaintFillsTheBackgroundDrawsTheLinesAfterTheirAlignmentAndFramesTheBar) {
  constexpr COLORREF kBack = RGB(200, 30, 30), kText = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);
  Make(RECT{0, 0, 100, 20});
  bar_.backColor = kBack;
  bar_.textColor = kText;
  bar_.SetText(L"Harbour at night\nBoats");
  RECT client{};
  GetClientRect(bar_.m_hWnd, &client);
  const auto [firstWidth, letter, leading] = Measure(L"Harbour at night");
  const LONG boats = std::get<0>(Measure(L"Boats"));
  const LONG inner = client.right - 6;
  struct Case {
    int align;
    BOOL transparent;
    LONG firstLeft, boatsLeft;  // where the first and the second, shorter line start
  };
  for (const Case& c : {Case{0, FALSE, 5, 5}, Case{1, FALSE, (inner - firstWidth) / 2 + 3, (inner - boats) / 2 + 3},
                        Case{2, TRUE, inner - firstWidth + 1, inner - boats + 1}}) {
    SCOPED_TRACE(c.align);
    bar_.textAlign = c.align;
    bar_.transparent = c.transparent;
    // A new canvas for each case, so pixels of the previous alignment cannot be found again.
    klu_test::Canvas canvas(client.right, client.bottom);
    // Paints straight into the canvas, so no screen update is needed.
    SendMessageW(bar_.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    const int right = client.right - 1, bottom = client.bottom - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}, {right / 2, 0},
                               {0, bottom / 2}, {right, bottom / 2}, {right / 2, bottom}}) {
      EXPECT_EQ(canvas.At(x, y), RGB(0, 0, 0)) << "frame at " << x << "," << y;
    }
    // Just inside the frame: a transparent bar leaves the canvas white there, yet still draws its
    // frame.
    EXPECT_EQ(canvas.At(1, 1), c.transparent ? kWhite : kBack);
    const RECT text = canvas.BoxOf(kText);
    ASSERT_GE(text.right, 0) << "the text is drawn in the text colour";
    EXPECT_GE(text.top, 3);
    EXPECT_LE(text.bottom, 3 + 2 * (letter + leading));
    // The second line begins lower than the first by one line height, at its own x.
    RECT second{client.right, client.bottom, -1, -1};
    const LONG secondTop = 3 + letter + leading;
    // Starting below the first line keeps its pixels out of the box, and the frame is left out as
    // well.
    for (int y = secondTop; y < client.bottom - 1; ++y)
      for (int x = 1; x < right; ++x)
        if (canvas.At(x, y) == kText) second.left = std::min<LONG>(second.left, x), second.right = std::max<LONG>(second.right, x);
    // The first pixel in the full text colour need not lie exactly at the line's origin, hence the
    // two pixels of play.
    EXPECT_NEAR(second.left, c.boatsLeft, 2) << "line two after its alignment";
    EXPECT_LE(second.right, c.boatsLeft + boats);
    EXPECT_NEAR(text.left, c.firstLeft, 2) << "line one after its alignment";
  }
}

}  // namespace
