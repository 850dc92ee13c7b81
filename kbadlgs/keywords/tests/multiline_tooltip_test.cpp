// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/keywords/multiline_tooltip.h"
#include "kbadlgs/keywords/tests/tip_line_sizes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/host_null.h"
#include "platform/ui/notify.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr UINT_PTR kToolId = 4;
constexpr RECT kToolRect{10, 10, 110, 40};
constexpr int kInitialDelay = 300;
constexpr int kAutopop = 4000;

// A window with one tool whose text it gives when the tip asks: the real text to the
// multi-line tip, the placeholder to the standard control.
class Owner : public CWnd {
 public:
  explicit Owner(CKwgMultiLineToolTip& tip) : tip_(tip) {}

  std::wstring text;
  int asked = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    if (message == WM_NOTIFY && info->hdr.code == TTN_GETDISPINFOW) {
      ++asked;
      tip_.SetToolTipText(text.c_str());
      info->lpszText = const_cast<LPWSTR>(tip_.GetToolTipPlaceholderText());
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  CKwgMultiLineToolTip& tip_;
};

// The lines' sizes and box measured on a memory DC.
std::vector<SIZE> LineSizes(const std::wstring& text) {
  const HDC dc = CreateCompatibleDC(nullptr);
  std::vector<SIZE> sizes = tip_lines::LineSizes(dc, text);
  DeleteDC(dc);
  return sizes;
}

SIZE TextBox(const std::wstring& text) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const SIZE box = tip_lines::TextBox(dc, text);
  DeleteDC(dc);
  return box;
}

SIZE SizeOf(const RECT& rect) { return SIZE{rect.right - rect.left, rect.bottom - rect.top}; }

class MultiLineToolTip : public ::testing::Test {
 protected:
  void SetUp() override {
    tip_ = KwgAllocateMultiLineToolTip();
    ASSERT_NE(tip_, nullptr);
    owner_ = std::make_unique<Owner>(*tip_);
    ASSERT_TRUE(owner_->CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_VISIBLE, 40, 40, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(tip_->Create(owner_.get(), TTS_ALWAYSTIP));
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = owner_->m_hWnd;
    info.uId = kToolId;
    info.rect = kToolRect;
    info.lpszText = LPSTR_TEXTCALLBACKW;
    ASSERT_TRUE(tip_->SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
    tip_->SetDelayTime(TTDT_INITIAL, kInitialDelay);
    tip_->SetDelayTime(TTDT_AUTOPOP, kAutopop);
    // The frame the control puts around its text, before any margin.
    frame_ = RECT{};
    tip_->AdjustRect(&frame_, TRUE);
    null_host::PumpMessages();
  }
  void TearDown() override {
    KwgFreeMultiLineToolTip(tip_);
    owner_.reset();
  }

  POINT InTool() const {
    POINT point{(kToolRect.left + kToolRect.right) / 2, (kToolRect.top + kToolRect.bottom) / 2};
    ClientToScreen(owner_->m_hWnd, &point);
    return point;
  }

  // Rests the pointer on the tool until the tip shows.
  void Hover() {
    null_host::MoveMouse(InTool());
    null_host::AdvanceClock(kInitialDelay);
  }

  RECT Margins() const {
    RECT margins{};
    tip_->GetMargin(&margins);
    return margins;
  }

  null_host::Scope host_;
  CKwgMultiLineToolTip* tip_ = nullptr;
  std::unique_ptr<Owner> owner_;
  RECT frame_{};
};

TEST(SplitTipLines, BreaksAtCarriageReturnsLineFeedsAndTheirPairs) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> lines;
  };
  const Case cases[] = {
      {L"Sunset\r\nBeach", {L"Sunset", L"Beach"}},
      {L"Sunset\nBeach", {L"Sunset", L"Beach"}},
      {L"Sunset\rBeach", {L"Sunset", L"Beach"}},
      {L"Sunset\n\rBeach", {L"Sunset", L"", L"Beach"}},
      {L"Sunset\r\n\r\nBeach", {L"Sunset", L"", L"Beach"}},
      {L"Sunset\r\n", {L"Sunset"}},
      {L"Sunset\n\n", {L"Sunset", L""}},
      {L"\nBeach", {L"", L"Beach"}},
      {L"Beach", {L"Beach"}},
      {L"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> lines;
    for (const std::wstring_view line : kbadlgs::SplitTipLines(c.text)) lines.emplace_back(line);
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(std::wstring(c.text));
  }
}

// The margins grow the placeholder's box to the text's, whatever extra margins are asked for:
// the tip shows the text's box plus 2 and the extra margins inside the control's frame.
TEST_F(MultiLineToolTip, MarginsMakeTheShownBoxFitTheText) {
  struct Case {
    const wchar_t* text;
    RECT extra;
  };
  const Case cases[] = {
      {L"Sunset", {0, 0, 0, 0}},
      {L"Holidays 2024\r\nSunset at the beach\nFamily", {0, 0, 0, 2}},
      {L"Sunset\n\rBeach\n", {7, 3, 5, 9}},
  };
  RECT probe{};
  tip_->GetMarginAux(&probe);
  EXPECT_EQ(probe.left | probe.top | probe.right | probe.bottom, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    RECT extra = c.extra;
    tip_->SetMarginAux(&extra);
    tip_->GetMarginAux(&probe);
    EXPECT_TRUE(EqualRect(&probe, &c.extra));
    owner_->text = c.text;
    Hover();
    ASSERT_TRUE(tip_->IsWindowVisible());
    EXPECT_EQ(tip_->Text(), c.text);
    const SIZE box = TextBox(c.text);
    RECT window{};
    tip_->GetWindowRect(&window);
    const SIZE frame = SizeOf(frame_);
    EXPECT_EQ(SizeOf(window).cx, frame.cx + box.cx + 2 + c.extra.left + c.extra.right);
    EXPECT_EQ(SizeOf(window).cy, frame.cy + box.cy + 2 + c.extra.top + c.extra.bottom);
    EXPECT_EQ(Margins().left, c.extra.left);
    EXPECT_EQ(Margins().top, c.extra.top);
    tip_->Pop();
    null_host::MoveMouse(POINT{5, 5});
  }
}

// An empty or null text empties what is kept and leaves the margins of the text before.
TEST_F(MultiLineToolTip, EmptyTextKeepsThePreviousMargins) {
  tip_->SetToolTipText(L"Sunset\nBeach");
  const RECT before = Margins();
  EXPECT_GT(before.right, 0);
  EXPECT_GT(before.bottom, 0);
  for (const wchar_t* empty : {L"", static_cast<const wchar_t*>(nullptr)}) {
    tip_->SetToolTipText(L"Sunset\nBeach");
    tip_->SetToolTipText(empty);
    EXPECT_EQ(tip_->Text(), L"");
    const RECT after = Margins();
    EXPECT_TRUE(EqualRect(&after, &before));
  }
  RECT extra{1, 2, 3, 4};
  tip_->SetMarginAux(&extra);
  tip_->SetMarginAux(nullptr);
  tip_->GetMarginAux(&extra);
  EXPECT_EQ(extra.left | extra.top | extra.right | extra.bottom, 0);
  tip_->GetMarginAux(nullptr);
  EXPECT_STREQ(tip_->GetToolTipPlaceholderText(), L".");
  KwgFreeMultiLineToolTip(nullptr);
}

// The tip asks for the text after the initial delay, shows it until the autopop delay and
// hides when the pointer leaves the tool.
TEST_F(MultiLineToolTip, ShowsOnTheVirtualClockAndHides) {
  owner_->text = L"Holidays\nBeach";
  null_host::MoveMouse(InTool());
  null_host::AdvanceClock(kInitialDelay - 1);
  EXPECT_FALSE(tip_->IsWindowVisible());
  EXPECT_EQ(owner_->asked, 0);
  null_host::AdvanceClock(1);
  EXPECT_TRUE(tip_->IsWindowVisible());
  EXPECT_EQ(owner_->asked, 1);
  null_host::AdvanceClock(kAutopop - 1);
  EXPECT_TRUE(tip_->IsWindowVisible());
  null_host::AdvanceClock(1);
  EXPECT_FALSE(tip_->IsWindowVisible());

  null_host::MoveMouse(POINT{5, 5});
  Hover();
  EXPECT_TRUE(tip_->IsWindowVisible());
  null_host::MoveMouse(POINT{5, 5});
  null_host::AdvanceClock(200);
  EXPECT_FALSE(tip_->IsWindowVisible());
}

// What the tip draws is exactly its lines on its background: at x 3, from y 2, each below
// the one before by that line's height, whatever the margins; no trailing empty line.
TEST_F(MultiLineToolTip, PaintsTheLinesAtTheLeftOneBelowTheOther) {
  const std::wstring text = L"Holidays 2024\r\nSunset\n\rat the beach\n";
  RECT extra{12, 6, 4, 3};
  tip_->SetMarginAux(&extra);
  tip_->SetTipBkColor(RGB(255, 255, 225));
  tip_->SetTipTextColor(RGB(20, 20, 90));
  owner_->text = text;
  Hover();
  ASSERT_TRUE(tip_->IsWindowVisible());
  tip_->UpdateWindow();
  RECT client{};
  tip_->GetClientRect(&client);

  const HDC screen = ::GetDC(tip_->m_hWnd);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  {
    kp::gdi::BitmapDC expected(bitmap);
    const HDC dc = expected.Get();
    ASSERT_NE(dc, nullptr);
    SetBkColor(dc, RGB(255, 255, 225));
    SetTextColor(dc, RGB(20, 20, 90));
    const HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, L"", 0, nullptr);
    const std::vector<std::wstring_view> lines = kbadlgs::SplitTipLines(text);
    ASSERT_EQ(lines.size(), 4u);  // the empty third line, no fifth
    const std::vector<SIZE> sizes = LineSizes(text);
    int y = 2;
    for (size_t i = 0; i < lines.size(); ++i) {
      TextOutW(dc, 3, y, lines[i].data(), static_cast<int>(lines[i].size()));
      y += sizes[i].cy;
    }
    SelectObject(dc, previous);
    int differing = 0;
    int ink = 0;
    for (LONG row = 0; row < client.bottom; ++row) {
      for (LONG x = 0; x < client.right; ++x) {
        const COLORREF shown = GetPixel(screen, x, row);
        if (shown != GetPixel(dc, x, row)) ++differing;
        if (shown != RGB(255, 255, 225)) ++ink;
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ink, 0);
  }
  DeleteObject(bitmap);
  ::ReleaseDC(tip_->m_hWnd, screen);
}

}  // namespace
