// SPDX-License-Identifier: GPL-3.0-or-later
// HTML text drawn into a real memory DC with a real font: where ink lands, in which
// colour, how tall the lines are, and what the DC looks like afterwards. Positions are
// checked against the widths that the same DC measures, with a small tolerance for glyphs
// that reach a pixel beyond their advance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kba/html_text.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace {

constexpr int kTolerance = 2;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;

// A white 32-bit top-down bitmap in a memory DC with a 16-pixel one-bit font (so inked
// pixels carry the exact text colour), black text and a transparent background.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_bitmap_ = SelectObject(dc_, bitmap_);
    std::fill(bits_, bits_ + width * height, kWhite);
    LOGFONTW font{};
    font.lfHeight = -16;
    font.lfWeight = FW_NORMAL;
    font.lfQuality = NONANTIALIASED_QUALITY;
    std::wcsncpy(font.lfFaceName, L"DejaVu Sans", LF_FACESIZE - 1);
    font_ = CreateFontIndirectW(&font);
    old_font_ = SelectObject(dc_, font_);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(0, 0, 0));
  }
  ~Canvas() {
    SelectObject(dc_, old_font_);
    SelectObject(dc_, old_bitmap_);
    DeleteObject(font_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  std::vector<uint32_t> Pixels() const { return std::vector<uint32_t>(bits_, bits_ + width_ * height_); }
  HFONT font() const { return font_; }

  // The smallest rectangle of pixels that `inked` selects; empty when there are none.
  template <typename Inked>
  RECT InkBox(Inked inked) const {
    RECT box{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (!inked(bits_[y * width_ + x] & 0xFFFFFF)) continue;
        box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
               std::max<LONG>(box.bottom, y + 1)};
      }
    }
    return box.right > box.left ? box : RECT{};
  }
  RECT Ink() const {
    return InkBox([](uint32_t pixel) { return pixel != kWhite; });
  }
  RECT RedInk() const {
    return InkBox([](uint32_t pixel) { return pixel == kRed; });
  }

  int Width(const wchar_t* text, HFONT font = nullptr) const {
    HGDIOBJ old = font ? SelectObject(dc_, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32W(dc_, text, static_cast<int>(std::wcslen(text)), &size);
    if (old) SelectObject(dc_, old);
    return size.cx;
  }
  // One line's spacing: the measured height stretched by a tenth.
  int LineSpacing() const {
    SIZE size{};
    GetTextExtentPoint32W(dc_, L"x", 1, &size);
    return static_cast<int>(size.cy * 1.1);
  }

 private:
  int width_;
  int height_;
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  uint32_t* bits_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_font_ = nullptr;
};

}  // namespace

TEST(HtmlTextDrawing, DrawsStyledRunsOnOneLineAndRestoresDc) {
  Canvas canvas(400, 60);
  ASSERT_NE(canvas.font(), nullptr);
  int height = 0;
  ASSERT_EQ(Kba::HtmlTextOut(canvas.dc(), 10, 10, L"plain <b>bold</b> plain", -1, &height, nullptr), 1);
  EXPECT_EQ(height, canvas.LineSpacing());

  const RECT ink = canvas.Ink();
  const int regular = canvas.Width(L"plain bold plain");
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.left, 10 + kTolerance);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 10 + height);
  // The bold word makes the line wider than the same text in the regular font.
  EXPECT_GT(ink.right, 10 + regular - kTolerance);

  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), canvas.font());
  EXPECT_EQ(GetTextColor(canvas.dc()), RGB(0, 0, 0));
  EXPECT_EQ(GetTextAlign(canvas.dc()), TA_LEFT | TA_TOP);
}

TEST(HtmlTextDrawing, HighlightedTextIsPureRed) {
  Canvas canvas(300, 40);
  ASSERT_EQ(Kba::HtmlTextOut(canvas.dc(), 5, 5, L"<h>red</h> black", -1, nullptr, nullptr), 1);
  const RECT red = canvas.RedInk();
  EXPECT_GE(red.left, 5);
  EXPECT_LE(red.right, 5 + canvas.Width(L"red") + kTolerance);
  const RECT black = canvas.InkBox([](uint32_t pixel) { return pixel == 0; });
  EXPECT_GE(black.left, 5 + canvas.Width(L"red ") - kTolerance);
  EXPECT_EQ(GetTextColor(canvas.dc()), RGB(0, 0, 0));
}

TEST(HtmlTextDrawing, LineBreaksStackLines) {
  for (const wchar_t* text : {L"one<br />two", L"one\ntwo", L"\ntwo"}) {
    Canvas canvas(200, 80);
    int height = 0;
    ASSERT_EQ(Kba::HtmlTextOut(canvas.dc(), 0, 0, text, -1, &height, nullptr), 1) << text;
    EXPECT_EQ(height, 2 * canvas.LineSpacing()) << text;
    const RECT second = canvas.Ink();
    EXPECT_GE(second.bottom, canvas.LineSpacing()) << text;
    EXPECT_LE(second.bottom, height) << text;
  }
}

TEST(HtmlTextDrawing, OverlongLineEndsWithinLimit) {
  Canvas canvas(400, 80);
  const int limit = 80;
  int height = 0;
  ASSERT_EQ(Kba::HtmlTextOut(canvas.dc(), 10, 0, L"a line far too long for its limit\nnext", limit, &height, nullptr),
            1);
  EXPECT_EQ(height, 2 * canvas.LineSpacing());
  const RECT ink = canvas.Ink();
  EXPECT_LE(ink.right, 10 + limit + kTolerance);
  EXPECT_GT(ink.right, 10 + limit / 2);
}

TEST(HtmlTextDrawing, RightAndCentreAlignmentPlaceLinesAroundX) {
  for (const UINT align : {TA_RIGHT, TA_CENTER}) {
    Canvas canvas(400, 40);
    SetTextAlign(canvas.dc(), align);
    ASSERT_EQ(Kba::HtmlTextOut(canvas.dc(), 200, 5, L"aligned <h>text</h>", -1, nullptr, nullptr), 1);
    EXPECT_EQ(GetTextAlign(canvas.dc()), align);
    const int width = canvas.Width(L"aligned text");
    const int start = align == TA_RIGHT ? 200 - width : 200 - width / 2;
    const RECT ink = canvas.Ink();
    EXPECT_GE(ink.left, start) << align;
    EXPECT_LE(ink.left, start + kTolerance) << align;
    EXPECT_LE(ink.right, start + width + kTolerance) << align;
    EXPECT_GE(canvas.RedInk().left, start + canvas.Width(L"aligned ") - kTolerance) << align;
  }
}

TEST(HtmlTextDrawing, HitTestFindsDrawnLink) {
  Canvas canvas(300, 40);
  void* hit_test = nullptr;
  ASSERT_EQ(Kba::HtmlTextOut(canvas.dc(), 10, 10, L"go <a href=\"http://example.org/\">there</a> now", -1, nullptr,
                             &hit_test),
            1);
  ASSERT_NE(hit_test, nullptr);
  const int link_left = 10 + canvas.Width(L"go ");
  EXPECT_STREQ(Kba::HtmlHitTestUrl(hit_test, POINT{link_left + 2, 12}), L"http://example.org/");
  EXPECT_EQ(Kba::HtmlHitTestUrl(hit_test, POINT{link_left - 2, 12}), nullptr);
  EXPECT_EQ(Kba::HtmlHitTestUrl(hit_test, POINT{link_left + 2, 9}), nullptr);
  Kba::HtmlFreeHitTestHandle(hit_test);
}

TEST(HtmlTextDrawing, EmptyTextDrawsNothingAndSucceeds) {
  Canvas canvas(50, 20);
  int height = 5;
  void* hit_test = &height;
  EXPECT_EQ(Kba::HtmlTextOut(canvas.dc(), 0, 0, L"", -1, &height, &hit_test), 1);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(hit_test, nullptr);
  EXPECT_EQ(canvas.Ink().right, 0);
  EXPECT_EQ(Kba::HtmlTextOut(canvas.dc(), 0, 0, nullptr, -1, nullptr, nullptr), 0);
  EXPECT_EQ(Kba::HtmlTextOut(canvas.dc(), 0, 0, L"x", -2, nullptr, nullptr), 0);
}

TEST(HtmlTextDrawing, ThreadsWithTheirOwnDcsDrawTheSame) {
  const wchar_t* text = L"<alb>some <b>bold</b>, <i>italic</i> and <h>red</h> words <a href=\"ab\">linked</a></alb>";
  auto draw = [text](Canvas& canvas) { Kba::HtmlTextOut(canvas.dc(), 2, 2, text, 120, nullptr, nullptr); };
  Canvas reference(160, 120);
  draw(reference);
  std::vector<std::unique_ptr<Canvas>> canvases;
  for (int i = 0; i < 4; ++i) canvases.push_back(std::make_unique<Canvas>(160, 120));
  std::vector<std::thread> threads;
  for (auto& canvas : canvases) threads.emplace_back([&draw, &canvas] { draw(*canvas); });
  for (auto& thread : threads) thread.join();
  for (const auto& canvas : canvases) EXPECT_EQ(canvas->Pixels(), reference.Pixels());
}
